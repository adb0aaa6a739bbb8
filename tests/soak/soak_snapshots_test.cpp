// The room's snapshot over whole robot games: encode, decode and encode
// again give the same bytes at the first ten steps and at every power of
// two after; a seat that reconnects gets back the copy it had; an observer
// that joins mid-game agrees with the server.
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

// At a few event ends a seat reconnects: what its client holds after the
// "Reconnect" summary is what it held before, masked ids and lengths alike.
TEST(SoakSnapshots, AReconnectedSeatGetsBackItsCopy) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(7), .seed = 1500});
  int64_t reconnects = 0;
  for (const SoakGame& game : plan) {
    const SoakResult result = runner.play(game, Check::Reconnect | Check::CardPlaces);
    expectClean(game, result);
    reconnects += result.reconnects;
  }
  EXPECT_GT(reconnects, static_cast<int64_t>(plan.size()));
}

// An outside observer joins in the middle of the game, with and without
// sight of the watched seat's cards: from then on its client agrees with
// the server's public state, and without sight it holds no hand's ids.
TEST(SoakSnapshots, AnObserverJoiningMidGameAgreesWithTheServer) {
  SoakRunner runner;
  for (const SoakGame& game : planSoak(runner.engine(), {.games = soakGames(7), .seed = 1700})) {
    const SoakResult result = runner.play(game, Check::LateObserver);
    expectClean(game, result);
    EXPECT_GT(result.lateObserverChecks, 0) << replayCommand(game);
  }
}

}  // namespace
}  // namespace qd::soak
