// The skills of the standard deck, in the order the package loads them.
#pragma once

#include <memory>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::standard_cards {

// The 35 skeletons: the card skills of the basic cards and tricks, the
// equipment skills in kind order, then default_card_skill,
// default_equip_skill and armor_invalidity.
std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons();

}  // namespace qd::standard_cards
