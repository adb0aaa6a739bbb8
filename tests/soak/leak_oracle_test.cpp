// Hidden cards over whole robot games: no packet to a connection carries a
// card id its view may not see, each seat's client agrees with the server,
// and masking changes nothing of the game itself (the server's log, the
// seats at the end, the winners).
#include <gtest/gtest.h>

#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

TEST(LeakOracle, NoPacketShowsACardItsViewMayNotSee) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(14), .seed = 900});
  for (const SoakGame& game : plan) expectClean(game, runner.play(game, Check::CardIds));
}

TEST(LeakOracle, EverySeatsClientMirrorsTheServer) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(7), .seed = 1300});
  for (const SoakGame& game : plan) {
    const SoakResult result = runner.play(game, Check::Mirror);
    expectClean(game, result);
    EXPECT_GT(result.mirrorChecks, 0) << replayCommand(game);
  }
}

TEST(LeakOracle, MaskingLeavesTheGameUnchanged) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(7), .seed = 1100});
  for (const SoakGame& game : plan) {
    SoakGame unmasked = game;
    unmasked.fullView = true;
    const SoakResult masked = runner.play(game, 0);
    const SoakResult full = runner.play(unmasked, 0);
    ASSERT_TRUE(masked.finished) << replayCommand(game) << ": " << masked.error;
    ASSERT_TRUE(full.finished) << replayCommand(game) << ": " << full.error;
    EXPECT_EQ(masked.logSignature, full.logSignature) << replayCommand(game);
    EXPECT_EQ(masked.seatsAtEnd, full.seatsAtEnd) << replayCommand(game);
    EXPECT_EQ(masked.winners, full.winners) << replayCommand(game);
    // The wire differs: the full view sends the hidden ids.
    EXPECT_NE(masked.signature, full.signature) << replayCommand(game);
  }
}

}  // namespace
}  // namespace qd::soak
