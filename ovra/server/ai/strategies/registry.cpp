// The registry's table of kinds, the kinds' constructors and the reuse
// marker.
#include "ovra/server/ai/strategies/registry.h"

#include <array>

namespace qd::ai {

namespace {
#define QD_ENTRY(Kind) RegistryEntry{#Kind, &Kind::klass(), "new" #Kind},
const std::array<RegistryEntry, 24>& entries() {
  // The array's size must follow the list of kinds: a longer list does not compile, while a
  // shorter one would leave entries with an empty key and a null kind at the end.
  static const std::array<RegistryEntry, 24> kEntries{QD_CONTENT_STRATEGY_KINDS(QD_ENTRY)};
  return kEntries;
}
#undef QD_ENTRY
}  // namespace

std::span<const RegistryEntry> registry() { return entries(); }

const StrategyKind* kindOf(std::string_view key) {
  for (const RegistryEntry& e : entries())
    if (e.key == key) return e.kind;
  return nullptr;
}

AIReuseSpec reuse(std::string name, const StrategyKind* kind) {
  return AIReuseSpec{._reuse_key = std::move(name), ._reuse_type = kind};
}

// Every kind in the list gets its constructor here, so it needs a Spec type and an apply() that
// takes it.
#define QD_STRATEGY_CONSTRUCTOR(Kind) \
  std::shared_ptr<AIStrategy> new##Kind(Kind::Spec spec) { return make<Kind>(std::move(spec)); }
QD_CONTENT_STRATEGY_KINDS(QD_STRATEGY_CONSTRUCTOR)
#undef QD_STRATEGY_CONSTRUCTOR

}  // namespace qd::ai
