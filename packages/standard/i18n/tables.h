// The standard package's translation tables: per language its main table
// (package, kingdoms, generals and their skills), the texts of the request
// auxiliary skills and, in some languages, the role mode's texts.
#pragma once

#include <span>
#include <string_view>

#include "packages/text_table.h"

namespace qd::standard {

std::span<const TextEntry> zhCNMainTexts();
std::span<const TextEntry> zhCNAuxTexts();
std::span<const TextEntry> enUSMainTexts();
std::span<const TextEntry> enUSAuxTexts();
std::span<const TextEntry> enUSRoleTexts();
std::span<const TextEntry> viVNTexts();
// The role mode's own Chinese texts, loaded by its declaration after the
// tables above so that they win for a shared key.
std::span<const TextEntry> roleModeTexts();

// zh_CN (main, then auxiliary), en_US (main, auxiliary, role mode), vi_VN.
void loadStandardTexts(EngineBase& engine);

}  // namespace qd::standard

namespace qd::standard {

// The small Chinese table that the role mode's option-skill unit of that
// name (the skill's name) loads; empty for another name.
std::span<const TextEntry> optionSkillTexts(std::string_view unit);

}  // namespace qd::standard
