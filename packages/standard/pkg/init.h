// The declaration of the package "standard".
#pragma once

#include <memory>

#include "ovra/core/extension.h"

namespace qd {
class Engine;
}

namespace qd::standard {

// The package with its skill units, roster and "anjiang"; the name of
// "anjiang" goes into the engine's "zh_CN" table.
std::unique_ptr<Package> declarePackage(Engine& engine);

}  // namespace qd::standard
