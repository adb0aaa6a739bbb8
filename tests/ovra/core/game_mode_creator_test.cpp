// Tests of the game-mode creator: seat limits from the record or its list,
// the computer defaults, the main-mode lists, the checks that refuse a spec
// before anything changes, and which rules a spec replaces.
#include "ovra/core/game_mode_creator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/server/game_logic.h"
#include "tests/ovra/core/engine_fixture.h"

namespace qd::testing {
namespace {

// The seat checks go through feasible with a settings map that holds only playerNum, so they test
// which counts a mode accepts as well as the limits it stores.
class ModeCreator : public EngineTest {
 protected:
  static bool accepts(const GameMode& mode, int players) {
    return mode.feasible(Value::map({{"playerNum", players}}));
  }
};

TEST_F(ModeCreator, SeatLimitsComeFromTheSpecOrItsList) {
  struct Case {
    const char* what;
    GameModeSpec spec;
    int minPlayer, maxPlayer;
    std::vector<int> accepted, refused;
  };
  // A list decides by membership, not by range: {2, 4, 6} gives the limits 2 and 6, yet 3 and 5
  // are refused. Without a list the limits are clamped, so 0 to 12 becomes 1 to 10 and 11 is
  // refused. In the last row {3, 5} replaces 1 to 8, so 4 fails inside the new limits and 8
  // outside them.
  std::vector<Case> cases = {
      {"a list of counts",
       {.name = "m1", .playerNums = std::vector<int>{2, 4, 6}},
       2,
       6,
       {2, 4, 6},
       {1, 3, 5, 7}},
      {"limits clamped", {.name = "m2", .minPlayer = 0, .maxPlayer = 12}, 1, 10, {1, 10}, {11}},
      {"the list wins over given limits",
       {.name = "m3", .minPlayer = 1, .maxPlayer = 8, .playerNums = std::vector<int>{3, 5}},
       3,
       5,
       {3, 5},
       {1, 4, 8}},
  };
  // The reference is not const because CreateGameMode writes the derived limits back into the
  // spec, and the checks below read them there.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<GameMode> mode = CreateGameMode(engine, c.spec);
    EXPECT_EQ(mode->name, c.spec.name);
    EXPECT_EQ(mode->minPlayer, c.minPlayer);
    EXPECT_EQ(mode->maxPlayer, c.maxPlayer);
    for (int n : c.accepted) EXPECT_TRUE(accepts(*mode, n)) << n;
    for (int n : c.refused) EXPECT_FALSE(accepts(*mode, n)) << n;
    // Reading front and back as the smallest and largest count relies on the lists in the table
    // being non-empty and in ascending order.
    if (c.spec.playerNums) {
      EXPECT_EQ(mode->playerNums, c.spec.playerNums) << "copied unchanged";
      EXPECT_EQ(c.spec.minPlayer, c.spec.playerNums->front()) << "the record itself is rewritten";
      EXPECT_EQ(c.spec.maxPlayer, c.spec.playerNums->back());
    }
  }
}

TEST_F(ModeCreator, DefaultsAndMainModeLists) {
  GameModeSpec own{.name = "solo_mode", .minPlayer = 2, .maxPlayer = 4};
  std::unique_ptr<GameMode> solo = CreateGameMode(engine, own);
  EXPECT_EQ(solo->minComp, 0);
  EXPECT_EQ(solo->maxComp, -1);
  // A spec without main_mode becomes its own main mode, so its name serves both as the key and as
  // the sole entry of the list checked below.
  EXPECT_EQ(solo->main_mode, "solo_mode");
  // The field stays unset and gameName() supplies the fallback, so a reader of game_name itself
  // must handle the empty case.
  EXPECT_FALSE(solo->game_name.has_value());
  EXPECT_EQ(solo->gameName(), "sennovra");
  EXPECT_EQ(engine.main_mode_list["solo_mode"], Names{"solo_mode"});

  GameModeSpec a{.name = "a_mode",
                 .minPlayer = 2,
                 .maxPlayer = 4,
                 .minComp = 1,
                 .maxComp = 2,
                 .rule = "a_rule",
                 .main_mode = "family"};
  GameModeSpec b{.name = "b_mode", .minPlayer = 2, .maxPlayer = 4, .main_mode = "family"};
  std::unique_ptr<GameMode> ma = CreateGameMode(engine, a);
  std::unique_ptr<GameMode> mb = CreateGameMode(engine, b);
  EXPECT_EQ(ma->minComp, 1);
  EXPECT_EQ(ma->maxComp, 2);
  EXPECT_EQ(ma->rule, "a_rule");
  EXPECT_EQ(mb->main_mode, "family");
  // Modes that share a main mode gather in one list in creation order, so swapping the two
  // CreateGameMode calls would break this check.
  EXPECT_EQ(engine.main_mode_list["family"], (Names{"a_mode", "b_mode"}));
}

TEST_F(ModeCreator, ARefusedSpecLeavesNoTrace) {
  struct Case {
    const char* what;
    GameModeSpec spec;
    // Text the error must contain: the missing or bad field for "name" and "playerNums", otherwise
    // the name of the refused mode.
    const char* named;
  };
  // Each row sets main_mode, so a creator that filed the mode before checking the spec would leave
  // a "fam" entry for the final check to find.
  std::vector<Case> cases = {
      {"no name", {.minPlayer = 2, .maxPlayer = 4, .main_mode = "fam"}, "name"},
      {"one limit only", {.name = "half", .minPlayer = 2, .main_mode = "fam"}, "half"},
      {"no limits", {.name = "none", .main_mode = "fam"}, "none"},
      {"an empty list",
       {.name = "empty", .playerNums = std::vector<int>{}, .main_mode = "fam"},
       "playerNums"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is examined too, so the error is caught by hand; ADD_FAILURE is reached only
    // when the call returns normally.
    try {
      CreateGameMode(engine, c.spec);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(engine.main_mode_list.empty()) << "no name in any main-mode list";
}

TEST_F(ModeCreator, TheRoleModeShapeKeepsTheRulesItDoesNotGive) {
  // The winner rule holds this counter by reference, so it is declared before the spec and the
  // mode and outlives both.
  int winnerCalls = 0;
  GameModeSpec spec{
      .name = "aaa_role_mode",
      .minPlayer = 2,
      .maxPlayer = 8,
      .logic = [](RoomBase&) -> std::unique_ptr<GameLogic> { return nullptr; },
      .main_mode = "role_mode",
      .winner_getter =
          [&winnerCalls](const GameMode&, const RoomBase&, const PlayerBase&) {
            ++winnerCalls;
            return Winners{.players = {}, .text = "lord+loyalist"};
          },
      .surrender_func =
          [](const GameMode&, int64_t, const PlayerBase&) {
            return std::vector<SurrenderCondition>{{.text = "time", .passed = true}};
          },
      .is_counted = [](const GameMode&, const RoomBase&) { return false; },
      .friend_enemy_judge = [](const GameMode&, const PlayerBase&,
                               const PlayerBase&) { return true; },
  };
  std::unique_ptr<GameMode> mode = CreateGameMode(engine, spec);
  EXPECT_EQ(engine.main_mode_list["role_mode"], Names{"aaa_role_mode"});
  EXPECT_TRUE(mode->logic);
  EXPECT_EQ(mode->minComp, 0);
  EXPECT_EQ(mode->maxComp, -1);

  const GameModeRules& r = mode->rules;
  // A rule reads as true only when the spec gave it; an unset one leaves the mode to use its
  // default behaviour.
  EXPECT_TRUE(r.winner_getter && r.surrender_func && r.is_counted && r.friend_enemy_judge);
  EXPECT_FALSE(r.feasible || r.get_adjusted || r.reward_punish || r.build_draw_pile)
      << "the four rules not given stay the defaults";
  const PlayerBase& p = *room.players()[0];
  // The text shows that the rule's result comes back through getWinner, and the count shows that
  // one call runs the rule exactly once.
  EXPECT_EQ(mode->getWinner(room, p).text, "lord+loyalist");
  EXPECT_EQ(winnerCalls, 1);
  EXPECT_EQ(mode->surrenderFunc(0, p).size(), 1u);
  EXPECT_FALSE(mode->countInFunc(room));
  EXPECT_TRUE(mode->friendEnemyJudge(p, p));
  // No feasible rule was given, so the default decides from the limits 2 to 8: 8 is the last count
  // accepted.
  EXPECT_TRUE(accepts(*mode, 8));
  EXPECT_FALSE(accepts(*mode, 9));

  GameMode plain("plain", 2, 8);
  EXPECT_FALSE(plain.rules.winner_getter) << "another mode keeps every default";
}

}  // namespace
}  // namespace qd::testing
