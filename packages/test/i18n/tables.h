// The test package's translation tables: Chinese texts of the package and of
// each skill unit, and the Vietnamese table of the entry.
#pragma once

#include <span>
#include <string_view>

#include "packages/text_table.h"

namespace qd::test {

// The package, its mod, its generals and the test general's lines.
std::span<const TextEntry> zhCNPackageTexts();
// The texts that the skill unit of that name loads; empty for another name.
std::span<const TextEntry> zhCNSkillTexts(std::string_view skill);
std::span<const TextEntry> viVNTexts();

}  // namespace qd::test
