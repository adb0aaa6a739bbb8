// The skills of the maneuvering package, in the order the package loads
// them.
#pragma once

#include <memory>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::maneuvering {

// The 12 skeletons: the six card skills, the five equipment skills in kind
// order, then recast.
std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons();

}  // namespace qd::maneuvering
