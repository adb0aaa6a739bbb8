// Timing points of card moves and draws, their families and records: the
// batch that the move executor and both move points share, and the record
// of a draw.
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
#include "ovra/core/card_move.h"

namespace qd {

class Player;
class TriggerEventClass;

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
