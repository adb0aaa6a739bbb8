// The loader of the offline package, which a local single-player host runs
// after start-up with its one-shot permission.
#pragma once

#include <string_view>

#include "ovra/core/extension.h"

namespace qd::offline_generals {

// The name of the host's permission slot; the text "true" allows one install.
inline constexpr std::string_view kPermissionName = "__QuendrelOfflineLusu";

// With `permission` exactly the text "true": clears it (whatever follows),
// then, unless the engine has the package already, installs it after
// start-up, lists its mod once, recomputes every mode's disabled packages
// and logs "[OfflineGenerals] loaded local 九雷震鼓鲁肃". Anything else does
// nothing and logs nothing. Whether it installed; an install error raises
// (the permission stays cleared). Refused inside a running game.
bool loadOfflineGenerals(EngineBase& engine, Value& permission);

}  // namespace qd::offline_generals
