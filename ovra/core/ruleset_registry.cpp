// The one live ruleset registry.
#include "ovra/core/ruleset_registry.h"

#include "framework/core/error.h"

namespace qd {

namespace {
RulesetRegistry* gRegistry = nullptr;
}  // namespace

RulesetRegistry::RulesetRegistry() {
  if (gRegistry) throw Error("Engine has been initialized");
  gRegistry = this;
}

RulesetRegistry::~RulesetRegistry() {
  if (gRegistry == this) gRegistry = nullptr;
}

RulesetRegistry* rulesetRegistry() { return gRegistry; }

}  // namespace qd
