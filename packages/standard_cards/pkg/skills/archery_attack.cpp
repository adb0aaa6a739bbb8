// Archery attack: every other player plays a jink or takes 1 damage from
// the user.
#include "packages/standard_cards/pkg/skills/trick_rules.h"

namespace qd::standard_cards::archery_attack {

std::unique_ptr<EffectSkeleton> declare() {
  return playOrTakeDamageSkill("archery_attack", "jink");
}

}  // namespace qd::standard_cards::archery_attack
