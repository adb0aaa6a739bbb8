// Timing points of the initial deal, rounds, turns, phases and the draw
// phase, with their families, and the plain records of rounds and of the
// start of a play.
#pragma once

#include <string_view>
#include <vector>

#include "framework/core/trigger_data.h"

namespace qd {

class Player;
class TriggerEventClass;

// The round table.
struct RoundDataSpec {
  static constexpr std::string_view kRecordName = "RoundData";
  // Who had the previous rated turn, and who has the coming one.
  Player* from = nullptr;
  Player* to = nullptr;
  // The rated turns of this round still to come, the coming one first.
  std::vector<Player*> turn_table{};
  // Skip the coming rated turn.
  bool skipped = false;
};
using RoundData = PlainRecord<RoundDataSpec>;

struct StartPlayCardDataSpec {
  static constexpr std::string_view kRecordName = "StartPlayCardData";
  // Seconds for the coming "PlayCard" request.
  int timeout = 0;
};
using StartPlayCardData = PlainRecord<StartPlayCardDataSpec>;

// The family of qd.DrawInitialCards, qd.AfterDrawInitialCards.
const TriggerEventClass& DrawInitialEvent();
const TriggerEventClass& DrawInitialCards();
const TriggerEventClass& AfterDrawInitialCards();
// The family of qd.RoundStart, qd.RoundEnd, qd.GameStart, qd.EventTurnChanging.
const TriggerEventClass& RoundEvent();
const TriggerEventClass& RoundStart();
const TriggerEventClass& RoundEnd();
const TriggerEventClass& GameStart();
const TriggerEventClass& EventTurnChanging();
// The family of qd.PreTurnStart, qd.BeforeTurnStart, qd.TurnStart, qd.TurnEnd.
const TriggerEventClass& TurnEvent();
const TriggerEventClass& PreTurnStart();
const TriggerEventClass& BeforeTurnStart();
const TriggerEventClass& TurnStart();
const TriggerEventClass& TurnEnd();
// The family of qd.EventPhaseStart, qd.EventPhaseProceeding, qd.EventPhaseEnd,
// qd.EventPhaseChanging, qd.EventPhaseSkipping, qd.EventPhaseSkipped, qd.BeforePlayCard.
const TriggerEventClass& PhaseEvent();
const TriggerEventClass& EventPhaseStart();
const TriggerEventClass& EventPhaseProceeding();
const TriggerEventClass& EventPhaseEnd();
const TriggerEventClass& EventPhaseChanging();
const TriggerEventClass& EventPhaseSkipping();
const TriggerEventClass& EventPhaseSkipped();
const TriggerEventClass& BeforePlayCard();
// The family of qd.DrawNCards, qd.AfterDrawNCards.
const TriggerEventClass& DrawNCardsEvent();
const TriggerEventClass& DrawNCards();
const TriggerEventClass& AfterDrawNCards();
const TriggerEventClass& StartPlayCard();

}  // namespace qd
