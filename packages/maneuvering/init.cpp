// Entry of the maneuvering content folder: gives the package "maneuvering",
// still without cards, and loads its texts as the declaration's last steps.
#include <memory>

#include "ovra/core/engine.h"
#include "packages/builtin_packages.h"
#include "packages/maneuvering/i18n/tables.h"

namespace qd::maneuvering {

PackageList init() {
  PackageList list;
  list.push_back(std::make_unique<PackageBase>("maneuvering"));
  Engine& engine = rulesetEngineForWrite();
  loadTexts(engine, zhCNTexts());
  loadTexts(engine, enUSTexts(), "en_US");
  loadTexts(engine, viVNTexts(), "vi_VN");
  return list;
}

}  // namespace qd::maneuvering
