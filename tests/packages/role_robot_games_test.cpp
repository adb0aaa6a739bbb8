// Whole games of the role mode played by the seats' computer players in
// trusteeship, seeded: each ends with a result, no robot reply is refused
// by its request's check, no request is left pending, and the same seed
// plays the same game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packages/builtin_fixture.h"
#include "tests/packages/robot_game.h"

namespace qd::testing {
namespace {

class RoleRobotGames : public BuiltinTest {
 protected:
  RobotGame play(int seats, int64_t seed, size_t firstGeneral) {
    return playRobotGame(instance_->engine(), seats, seed, firstGeneral);
  }
};

// 2 to 8 seats and then 8 again, the roster rotating from game to game.
TEST_F(RoleRobotGames, SeededGamesEndWithAResult) {
  size_t nextGeneral = 0;
  for (int seats : {2, 3, 4, 5, 6, 7, 8, 8, 8}) {
    const int64_t seed = 40 + static_cast<int64_t>(nextGeneral);
    SCOPED_TRACE("seats " + std::to_string(seats) + ", seed " + std::to_string(seed));
    const RobotGame game = play(seats, seed, nextGeneral);
    nextGeneral += static_cast<size_t>(seats);
    EXPECT_TRUE(game.finished) << "the game ends with a result";
    EXPECT_FALSE(game.pending) << "no request is left pending";
    EXPECT_EQ(game.rejected, 0u) << "every robot reply passes its request's check";
    EXPECT_GT(game.requests, 0u);
    EXPECT_EQ(game.auditFailures, std::vector<std::string>{});
  }
}

TEST_F(RoleRobotGames, SameSeedSameGame) {
  const RobotGame first = play(8, 42, 3);
  const RobotGame second = play(8, 42, 3);
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.generals, second.generals);
  EXPECT_EQ(first.log.size(), second.log.size());
  EXPECT_TRUE(first.log == second.log) << "the same seed replays the same packets";
}

}  // namespace
}  // namespace qd::testing
