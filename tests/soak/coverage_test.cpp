// Every skill and card kind the role mode brings into play takes effect in
// the seeded games: the lord plays each general of the pool in turn and
// answers every request at random, half the time legally, among robots.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "tests/soak/coverage.h"
#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

constexpr std::string_view kMode = "aaa_role_mode";

// What never runs an effect: skills whose trigger only refreshes (a
// voice line, a weapon's show) beside the status rules that do their work.
const std::vector<std::string> kCannotOccur = {
    "skill kongcheng",        // a prohibition; its trigger never triggers
    "skill paoxiao",          // a use-limit rule; the trigger plays its voice
    "skill #crossbow_skill",  // a use-limit rule; the trigger shows the weapon
    "skill #halberd_skill",   // an extra-target rule; the trigger shows it
};

// The lord as each general in turn, `rounds` times over, with a piece of
// the deck's equipment in play, another each game; the seat count and the
// seed change from game to game.
std::vector<SoakGame> coverageGames(const ContentInPlay& content, int rounds) {
  std::vector<SoakGame> games;
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < content.generals.size(); ++i) {
      SoakGame game;
      game.mode = std::string(kMode);
      game.seed = 9001 + static_cast<int64_t>(games.size());
      game.seats = 3 + static_cast<int>(games.size() % 4);
      game.lordGeneral = content.generals[i];
      if (!content.equipment.empty())
        game.lordEquip = content.equipment[games.size() % content.equipment.size()];
      games.push_back(std::move(game));
    }
  }
  return games;
}

TEST(SkillCoverage, EveryBuiltInSkillAndCardTakesEffect) {
  SoakRunner runner;
  const ContentInPlay content = contentInPlay(runner.engine(), kMode);
  ASSERT_FALSE(content.generals.empty());
  ASSERT_FALSE(content.cards.empty());
  Coverage coverage;
  for (const SoakGame& game : coverageGames(content, soakGames(3))) {
    const SoakResult result =
        runner.play(game, Check::CardPlaces | Check::HpBounds | Check::Requests |
                              Check::AiReplies | Check::NoCriticals);
    expectClean(game, result);
    // The preset holds: the lord, who sits first, has the general asked for.
    ASSERT_FALSE(result.generals.empty());
    EXPECT_EQ(result.generals.front(), *game.lordGeneral) << replayCommand(game);
    EXPECT_GT(result.fuzzReplies, 0) << replayCommand(game);
    coverage.merge(result.coverage);
  }
  const std::vector<std::string> never = unreached(content, coverage, kCannotOccur);
  EXPECT_TRUE(never.empty()) << "never took effect: " << fmt::format("{}", fmt::join(never, ", "));
}

}  // namespace
}  // namespace qd::soak
