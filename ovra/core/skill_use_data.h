// SkillUseData: the record of one use of a skill effect, built from the
// reply (user, cards, targets, widget value) and completed by the cost step.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Player;
class TriggerEvent;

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
  // What the cost step chose: a map unless a trigger effect's cost left
  // another value.
  Value cost_data = Value::map();
  // The firing at which a trigger effect acts; null for other uses.
  TriggerEvent* trigger_event = nullptr;
  // Set once the use is counted.
  std::optional<std::string> history_branch{};
  // For switch and rhyme skills, the state before this use (0 yang, 1 yin).
  std::optional<int> switch_state{};
};

}  // namespace qd
