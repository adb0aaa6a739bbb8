// The declaration of the package "test_p_0".
#pragma once

#include <memory>

#include "ovra/core/extension.h"

namespace qd::test {

// The package with its skill units and its three hidden generals.
std::unique_ptr<Package> declarePackage();

}  // namespace qd::test
