// The records of the board upkeep actions: how a seat move re-plans the
// round, and the request to choose two players between whom a card on the
// board (equipment or judge area) moves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Player;

// How a seat operation ends: with arrange_turn the current round's
// remaining turns follow the new seat order. is_last (moveSeatToNext only)
// puts the player right before the target instead of right after it.
struct SeatMoveOptions {
  bool is_last = false;
  bool arrange_turn = true;
};

struct AskToChooseToMoveCardInBoardParams {
  std::string skill_name{};
  // Empty: "#AskToChooseToMoveCardInBoard:::" + skill_name.
  std::string prompt{};
  bool cancelable = true;
  bool no_indicate = true;
  // Fields the answering side's skill may read beside the ones the request
  // sets (flag, skillName, excludeIds, froms, tos).
  Value extra_data{};
  // "e", "j", "ej" or "je"; unset: both areas. Any other text raises.
  std::optional<std::string> flag{};
  std::vector<int> exclude_ids{};
  // Unset: every living player.
  std::optional<std::vector<Player*>> froms{};
  std::optional<std::vector<Player*>> tos{};
};

}  // namespace qd
