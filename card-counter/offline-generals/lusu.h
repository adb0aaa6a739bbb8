// The offline package "quendrel_offline_lusu": the general quendrel__lusu
// with his two skills.
#pragma once

#include <memory>
#include <string_view>

#include "ovra/core/extension.h"

namespace qd::offline_generals {

inline constexpr std::string_view kPackageName = "quendrel_offline_lusu";
inline constexpr std::string_view kGeneralName = "quendrel__lusu";

// The package with its skills and general; loads its texts into the engine,
// which must be writable.
std::unique_ptr<Package> declareLusuPackage(EngineBase& engine);

}  // namespace qd::offline_generals
