// Start-up of the built-in content, its failure told on the standard error.
#include "app/builtin_instance.h"

#include <cstdio>
#include <exception>

#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace qd::app {

std::unique_ptr<Instance> startBuiltinInstance(HostServices& host, std::optional<int64_t> seed) {
  try {
    return startup(
        withRuleset({.host = &host, .seed = seed, .packages = &builtinPackageRegistry()}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quendrel: start-up failed: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace qd::app
