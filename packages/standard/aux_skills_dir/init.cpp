// The written list of the auxiliary skill units, in their fixed order.
#include "packages/standard/aux_skills_dir/init.h"

namespace qd::standard {

std::vector<SkillUnit> auxSkillUnits() { return {}; }

}  // namespace qd::standard
