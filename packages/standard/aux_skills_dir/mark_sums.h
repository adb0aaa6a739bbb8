// Readers of the marks that drive the standard package's global rules: each
// reads a mark together with its temporary variants ("-phase", "-turn",
// "-round", "-noclear"), so a skill may set a rule for one scope only.
#pragma once

#include <string_view>

#include "ovra/core/extension.h"

namespace qd::standard {

// Calls fn(value) for the mark `name` and for each of its temporary variants,
// in the order they were set. Walks the stored marks without copying them,
// and looks the mark up by name alone when no variant can be stored.
template <typename Fn>
void forEachMarkVariant(const PlayerBase& player, std::string_view name, Fn&& fn) {
  if (!player.mayHoldVariantOf(name)) {
    if (const Value* exact = player.mark().find(name)) fn(*exact);
    return;
  }
  for (const auto& [key, value] : player.mark()) {
    if (key.isText() && PlayerBase::isMarkOrVariant(key.asText(), name)) fn(value);
  }
}

// The sum of the numeric values of the mark and its variants; other values
// count 0.
inline int sumMarkVariants(const PlayerBase& player, std::string_view name) {
  int sum = 0;
  forEachMarkVariant(player, name, [&sum](const Value& value) {
    if (value.isNumeric()) sum += static_cast<int>(value.asInt());
  });
  return sum;
}

}  // namespace qd::standard
