// The content folders compiled into the program, found by folder name.
#pragma once

#include "ovra/core/extension.h"

namespace qd {

namespace standard {
PackageList init();
}
namespace standard_cards {
PackageList init();
}
namespace maneuvering {
PackageList init();
}
namespace test {
PackageList init();
}

// standard, standard_cards, maneuvering and test.
const PackageRegistry& builtinPackageRegistry();

}  // namespace qd
