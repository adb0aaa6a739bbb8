// Entry of the standard content folder: gives the package "standard", still empty.
#include <memory>

#include "packages/builtin_packages.h"

namespace qd::standard {

PackageList init() {
  PackageList list;
  list.push_back(std::make_unique<PackageBase>("standard"));
  return list;
}

}  // namespace qd::standard
