// The one live ruleset registry.
#include "ovra/core/ruleset_registry.h"

#include "framework/core/error.h"

namespace qd {

namespace {
RulesetRegistry* gRegistry = nullptr;
uint64_t gLastGeneration = 0;
}  // namespace

// The pre-increment gives the first registry 1. It runs before the check, so a refused second
// registry still uses up a number.
RulesetRegistry::RulesetRegistry() : generation_(++gLastGeneration) {
  if (gRegistry) throw Error("Engine has been initialized");
  gRegistry = this;
}

RulesetRegistry::~RulesetRegistry() {
  if (gRegistry == this) gRegistry = nullptr;
}

RulesetRegistry* rulesetRegistry() { return gRegistry; }

}  // namespace qd
