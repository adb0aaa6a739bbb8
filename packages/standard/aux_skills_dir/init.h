// The auxiliary skills of the standard package that the room's requests and
// the default rules run on, as a written list in their fixed order.
#pragma once

#include <vector>

#include "ovra/core/package.h"

namespace qd::standard {

// In the order the package lists them; a unit whose declare gives no
// skeleton is skipped.
std::vector<SkillUnit> auxSkillUnits();

}  // namespace qd::standard
