// SkillUseData: the record of one use of a skill effect, built from the
// reply (user, cards, targets, widget value) and completed by the cost step.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Player;

struct SkillUseData {
  Player* from = nullptr;
  std::vector<Player*> tos{};
  // Chosen card ids.
  std::vector<int> cards{};
  // Card ids chosen in a sub-selection.
  std::vector<int> sub_cards{};
  // The value of the skill's widget.
  Value interaction_data{};
  Value extra_data{};
  // What the cost step chose: always a map.
  Value cost_data = Value::map();
  // Set once the use is counted.
  std::optional<std::string> history_branch{};
};

}  // namespace qd
