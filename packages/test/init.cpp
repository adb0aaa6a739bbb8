// Entry of the test content folder: gives the package "test_p_0", whose
// images and audio live in this folder.
#include "packages/test/pkg/init.h"

#include "packages/builtin_packages.h"

namespace qd::test {

PackageList init() {
  PackageList list;
  list.push_back(declarePackage());
  return list;
}

}  // namespace qd::test
