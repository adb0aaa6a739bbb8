// Entry of the maneuvering content folder: gives the card package
// "maneuvering".
#include "packages/maneuvering/pkg/init.h"

#include <memory>

#include "packages/builtin_packages.h"

namespace qd::maneuvering {

// Runs unguarded: a declaration error stops start-up.
PackageList init() {
  PackageList list;
  list.push_back(declarePackage());
  return list;
}

}  // namespace qd::maneuvering
