// What the soak suites share: the game count of the run and the report of a
// game's failures, each with the command that replays it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/soak/soak_driver.h"

namespace qd::soak {

// QD_SOAK_GAMES when set (the large set on demand), else `ciGames`.
inline int soakGames(int ciGames) {
  const char* env = std::getenv("QD_SOAK_GAMES");
  if (!env || !*env) return ciGames;
  const int n = std::atoi(env);
  return n > 0 ? n : ciGames;
}

// The game ended with a result and every check held.
inline void expectClean(const SoakGame& game, const SoakResult& result) {
  EXPECT_TRUE(result.finished) << replayCommand(game) << ": " << result.error;
  for (const SoakFailure& f : result.failures) ADD_FAILURE() << describeFailure(game, f);
  EXPECT_GT(result.packets, 0) << replayCommand(game);
}

}  // namespace qd::soak
