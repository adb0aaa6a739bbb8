// Savage assault: every other player plays a slash or takes 1 damage from
// the user.
#include "packages/standard_cards/pkg/skills/trick_rules.h"

namespace qd::standard_cards::savage_assault {

std::unique_ptr<EffectSkeleton> declare() {
  return playOrTakeDamageSkill("savage_assault", "slash");
}

}  // namespace qd::standard_cards::savage_assault
