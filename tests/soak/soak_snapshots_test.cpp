// The room's snapshot over whole robot games: encode, decode and encode
// again give the same bytes at the first ten steps and at every power of
// two after.
#include <gtest/gtest.h>

#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

TEST(SoakSnapshots, EncodeDecodeEncodeIsByteIdentical) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(7), .seed = 700});
  for (const SoakGame& game : plan) {
    const SoakResult result = runner.play(game, Check::Snapshots);
    expectClean(game, result);
    // Ten, then one per power of two up to the game's length.
    EXPECT_GT(result.snapshots, 10) << replayCommand(game);
  }
}

}  // namespace
}  // namespace qd::soak
