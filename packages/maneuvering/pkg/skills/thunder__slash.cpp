// Thunder slash: a slash whose damage is of thunder nature.
#include "ovra/core/extension.h"
#include "packages/maneuvering/pkg/skills/elemental_slash.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::thunder_slash {

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = elementalSlashSkill("thunder__slash", kThunderDamage);
  strategy::addCardStrategy(*skel, {.keep_value = 3.66, .use_value = 4.55, .use_priority = 2.5},
                            [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
                              // The nature passed here has to match the one the skeleton was built
                              // with above. If the two drift apart, the computer players weigh a
                              // slash by a kind of damage it does not deal.
                              strategy::simulateDamage(logic, effect, "thunder__slash_skill",
                                                       kThunderDamage);
                            });
  return skel;
}

}  // namespace qd::maneuvering::thunder_slash
