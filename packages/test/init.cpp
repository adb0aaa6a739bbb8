// Entry of the test content folder: gives the package "test_p_0", still
// empty, whose images and audio live in this folder.
#include <memory>

#include "packages/builtin_packages.h"

namespace qd::test {

PackageList init() {
  auto pkg = std::make_unique<PackageBase>("test_p_0");
  pkg->extensionName = "test";
  PackageList list;
  list.push_back(std::move(pkg));
  return list;
}

}  // namespace qd::test
