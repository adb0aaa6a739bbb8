// The records of the room's requests that let a player arrange cards in
// rows, put looked-at cards back on top of or beneath the draw pile, and
// exchange cards between piles. A request writes its defaults into the
// caller's record, so the caller sees them afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/value.h"

namespace qd {

using CardRows = std::vector<std::vector<int>>;

struct AskToArrangeCardsParams {
  // The rows: a list of card ids (one row) or a list of rows, which may
  // also hold texts, taken as the area names when `names` is unset.
  Value card_map{};
  std::optional<std::vector<std::string>> names{};
  std::string prompt{};
  int box_size = 7;
  // Unset: the sizes of row 1 and row 2 (row 1 again with one row).
  std::optional<std::vector<int>> max_limit{};
  // Unset: {0, 0}.
  std::optional<std::vector<int>> min_limit{};
  bool free_arrange = false;
  // The first-row cards that may be moved out of it.
  std::string pattern = ".";
  // A card-picking method of the engine that decides when OK is enabled.
  std::string poxi_type{};
  // Taken when the player gives no answer; needed with poxi_type.
  std::optional<CardRows> default_choice{};
  std::string skill_name{};
};

struct AskToGuanxingParams {
  std::vector<int> cards{};
  // {least, most}; unset: {0, number of cards}.
  std::optional<std::pair<int, int>> top_limit{};
  std::optional<std::pair<int, int>> bottom_limit{};
  std::string skill_name{};
  // The split is only returned; no card moves.
  bool skip = false;
  std::vector<std::string> area_names{"Top", "Bottom"};
  std::string prompt{};
};
// Top: the first is drawn first. Bottom: the last ends at the very bottom.
struct GuanxingResult {
  std::vector<int> top{};
  std::vector<int> bottom{};
};

struct AskToExchangeParams {
  CardRows piles{};
  std::vector<std::string> piles_name{};
  std::string prompt{};
  std::string skill_name = "AskForExchange";
};

}  // namespace qd
