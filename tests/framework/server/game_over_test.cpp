// Game over: the order of its notices and hooks, which results count,
// surrender and its check, the room's generator wrappers and robots.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/game_mode.h"
#include "tests/framework/server/broadcast_fixture.h"

namespace qd {
namespace {

using testing::BroadcastFixture;
using testing::BroadcastRoom;
using testing::received;
using Texts = std::vector<std::string>;
using WinRates = std::vector<FakeRoom::PlayerWinRate>;

// The host clock is advanced in microseconds, so lengths in seconds are multiplied by this: 60 *
// kSecond becomes the "in 60s" of the log line.
constexpr int64_t kSecond = 1'000'000;

TEST(GameOver, ShowsRolesSendsEveryoneHomeFiresTheHookThenAnnouncesTheResult) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(4, 2);
  FakeServerPlayer& p1 = *native.players()[0];
  FakeServerPlayer& p2 = *native.players()[1];
  bool startedInHook = false;
  // The flow is the body of the game and runs inside resume(), so the roles and observers below
  // are set only once the room is under way.
  f.flow = [&](testing::ServerTestRoom& r) {
    auto& room = static_cast<BroadcastRoom&>(r);
    room.seat(0).setRole("lord");
    room.seat(1).setRole("rebel");
    // Player 2 is answering for seat 1.
    room.seat(1)._observers.clear();
    // Both players now watch seat 0 and seat 1 has no observer. Game over has to undo this, or
    // player 2 would see the end of the game from a seat that is not his.
    room.seat(0)._observers.push_back(&p2);
    // The hook sends a notice of its own so that its place in the order can be read from the
    // players' records: after SetBanner and before GameOver. It also copies game_started, which
    // must still be true at that point.
    room.onGameFinished = [&](BroadcastRoom& br, std::span<PlayerBase* const>) {
      startedInHook = br.game_started;
      br.doBroadcastNotify("Hooked", 0);
    };
    f.host.advance(60 * kSecond);
    room.gameOver("1");
    // gameOver does not come back to the flow: this note is missing from the trace checked below.
    f.note("after game over");
  };
  auto room = f.direct(native);
  EXPECT_TRUE(room->resume());

  // Seats are handled one at a time: role_shown for player 1 goes to both, then player 1 gets
  // ChangeSelf, then the same for player 2. That is why ChangeSelf stands between the two updates
  // here but after both of them for player 2.
  EXPECT_EQ(p1.notifiedCommands(), (Texts{"StartGame", "PropertyUpdate", "ChangeSelf",
                                          "PropertyUpdate", "SetBanner", "Hooked", "GameOver"}));
  EXPECT_EQ(p2.notifiedCommands(), (Texts{"StartGame", "PropertyUpdate", "PropertyUpdate",
                                          "ChangeSelf", "SetBanner", "Hooked", "GameOver"}));
  EXPECT_EQ(received(p2, "PropertyUpdate"),
            (std::vector<Value>{Value::list({1, "role_shown", true}),
                                Value::list({2, "role_shown", true})}));
  EXPECT_EQ(received(p2, "ChangeSelf"), std::vector<Value>{Value(2)});
  EXPECT_EQ(received(p2, "SetBanner"), std::vector<Value>{Value::list({"GameSummary", "1"})});
  EXPECT_EQ(received(p2, "GameOver"), std::vector<Value>{Value("1")});
  // The swap made in the flow is undone: player 2 is the one observer of seat 1 again.
  EXPECT_EQ(room->seat(1)._observers, std::vector<NativeServerPlayer*>{&p2});
  EXPECT_EQ(f.trace, Texts{"GameFinished 1"});
  EXPECT_TRUE(startedInHook);
  // With winners "1", id 1 wins and id 2 loses. Each record also carries the mode and the role the
  // player held at the end.
  EXPECT_EQ(native.playerWinRates(),
            (WinRates{{1, "test_mode", "lord", ResultWin}, {2, "test_mode", "rebel", ResultLoss}}));
  EXPECT_EQ(f.logs(LogLevel::Info), Texts{"[GameOver] 4, test_mode, lord, in 60s"});
  EXPECT_EQ(native.gameOverCount(), 1);

  // The records are emptied so that a notice from the second call would show. That call names
  // another winner, yet it must send nothing, add no result and leave the native count at 1.
  for (FakeServerPlayer* p : {&p1, &p2}) p->clearRecords();
  room->gameOver("2");
  EXPECT_TRUE(p1.notifications().empty());
  EXPECT_EQ(native.gameOverCount(), 1);
  EXPECT_EQ(native.playerWinRates().size(), 2u);
}

TEST(GameOver, AGameEndedFromOutsideFiresNoTimingPoint) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 2);
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  // With nobody left online, the next resume ends the game instead of waiting on. The winner text
  // is then empty, so GameOver carries "", while the flow never called gameOver and the trace
  // stays empty.
  for (FakeServerPlayer* p : native.players()) p->setState(Player_Offline);
  EXPECT_TRUE(room->resume());
  EXPECT_TRUE(f.trace.empty());
  EXPECT_EQ(received(*native.players()[0], "GameOver"), std::vector<Value>{Value("")});
  EXPECT_EQ(received(*native.players()[0], "ChangeSelf"), std::vector<Value>{Value(1)});
}

TEST(GameOver, ResultsCountOnlyForLongEnoughFairGamesThatTheModeCounts) {
  // None adds no third player. The other two add a robot and differ only in firstController: left
  // as the room set it, or pointed at player 1.
  enum class Robot { None, OwnController, Summoned };
  struct Case {
    const char* name;
    int64_t seconds;
    Robot robot;
    bool freeAssign;
    bool modeCounts;
    // Whether the two human players get win-rate records; the game itself ends in every case.
    bool recorded;
  };
  // The cases change one condition at a time. The first two fix the limit from both sides: 44 s is
  // too short and 45 s is enough. The others run 300 s, so length cannot be what rejects them.
  const Case cases[] = {
      {"44 s", 44, Robot::None, false, true, false},
      {"45 s", 45, Robot::None, false, true, true},
      {"a robot as its own controller", 300, Robot::OwnController, false, true, false},
      {"a summoned robot", 300, Robot::Summoned, false, true, true},
      {"free assign on", 300, Robot::None, true, true, false},
      {"the mode does not count it", 300, Robot::None, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    // Whole seconds: the clock starts just before a second turns.
    f.host.setMicroSecond(1000 * kSecond + 999'999);
    // The rule is replaced before the room is made and run, and in this fixture alone, as each
    // case builds its own.
    if (!c.modeCounts) {
      f.modes.at("test_mode").rules.is_counted = [](const GameMode&, const RoomBase&) {
        return false;
      };
    }
    FakeRoom& native = f.makeRoom(1, 2);
    Value settings = Value::map({{"gameMode", "test_mode"}});
    // The key is left out altogether in the other cases, so they also cover settings that do not
    // mention free assign.
    if (c.freeAssign) settings.asMap().set("enableFreeAssign", true);
    native.setSettings(encodeCbor(settings));
    // The robot joins after the two players of makeRoom, so it takes seat index 2, which the flow
    // relies on.
    if (c.robot != Robot::None) native.createPlayer(-3).setState(Player_Robot);
    f.flow = [&](testing::ServerTestRoom& r) {
      auto& room = static_cast<BroadcastRoom&>(r);
      // A robot controlled first by a human does not spoil the result; one that is its own
      // controller does.
      if (c.robot == Robot::Summoned) room.testSeat(2).firstController = native.players()[0];
      f.host.advance(c.seconds * kSecond);
      room.gameOver("2");
    };
    auto room = f.direct(native);
    EXPECT_TRUE(room->resume());
    // Roles are empty because the flow sets none. In the summoned case the robot -3 is seated too,
    // but the list still holds just the two humans.
    const WinRates expected = {{1, "test_mode", "", ResultLoss}, {2, "test_mode", "", ResultWin}};
    EXPECT_EQ(native.playerWinRates(), c.recorded ? expected : WinRates{});
  }
}

TEST(GameOver, VictoryResultOfOnePlayer) {
  struct Case {
    std::string_view winners;
    int64_t id;
    GameResult result;
  };
  // The winner text is a list of ids joined by "+", and ids are compared whole: "12+5" does not
  // make 2 a winner although it contains that digit, and "3+-2" splits into 3 and -2. An empty
  // text is a draw for whoever is asked about.
  const Case cases[] = {
      {"2+5", 5, ResultWin},   {"2+5", 7, ResultLoss},  {"", 7, ResultDraw},
      {"12+5", 2, ResultLoss}, {"3+-2", -2, ResultWin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.winners) + " " + std::to_string(c.id));
    EXPECT_EQ(ServerRoomBase::victoryResult(c.winners, c.id), c.result);
  }
  // An id given as text leads to the same answer as the number.
  EXPECT_EQ(ServerRoomBase::victoryResult("2+5", "5"), ResultWin);
}

// A surrender reaches the waiting room through the scheduler; the flow
// stands for a request that checks it on each wake-up.
TEST(GameOver, SurrenderEndsTheGameOnlyWhenTheWinnerRuleNamesWinners) {
  struct Case {
    const char* name;
    // One role per seat; the length of the list also sets the number of players.
    std::vector<std::string> roles;
    // When set, replaces the rule: the answers of its calls in turn (an
    // empty optional raises).
    std::vector<std::optional<std::string>> answers;
    // Whether the surrendered property goes out to the players. It is separate from `ends`, as a
    // surrender can be announced and then taken back.
    bool sent;
    bool ends;
  };
  // Player 2 is the one who gives up each time. Against a single rebel the rule then names the
  // lord, player 1. With a second rebel still playing it names nobody, so the request is refused
  // before anything is sent.
  const Case cases[] = {
      {"accepted", {"lord", "rebel"}, {}, true, true},
      {"rejected", {"lord", "rebel", "rebel"}, {}, false, false},
      {"taken back when the check finds none", {"lord", "rebel"}, {"1", ""}, true, false},
      {"taken back when the rule fails at the check",
       {"lord", "rebel"},
       {"1", std::nullopt},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    // The rule is asked once when the request arrives and once more in checkSurrender, so two
    // answers can make the first pass and the second fail.
    size_t calls = 0;
    if (!c.answers.empty()) {
      f.modes.at("test_mode").rules.winner_getter = [&](const GameMode&, const RoomBase&,
                                                        const PlayerBase&) {
        // at() throws if the rule is asked more often than the case has answers, instead of
        // reading past the end.
        const std::optional<std::string>& answer = c.answers.at(calls++);
        if (!answer) throw std::runtime_error("rule failed");
        return Winners{.players = {}, .text = *answer};
      };
    }
    FakeRoom& native = f.makeRoom(1, static_cast<int>(c.roles.size()));
    f.flow = [&](testing::ServerTestRoom& room) {
      for (size_t i = 0; i < c.roles.size(); ++i) room.seat(i).setRole(c.roles[i]);
      // The loop has no exit of its own: the flow is left only when checkSurrender ends the game.
      for (;;) {
        room.yield();
        f.note("woke");
        room.checkSurrender();
      }
    };
    // Starting runs the flow to its first yield, so the roles are set before the request is sent.
    f.start(1);
    BroadcastRoom& room = f.running(1);
    FakeServerPlayer& p1 = *native.players()[0];
    p1.clearRecords();

    EXPECT_TRUE(f.scheduler.handleRequest("1,2,surrender"));
    if (!c.sent) {
      EXPECT_TRUE(p1.notifications().empty());
      // A refused surrender does not wake the flow either, or "woke" would be in the trace.
      EXPECT_TRUE(f.trace.empty());
      EXPECT_FALSE(room.testSeat(1).surrendered);
      EXPECT_FALSE(room.hasSurrendered);
      continue;
    }
    EXPECT_EQ(f.trace, (c.ends ? Texts{"woke", "GameFinished 1"} : Texts{"woke"}));
    EXPECT_EQ(received(p1, "CancelRequest"), std::vector<Value>{Value("")});
    if (c.ends) {
      // The scheduler no longer holds the room here, so this branch reads the native player's
      // records and leaves `room` alone.
      EXPECT_EQ(f.scheduler.runningRoom(1), nullptr);
      EXPECT_EQ(received(p1, "GameOver"), std::vector<Value>{Value("1")});
      // Only the first update is compared, because showing the roles at game over sends more of
      // them.
      EXPECT_EQ(received(p1, "PropertyUpdate").front(), Value::list({2, "surrendered", true}));
      continue;
    }
    EXPECT_EQ(received(p1, "PropertyUpdate"),
              (std::vector<Value>{Value::list({2, "surrendered", true}),
                                  Value::list({2, "surrendered", false})}));
    EXPECT_TRUE(received(p1, "GameOver").empty());
    EXPECT_FALSE(room.testSeat(1).surrendered);
    EXPECT_FALSE(room.hasSurrendered);
    // An empty text is still an answer and logs nothing. Only the empty optional, whose call
    // raises, leaves one critical line.
    EXPECT_EQ(f.logs(LogLevel::Critical).size(), c.answers.back() ? 0u : 1u);
  }
}

// Notes every draw of the room's generator.
class RecordingRoom : public BroadcastRoom {
 public:
  using BroadcastRoom::BroadcastRoom;
  // Each overload notes its arguments and then passes the call on, so the generator advances as in
  // a plain room. Draws made by the room's helpers appear because these functions are virtual.
  double random() override {
    draws.push_back("random()");
    return BroadcastRoom::random();
  }
  int64_t random(int64_t m) override {
    draws.push_back("random(" + std::to_string(m) + ")");
    return BroadcastRoom::random(m);
  }
  int64_t random(int64_t m, int64_t n) override {
    draws.push_back("random(" + std::to_string(m) + "," + std::to_string(n) + ")");
    return BroadcastRoom::random(m, n);
  }
  Texts draws;
};

TEST(GameOver, GeneratorWrappersMakeTheirDrawsInOrderOnTheRoomsOwnGenerator) {
  BroadcastFixture f;
  RecordingRoom room(f.makeRoom(1), f);
  EXPECT_GE(room._rand_seed, 1);

  struct Case {
    size_t length;
    Texts draws;
  };
  // Two elements take one plain random() as a coin toss; longer lists take random(m) for m from
  // the length down to 2, so five elements need four draws. The sequence matters: other draws
  // would give another order for the same seed.
  const Case shuffles[] = {{0, {}},
                           {1, {}},
                           {2, {"random()"}},
                           {5, {"random(5)", "random(4)", "random(3)", "random(2)"}}};
  for (const Case& c : shuffles) {
    SCOPED_TRACE(c.length);
    std::vector<int> list(c.length);
    for (size_t i = 0; i < c.length; ++i) list[i] = static_cast<int>(i);
    room.draws.clear();
    room.shuffleTable(list);
    EXPECT_EQ(room.draws, c.draws);
    // Sorting back to 0..n-1 shows that the shuffle lost and doubled nothing, without fixing the
    // order it chose.
    std::sort(list.begin(), list.end());
    for (size_t i = 0; i < c.length; ++i) EXPECT_EQ(list[i], static_cast<int>(i));
  }

  room.draws.clear();
  // Picking from an empty list must not touch the generator, or later draws of the same game would
  // shift.
  EXPECT_EQ(room.tableRandomPick(std::vector<int>{}), std::nullopt);
  EXPECT_TRUE(room.tableRandomPick(std::vector<int>{}, 3).empty());
  EXPECT_TRUE(room.draws.empty());
  // Asking for 3 of 2 gives both. The range shrinks from (1,2) to (1,1) because a picked element
  // is not offered again.
  std::vector<int> both = room.tableRandomPick(std::vector<int>{7, 8}, 3);
  EXPECT_EQ(room.draws, (Texts{"random(1,2)", "random(1,1)"}));
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<int>{7, 8}));
  room.draws.clear();
  EXPECT_TRUE(room.tableRandomPick(std::vector<int>{4, 5, 6}).has_value());
  EXPECT_EQ(room.draws, Texts{"random(1,3)"});

  // The room's draws are those of a generator seeded with its seed, and a
  // reseed replays them.
  Rand same(room._rand_seed);
  RecordingRoom fresh(f.makeRoom(2), f);
  // The first room has drawn many times by now, so its seed is compared through a new room that
  // starts over from it.
  fresh.randomseed(room._rand_seed);
  for (int i = 0; i < 3; ++i) {
    const int64_t drawn = fresh.random(1, 1000);
    EXPECT_EQ(drawn, same.random(1, 1000));
  }
}

TEST(GameOver, RobotSitsJustBeforeTheNextPlayerAndTheSeatsAreRenumbered) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 3);
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  // Seat numbers and the links between neighbours are set here; the checks of seat() and next()
  // below build on them.
  room->arrangeSeats();
  FakeServerPlayer& p1 = *native.players()[0];
  p1.clearRecords();

  // The robot goes in at index 0 and the three players move up to 1..3. Seat numbers count from 1,
  // so the last player now has seat 4, and his next() wraps round to the robot.
  ServerPlayerBase& first = room->addNpc(room->seat(0));
  EXPECT_EQ(first.room, room.get());
  EXPECT_EQ(&room->seat(0), &first);
  EXPECT_EQ(first.seat(), 1);
  EXPECT_EQ(room->seat(3).seat(), 4);
  EXPECT_EQ(room->seat(3).next(), &first);
  ASSERT_EQ(native.npcs().size(), 1u);
  const int64_t robotId = native.npcs()[0]->getId();
  EXPECT_EQ(first.id(), robotId);
  EXPECT_EQ(p1.notifiedCommands(), (Texts{"AddNpc", "ArrangeSeats"}));
  EXPECT_EQ(
      received(p1, "AddNpc"),
      std::vector<Value>{Value::list({robotId, native.npcs()[0]->getScreenName(), "", true, 0})});
  // The new order is sent as ids, the robot first, so clients can follow the shift.
  EXPECT_EQ(received(p1, "ArrangeSeats"), std::vector<Value>{Value::list({robotId, 1, 2, 3})});

  // Reserved robots go first, the last one first.
  FakeServerPlayer spareA(-50, "A", "", Player_Robot);
  FakeServerPlayer spareB(-51, "B", "", Player_Robot);
  room->unused_bots = {&spareA, &spareB};
  // Index 3 holds player 3 by now, so the robot lands there and moves him to index 4. spareB is
  // taken from the back of the list, and the native room is not asked for another robot: its count
  // stays at 1.
  ServerPlayerBase& second = room->addNpc(room->seat(3));
  EXPECT_EQ(second._splayer, &spareB);
  EXPECT_EQ(room->unused_bots, std::vector<NativeServerPlayer*>{&spareA});
  EXPECT_EQ(&room->seat(3), &second);
  EXPECT_EQ(native.npcs().size(), 1u);
}

}  // namespace
}  // namespace qd
