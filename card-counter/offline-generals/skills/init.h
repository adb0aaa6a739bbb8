// The skills of the offline package, in the order the package loads them,
// and the names they share with the package's declaration and its tests.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ovra/core/skill_skeleton.h"

namespace qd::offline_generals {

inline constexpr std::string_view kLeitong = "qrlusu__leitong";
inline constexpr std::string_view kZhenlei = "qrlusu__zhenlei";

// qrlusu__leitong, then qrlusu__zhenlei.
std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons();

}  // namespace qd::offline_generals
