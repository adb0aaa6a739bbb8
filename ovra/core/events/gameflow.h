// Timing points of the initial deal, rounds, turns, phases and the draw
// phase, with their families, and the plain records of rounds and of the
// start of a play.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/trigger_data.h"
#include "framework/core/value.h"

namespace qd {

class Player;
class TriggerEventClass;
enum class Phase : int;

// The initial deal. The deal's own record names who is dealt (the living
// players when empty) and may turn the luck-card exchange off; each dealt
// player gets a record of its own with the hand's size, an optional pool to
// pick it from, the dealt hand and, while the exchange runs, the exchanges
// left.
struct DrawInitialDataSpec {
  static constexpr std::string_view kRecordName = "DrawInitialData";
  std::vector<Player*> who{};
  std::optional<bool> disable_luck{};
  int num = 0;
  // Picked from first; a pool smaller than num is topped up from the draw
  // pile.
  std::optional<std::vector<int>> fix_ids{};
  std::vector<int> cards{};
  std::optional<int> luckTime{};
};
using DrawInitialData = PlainRecord<DrawInitialDataSpec>;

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

// One phase of a turn, rated or extra.
struct PhaseDataSpec {
  static constexpr std::string_view kRecordName = "PhaseData";
  Player* who = nullptr;
  // "game_rule" for a rated phase, else the cause of the extra phase.
  std::string reason = "game_rule";
  Phase phase{};
  // End this phase at the next check.
  std::optional<bool> phase_end{};
  // Do not run this phase.
  std::optional<bool> skipped{};
  Value extra_data{};
  // The draw phase's number of cards to draw.
  std::optional<int> n{};
};
using PhaseData = PlainRecord<PhaseDataSpec>;

struct TurnDataSpec {
  static constexpr std::string_view kRecordName = "TurnData";
  Player* who = nullptr;
  // "game_rule" for a rated turn, else what gave the extra turn.
  std::string reason = "game_rule";
  // The phases of this turn, rated and extra.
  std::vector<RecordRef<PhaseData>> phase_table{};
  // The entry being run counted from 1; 0 before the first.
  int phase_index = 0;
  // End this turn before its next phase.
  bool turn_end = false;
  Value extra_data{};
};

// A turn: its phase table, which extra phases join and skips mark.
class TurnData final : public TriggerRecord<TurnData>, public TurnDataSpec {
 public:
  static constexpr std::string_view kRecordName = TurnDataSpec::kRecordName;
  // One rated phase record per phase (Start, Judge, Draw, Play, Discard,
  // Finish when none is given), each the turn player's with "game_rule".
  TurnData(Player* who, std::string reason, std::span<const Phase> phases = {});
  // A new phase right after the running entry, so that it runs next; its
  // player defaults to the turn's.
  void gainAnExtraPhase(Phase phase, std::string reason = "game_rule", Player* who = nullptr,
                        Value extra_data = {});
};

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
