// Seeded robot games over every game mode and seat count: card places, hp
// bounds, requests, the computer players' replies and the targets of every
// card use after every step, and the same seed playing the same game.
#include <gtest/gtest.h>

#include <string>

#include "ovra/core/player.h"
#include "ovra/server/room.h"
#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

constexpr Checks kRobotChecks = Check::CardPlaces | Check::HpBounds | Check::Requests |
                                Check::AiReplies | Check::NoCriticals | Check::CardRules;

TEST(RobotSoak, EveryModeAndSeatCountHoldsAfterEveryStep) {
  SoakRunner runner;
  // Each mode and seat count twice: once after a seat's client, once after
  // an outside observer.
  const std::vector<SoakGame> games =
      planSoak(runner.engine(), {.games = soakGames(14), .seed = 1});
  ASSERT_FALSE(games.empty());
  for (const SoakGame& game : games) {
    const SoakResult result = runner.play(game, kRobotChecks);
    expectClean(game, result);
    EXPECT_GT(result.events, 0) << replayCommand(game);
    EXPECT_GT(result.cardUses, 0) << replayCommand(game);
  }
}

TEST(RobotSoak, SameSeedSameSignature) {
  SoakRunner runner;
  const std::vector<SoakGame> games = planSoak(runner.engine(), {.games = 3, .seed = 500});
  for (size_t i = 0; i < 3 && i < games.size(); ++i) {
    const SoakResult first = runner.play(games[i], kRobotChecks);
    const SoakResult second = runner.play(games[i], kRobotChecks);
    ASSERT_TRUE(first.finished) << replayCommand(games[i]) << ": " << first.error;
    EXPECT_EQ(first.signature, second.signature) << replayCommand(games[i]);
    EXPECT_EQ(first.steps, second.steps) << replayCommand(games[i]);
  }
}

// A seat pushed over its maxHp in the middle of a game: the checker finds
// it at that very step and the report says how to play the game again.
TEST(RobotSoak, AFailureNamesItsCheckStepAndReplay) {
  SoakRunner runner;
  SoakGame game = planSoak(runner.engine(), {.seats = {4}}).at(0);
  constexpr int64_t kStep = 2000;
  game.beforeCheck = [](Room& room, int64_t step) {
    if (step == kStep) room.cardPlayers()[1]->setHp(room.cardPlayers()[1]->maxHp() + 1);
  };
  const SoakResult result = runner.play(game, kRobotChecks);
  ASSERT_FALSE(result.failures.empty());
  const SoakFailure& f = result.failures.front();
  EXPECT_EQ(f.check, "hp bounds");
  EXPECT_EQ(f.step, kStep);
  const std::string text = describeFailure(game, f);
  EXPECT_NE(text.find("step 2000: hp bounds failed: after "), std::string::npos) << text;
  EXPECT_NE(text.find("quendrel play --seed 1 --mode aaa_role_mode --seats 4"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace qd::soak
