// The maneuvering package's translation tables, one per language.
#pragma once

#include <span>

#include "packages/text_table.h"

namespace qd::maneuvering {

std::span<const TextEntry> zhCNTexts();
std::span<const TextEntry> enUSTexts();
std::span<const TextEntry> viVNTexts();

}  // namespace qd::maneuvering
