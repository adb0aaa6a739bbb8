// The table helpers' mappers that read the ruleset's registries: cards by id
// and generals by name.
#pragma once

#include <string>

#include "ovra/core/engine.h"

namespace qd::Util {

// The card of an id, by the ruleset engine's getCardById.
inline Card* Id2CardMapper(int id) { return rulesetEngine().getCardById(id); }

// The general registered under a name, or null.
inline General* Name2GeneralMapper(const std::string& name) {
  const auto& generals = rulesetEngine().generals;
  auto it = generals.find(name);
  return it == generals.end() ? nullptr : it->second;
}

}  // namespace qd::Util
