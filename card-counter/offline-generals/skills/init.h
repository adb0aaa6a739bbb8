// The names the offline package's skills share with its declaration and its
// tests; the build lists the skill units of this folder in file-name order.
#pragma once

#include <string_view>

namespace qd::offline_generals {

inline constexpr std::string_view kLeitong = "qrlusu__leitong";
inline constexpr std::string_view kZhenlei = "qrlusu__zhenlei";

}  // namespace qd::offline_generals
