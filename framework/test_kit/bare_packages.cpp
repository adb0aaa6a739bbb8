// The built-in folders as empty packages.
#include "framework/test_kit/bare_packages.h"

#include <memory>
#include <string>

namespace qd {
namespace {

// Each call of the entry builds a new package, so no two callers share one. Without an extension
// name the field keeps what the package base gave it.
PackageEntry bareEntry(std::string name, std::string extension = {}) {
  return [name = std::move(name), extension = std::move(extension)] {
    auto pkg = std::make_unique<PackageBase>(name);
    if (!extension.empty()) pkg->extensionName = extension;
    PackageList list;
    list.push_back(std::move(pkg));
    return list;
  };
}

}  // namespace

const PackageRegistry& barePackageRegistry() {
  // Built on the first call and kept afterwards, so the returned reference stays valid.
  static const PackageRegistry registry{
      {"standard", bareEntry("standard")},
      {"standard_cards", bareEntry("standard_cards")},
      {"maneuvering", bareEntry("maneuvering")},
      {"test", bareEntry("test_p_0", "test")},
  };
  return registry;
}

}  // namespace qd
