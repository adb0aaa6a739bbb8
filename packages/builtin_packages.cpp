// The registry of the built-in content folders.
#include "packages/builtin_packages.h"

namespace qd {

const PackageRegistry& builtinPackageRegistry() {
  static const PackageRegistry registry{
      {"standard", &standard::init},
      {"standard_cards", &standard_cards::init},
      {"maneuvering", &maneuvering::init},
      {"test", &test::init},
  };
  return registry;
}

}  // namespace qd
