// Every skill and card kind the role mode brings into play takes effect in
// the seeded games: the lord plays each general of the pool with a piece
// of the deck's equipment and answers every request at random, half the
// time legally, among robots; the generals and equipment whose skills are
// still unreached play again, up to a bound.
#include "tests/soak/coverage.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/soak/soak_driver.h"
#include "tests/soak/soak_test_kit.h"

namespace qd::soak {
namespace {

constexpr std::string_view kMode = "aaa_role_mode";
// Rounds after the first one over every general and equipment kind.
constexpr int kMoreRounds = 12;
// Games a round for each equipment kind whose skill is unreached.
constexpr int kEquipmentGames = 4;

class CoveragePlan {
 public:
  explicit CoveragePlan(const ContentInPlay& content) : content_(content) {}

  // The first round: each general once, with the equipment in turn. Later
  // rounds: each general with a skill still unreached, and each equipment
  // kind with one (held by the generals in turn); empty once all is
  // reached.
  std::vector<SoakGame> round(int n, const Coverage& coverage) {
    std::vector<SoakGame> games;
    const std::vector<std::string>& generals = content_.generals;
    const std::vector<std::string>& equipment = content_.equipment;
    for (size_t i = 0; i < generals.size(); ++i) {
      if (n > 0 && !content_.bringsUnreached(generals[i], coverage, effectlessSkills())) continue;
      games.push_back(
          game(generals[i], equipment.empty() ? "" : equipment[played_ % equipment.size()]));
    }
    // An equipment's skill waits for the holder's use of its card and a
    // reply that takes it up: it gets more games.
    for (const std::string& equip : equipment)
      if (n > 0 && content_.bringsUnreached(equip, coverage, effectlessSkills()))
        for (int k = 0; k < kEquipmentGames; ++k)
          games.push_back(game(generals[played_ % generals.size()], equip));
    return games;
  }

 private:
  SoakGame game(const std::string& general, const std::string& equip) {
    SoakGame g;
    g.mode = std::string(kMode);
    g.seed = 9001 + static_cast<int64_t>(played_);
    g.seats = 3 + static_cast<int>(played_ % 4);
    g.lordGeneral = general;
    g.lordEquip = equip;
    ++played_;
    return g;
  }

  const ContentInPlay& content_;
  size_t played_ = 0;
};

TEST(SkillCoverage, EveryBuiltInSkillAndCardTakesEffect) {
  SoakRunner runner;
  const ContentInPlay content = contentInPlay(runner.engine(), kMode);
  ASSERT_FALSE(content.generals.empty());
  ASSERT_FALSE(content.cards.empty());
  Coverage coverage;
  CoveragePlan plan(content);
  for (int n = 0; n <= kMoreRounds; ++n) {
    const std::vector<SoakGame> games = plan.round(n, coverage);
    if (games.empty()) break;
    for (const SoakGame& game : games) {
      const SoakResult result =
          runner.play(game, Check::CardPlaces | Check::HpBounds | Check::Requests |
                                Check::AiReplies | Check::NoCriticals);
      expectClean(game, result);
      // The preset holds: the lord, who sits first, has the general asked
      // for, and answers at random.
      ASSERT_FALSE(result.generals.empty());
      EXPECT_EQ(result.generals.front(), *game.lordGeneral) << replayCommand(game);
      EXPECT_GT(result.fuzzReplies, 0) << replayCommand(game);
      coverage.merge(result.coverage);
    }
  }
  const std::vector<std::string> never = unreached(content, coverage, effectlessSkills());
  EXPECT_TRUE(never.empty()) << "never took effect: " << fmt::format("{}", fmt::join(never, ", "));
}

}  // namespace
}  // namespace qd::soak
