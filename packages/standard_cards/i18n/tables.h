// The standard deck's translation tables, one per language, and their loader.
#pragma once

#include <span>

#include "packages/text_table.h"

namespace qd::standard_cards {

std::span<const TextEntry> zhCNTexts();
std::span<const TextEntry> enUSTexts();
std::span<const TextEntry> viVNTexts();

// Loads zh_CN, en_US and vi_VN in this order, each into its own language.
void loadDeckTexts(EngineBase& engine);

}  // namespace qd::standard_cards
