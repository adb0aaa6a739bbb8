// The judgement executor's steps.
#include "ovra/server/events/judge.h"

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/server/room.h"

namespace qd {

JudgeExecutor::JudgeExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(dynamic_cast<Room*>(&logic.room())) {
  QD_CHECK(room_ != nullptr);
}

Value JudgeExecutor::main() {
  room_->runJudge(record());
  return {};
}

void JudgeExecutor::clear() { room_->clearJudge(record(), interrupted()); }

}  // namespace qd
