// Entry of the maneuvering content folder: gives the package "maneuvering", still empty.
#include <memory>

#include "packages/builtin_packages.h"

namespace qd::maneuvering {

PackageList init() {
  PackageList list;
  list.push_back(std::make_unique<PackageBase>("maneuvering"));
  return list;
}

}  // namespace qd::maneuvering
