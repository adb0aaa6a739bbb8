// Entry of the test content folder: gives the package "test_p_0", whose
// images and audio live in this folder.
#include "packages/test/pkg/init.h"

#include "ovra/core/extension.h"
#include "packages/builtin_packages.h"
#include "packages/test/i18n/tables.h"

namespace qd::test {

PackageList init() {
  PackageList list;
  list.push_back(declarePackage());
  loadTexts(rulesetEngineForWrite(), viVNTexts(), "vi_VN");
  return list;
}

}  // namespace qd::test
