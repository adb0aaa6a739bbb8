// The game clock's executors: each hands its record to the room.
#include "ovra/server/events/gameflow.h"

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// The game clock's steps are the room's own: they join the seats, the
// phases and the actions.
Room* roomOf(GameLogic& logic) { return &rulesetPartsOf(logic).room; }

// The event's record of that kind; an event created without one gets an
// empty record as its data.
template <typename Spec>
PlainRecord<Spec>& recordOrEmpty(GameEvent& event) {
  using Record = PlainRecord<Spec>;
  if (Record* record = recordOf<Record>(event.data())) return *record;
  auto made = makeRecord<Record>(Spec{});
  event.setData(recordValue(made));
  return *made;
}

}  // namespace

DrawInitialExecutor::DrawInitialExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(roomOf(logic)) {}

DrawInitialData& DrawInitialExecutor::record() { return recordOrEmpty<DrawInitialDataSpec>(*this); }

// A kind derived from an executor that brings a step function of its own (a
// test's or a content's), or a turn or phase made without its record, runs
// the base step.

Value DrawInitialExecutor::main() {
  if (event().main_func) return GameEvent::main();
  room_->runDrawInitial(record());
  return {};
}

RoundExecutor::RoundExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(roomOf(logic)) {}

RoundData& RoundExecutor::record() { return recordOrEmpty<RoundDataSpec>(*this); }

Value RoundExecutor::main() {
  if (event().main_func) return GameEvent::main();
  room_->runRound(record());
  return {};
}

void RoundExecutor::clear() {
  if (event().clear_func) return GameEvent::clear();
  room_->flow().clearHistory(HistoryScope::Round);
}

TurnExecutor::TurnExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(roomOf(logic)) {}

bool TurnExecutor::prepare() {
  if (event().prepare_func || !recordOf<TurnData>(data())) return GameEvent::prepare();
  return room_->prepareTurn(record());
}

Value TurnExecutor::main() {
  if (event().main_func || !recordOf<TurnData>(data())) return GameEvent::main();
  room_->runTurn(record());
  return {};
}

void TurnExecutor::clear() {
  if (event().clear_func || !recordOf<TurnData>(data())) return GameEvent::clear();
  room_->clearTurn(record(), interrupted());
}

PhaseExecutor::PhaseExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(roomOf(logic)) {}

bool PhaseExecutor::prepare() {
  if (event().prepare_func || !recordOf<PhaseData>(data())) return GameEvent::prepare();
  return room_->preparePhase(record());
}

Value PhaseExecutor::main() {
  if (event().main_func || !recordOf<PhaseData>(data())) return GameEvent::main();
  room_->runPhase(record());
  return {};
}

void PhaseExecutor::clear() {
  if (event().clear_func || !recordOf<PhaseData>(data())) return GameEvent::clear();
  room_->clearPhase(record(), interrupted());
}

}  // namespace qd
