// The built-in content folders as bare packages without content, for tests
// that start a bare engine base: it takes no ruleset package.
#pragma once

#include "framework/core/package_base.h"

namespace qd {

// standard, standard_cards, maneuvering and test, each giving one package
// of no content under the names the real folders give.
const PackageRegistry& barePackageRegistry();

}  // namespace qd
