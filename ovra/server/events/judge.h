// The judgement executor "GameEvent.Judge": its main and clean-up steps.
#pragma once

#include <string>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/judge.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerRoomBase;

// Turns the judge card in the processing area into its filtered form and
// holds that form with the judgement.
void holdFilteredJudgeCard(RoomActions& actions, const AbstractRoom& zones, JudgeData::Fields& f,
                           int id);

class JudgeExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only; takes the room's card zones,
  // its actions and its broadcasts.
  JudgeExecutor(GameLogic& logic, const EventClass& klass);

  JudgeData& record() { return triggerData<JudgeData>(data()); }

  // The card turned over (the top of the draw pile unless preset), the
  // retrial points, the result from the patterns, then qd.FinishJudge.
  Value main() override;
  // Drops the judge card still in processing and, after an interruption,
  // seals the record.
  void clear() override;

 private:
  AbstractRoom& zones_;
  RoomActions& actions_;
  ServerRoomBase& sender_;
};

}  // namespace qd
