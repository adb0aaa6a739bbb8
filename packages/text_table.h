// A content package's translation table as constant data, and its load into
// the engine: a text replaces the one already held for its key and language.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "ovra/core/extension.h"

namespace qd {

using TextEntry = std::pair<std::string_view, std::string_view>;

// No language loads into the default one, "zh_CN".
inline void loadTexts(EngineBase& engine, std::span<const TextEntry> table,
                      std::optional<std::string_view> language = std::nullopt) {
  for (const auto& [key, text] : table) engine.loadTranslationTable({{key, text}}, language);
}

}  // namespace qd
