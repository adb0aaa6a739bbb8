// A content folder built as a plugin: one package, found through the one
// exported entry.
#include <memory>

#include "framework/core/package_base.h"

namespace {

qd::PackageList entry() {
  qd::PackageList list;
  list.push_back(std::make_unique<qd::PackageBase>("sample_plugin"));
  return list;
}

}  // namespace

QD_PLUGIN(entry)
