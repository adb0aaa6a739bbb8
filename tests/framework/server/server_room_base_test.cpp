// The server room: first resume and start of play, waits and the wake
// filter, the seat check, errors and game over, the flood guard.
#include "framework/server/server_room_base.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd {
namespace {

using testing::received;
using testing::ServerFixture;
using testing::ServerTestLogic;
using testing::ServerTestRoom;
using Texts = std::vector<std::string>;
using Reason = std::optional<std::string_view>;

// Notes "resumed: <reason>" after each wait of the flow.
void noteReason(ServerFixture& f, const std::optional<std::string>& reason) {
  // A resume without a reason is noted as "-", so the trace tells a plain resume from one that
  // carried a reason.
  f.note("resumed: " + reason.value_or("-"));
}

// The reason of the first resume only gets the room going. It is not handed to the flow, whose
// first yield reports the reason of the second resume.
TEST(ServerRoom, FirstResumeStartsPlayWhateverItsReason) {
  for (Reason reason : {Reason(), Reason("request_timer"), Reason("delay_done")}) {
    SCOPED_TRACE(std::string(reason.value_or("none")));
    ServerFixture f;
    // The host clock counts microseconds while start_time holds whole seconds:
    // 1'700'000'123'456'789 becomes 1'700'000'123, with the fraction dropped.
    f.host.setMicroSecond(1'700'000'123'456'789);
    FakeRoom& native = f.thread.createRoom(3);
    native.setSettings(encodeCbor(Value::map({{"gameMode", "test_mode"}})));
    native.setTimeout(20);
    // The ids are neither sorted nor all positive, so seats ordered by id instead of by joining
    // would fail the checks below.
    FakeServerPlayer& a = native.createPlayer(12);
    FakeServerPlayer& b = native.createPlayer(-4);
    FakeServerPlayer& c = native.createPlayer(5);
    f.flow = [&](ServerTestRoom& room) {
      // The first resume runs up to this yield and stops, which is why the trace is still empty
      // after it. The note is written only when the second resume returns from the yield.
      noteReason(f, room.yield());
      room.yield();
    };
    auto room = f.makeDirect(native);
    EXPECT_EQ(room->id, 3);
    EXPECT_EQ(room->timeout, 20);
    // resume returns false while the game can go on and true once it is over.
    EXPECT_FALSE(room->resume(reason));

    // Seats in the host's order, each bound to its native player.
    ASSERT_EQ(room->players().size(), 3u);
    const FakeServerPlayer* natives[] = {&a, &b, &c};
    for (size_t i = 0; i < 3; ++i) {
      ServerPlayerBase& seat = room->seat(i);
      EXPECT_EQ(seat.id(), natives[i]->getId());
      // Both pointers start out on the same connection. serverplayer can be pointed elsewhere
      // later, as the test of a seat under another connection does, so code must not treat the two
      // as interchangeable.
      EXPECT_EQ(seat.serverplayer, natives[i]);
      EXPECT_EQ(seat._splayer, natives[i]);
      EXPECT_EQ(seat._observers, std::vector<NativeServerPlayer*>{seat.serverplayer});
      EXPECT_EQ(seat.room, room.get());
      EXPECT_EQ(natives[i]->notifiedCommands(), Texts{"StartGame"});
    }
    EXPECT_TRUE(room->game_started);
    EXPECT_EQ(room->start_time, 1'700'000'123);
    // The fixture's test_mode brings no logic of its own, so the room's logic_klass, set in the
    // test room's constructor, supplies the logic.
    EXPECT_EQ(dynamic_cast<ServerTestLogic*>(room->logic.get())->kind, "default");
    EXPECT_TRUE(f.trace.empty());
    EXPECT_FALSE(room->resume(std::nullopt));
    EXPECT_EQ(f.trace, Texts{"resumed: -"});
  }
}

TEST(ServerRoom, ArrangeSeatsRenumbersClosesTheRingAndAnnounces) {
  ServerFixture f;
  FakeRoom& native = f.thread.createRoom(3);
  FakeServerPlayer& a = native.createPlayer(12);
  native.createPlayer(-4);
  native.createPlayer(5);
  f.flow = [&](ServerTestRoom& room) {
    // Copying from the reverse iterators turns the joining order 12, -4, 5 into 5, -4, 12, so the
    // first and last seats trade places.
    std::vector<PlayerBase*> order(room.players().rbegin(), room.players().rend());
    room.arrangeSeats(order);
    room.yield();
  };
  auto room = f.makeDirect(native);
  EXPECT_FALSE(room->resume(std::nullopt));
  const auto seats = room->players();
  ASSERT_EQ(seats.size(), 3u);
  EXPECT_EQ(seats[0]->id(), 5);
  EXPECT_EQ(seats[2]->id(), 12);
  for (size_t i = 0; i < 3; ++i) {
    // Seat numbers count from 1 while the list counts from 0. The ring closes at the last player:
    // for i = 2 the next index is (2 + 1) % 3 = 0.
    EXPECT_EQ(seats[i]->seat(), static_cast<int>(i) + 1);
    EXPECT_EQ(seats[i]->next(), seats[(i + 1) % 3]);
  }
  // One packet carries all the ids in their new order. It is checked on the player who moved from
  // first to last.
  ASSERT_EQ(received(a, "ArrangeSeats").size(), 1u);
  EXPECT_EQ(received(a, "ArrangeSeats")[0], Value::list({5, -4, 12}));
}

TEST(ServerRoom, LogicAndRuleSkillComeFromTheGameMode) {
  ServerFixture f;
  // This refers to the entry inside the fixture's map, the same object findGameMode returns, so
  // the changes reach each room started later in this test.
  GameMode& mode = f.modes.at("test_mode");
  mode.rule = "test_rule";
  mode.logic = [](RoomBase& r) {
    return std::make_unique<ServerTestLogic>(dynamic_cast<ServerTestRoom&>(r), "mode's");
  };
  // The yield keeps the game open after the first resume. A flow that returned would end the game,
  // and resume would give true.
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  auto moded = f.makeDirect(f.makeRoom(1));
  EXPECT_FALSE(moded->resume());
  EXPECT_EQ(dynamic_cast<ServerTestLogic*>(moded->logic.get())->kind, "mode's");
  EXPECT_EQ(moded->addedSkills, Texts{"test_rule"});

  // A test harness's own logic may win over the mode's; the rule stays.
  auto harnessed = f.makeDirect(f.makeRoom(3));
  // The flag has to be set before the first resume, because that is when the logic is made. It
  // changes only who supplies the logic.
  harnessed->logic_klass_first = true;
  EXPECT_FALSE(harnessed->resume());
  EXPECT_EQ(dynamic_cast<ServerTestLogic*>(harnessed->logic.get())->kind, "default");
  EXPECT_EQ(harnessed->addedSkills, Texts{"test_rule"});

  // findGameMode returns null for this name, so the room falls back to its own logic and has no
  // rule skill to add.
  auto unknown = f.makeDirect(f.makeRoom(2, 2, "no_such_mode"));
  EXPECT_FALSE(unknown->resume());
  EXPECT_EQ(dynamic_cast<ServerTestLogic*>(unknown->logic.get())->kind, "default");
  EXPECT_TRUE(unknown->addedSkills.empty());
}

TEST(ServerRoom, EarlyObserversAreShownTheGameAndHearOfEachOther) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1);
  // Both observers join before the first resume, so it is the start of play that has to introduce
  // them.
  FakeServerPlayer& o1 = native.createObserver(21, "ann", "a.png");
  o1.setTotalGameTime(300);
  FakeServerPlayer& o2 = native.createObserver(22, "bob", "b.png");
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  auto room = f.makeDirect(native);
  EXPECT_FALSE(room->resume());

  // The test room overrides tellRoomToObserver to record the connection's id, so this shows one
  // call for each observer, in joining order.
  EXPECT_EQ(room->told, (std::vector<int>{21, 22}));
  // Each observer gets both records, its own included. The last element is the total game time:
  // 300 as set for the first, 0 for the second, where nothing was set.
  const std::vector<Value> expected = {
      Value::list({21, "ann", "a.png", false, 300}),
      Value::list({22, "bob", "b.png", false, 0}),
  };
  EXPECT_EQ(received(o1, "AddObserver"), expected);
  EXPECT_EQ(received(o2, "AddObserver"), expected);
  // Seats hear nothing of them, and the observers no seat's notifications.
  EXPECT_TRUE(received(*native.players()[0], "AddObserver").empty());
  // The full command list is compared, so this also shows that the "StartGame" sent to the seats
  // does not reach an observer.
  EXPECT_EQ(o1.notifiedCommands(), (Texts{"AddObserver", "AddObserver"}));
}

TEST(ServerRoom, DelayAsksTheHostAndWaitsForDelayDoneOrAPlainResume) {
  // A step is one resume after the delay began. The flag through says whether that resume ends the
  // wait.
  struct Step {
    Reason reason;
    bool through;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"delay_done", {{"request_timer", false}, {"query_done", false}, {"delay_done", true}}},
      {"a plain resume ends it early", {{"request_timer", false}, {std::nullopt, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    FakeRoom& native = f.makeRoom(1);
    f.flow = [&](ServerTestRoom& room) {
      // A fractional delay is rounded up to whole units for the host: 1500.2 is asked for as 1501,
      // so the wait is not cut short.
      room.delay(1500.2);
      f.note("delay over");
      room.yield();
    };
    auto room = f.makeDirect(native);
    EXPECT_FALSE(room->resume());
    EXPECT_EQ(native.delays(), std::vector<int>{1501});
    for (const Step& s : c.steps) {
      EXPECT_FALSE(room->resume(s.reason));
      // Only the last step of each case gets through, so the trace stays empty until then and
      // holds one note after it.
      EXPECT_EQ(f.trace.size(), s.through ? 1u : 0u);
    }
    EXPECT_EQ(room->mainCoroutine()->status(), Coroutine::Status::Suspended);
  }
}

TEST(ServerRoom, WakeFilterStaysWhileRefusedAndIsClearedOnceAResumeGetsThrough) {
  ServerFixture f;
  f.flow = [&](ServerTestRoom& room) {
    // Only this wait has a filter. Both "b" resumes below are refused without using it up, and "a"
    // then ends the wait.
    noteReason(f, room.yield([](std::string_view r) { return r == "a"; }));
    // There is no filter here, so the same "b" that was refused before gets through. It would be
    // refused again if the old filter outlived its wait.
    noteReason(f, room.yield());
    noteReason(f, room.yield());
    room.yield();
  };
  auto room = f.makeDirect(f.makeRoom(1));
  EXPECT_FALSE(room->resume());
  EXPECT_FALSE(room->resume("b"));
  EXPECT_FALSE(room->resume("b"));
  EXPECT_FALSE(room->resume("a"));
  EXPECT_FALSE(room->resume("b"));
  EXPECT_FALSE(room->resume(std::nullopt));
  EXPECT_EQ(f.trace, (Texts{"resumed: a", "resumed: b", "resumed: -"}));
}

TEST(ServerRoom, SavesAndLoadsWaitForTheirAnswerThroughPlainResumes) {
  ServerFixture f;
  f.flow = [&](ServerTestRoom& room) {
    // This wait is stricter than a delay, which a plain resume can end. Going on early here would
    // let the flow run before the answer had come.
    room.waitForQueryDone();
    f.note("saved");
    f.note("loaded " + room.waitForStoredValue());
  };
  auto room = f.makeDirect(f.makeRoom(1));
  EXPECT_FALSE(room->resume());
  EXPECT_FALSE(room->resume(std::nullopt));
  EXPECT_FALSE(room->resume("delay_done"));
  EXPECT_TRUE(f.trace.empty());
  EXPECT_FALSE(room->resume("query_done"));
  EXPECT_EQ(f.trace, Texts{"saved"});
  // Three resumes are refused in turn: one with no reason, one whose text is not JSON, and
  // "query_done", which ended the save but is no stored value.
  EXPECT_FALSE(room->resume(std::nullopt));
  EXPECT_FALSE(room->resume("not json"));
  EXPECT_FALSE(room->resume("query_done"));
  EXPECT_EQ(f.trace, Texts{"saved"});
  // The stored value itself; the flow then ends and so does the game.
  EXPECT_TRUE(room->resume(R"({"a":1})"));
  EXPECT_EQ(f.trace, (Texts{"saved", R"(loaded {"a":1})"}));
}

TEST(ServerRoom, TestFlagMakesDelayAskTheHostWithoutWaiting) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1);
  f.flow = [&](ServerTestRoom& room) {
    room.delay(20);
    f.note("went on");
    room.yield();
  };
  auto room = f.makeDirect(native);
  // The flag must be set before the first resume, since the flow reaches its delay during that
  // call.
  room->_test_disable_delay = true;
  EXPECT_FALSE(room->resume());
  // The request still goes to the host, so a test can check the length of a delay without having
  // to wake the room.
  EXPECT_EQ(native.delays(), std::vector<int>{20});
  EXPECT_EQ(f.trace, Texts{"went on"});
}

TEST(ServerRoom, NoHumanSeatLeftEndsTheGameAsADrawWhateverTheReason) {
  struct Case {
    const char* name;
    std::vector<PlayerState> states;
    Reason reason;
    bool ends;
  };
  // Only the online and trusteeship states keep the game going here. Run, leave, robot, offline
  // and invalid do not count as a human at the seat.
  const Case cases[] = {
      {"offline, plain resume", {Player_Offline, Player_Offline}, std::nullopt, true},
      {"offline, awaited reason", {Player_Offline, Player_Robot}, "delay_done", true},
      {"refused reason", {Player_Run, Player_Leave}, "request_timer", true},
      {"invalid states", {Player_Invalid, Player_Offline}, "request_timer", true},
      {"one online", {Player_Offline, Player_Online}, "request_timer", false},
      {"one in trusteeship", {Player_Trust, Player_Robot}, "request_timer", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    FakeRoom& native = f.makeRoom(3);
    // The timer is started so that the check further down can show that game over stops it.
    native.setRequestTimer(5000);
    f.flow = [&](ServerTestRoom& room) {
      room.delay(1000);
      f.note("after delay");
    };
    auto room = f.makeDirect(native);
    EXPECT_FALSE(room->resume());
    // The states change only after the first resume. The room therefore starts with everyone
    // online and is waiting in its delay when the humans go.
    for (size_t i = 0; i < c.states.size(); ++i) native.players()[i]->setState(c.states[i]);

    EXPECT_EQ(room->resume(c.reason), c.ends);
    // In the ending cases even "delay_done", which the flow waits for, does not run it: the seats
    // are checked before the coroutine goes on. In the others, "request_timer" is simply refused
    // by the delay.
    EXPECT_TRUE(f.trace.empty());
    EXPECT_EQ(room->game_finished, c.ends);
    EXPECT_EQ(native.gameOverCount(), c.ends ? 1 : 0);
    if (!c.ends) continue;
    EXPECT_FALSE(room->game_started);
    EXPECT_EQ(room->mainCoroutine(), nullptr);
    EXPECT_FALSE(native.requestTimerRunning());
    EXPECT_EQ(received(*native.players()[0], "GameOver"), std::vector<Value>{Value("")});
    EXPECT_EQ(f.logs(LogLevel::Info), Texts{"[GameOver] 3, test_mode, , in 0s"});
    // Over for good: nothing runs again, whatever the reason or the seats.
    native.players()[0]->setState(Player_Online);
    for (Reason later : {Reason(), Reason("delay_done"), Reason("request_timer")}) {
      EXPECT_TRUE(room->resume(later));
    }
    EXPECT_TRUE(f.trace.empty());
    EXPECT_EQ(native.gameOverCount(), 1);
  }
}

TEST(ServerRoom, SeatControlledByAnOnlineConnectionCountsAsHuman) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1, 1);
  // The helper holds no seat of this room. It is a separate connection that takes over the seat
  // below.
  FakeServerPlayer helper(9);
  f.flow = [](ServerTestRoom& room) {
    // Two waits are needed: the first ends the starting resume and the second catches the plain
    // resume further down, so the flow does not run out and end the game by itself.
    room.yield();
    room.yield();
  };
  auto room = f.makeDirect(native);
  EXPECT_FALSE(room->resume());
  native.players()[0]->setState(Player_Offline);
  // The seat's first connection is offline by now, so the result depends on the connection
  // serverplayer points to.
  room->seat(0).serverplayer = &helper;
  EXPECT_FALSE(room->checkNoHuman());
  // An ordinary resume makes the same check, so it too must find the helper online and let the
  // game go on.
  EXPECT_FALSE(room->resume());
  helper.setState(Player_Offline);
  // A check only reports.
  EXPECT_TRUE(room->checkNoHuman(/*chkOnly=*/true));
  EXPECT_FALSE(room->game_finished);
  EXPECT_TRUE(room->checkNoHuman());
  EXPECT_TRUE(room->game_finished);
}

TEST(ServerRoom, GameOverInsideTheGameSuspendsTheRoomForGood) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(3, 3);
  f.flow = [&](ServerTestRoom& room) {
    // The fixture numbers players from 1, so indexes 1 and 2 are the players with ids 2 and 3,
    // both named as winners below.
    room.players()[1]->setRole("rebel");
    room.players()[2]->setRole("rebel");
    // The clock moves 50'000'000 microseconds, which the log line reports as 50 s.
    f.host.advance(50'000'000);
    // The winners are ids joined by "+". Ids 3 and 2 share one role, which the log names once, and
    // -9 belongs to nobody in the room and adds nothing to it. The call does not return to the
    // flow, so the note after it is not written.
    room.gameOver("3+2+-9");
    f.note("after game over");
  };
  auto room = f.makeDirect(native);
  // Game over is called during the first resume, and that same resume already reports the end.
  EXPECT_TRUE(room->resume());
  EXPECT_TRUE(f.trace.empty());
  EXPECT_EQ(received(*native.players()[0], "GameOver"), std::vector<Value>{Value("3+2+-9")});
  EXPECT_EQ(f.logs(LogLevel::Info), Texts{"[GameOver] 3, test_mode, rebel, in 50s"});
  EXPECT_EQ(native.gameOverCount(), 1);
  EXPECT_EQ(room->mainCoroutine(), nullptr);
  // Later calls do nothing.
  room->gameOver("");
  EXPECT_EQ(native.gameOverCount(), 1);
}

TEST(ServerRoom, ErrorsEndTheGame) {
  // In the flow, the event loop catches the error and the game ends as a
  // draw; before the loop started, the room logs it and reports the end.
  ServerFixture f;
  f.flow = [](ServerTestRoom&) { throw std::runtime_error("flow failed"); };
  FakeRoom& native = f.makeRoom(1);
  auto inFlow = f.makeDirect(native);
  EXPECT_TRUE(inFlow->resume());
  EXPECT_EQ(native.gameOverCount(), 1);
  EXPECT_EQ(received(*native.players()[0], "GameOver"), std::vector<Value>{Value("")});
  ASSERT_EQ(f.logs(LogLevel::Critical).size(), 1u);
  // rfind with position 0 tests for a prefix. The message must come first, ended by a newline,
  // while the text after it is left open.
  EXPECT_EQ(f.logs(LogLevel::Critical)[0].rfind("flow failed\n", 0), 0u);

  // Clearing the captured logs lets the count of critical entries below cover the second error
  // alone.
  f.host.clearCaptured();
  // beforeRun is called ahead of the base class's run, so this error comes before the root event
  // and the flow are reached.
  f.beforeRun = [](ServerTestRoom&) { throw std::runtime_error("run failed"); };
  FakeRoom& native2 = f.makeRoom(2);
  auto beforeLoop = f.makeDirect(native2);
  EXPECT_TRUE(beforeLoop->resume());
  EXPECT_TRUE(beforeLoop->game_finished);
  EXPECT_EQ(native2.gameOverCount(), 0);  // the game had not started
  ASSERT_EQ(f.logs(LogLevel::Critical).size(), 1u);
  EXPECT_EQ(f.logs(LogLevel::Critical)[0].rfind("run failed\n", 0), 0u);
  EXPECT_TRUE(beforeLoop->resume("delay_done"));
}

TEST(ServerRoom, WaitingOutsideTheRoomsCoroutineIsAnError) {
  ServerFixture f;
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  auto room = f.makeDirect(f.makeRoom(1));
  // The room has not been resumed yet, so there is no running coroutine to suspend.
  EXPECT_THROW(room->yield(), Error);
  EXPECT_FALSE(room->resume());
  // By now the coroutine exists but is suspended in its yield. The test body still runs outside
  // it, so a delay is refused just the same.
  EXPECT_THROW(room->delay(10), Error);
  EXPECT_FALSE(room->busy());
}

TEST(ServerRoom, SettingsThatDoNotDecodeGiveAnEmptyMapAndAWarning) {
  // The second input is well-formed CBOR but holds a list. Decoding is thus not enough: the
  // settings must be a map, and both failures end in the same warning.
  for (const std::string& bytes : {std::string("\xa1\x61", 2), encodeCbor(Value::list({1}))}) {
    ServerFixture f;
    FakeRoom& native = f.makeRoom(6);
    native.setSettings(bytes);
    // The settings are read while the room is constructed. No resume is needed for the fallback or
    // the warning.
    auto room = f.makeDirect(native);
    EXPECT_TRUE(room->settings.isMap());
    EXPECT_TRUE(room->settings.asMap().empty());
    EXPECT_EQ(f.logs(LogLevel::Warning),
              Texts{"cbor decode error on room initialization: room 6 plays with empty settings"});
  }
}

// Flood guard: seat 1's notifications inside the game, with its viewers.
TEST(ServerRoom, FloodGuardPausesFromTheFiveHundredthPacketOfAResume) {
  struct Case {
    const char* name;
    int notifies;
    PlayerState secondViewer;  // Player_Invalid: none
    bool pauses;
  };
  // What counts is packets, not calls: each notify goes to each viewer of the seat, so 250 calls
  // with two viewers make 2 * 250 = 500 and pause, while 249 make 498 and do not.
  const Case cases[] = {
      {"499 packets", 499, Player_Invalid, false},
      {"500 packets", 500, Player_Invalid, true},
      {"two viewers, 500 packets", 250, Player_Online, true},
      {"two viewers, 498 packets", 249, Player_Online, false},
      {"a robot viewer counts nothing", 499, Player_Robot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    FakeRoom& native = f.makeRoom(1, 1);
    // The seat keeps a bare pointer to this viewer, so it is declared before the room and outlives
    // it.
    FakeServerPlayer viewer(9, "", "", c.secondViewer);
    f.flow = [&](ServerTestRoom& room) {
      // The count starts from this resume, after "StartGame".
      room.yield();
      // The seat's own connection is already in the list, so this makes two viewers.
      if (c.secondViewer != Player_Invalid) room.seat(0)._observers.push_back(&viewer);
      for (int i = 0; i < c.notifies; ++i) room.seat(0).doNotify("Test", i);
      f.note("sent");
      room.yield();
    };
    auto room = f.makeDirect(native);
    EXPECT_FALSE(room->resume());
    EXPECT_FALSE(room->resume());
    const std::vector<int> pause = {ServerRoomBase::kFloodPauseMs};
    EXPECT_EQ(native.delays(), c.pauses ? pause : std::vector<int>{});
    // The pause happens inside doNotify, before the flow can write its note.
    EXPECT_EQ(f.trace.size(), c.pauses ? 0u : 1u);
    if (c.secondViewer == Player_Robot) {
      // Nothing is sent to a robot, which is why its packets are missing from the count.
      EXPECT_TRUE(viewer.notifications().empty());
    }
    if (!c.pauses) continue;
    // Paused by the last notify, which was sent.
    EXPECT_EQ(received(*native.players()[0], "Test").size(), static_cast<size_t>(c.notifies));
    // The flood pause is an ordinary delay, so it refuses an unrelated reason and ends on
    // "delay_done".
    EXPECT_FALSE(room->resume("request_timer"));
    EXPECT_TRUE(f.trace.empty());
    EXPECT_FALSE(room->resume("delay_done"));
    EXPECT_EQ(f.trace, Texts{"sent"});
  }
}

TEST(ServerRoom, FloodGuardCountsAgainFromEachResume) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1, 1);
  f.flow = [&](ServerTestRoom& room) {
    room.yield();
    // The 1200 packets are spread over three resumes: 500 and a pause, 500 and a pause, then the
    // last 200.
    for (int i = 0; i < 1200; ++i) room.seat(0).doNotify("Test", i);
    f.note("sent");
    room.yield();
  };
  auto room = f.makeDirect(native);
  EXPECT_FALSE(room->resume());
  EXPECT_FALSE(room->resume());
  // This resume starts a new count and sends packets 501 to 1000, so a second pause has been asked
  // for by the next check.
  EXPECT_FALSE(room->resume("delay_done"));
  EXPECT_EQ(native.delays(), (std::vector<int>{100, 100}));
  // 200 left for this resume: no third pause.
  EXPECT_FALSE(room->resume("delay_done"));
  EXPECT_EQ(native.delays(), (std::vector<int>{100, 100}));
  EXPECT_EQ(f.trace, Texts{"sent"});
  EXPECT_EQ(room->notify_count, 200);
}

TEST(ServerRoom, NotificationsOutsideTheGameLoopNeverPause) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(7, 1);
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  // The room is started through the scheduler because the message below has to find it among the
  // running rooms.
  f.start(7);
  ServerTestRoom& room = f.room(7);
  // The room waits inside its root event; a message callback runs outside.
  ASSERT_TRUE(room.logic->insideEvent());
  room.addCallback("spam", [](ServerRoomBase& r, int64_t, std::span<const std::string>) {
    for (int i = 0; i < 600; ++i) r.seat(0).doNotify("Spam", i);
  });
  // The first number picks room 7 and the last part names the callback added above.
  EXPECT_TRUE(f.scheduler.handleRequest("7,1,spam"));
  EXPECT_EQ(received(*native.players()[0], "Spam").size(), 600u);
  EXPECT_TRUE(native.delays().empty());
  // Counted all the same, after the "StartGame" of the last resume.
  EXPECT_EQ(room.notify_count, 601);
  // The coroutine still stands at its yield: the message neither resumed it nor ended the game.
  EXPECT_EQ(room.mainCoroutine()->status(), Coroutine::Status::Suspended);
}

TEST(ServerRoom, LogRecordsAreBroadcastAsGameLog) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1, 2);
  f.flow = [](ServerTestRoom& room) {
    room.sendLog(LogMessage{.type = "#Hit", .from = 1, .to = {2}, .arg = "x", .toast = true});
    room.yield();
  };
  auto room = f.makeDirect(native);
  EXPECT_FALSE(room->resume());
  // Only the fields set in the record appear here. A field left at its default does not travel as
  // an empty entry.
  const Value expected = Value::map(
      {{"type", "#Hit"}, {"from", 1}, {"to", Value::list({2})}, {"arg", "x"}, {"toast", true}});
  for (FakeServerPlayer* p : native.players()) {
    EXPECT_EQ(received(*p, "GameLog"), std::vector<Value>{expected});
  }
}

// Each field travels only when set, in a fixed order: the bytes are those of
// the map written in that order.
TEST(ServerRoom, GameLogBytesHoldTheSetFieldsInTheirOrder) {
  struct Case {
    const char* name;
    LogMessage log;
    Value expected;
  };
  // Empty id lists count as unset and are left out, but an argument holding an empty list is set
  // and travels, as arg9 shows. Card ids come before card objects in the shared list.
  const Case kCases[] = {
      {"type only", LogMessage{.type = "#Turn"}, Value::map({{"type", "#Turn"}})},
      {"ids and objects share the card list",
       LogMessage{.type = "#Use", .card = {7, -1}, .cardObjects = {Value("virtual")}},
       Value::map({{"type", "#Use"}, {"card", Value::list({7, -1, "virtual"})}})},
      {"objects alone", LogMessage{.type = "#Show", .cardObjects = {Value(3)}},
       Value::map({{"type", "#Show"}, {"card", Value::list({3})}})},
      {"unset args are left out, set ones keep their place",
       LogMessage{.type = "#Say", .to = {2, 1}, .arg = 1, .arg3 = "three", .arg9 = Value::list({})},
       Value::map({{"type", "#Say"},
                   {"to", Value::list({2, 1})},
                   {"arg", 1},
                   {"arg3", "three"},
                   {"arg9", Value::list({})}})},
      {"everything",
       LogMessage{.type = "#All",
                  .from = 2,
                  .to = {1},
                  .card = {4},
                  .arg = "a",
                  .arg2 = 2.5,
                  .toast = true},
       Value::map({{"type", "#All"},
                   {"from", 2},
                   {"to", Value::list({1})},
                   {"card", Value::list({4})},
                   {"arg", "a"},
                   {"arg2", 2.5},
                   {"toast", true}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    FakeRoom& native = f.makeRoom(1, 2);
    // The case is captured by reference. It belongs to the table, which outlives the fixture made
    // for this round.
    f.flow = [&c](ServerTestRoom& room) {
      room.sendLog(c.log);
      room.yield();
    };
    auto room = f.makeDirect(native);
    EXPECT_FALSE(room->resume());
    for (FakeServerPlayer* p : native.players()) {
      std::vector<std::string> logs;
      // The raw packet data is collected here, not the decoded values that received returns,
      // because the order of the fields shows in the bytes.
      for (const auto& packet : p->notifications())
        if (packet.command == "GameLog") logs.push_back(packet.data);
      // Comparing with a list of one also checks that each player got the log exactly once.
      EXPECT_EQ(logs, std::vector<std::string>{encodeCbor(c.expected)});
    }
  }
}

}  // namespace
}  // namespace qd
