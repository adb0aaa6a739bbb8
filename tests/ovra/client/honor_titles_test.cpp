// The end-of-game rows: the seats ranked from the game summary, and the
// honour titles of a seat by its record, role, life and the game's result.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/config.h"
#include "framework/core/current_room.h"
#include "ovra/client/ui_util.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

// One row of a test's table, filled by position: {"rebel", 3, 12, 0, 0, 1, true} is a rebel with
// three turns, 12 damage dealt, none taken, no recovery and one kill, who died. Rows that leave
// out the last value are alive.
struct SeatRecord {
  const char* role;
  int turn, damage, damaged, recover, kill;
  bool dead = false;
};

// Holds the counts alone. Role and death are not part of a summary record; they reach the client
// as player properties, so a title that depends on them needs the game set up by Finished.
Value recordOf(const SeatRecord& s) {
  return Value::map({{"turn", s.turn},
                     {"damage", s.damage},
                     {"damaged", s.damaged},
                     {"recover", s.recover},
                     {"kill", s.kill}});
}

// A finished game of players 1 (Self), 2 … in seat order with these roles,
// deaths and summary records, in the given round.
struct Finished : ClientFixture {
  // The default round of 3 keeps "Rapid Victory", which needs round 1, out of tests that are not
  // about it. In the body the name seats means the parameter, which hides the member.
  explicit Finished(const std::vector<SeatRecord>& seats, int round = 3) : seats(seats) {
    std::vector<int> others;
    ValueList order;
    for (size_t i = 0; i < seats.size(); ++i) {
      // Player 1 is Self and already in the room, so four seats enter only {2, 3, 4}, while the
      // seat order lists 1 to 4.
      if (i > 0) others.push_back(static_cast<int>(i) + 1);
      order.emplace_back(static_cast<int>(i) + 1);
    }
    enterWith(others);
    send("StartGame", Value{});
    send("ArrangeSeats", Value(order));
    ValueList summary;
    for (size_t i = 0; i < seats.size(); ++i) {
      const int id = static_cast<int>(i) + 1;
      send("PropertyUpdate", Value::list({id, "role", seats[i].role}));
      if (seats[i].dead) send("PropertyUpdate", Value::list({id, "dead", true}));
      // Records are pushed in seat order, so index i in the summary, seat i and player id i + 1
      // are the same person. The expectations rely on this when they turn a seat into an id.
      summary.push_back(recordOf(seats[i]));
    }
    send("SetBanner", Value::list({"GameSummary", Value(summary)}));
    send("SetBanner", Value::list({"RoundCount", round}));
    // Drops what the setup sent, so that a later check for an empty command list sees only what
    // the ranking itself did.
    native.clearUiCommands();
    // The tests call the util directly and not through a client message, so the instance and Self
    // are set here and held as long as the fixture lives.
    instance.emplace(&client());
    self.emplace(ClientSelf());
  }
  Value call(std::string_view member, std::initializer_list<Value> args = {}) const {
    return ovraClientUtil().call(member, args);
  }
  // The seat's titles after the rankings are made, seats from 0.
  std::string honor(int seat, std::string_view winner) const {
    // The rankings must come first, because entitle looks them up in the "GameMosts" banner that
    // findMosts stores. The "?" fallback keeps a missing honor apart from an empty one, which
    // means no title.
    call("findMosts");
    return call("entitle", {recordOf(seats[seat]), seat, winner}).get("honor").textOr("?");
  }

  // The guards are declared after the seats and so are destroyed first, Self before the instance,
  // and both before the base fixture that they refer to.
  std::vector<SeatRecord> seats;
  std::optional<ClientInstanceGuard> instance;
  std::optional<SelfGuard> self;
};

TEST(HonorTitles, RankingsKeepTiesAndSkipZeroMaxima) {
  Finished f({{"lord", 3, 0, 1, 0, 0},
              {"loyalist", 3, 3, 0, 0, 0},
              {"rebel", 3, 3, 2, 0, 0},
              {"renegade", 3, 1, 2, 0, 0}});
  f.call("findMosts");
  using L = std::initializer_list<Value>;
  // The lists hold player ids, not seats. Damage of 0, 3, 3, 1 gives the maximum to 2 and 3 and
  // the minimum to 1. Recovery and kills are 0 for everyone: a maximum of 0 ranks nobody, but a
  // minimum of 0 ranks all four.
  EXPECT_EQ(f.client().getBanner("GameMosts"),
            Value::map({{"maxDamagePlayers", Value::list(L{2, 3})},
                        {"maxDamagedPlayers", Value::list(L{3, 4})},
                        {"maxRecoverPlayers", Value::list()},
                        {"maxKillPlayers", Value::list()},
                        {"leastDamagePlayers", Value::list(L{1})},
                        {"leastDamagedPlayers", Value::list(L{2})},
                        {"leastRecoverPlayers", Value::list(L{1, 2, 3, 4})},
                        {"leastKillPlayers", Value::list(L{1, 2, 3, 4})}}));
  // Kept on the client only.
  EXPECT_TRUE(f.native.uiCommands().empty());

  // The seats end at the first one without a record.
  f.send("SetBanner",
         Value::list({"GameSummary", Value::list({recordOf(f.seats[1]), Value{},
                                                  recordOf({"rebel", 1, 9, 9, 9, 9})})}));
  f.call("findMosts");
  // The first record has 3 damage and the third 9, yet player 1 leads, since the empty second
  // record stops the count before the third.
  EXPECT_EQ(f.client().getBanner("GameMosts").get("maxDamagePlayers"), Value::list({1}));
}

TEST(HonorTitles, WithoutASummaryNoRankingHolds) {
  Finished f({{"lord", 3, 12, 0, 0, 0}, {"rebel", 3, 0, 0, 0, 0}});
  f.send("SetBanner", Value::list({"GameSummary", Value{}}));
  f.call("findMosts");
  // Setting the summary to nil leaves no rankings at all, rather than a map of empty lists.
  EXPECT_TRUE(f.client().getBanner("GameMosts").isNil());
  // The highest damage earns nothing; a title without a ranking still holds.
  EXPECT_EQ(f.call("entitle", {recordOf(f.seats[0]), 0, ""}).get("honor"), Value(""));
  EXPECT_EQ(f.call("entitle", {recordOf(f.seats[1]), 1, ""}).get("honor"), Value("Innocent"));
}

TEST(HonorTitles, TheRowNamesTheSeatsGenerals) {
  Finished f({{"lord", 3, 0, 0, 0, 0}, {"rebel", 3, 0, 0, 0, 0}});
  f.send("PropertyUpdate", Value::list({2, "general", "guanyu"}));
  f.send("PropertyUpdate", Value::list({2, "deputyGeneral", "zhangfei"}));
  f.call("findMosts");
  EXPECT_EQ(f.call("entitle", {recordOf(f.seats[1]), 1, "2"}), Value::map({{"honor", "Innocent"},
                                                                           {"general", "guanyu"},
                                                                           {"deputy", "zhangfei"},
                                                                           {"role", "rebel"}}));
  // A seat the game does not have, and arguments of the wrong kind.
  const Value empty = Value::map({{"honor", ""}, {"general", ""}, {"deputy", ""}, {"role", ""}});
  // Seat 5 is past the two players. The row still has its four keys, each with empty text, so a
  // reader of the row needs no check for missing fields.
  EXPECT_EQ(f.call("entitle", {recordOf(f.seats[1]), 5, "2"}), empty);
  EXPECT_EQ(f.call("entitle", {"record", 1, "2"}), empty);
}

TEST(HonorTitles, DamageTiersOfTheHighestDamage) {
  struct Case {
    int damage;
    const char* honor;
  };
  const Case kCases[] = {
      {9, ""},
      {12, "Bloody Warrior"},
      {14, "Bloody Warrior"},
      {15, "Warrior Soul"},
      {19, "Warrior Soul"},
      {20, "Wrath Warlord"},
  };
  // The other seats deal 1 damage each, so the lord alone holds the maximum. Tiers replace one
  // another: 20 gives "Wrath Warlord" only, not the two lower titles as well.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.damage);
    Finished f({{"lord", 3, c.damage, 0, 0, 0},
                {"loyalist", 3, 1, c.damage, 0, 0},
                {"rebel", 3, 1, 1, 0, 0},
                {"renegade", 3, 1, 1, 0, 0}});
    EXPECT_EQ(f.honor(0, ""), c.honor);
  }
}

TEST(HonorTitles, PriorityHonorNeedsTheLastLivingOfSeveralLoyalists) {
  struct Case {
    const char* what;
    std::vector<SeatRecord> seats;
    const char* honor;
  };
  const Case kCases[] = {
      {"the other loyalist dead",
       {{"lord", 3, 5, 5, 0, 0},
        {"loyalist", 3, 1, 1, 0, 0},
        {"loyalist", 3, 1, 1, 0, 0, true},
        {"rebel", 3, 1, 1, 0, 0},
        {"renegade", 3, 1, 1, 0, 0}},
       "Priority Honor"},
      {"the other loyalist alive",
       {{"lord", 3, 5, 5, 0, 0},
        {"loyalist", 3, 1, 1, 0, 0},
        {"loyalist", 3, 1, 1, 0, 0},
        {"rebel", 3, 1, 1, 0, 0},
        {"renegade", 3, 1, 1, 0, 0}},
       ""},
      {"one loyalist in the game",
       {{"lord", 3, 5, 5, 0, 0},
        {"loyalist", 3, 1, 1, 0, 0},
        {"rebel", 3, 1, 1, 0, 0},
        {"renegade", 3, 1, 1, 0, 0}},
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Finished f(c.seats);
    // Seat 1 is player 2, whose id is among the winners in each case. The lord's 5 dealt and 5
    // taken hold both maxima, so no damage title mixes into the result.
    EXPECT_EQ(f.honor(1, "1+2+3"), c.honor);
  }
}

TEST(HonorTitles, DirectRegicideWhenTheLordIsTheOnlyDead) {
  struct Case {
    bool loyalistDead;
    const char* honor;
  };
  const Case kCases[] = {
      {false, "Direct Regicide, Legatus"},
      {true, "Legatus"},
  };
  // The lord is dead in both cases and only the loyalist's death varies; that second death removes
  // "Direct Regicide" but leaves "Legatus".
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.loyalistDead);
    Finished f({{"lord", 2, 1, 4, 0, 0, true},
                {"loyalist", 2, 1, 1, 0, 0, c.loyalistDead},
                {"rebel", 2, 4, 0, 0, 1},
                {"rebel", 2, 1, 1, 0, 0},
                {"renegade", 2, 1, 1, 0, 0}});
    // The winner text joins player ids with "+": "3+4" are the two rebels in seats 2 and 3.
    EXPECT_EQ(f.honor(2, "3+4"), c.honor);
    // The lord who lost made no title.
    EXPECT_EQ(f.honor(0, "3+4"), "");
  }
}

TEST(HonorTitles, RapidVictoryInTheFirstRoundWithOneTurn) {
  struct Case {
    int turn, round;
    const char* winner;
    const char* honor;
  };
  const Case kCases[] = {
      {1, 1, "1", "Rapid Victory"},
      {0, 1, "1", "Rapid Victory"},
      {2, 1, "1", ""},
      {1, 2, "1", ""},
      {1, 1, "", ""},
  };
  // The rebel in seat 1 deals and takes 2 against the lord's 1, which keeps the lord off both
  // maxima. A seat that won before its first turn, with a turn count of 0, still qualifies.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.turn) + " " + std::to_string(c.round) + " " + c.winner);
    Finished f({{"lord", c.turn, 1, 1, 0, 0},
                {"rebel", 1, 2, 2, 0, 0},
                {"rebel", 0, 1, 1, 0, 0},
                {"renegade", 0, 1, 1, 0, 0}},
               c.round);
    EXPECT_EQ(f.honor(0, c.winner), c.honor);
  }
}

TEST(HonorTitles, ADrawEarnsNoTitleOfTheResult) {
  struct Case {
    const char* winner;
    const char* honor;
  };
  const Case kCases[] = {
      {"3", "Rapid Victory, Legatus, Bloody Warrior"},
      {"1+2", "Regretful Lose, Bloody Warrior"},
      {"", "Bloody Warrior"},
  };
  // An empty winner is a draw, so the seat has neither won nor lost. Its 12 damage earns "Bloody
  // Warrior" whatever the result.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.winner);
    Finished f({{"lord", 1, 1, 5, 0, 0},
                {"loyalist", 1, 1, 4, 0, 0},
                {"rebel", 1, 12, 0, 0, 0},
                {"renegade", 1, 1, 3, 0, 0}},
               /*round=*/1);
    EXPECT_EQ(f.honor(2, c.winner), c.honor);
  }
}

TEST(HonorTitles, TitlesAreTranslatedInTableOrder) {
  Finished f({{"lord", 3, 1, 1, 0, 0},
              {"loyalist", 3, 5, 5, 0, 0},
              {"rebel", 3, 1, 1, 0, 0},
              {"renegade", 3, 1, 1, 0, 0}});
  // Each title is a translation key, looked up on its own before the joining with ", ". The other
  // tests load no such table and expect the keys themselves.
  f.world.engine.loadTranslationTable({{"Burning Soul", "BS"}, {"Regretful Lose", "RL"}},
                                      configLanguage());
  EXPECT_EQ(f.honor(1, "3"), "BS, RL");
}

}  // namespace
}  // namespace qd::testing
