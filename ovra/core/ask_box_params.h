// The records of the room's requests that have their own dialogs on the
// client: the card box from which players take cards in turn, registered
// mini games, any dialog component, and the move of one card between two
// players' boards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/engine_base.h"
#include "framework/core/value.h"

namespace qd {

class Card;
class Player;

struct AskToAGParams {
  // Card ids or cards (a virtual card stands for its sub-cards); the asking
  // writes the ids back.
  Value id_list{};
  // Absent: not cancelable, and the payload leaves the flag out.
  std::optional<bool> cancelable{};
  // The reason, shown as the focus text.
  std::string skill_name{};
};

struct AskToMiniGameParams {
  std::string skill_name{};
  // The name of a mini game registered with the engine.
  std::string game_type{};
  // Each asked player's data by player id.
  std::map<int64_t, Value> data_table{};
  // Seconds; absent: the room's time-out.
  std::optional<int> timeout{};
};

struct AskToCustomDialogParams {
  std::string skill_name{};
  QmlComponent component{};
  // Whether a reply is one the dialog may give; absent: any decoded reply.
  // A refused reply counts as none.
  std::function<bool(const Value& reply)> validate{};
};

struct AskToMoveCardInBoardParams {
  Player* target_one = nullptr;
  Player* target_two = nullptr;
  std::string skill_name{};
  // "e" equipment only, "j" judgement area only, absent both.
  std::optional<std::string> flag{};
  // Only this player's cards may move; null: either's.
  Player* move_from = nullptr;
  std::vector<int> exclude_ids{};
  // Choose without moving.
  bool skip = false;
};
// The card that moved (the virtual equipment standing for its id, when
// there is one) and between whom.
struct MoveCardInBoardResult {
  const Card* card = nullptr;
  Player* from = nullptr;
  Player* to = nullptr;
};

}  // namespace qd
