// The game's flow: timing points, turns and phases, scope ends, extra
// turns, the room's generator and the end of the game.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class FlowActions {
 public:
  virtual ~FlowActions() = default;

  // Fires a timing point: whether an effect ended it, and the firing.
  virtual TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                                TriggerOptions options = {}) = 0;
  // Resets what the phase, turn or round scope owns when it ends (any other
  // scope raises qd::Error).
  virtual void clearHistory(HistoryScope scope) = 0;
  // Runs the queued extra turns, front first, until the queue is empty.
  virtual void actExtraTurn() = 0;
  // Runs a Turn game event for the player with the reason, the phases (the
  // six normal ones when empty) and the extra data.
  virtual void playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                        const Value& extra_data) = 0;
  // Ends the running phase and the turn around it: no later phase runs.
  virtual void endTurn() = 0;
  // Every later entry of the phase in the enclosing turn is skipped;
  // outside a turn nothing is.
  virtual void skip(Player& player, Phase phase) = 0;
  // Ends the game with the winner rule's answer (empty: a draw); inside the
  // game it does not return.
  virtual void gameOver(const Winners& winners) = 0;
  // The room's seeded generator: an integer 1 … m.
  virtual int64_t random(int64_t m) = 0;
  // A turn for the player queued at the front of the room's extra turns,
  // with the skill as its reason.
  virtual void gainAnExtraTurn(Player& player, std::string_view skillName) = 0;
};

}  // namespace qd
