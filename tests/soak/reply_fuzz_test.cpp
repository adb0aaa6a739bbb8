// Robot games in which one seat answers every request with a random bounded
// value: each game still ends with a result, the card places hold after
// every step, and no content error comes of a reply.
#include <gtest/gtest.h>

#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

TEST(ReplyFuzz, ARandomSeatLeavesEveryGameWhole) {
  SoakRunner runner;
  const std::vector<SoakGame> plan =
      planSoak(runner.engine(), {.games = soakGames(7), .seed = 300});
  for (SoakGame game : plan) {
    // A different seat each game, the first and the last included.
    game.fuzzSeat = 1 + static_cast<int>(game.seed % game.seats);
    const SoakResult result =
        runner.play(game, Check::CardPlaces | Check::HpBounds | Check::Requests |
                              Check::AiReplies | Check::NoCriticals | Check::CardRules);
    expectClean(game, result);
    EXPECT_GT(result.fuzzReplies, 0) << replayCommand(game);
  }
}

}  // namespace
}  // namespace qd::soak
