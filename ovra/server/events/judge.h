// The judgement executor "GameEvent.Judge": its main and clean-up steps,
// which the room carries out.
#pragma once

#include <string>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/judge.h"

namespace qd {

class Room;

class JudgeExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only.
  JudgeExecutor(GameLogic& logic, const EventClass& klass);

  JudgeData& record() { return triggerData<JudgeData>(data()); }

  Value main() override;
  // Drops the judge card still in processing and, after an interruption,
  // seals the record.
  void clear() override;

 private:
  Room* room_;
};

}  // namespace qd
