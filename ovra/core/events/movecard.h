// Timing points of card moves and draws, their families and records: one
// move as a caller gives it, the batch that the move executor and both move
// points share, and the record of a draw.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/move_reason.h"
#include "framework/core/trigger_data.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"
#include "ovra/core/card_manager.h"

namespace qd {

class Player;
class TriggerEventClass;

// One move as a caller hands it to moveCards; every field but ids may stay
// unset. A card moves only while its current owner is `from` (null: only
// cards without an owner).
struct CardsMoveInfo {
  std::vector<int> ids{};
  Player* from = nullptr;
  // Required when toArea is a player area.
  Player* to = nullptr;
  // One of the areas PlayerHand … Void.
  CardArea toArea = CardArea::Unknown;
  MoveReason moveReason = ReasonJustMove;
  Player* proposer = nullptr;
  std::optional<std::string> skillName{};
  // true face up for everybody, false face down, unset the default rule.
  std::optional<bool> moveVisible{};
  // The private pile, required for PlayerSpecial; a name beginning "$" is
  // hidden from everybody but its owner's side.
  std::optional<std::string> specialName{};
  bool specialVisible = false;
  // Unset or 1 the top, -1 the bottom.
  std::optional<int> drawPilePosition{};
  // A mark name, or a list of names and values.
  Value moveMark{};
  // Ids of the players who see the cards of a face-down move.
  std::vector<int64_t> visiblePlayers{};
  // The virtual card the moved card becomes in an equipment or judge area.
  std::shared_ptr<Card> virtualEquip{};
  Value extra_data{};
};

struct CardsMoveBatchSpec {
  static constexpr std::string_view kRecordName = "CardsMoveBatch";
  // The moves in order; what a hook at qd.BeforeCardsMove leaves here is
  // what the executor does.
  std::vector<MoveCardsData> moves{};
};
// The data of the move executor and of qd.BeforeCardsMove and
// qd.AfterCardsMove; the history keeps it as it stood at the end.
using CardsMoveBatch = PlainRecord<CardsMoveBatchSpec>;

struct DrawDataSpec {
  static constexpr std::string_view kRecordName = "DrawData";
  Player* who = nullptr;
  // 0 or less: nothing is drawn.
  int num = 0;
  // "top" or "bottom".
  std::string fromPlace = "top";
  std::optional<std::string> skillName{};
};
using DrawData = PlainRecord<DrawDataSpec>;

// The family of qd.BeforeCardsMove, qd.AfterCardsMove.
const TriggerEventClass& MoveCardsEvent();
const TriggerEventClass& BeforeCardsMove();
const TriggerEventClass& AfterCardsMove();
// The family of qd.BeforeDrawCard.
const TriggerEventClass& DrawEvent();
const TriggerEventClass& BeforeDrawCard();

}  // namespace qd
