// The one record of a card move: what a caller hands to moveCards, and,
// once the batch is built, what the move executor, both move timing points,
// the "MoveCards" payload and the client read. Also its per-card record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/move_reason.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"

namespace qd {

class Player;

// One card of a move: its id (-1 for a card the receiving view may not
// see), the source area as the mover states it and the source private pile;
// on the server also how the card looked before the move and the virtual
// card it becomes (or goes on being) in an equipment or judge area.
struct MoveInfo {
  int cardId = 0;
  CardArea fromArea = CardArea::Unknown;
  std::optional<std::string> fromSpecialName{};
  // A virtual copy of the card as it counted when the batch was built (its
  // virtual equipment record, else its filtered face), with its marks;
  // read only: copies of a plain face are shared.
  std::shared_ptr<const Card> beforeCard{};
  std::shared_ptr<Card> virtualEquip{};
};

// One move. A caller fills `ids` (every other field may stay unset); the
// batch builder turns the ids into `moveInfo`, one record per card, and
// empties `ids` and `virtualEquip`, so a record of a batch speaks of its
// cards through `moveInfo` alone. A card moves only while its current owner
// is `from` (null: only cards without an owner).
struct MoveCardsData {
  // The caller's cards, in order.
  std::vector<int> ids{};
  // The cards of a built move, in card order.
  std::vector<MoveInfo> moveInfo{};
  Player* from = nullptr;
  // Required when toArea is a player area.
  Player* to = nullptr;
  // One of the areas PlayerHand … Void.
  CardArea toArea = CardArea::Unknown;
  MoveReason moveReason = ReasonJustMove;
  // Who performs the move; null for the rules.
  Player* proposer = nullptr;
  std::optional<std::string> skillName{};
  // Who sees the cards as they move: everybody (true), nobody beyond the
  // usual (false, and then the discard pile and processing area count as
  // unseen too), or the usual rules (none).
  std::optional<bool> moveVisible{};
  // The target private pile, required for PlayerSpecial; a name beginning
  // "$" is hidden from everybody but its owner's side.
  std::optional<std::string> specialName{};
  // Cards put on a private pile are shown to everybody.
  bool specialVisible = false;
  // 1 the top (the default), -1 the bottom; anything else outside 1 … the
  // pile's length + 1 counts as the top.
  std::optional<int> drawPilePosition{};
  // Card marks set on every moved card after the move: a text sets that
  // mark to 1, a list is read as pairs of name and value; nil for none.
  Value moveMark{};
  // Ids of the players (and of whoever may see their hands) who see the
  // cards; empty for nobody in particular.
  std::vector<int64_t> visiblePlayers{};
  // The caller's virtual card that the moved card becomes in an equipment
  // or judge area; per card in moveInfo once built.
  std::shared_ptr<Card> virtualEquip{};
  // Free data of the caller and of skills; copy() leaves it out.
  Value extra_data{};

  // The move with its fields, extra_data left out. The cards' snapshots
  // and the players are shared.
  MoveCardsData copy() const;
};

// A move as a caller gives it: the same record, before the batch is built.
using CardsMoveInfo = MoveCardsData;

}  // namespace qd
