// Game modes: seat clamps, computer-player limits, feasibility, and the
// default rules (winner, kill rewards, lord bonus, friends, draw pile) with
// their per-mode replacements.
#include "framework/core/game_mode.h"

#include <gtest/gtest.h>

#include "tests/framework/core/seat_fixture.h"

namespace qd {
namespace {

using testing::TestPlayer;
using testing::TestRoom;

TEST(GameMode, SeatLimitsAreClamped) {
  struct Case {
    int min, max, wantMin, wantMax;
  };
  // Each bound is pulled into 1..10 on its own. For {0, 12} the least rises from 0 to 1 and the
  // most drops from 12 to 10, while {2, 8} already lies inside and stays as given.
  constexpr Case kCases[] = {{0, 12, 1, 10}, {-3, 10, 1, 10}, {2, 8, 2, 8}, {1, 1, 1, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
    GameMode mode("m", c.min, c.max);
    EXPECT_EQ(mode.minPlayer, c.wantMin);
    EXPECT_EQ(mode.maxPlayer, c.wantMax);
  }
  GameMode mode("m", 2, 8);
  EXPECT_EQ(mode.main_mode, "m");
  EXPECT_EQ(mode.gameName(), "sennovra");
}

TEST(GameMode, ComputerRangeCountsNegativesFromTheCapacity) {
  struct Case {
    int minComp, maxComp, capacity, wantMin, wantMax;
  };
  // A negative limit has the capacity added to it: -1 of 8 seats gives 7, and -2 of 5 gives 3. The
  // result is then bounded, so -9 of 4 comes to -5 and ends as 0. When the least exceeds the most,
  // as 6 against 3, both end as 3.
  constexpr Case kCases[] = {
      {0, -1, 8, 0, 7},                                      // the defaults: all seats but one
      {2, 5, 8, 2, 5},  {-2, -1, 5, 3, 4}, {6, 3, 8, 3, 3},  // the least lowered to the most
      {0, -9, 4, 0, 0},                                      // never below 0
      {0, 12, 4, 0, 4},                                      // never above the seats
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.minComp << "," << c.maxComp << " of " << c.capacity);
    GameMode mode("m", 1, 10);
    mode.minComp = c.minComp;
    mode.maxComp = c.maxComp;
    GameMode::ComputerRange r = mode.computerRange(c.capacity);
    EXPECT_EQ(r.min, c.wantMin);
    EXPECT_EQ(r.max, c.wantMax);
  }
}

TEST(GameMode, FeasibleChecksThePlayerCount) {
  GameMode range("range", 2, 8);
  GameMode list("list", 2, 8);
  // Once playerNums is set, a count has to be one of the listed numbers. Lying between the seat
  // limits is no longer enough, which is why 4 suits the range mode but not this one.
  list.playerNums = std::vector<int>{3, 5, 8};
  struct Case {
    Value playerNum;
    bool inRange, inList;
  };
  // The last two rows hold a string and an empty value. Neither is converted to a number: "5" is
  // refused although the integer 5 passes in both modes.
  const Case kCases[] = {{1, false, false},   {2, true, false},       {5, true, true},
                         {8, true, true},     {9, false, false},      {4, true, false},
                         {"5", false, false}, {Value(), false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.playerNum.toDebugString());
    Value settings = Value::map({{"playerNum", c.playerNum}, {"gameMode", "m"}});
    EXPECT_EQ(range.feasible(settings), c.inRange);
    EXPECT_EQ(list.feasible(settings), c.inList);
  }
}

// One seat of a winner scene: its role and state.
struct Seat {
  const char* role;
  bool dead = false;
  // Above 0, a dead player still counts as being in the game, unless he has also surrendered.
  int rest = 0;
  bool surrendered = false;
};

TEST(GameMode, DefaultWinnerRule) {
  struct Case {
    const char* label;
    std::vector<Seat> seats;
    // An index into seats counting from 0, whereas winners holds player ids counting from 1. A
    // victim of 2 is therefore the player with id 3.
    size_t victim;
    std::vector<int64_t> winners;  // ids; empty: nobody has won
  };
  // The rule is asked right after one death. It names winners only when no two players still in
  // the game are enemies, and then adds the dead who are on the survivors' side. In the second
  // scene ids 1, 2 and 4 survive and the dead loyalist 6 joins them. A civilian is everybody's
  // friend, so comparing the survivors with the first one alone would wrongly end the split game;
  // lord and rebel have to be compared with each other as well.
  const Case kCases[] = {
      {"victim who rests",
       {{"lord"}, {"rebel", true, 2}, {"loyalist", true}, {"renegade", true}},
       1,
       {}},
      {"lord and loyalists left, dead loyalist included",
       {{"lord"},
        {"loyalist"},
        {"rebel", true},
        {"loyalist"},
        {"renegade", true},
        {"loyalist", true}},
       4,
       {1, 2, 4, 6}},
      {"lord and rebel left", {{"lord"}, {"rebel"}, {"renegade", true}}, 2, {}},
      {"rebels left win with dead rebels",
       {{"lord", true}, {"rebel"}, {"rebel", true}, {"rebel_chief"}, {"loyalist", true}},
       0,
       {2, 3, 4}},
      {"renegade alone", {{"lord", true}, {"rebel", true}, {"renegade"}}, 0, {3}},
      {"a resting dead player is still in the game",
       {{"lord"}, {"rebel", true, 1}, {"renegade", true}},
       2,
       {}},
      {"surrendered players are out, victim with rest too",
       {{"lord"}, {"rebel", false, 3, true}, {"loyalist"}},
       1,
       {1, 3}},
      {"a civilian met first does not end a split game",
       {{"civilian"}, {"lord"}, {"rebel"}, {"renegade", true}},
       3,
       {}},
      {"a civilian wins with the lord's side",
       {{"civilian"}, {"lord"}, {"rebel", true}, {"loyalist", true}},
       2,
       {1, 2, 4}},
      {"nobody left", {{"lord", true}, {"rebel", true}}, 1, {}},
  };
  GameMode mode("m", 2, 8);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> roles;
    for (const Seat& s : c.seats) roles.push_back(s.role);
    TestRoom room(roles);
    // The room is built from the roles alone, so the state of each seat has to be copied in before
    // the rule is asked.
    for (size_t i = 0; i < c.seats.size(); ++i) {
      room.at(i).dead = c.seats[i].dead;
      room.at(i).rest = c.seats[i].rest;
      room.at(i).surrendered = c.seats[i].surrendered;
    }
    Winners w = mode.getWinner(room, room.at(c.victim));
    // The default rule reports its winners as players and leaves the text empty. The text is there
    // for replacement rules that name a winning side in words.
    EXPECT_TRUE(w.text.empty());
    std::vector<int64_t> ids;
    for (PlayerBase* p : w.players) ids.push_back(p->id());
    EXPECT_EQ(ids, c.winners);
    // none() has to agree with the player list, since an empty list is how the default rule says
    // that the game goes on.
    EXPECT_EQ(w.none(), c.winners.empty());
  }
}

TEST(GameMode, WinnerRuleUsesTheModesFriendJudge) {
  GameMode mode("m", 2, 8);
  // Everybody on one side: the first death ends the game for all survivors.
  mode.rules.friend_enemy_judge = [](const GameMode&, const PlayerBase&, const PlayerBase&) {
    return true;
  };
  TestRoom room({"lord", "rebel", "renegade"});
  room.at(2).dead = true;
  // The count of 3 includes the dead renegade: with everybody on one side he is a friend of the
  // survivors and wins along with them.
  EXPECT_EQ(mode.getWinner(room, room.at(2)).players.size(), 3u);
}

// Stands in for the real card effects. Every call appends one entry ending in a semicolon, so
// comparing the whole log checks which calls were made, how many there were and in what order.
class RecordingActions : public KillRewardActions {
 public:
  std::string log;
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override {
    log += fmt::format("{} draws {} by {};", player.id(), num, skillName);
  }
  void throwAllCards(PlayerBase& player, std::string_view flag) override {
    log += fmt::format("{} throws {};", player.id(), flag);
  }
};

// The position of a role here is its row and column number in the reward and friend tables below.
// Reordering this list without both tables would shift every expectation.
constexpr const char* kRoles[] = {"lord",     "loyalist", "rebel", "rebel_chief",
                                  "renegade", "civilian", "wild"};

TEST(GameMode, DeathRewardForEveryVictimAndKiller) {
  // Rows: victim; columns: killer, both in kRoles order. '3' and '2': the
  // killer draws that many; 'T': he throws hand and equipment; '.': nothing.
  constexpr const char* kExpected[] = {
      "......3",  // lord
      "T.....3",  // loyalist
      "3333333",  // rebel
      "3333333",  // rebel_chief
      "......3",  // renegade
      "2222223",  // civilian
      "......3",  // wild
  };
  GameMode mode("m", 2, 8);
  for (size_t v = 0; v < 7; ++v) {
    for (size_t k = 0; k < 7; ++k) {
      SCOPED_TRACE(::testing::Message() << kRoles[k] << " kills " << kRoles[v]);
      // The victim takes seat 0 with id 1 and the killer seat 1 with id 2, which is why every
      // expected entry starts with 2.
      TestRoom room({kRoles[v], kRoles[k]});
      RecordingActions actions;
      mode.deathRewardAndPunish(actions, room.at(0), &room.at(1));
      std::string want;
      // A '.' matches no case, so want stays empty and the log has to be empty too. For a lord
      // killing a loyalist the table gives 'T', and the log must read "2 throws he;".
      switch (kExpected[v][k]) {
        case '3':
          want = "2 draws 3 by kill;";
          break;
        case '2':
          want = "2 draws 2 by kill;";
          break;
        case 'T':
          want = "2 throws he;";
          break;
      }
      EXPECT_EQ(actions.log, want);

      // The same pair is tried again with a dead killer, then with no killer at all. Both calls
      // write to one recorder, so a single empty log shows that neither gave a reward or a
      // penalty, even for a rebel victim.
      room.at(1).dead = true;  // a killer who died in the same effect
      RecordingActions late;
      mode.deathRewardAndPunish(late, room.at(0), &room.at(1));
      mode.deathRewardAndPunish(late, room.at(0), nullptr);
      EXPECT_EQ(late.log, "");
    }
  }
}

TEST(GameMode, LordBonusFromFiveSeats) {
  struct Case {
    size_t seats;
    const char* role;
    bool shown;
    bool bonus;
  };
  // The bonus needs all three conditions at once: the lord role, a shown role and at least five
  // seats. Each row without a bonus breaks exactly one of them.
  constexpr Case kCases[] = {{4, "lord", true, false},
                             {5, "lord", true, true},
                             {8, "lord", true, true},
                             {5, "lord", false, false},
                             {5, "loyalist", true, false}};
  GameMode mode("m", 2, 8);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.role << " of " << c.seats << " shown " << c.shown);
    // The other seats are filled with rebels. Only seat 0 is asked about, so they serve just to
    // reach the wanted number of seats.
    std::vector<std::string> roles(c.seats, "rebel");
    roles[0] = c.role;
    TestRoom room(roles);
    room.at(0).role_shown = c.shown;
    room.at(0).hp = 3;
    room.at(0).maxHp = 4;
    ValueMap adjusted = mode.getAdjustedProperty(room, room.at(0));
    // The map carries the resulting values, 3 + 1 and 4 + 1, and not the increments. Without the
    // bonus it has no entries at all, rather than the old values.
    if (c.bonus)
      EXPECT_EQ(Value(adjusted), Value::map({{"hp", 4}, {"maxHp", 5}}));
    else
      EXPECT_TRUE(adjusted.empty());
  }
}

TEST(GameMode, FriendPairs) {
  // Rows and columns in kRoles order, two distinct players.
  constexpr const char* kFriends[] = {
      "1100010",  // lord
      "1100010",  // loyalist
      "0011010",  // rebel
      "0011010",  // rebel_chief
      "0000110",  // renegade
      "1111111",  // civilian
      "0000011",  // wild
  };
  GameMode mode("m", 2, 8);
  for (size_t a = 0; a < 7; ++a) {
    for (size_t b = 0; b < 7; ++b) {
      SCOPED_TRACE(::testing::Message() << kRoles[a] << " and " << kRoles[b]);
      TestRoom room({kRoles[a], kRoles[b]});
      EXPECT_EQ(mode.friendEnemyJudge(room.at(0), room.at(1)), kFriends[a][b] == '1');
    }
    // Passing the same object twice is a case of its own, apart from two distinct players who
    // share a role.
    TestRoom alone({kRoles[a]});
    EXPECT_TRUE(mode.friendEnemyJudge(alone.at(0), alone.at(0)));
  }
}

// A catalogue held in two plain lists: ids fixes the order in which cards are handed out, and
// derived marks the ids that belong in the void pile.
class FakeCatalog : public CardCatalog {
 public:
  std::vector<int> ids;
  std::vector<int> derived;
  std::vector<int> getAllCardIds() const override { return ids; }
  bool isDerived(int id) const override {
    return std::find(derived.begin(), derived.end(), id) != derived.end();
  }
};

TEST(GameMode, DrawPileKeepsOrderAndVoidsDerivedCardsFromTheBack) {
  FakeCatalog cards;
  cards.ids = {1, 2, 3, 4, 5, 6, 7};
  cards.derived = {2, 5, 6};
  // The draw pile keeps the catalogue order of the cards that remain. Derived cards are met from
  // the back, so 2, 5 and 6 land in the void pile as 6, 5, 2.
  DrawPile pile = GameMode("m", 2, 8).buildDrawPile(cards);
  EXPECT_EQ(pile.drawPile, (std::vector<int>{1, 3, 4, 7}));
  EXPECT_EQ(pile.voidPile, (std::vector<int>{6, 5, 2}));
}

TEST(GameMode, EveryRuleCanBeReplacedPerMode) {
  GameMode mode("custom", 2, 8);
  TestRoom room({"lord", "rebel"});
  RecordingActions actions;
  FakeCatalog cards;
  cards.ids = {1};

  // The defaults first.
  EXPECT_TRUE(mode.surrenderFunc(30, room.at(0)).empty());
  EXPECT_TRUE(mode.countInFunc(room));

  std::vector<std::string> calls;
  // Writes the name of the mode passed to the rule next to the rule's own name. The final list
  // thus proves that each rule ran once, in call order, and was given the mode it belongs to.
  auto note = [&](const GameMode& m, const char* rule) { calls.push_back(m.name + " " + rule); };
  mode.rules.winner_getter = [&](const GameMode& m, const RoomBase&, const PlayerBase&) {
    note(m, "winner");
    return Winners{{}, "rebel"};
  };
  mode.rules.surrender_func = [&](const GameMode& m, int64_t t, const PlayerBase&) {
    note(m, "surrender");
    // The condition compares the elapsed time passed in by the caller. The test passes 30, so 30
    // >= 60 is false and the condition comes back listed but not passed.
    return std::vector<SurrenderCondition>{{"after 60s", t >= 60}};
  };
  mode.rules.is_counted = [&](const GameMode& m, const RoomBase&) {
    note(m, "counted");
    return false;
  };
  mode.rules.feasible = [&](const GameMode& m, const Value&) {
    note(m, "feasible");
    return false;
  };
  mode.rules.get_adjusted = [&](const GameMode& m, const RoomBase&, const PlayerBase&) {
    note(m, "adjusted");
    return ValueMap{{"shield", 1}};
  };
  mode.rules.reward_punish = [&](const GameMode& m, KillRewardActions& a, const PlayerBase&,
                                 PlayerBase* killer) {
    note(m, "reward");
    // A replacement may fall back on the default.
    GameMode::defaultDeathRewardAndPunish(m, a, room.at(1), killer);
  };
  mode.rules.build_draw_pile = [&](const GameMode& m, const CardCatalog&) {
    note(m, "pile");
    return DrawPile{{9}, {}};
  };
  mode.rules.friend_enemy_judge = [&](const GameMode& m, const PlayerBase&, const PlayerBase&) {
    note(m, "friend");
    return false;
  };

  EXPECT_EQ(mode.getWinner(room, room.at(1)).text, "rebel");
  std::vector<SurrenderCondition> conditions = mode.surrenderFunc(30, room.at(0));
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_FALSE(conditions[0].passed);
  EXPECT_FALSE(mode.countInFunc(room));
  EXPECT_FALSE(mode.feasible(Value::map({{"playerNum", 4}})));
  EXPECT_EQ(Value(mode.getAdjustedProperty(room, room.at(0))), Value::map({{"shield", 1}}));
  mode.deathRewardAndPunish(actions, room.at(0), &room.at(0));
  EXPECT_EQ(actions.log, "1 draws 3 by kill;");
  EXPECT_EQ(mode.buildDrawPile(cards).drawPile, std::vector<int>{9});
  // A player is his own friend by default, so getting false here shows that the replacement is
  // asked before any such shortcut.
  EXPECT_FALSE(mode.friendEnemyJudge(room.at(0), room.at(0)));
  EXPECT_EQ(calls, (std::vector<std::string>{"custom winner", "custom surrender", "custom counted",
                                             "custom feasible", "custom adjusted", "custom reward",
                                             "custom pile", "custom friend"}));
}

}  // namespace
}  // namespace qd
