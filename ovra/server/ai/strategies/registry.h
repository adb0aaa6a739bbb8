// The strategy registry: the 24 kinds content may make, each under its key
// with its constructor "new" + key (declared for content in
// ovra/core/strategy.h).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ovra/core/strategy.h"

namespace qd::ai {

struct RegistryEntry {
  std::string_view key;
  const StrategyKind* kind;
  // "new" + key.
  std::string_view constructor;
};

// The registry's kinds in a fixed order: ActiveStrategy, CardSkillStrategy,
// then the thin kinds.
std::span<const RegistryEntry> registry();
// The kind under a key, or null (the board-move kind has none).
const StrategyKind* kindOf(std::string_view key);

template <class S>
std::shared_ptr<AIStrategy> make(typename S::Spec spec) {
  auto strategy = std::make_shared<S>();
  strategy->apply(std::move(spec));
  return strategy;
}

}  // namespace qd::ai
