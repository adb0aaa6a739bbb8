// Savage assault: every other player plays a slash or takes 1 damage from
// the user.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::savage_assault {

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = playOrTakeDamageSkill("savage_assault", "slash");
  strategy::addCardStrategy(*skel, {.keep_value = 3.36, .use_value = 3.9, .use_priority = 3.5},
                            [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
                              strategy::simulateDamage(logic, effect, "savage_assault_skill",
                                                       static_cast<int>(kNormalDamage),
                                                       /*withCard=*/false);
                            });
  return skel;
}

}  // namespace qd::standard_cards::savage_assault
