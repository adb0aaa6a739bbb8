// The executors of the game clock: "GameEvent.DrawInitial", "GameEvent.Round",
// "GameEvent.Turn" and "GameEvent.Phase", which carry out their steps on the
// card room's parts.
#pragma once

#include <optional>
#include <vector>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/gameflow.h"

namespace qd {

class Player;
struct RulesetParts;

// Deals num cards to the hand: at random from the pool's cards that lie in
// the draw pile, the rest at random from the draw pile. No game event: one
// masked "MoveCards", then "SyncDrawPile".
std::vector<int> dealInitialHand(RulesetParts& parts, Player& player, int num,
                                 const std::optional<std::vector<int>>& pool);
// Puts the whole hand back: real cards to the bottom of the draw pile,
// printed ones to the void; one masked "MoveCards", then "SyncDrawPile".
void returnInitialHand(RulesetParts& parts, Player& player);

class DrawInitialExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only.
  DrawInitialExecutor(GameLogic& logic, const EventClass& klass);
  // Created without data, the deal's record is made empty.
  DrawInitialData& record();
  Value main() override;

 private:
  RulesetParts* parts_;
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
  RulesetParts* parts_;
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
  RulesetParts* parts_;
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
  RulesetParts* parts_;
};

}  // namespace qd
