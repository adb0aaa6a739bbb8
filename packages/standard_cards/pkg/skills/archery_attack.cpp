// Archery attack: every other player plays a jink or takes 1 damage from
// the user.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::archery_attack {

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = playOrTakeDamageSkill("archery_attack", "jink");
  strategy::addCardStrategy(*skel, {.keep_value = 3.38, .use_value = 3.8, .use_priority = 3.35},
                            [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
                              strategy::simulateDamage(logic, effect, "archery_attack_skill",
                                                       static_cast<int>(kNormalDamage),
                                                       /*withCard=*/false);
                            });
  return skel;
}

}  // namespace qd::standard_cards::archery_attack
