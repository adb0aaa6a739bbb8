// The spans of play that use histories count over, shared by the game
// logic's event queries and the players' use counts.
#pragma once

namespace qd {

// Every count record holds one count per scope, indexed by these numbers.
enum class HistoryScope : int {
  Phase = 1,
  Turn = 2,
  Round = 3,
  Game = 4,
};

}  // namespace qd
