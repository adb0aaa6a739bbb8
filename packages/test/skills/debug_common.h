// What the test general's debug skills share: their texts, loaded by each
// unit, and the room and skill headers they use.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/test/i18n/tables.h"

namespace qd::test {

// The unit's Chinese texts into the engine.
inline void loadUnitTexts(std::string_view unit) {
  loadTexts(rulesetEngineForWrite(), zhCNSkillTexts(unit));
}

// A target filter: any player but the user.
inline bool anyOther(const Skill&, const Player& player, const Player& to, std::span<const int64_t>,
                     std::span<const int>, const Card*, const Value&) {
  return &to != &player;
}

// The widget's value of a button skill for the player, as a text ("" for
// anything else).
inline std::string chosenOption(const Skill& skill, const Player& player) {
  const auto* button = skillAs<ButtonSkill>(skill);
  return button ? button->interactionData(player).textOr("") : std::string();
}

}  // namespace qd::test
