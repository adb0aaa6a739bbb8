// Fire slash: a slash whose damage is of fire nature.
#include "ovra/core/extension.h"
#include "packages/maneuvering/pkg/skills/elemental_slash.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::fire_slash {

// Takes the use rules and the damage from the shared elemental skill and adds what computer
// players need to value the card.
std::unique_ptr<EffectSkeleton> declare() {
  auto skel = elementalSlashSkill("fire__slash", kFireDamage);
  strategy::addCardStrategy(*skel, {.keep_value = 3.63, .use_value = 4.6, .use_priority = 2.5},
                            [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
                              // The simulation gets skill name and nature separately, so both must
                              // match what the real effect uses above.
                              strategy::simulateDamage(logic, effect, "fire__slash_skill",
                                                       kFireDamage);
                            });
  return skel;
}

}  // namespace qd::maneuvering::fire_slash
