// The executors of the game clock: "GameEvent.DrawInitial", "GameEvent.Round",
// "GameEvent.Turn" and "GameEvent.Phase", whose steps the room carries out.
#pragma once

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/gameflow.h"

namespace qd {

class Room;

class DrawInitialExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only.
  DrawInitialExecutor(GameLogic& logic, const EventClass& klass);
  // Created without data, the deal's record is made empty.
  DrawInitialData& record();
  Value main() override;

 private:
  Room* room_;
};

class RoundExecutor final : public GameEvent {
 public:
  RoundExecutor(GameLogic& logic, const EventClass& klass);
  // Created without data, the round starts from an empty table.
  RoundData& record();
  Value main() override;
  // Clears the round's histories and "-round" marks.
  void clear() override;

 private:
  Room* room_;
};

class TurnExecutor final : public GameEvent {
 public:
  TurnExecutor(GameLogic& logic, const EventClass& klass);
  TurnData& record() { return triggerData<TurnData>(data()); }
  // True refuses the turn: a dead player, a rest, a face-down player or a
  // hook that ended it.
  bool prepare() override;
  Value main() override;
  void clear() override;

 private:
  Room* room_;
};

class PhaseExecutor final : public GameEvent {
 public:
  PhaseExecutor(GameLogic& logic, const EventClass& klass);
  PhaseData& record() { return triggerData<PhaseData>(data()); }
  // True when the phase is skipped.
  bool prepare() override;
  Value main() override;
  void clear() override;

 private:
  Room* room_;
};

}  // namespace qd
