// Reading the UI query module's arguments: the front-end's values are
// outside input, so a reader answers none for a value of the wrong kind and
// the member answers its empty result with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "ovra/client/ui_util.h"

namespace qd::ui_args {

using Args = std::span<const Value>;

// The text at i; none when absent or not a text.
const std::string* text(Args args, size_t i);
// The whole number at i (a real with a whole value counts); none otherwise.
std::optional<int64_t> integer(Args args, size_t i);
// The optional flag at i: absent or nil is false, otherwise its truth.
bool flag(Args args, size_t i);
// A list of texts at i; none when absent, not a list or holding a non-text.
std::optional<std::vector<std::string>> textList(Args args, size_t i);

// Logs that the member got arguments it cannot use, and answers `empty`.
Value refuse(std::string_view member, Value empty);

Value listOf(const std::vector<std::string>& texts);
Value listOf(const std::vector<int>& ids);
inline Value toValue(Value v) { return v; }
inline Value toValue(const std::vector<std::string>& texts) { return listOf(texts); }
inline Value toValue(const std::vector<int>& ids) { return listOf(ids); }

// Adds a member of one text argument: the answer for the text, else (a
// fresh copy of) `empty` with a warning.
template <typename Answer>
void addTextMethod(UiModule& module, std::string name, Value empty, Answer answer) {
  module.addMethod(name, [name, empty, answer](const UiModule&, Args args) {
    const std::string* text = ui_args::text(args, 0);
    return text ? toValue(answer(*text)) : refuse(name, empty.copy());
  });
}

}  // namespace qd::ui_args
