// The offline package's translation table (it ships zh_CN alone).
#pragma once

#include <span>

#include "packages/text_table.h"

namespace qd::offline_generals {

std::span<const TextEntry> zhCNTexts();

}  // namespace qd::offline_generals
