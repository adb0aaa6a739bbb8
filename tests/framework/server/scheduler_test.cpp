// The scheduler: message dispatch, new rooms and their room class, resumes
// and the teardown of ended rooms, nested entry points, lobby tasks, loading.
#include "framework/server/scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd {
namespace {

using testing::ServerFixture;
using testing::ServerTestRoom;
using Texts = std::vector<std::string>;

bool endsInDelayDone(std::string_view r) { return r == "delay_done"; }

TEST(Scheduler, HandleRequestRunsTheRoomsCallbackWithSenderAndFields) {
  ServerFixture f;
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  f.makeRoom(7);
  f.start(7);
  ServerTestRoom& room = f.room(7);

  struct Call {
    int64_t sender;
    Texts fields;
    RoomBase* current;
  };
  std::vector<Call> calls;
  room.addCallback("cmd",
                   [&](ServerRoomBase&, int64_t sender, std::span<const std::string> fields) {
                     calls.push_back({sender, Texts(fields.begin(), fields.end()), RoomInstance()});
                   });
  room.addCallback("boom", [](ServerRoomBase&, int64_t, std::span<const std::string>) {
    throw std::runtime_error("callback failed");
  });

  struct Case {
    std::string text;
    std::optional<Call> call;
  };
  // The first field picks the room, and the callback gets everything after it, sender and command
  // included: "7,1,cmd,a,b" gives sender 1 and the four fields 1, cmd, a and b. A nullopt means
  // that no call is recorded.
  const Case cases[] = {
      {"7,1,cmd,a,b", Call{1, {"1", "cmd", "a", "b"}, &room}},
      {"7,-2,cmd", Call{-2, {"-2", "cmd"}, &room}},
      // A payload with commas arrives split.
      {"7,3,cmd,a,,b", Call{3, {"3", "cmd", "a", "", "b"}, &room}},
      {"x,1,cmd", std::nullopt},
      {"", std::nullopt},
      {"99,1,cmd", std::nullopt},
      {"7,1,unknown", std::nullopt},
      {"7,1", std::nullopt},
      {"7,x,cmd", std::nullopt},
      {"7,1.5,cmd", std::nullopt},
      {"7.0,1,cmd", std::nullopt},
      {" 7,1,cmd", std::nullopt},
      {"+-7,1,cmd", std::nullopt},
      {"4294967303,1,cmd", std::nullopt},  // 7 + 2^32: not a room id
      {"7,1,boom", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calls.clear();
    // The result is true for malformed, unknown and failing messages too, so it does not tell
    // whether a callback ran; the recorded calls do.
    EXPECT_TRUE(f.scheduler.handleRequest(c.text));
    if (c.call) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].sender, c.call->sender);
      EXPECT_EQ(calls[0].fields, c.call->fields);
      EXPECT_EQ(calls[0].current, &room);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // Holds after the callback that throws as well: the current room is put back on that path too,
    // and the room stays registered.
    EXPECT_EQ(RoomInstance(), nullptr);
    EXPECT_EQ(f.scheduler.runningRoom(7), &room);
  }
  // The failing callback was logged and went no further.
  const Texts criticals = f.logs(LogLevel::Critical);
  ASSERT_EQ(criticals.size(), 1u);
  EXPECT_EQ(criticals[0].rfind("callback failed\n", 0), 0u);
  EXPECT_TRUE(room.mainCoroutine() != nullptr);
}

// refCount follows the scheduler's hold on the native room: 1 while the room runs, 0 once it is
// over, and still 0 after late resumes.
TEST(Scheduler, NewRoomWaitsWithOneHoldAndIsReleasedOnceAtGameOver) {
  ServerFixture f;
  f.flow = [&](ServerTestRoom& room) {
    room.delay(1000);
    f.note("delay over");
  };
  FakeRoom& native = f.makeRoom(5);
  EXPECT_TRUE(f.scheduler.handleRequest("-1,5,newroom"));

  // Started and waiting in its delay, held once.
  ASSERT_NE(f.scheduler.runningRoom(5), nullptr);
  EXPECT_EQ(f.scheduler.getRoom(5), f.scheduler.runningRoom(5));
  EXPECT_EQ(native.refCount(), 1);
  EXPECT_EQ(native.lastDelay(), 1000);
  EXPECT_TRUE(f.trace.empty());

  // resumeRoom tells whether the room is over. request_timer does not end the delay, so the room
  // keeps waiting and keeps its hold.
  EXPECT_FALSE(f.scheduler.resumeRoom(5, "request_timer"));
  EXPECT_EQ(native.refCount(), 1);
  // The delay ends, the flow returns and the loop ends the game as a draw.
  EXPECT_TRUE(f.scheduler.resumeRoom(5, "delay_done"));
  EXPECT_EQ(f.trace, Texts{"delay over"});
  EXPECT_EQ(native.refCount(), 0);
  EXPECT_EQ(native.gameOverCount(), 1);
  EXPECT_EQ(testing::received(*native.players()[0], "GameOver"), std::vector<Value>{Value("")});
  EXPECT_EQ(f.scheduler.runningRoom(5), nullptr);
  EXPECT_EQ(f.scheduler.getRoom(5), nullptr);

  // The room is no longer known, so these return false as well; a false result alone does not mean
  // that a room is still running.
  EXPECT_FALSE(f.scheduler.resumeRoom(5));
  EXPECT_FALSE(f.scheduler.resumeRoom(5, "delay_done"));
  EXPECT_EQ(native.refCount(), 0);
  // The pseudo-room is never resumed.
  EXPECT_FALSE(f.scheduler.resumeRoom(-1));
}

// The class comes from the mode's board game if the mode is registered, else from sennovra, else
// from the engine's fallback class. Settings that cannot be used count as having no mode.
TEST(Scheduler, NewRoomTakesTheRoomClassOfItsGameModesBoardGame) {
  struct Case {
    const char* name;
    std::optional<std::string> settings;  // CBOR bytes; nullopt: a map without gameMode
    std::string gameMode;
    bool registerSennovra;
    std::string klass;
    bool warns;
  };
  const Case cases[] = {
      {"mode of the test game", std::nullopt, "test_mode", true, "TestRoom", false},
      {"unregistered mode", std::nullopt, "no_such_mode", true, "SennovraRoom", false},
      {"no mode", std::nullopt, "", true, "SennovraRoom", false},
      {"settings that do not decode", std::string("\xff\x01", 2), "", true, "SennovraRoom", true},
      {"settings that are no map", encodeCbor(Value(3)), "", true, "SennovraRoom", true},
      {"sennovra not registered", std::nullopt, "no_such_mode", false, "FallbackRoom", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    f.flow = [](ServerTestRoom& room) { room.yield(); };
    // Both the erased board game and the settings must be in place before start, as the class is
    // chosen when the room starts.
    if (!c.registerSennovra) f.engine->boardgames.erase("sennovra");
    FakeRoom& native = f.makeRoom(
        4, 1, c.gameMode.empty() ? std::nullopt : std::optional<std::string>(c.gameMode));
    if (c.settings) native.setSettings(*c.settings);
    f.start(4);
    ASSERT_NE(f.scheduler.runningRoom(4), nullptr);
    EXPECT_EQ(f.room(4).klass, c.klass);
    EXPECT_EQ(f.room(4).id, 4);
    // The room warns about bad settings as well as the scheduler.
    EXPECT_EQ(f.logs(LogLevel::Warning).size(), c.warns ? 2u : 0u);
    if (c.warns) {
      EXPECT_TRUE(f.room(4).settings.asMap().empty());
    }
  }
}

// With sennovra and the fallback class both gone there is nothing to build room 4 from. The
// message still counts as handled, and no hold is taken that would need releasing.
TEST(Scheduler, NewRoomWithoutARoomClassIsLoggedAndNotHeld) {
  ServerFixture f;
  f.engine->boardgames.erase("sennovra");
  f.engine->fallback_room_klass = nullptr;
  FakeRoom& native = f.makeRoom(4, 1, "no_such_mode");
  EXPECT_TRUE(f.scheduler.handleRequest("-1,4,newroom"));
  EXPECT_EQ(f.scheduler.runningRoom(4), nullptr);
  EXPECT_EQ(native.refCount(), 0);
  ASSERT_EQ(f.logs(LogLevel::Critical).size(), 1u);
  EXPECT_EQ(
      f.logs(LogLevel::Critical)[0].rfind("the board game sennovra has no server room class", 0),
      0u);
  // Neither a room missing from the thread nor a second "newroom" is held.
  EXPECT_TRUE(f.scheduler.handleRequest("-1,40,newroom"));
  f.engine->fallback_room_klass = &f.fallbackClass;
  f.flow = [](ServerTestRoom& room) { room.yield(); };
  f.start(4);
  f.start(4);
  EXPECT_EQ(native.refCount(), 1);
  EXPECT_EQ(f.logs(LogLevel::Warning),
            (Texts{"Room 40 is not in the room thread", "Room 4 is already running"}));
  // The second "newroom" did not resume the waiting room either.
  EXPECT_TRUE(f.room(4).mainCoroutine() != nullptr);
  // The flow is a single yield, so one resume would have let it return and finished the game.
  EXPECT_FALSE(f.room(4).game_finished);
}

// The callback of room 7 resumes room 8, whose flow records first and then parks; control returns
// to the callback, which records what it finds. Hence room 8's entries come before room 7's in
// both lists.
TEST(Scheduler, NestedEntryPointsRestoreTheCurrentRoomAndSelf) {
  ServerFixture f;
  std::vector<RoomBase*> seenCurrent;
  std::vector<PlayerBase*> seenSelf;
  f.flow = [&](ServerTestRoom& room) {
    room.yield();
    // Resumed from room 7's callback.
    seenCurrent.push_back(RoomInstance());
    seenSelf.push_back(Self());
    // Room 8 leaves its own player as Self before it parks; if that leaked, room 7's callback
    // would record it in place of its own.
    setSelf(room.players()[0]);
    room.yield();
  };
  f.makeRoom(7);
  f.makeRoom(8);
  f.start(7);
  f.start(8);
  ServerTestRoom& seven = f.room(7);
  ServerTestRoom& eight = f.room(8);
  seven.addCallback("poke", [&](ServerRoomBase& r, int64_t, std::span<const std::string>) {
    setSelf(r.players()[1]);
    EXPECT_FALSE(f.scheduler.resumeRoom(8));
    seenCurrent.push_back(RoomInstance());
    seenSelf.push_back(Self());
  });

  RoomBase outerRoom;
  PlayerBase outerSelf;
  RoomInstanceGuard current(&outerRoom);
  SelfGuard self(&outerSelf);
  EXPECT_TRUE(f.scheduler.handleRequest("7,1,poke"));
  // Room 8 ran as the current room with no Self of room 7's; room 7 got
  // both back; the caller too.
  EXPECT_EQ(seenCurrent, (std::vector<RoomBase*>{&eight, &seven}));
  EXPECT_EQ(seenSelf, (std::vector<PlayerBase*>{nullptr, seven.players()[1]}));
  EXPECT_EQ(RoomInstance(), &outerRoom);
  EXPECT_EQ(Self(), &outerSelf);
}

TEST(Scheduler, MessageForARunningRoomWaitsUntilTheRoomWaits) {
  // As when the child-process link serves a message inside one of the
  // room's own host calls.
  ServerFixture f;
  f.flow = [&](ServerTestRoom& room) {
    // Sent from inside the room's own flow: the message is accepted, yet its callback runs only
    // once the flow yields, so "note" follows "flow waits" in the trace.
    EXPECT_TRUE(f.scheduler.handleRequest("7,1,note"));
    EXPECT_FALSE(f.scheduler.resumeRoom(7));
    f.note("flow waits");
    room.yield();
    f.note("flow resumed");
    room.yield();
  };
  f.makeRoom(7);
  // The callback must exist before the flow runs, since the flow sends its message in the very
  // first step.
  f.beforeRun = [&](ServerTestRoom& room) {
    room.addCallback("note", [&](ServerRoomBase& r, int64_t, std::span<const std::string>) {
      f.note("note");
      // Outside the coroutine now: the room may be resumed from here.
      EXPECT_FALSE(f.scheduler.resumeRoom(r.id));
    });
  };
  f.start(7);
  // The callback's resume continues the flow after its first yield, so "flow resumed" is noted
  // before f.start returns; the second yield then parks it again.
  EXPECT_EQ(f.trace, (Texts{"flow waits", "note", "flow resumed"}));
  ASSERT_EQ(f.logs(LogLevel::Warning).size(), 1u);
  EXPECT_EQ(f.logs(LogLevel::Warning)[0], "Room 7 is running; a nested resume is ignored");
}

TEST(Scheduler, CallbackThatEndsItsOwnRoomReturnsSafely) {
  ServerFixture f;
  f.flow = [](ServerTestRoom& room) { room.yield(endsInDelayDone); };
  FakeRoom& native = f.makeRoom(7);
  f.start(7);
  int after = 0;
  f.room(7).addCallback("quit", [&](ServerRoomBase& r, int64_t, std::span<const std::string>) {
    // With its players offline the room ends on this resume, although request_timer is not the
    // reason the yield filter accepts.
    for (FakeServerPlayer* p : native.players()) p->setState(Player_Offline);
    EXPECT_TRUE(f.scheduler.resumeRoom(7, "request_timer"));
    // The room is forgotten but still alive until the entry point returns.
    after = r.id + static_cast<int>(r.game_finished);
  });
  EXPECT_TRUE(f.scheduler.handleRequest("7,1,quit"));
  // 7 for the id plus 1 for game_finished: both were read from the room after it had ended.
  EXPECT_EQ(after, 8);
  EXPECT_EQ(f.scheduler.runningRoom(7), nullptr);
  EXPECT_EQ(native.refCount(), 0);
  EXPECT_EQ(native.gameOverCount(), 1);
}

// A task that records its resumes and is over at its third.
class RecordingTask final : public ScheduledTask {
 public:
  // The log is held by reference, so it must outlive the task; here it is a local of the test and
  // can be read after the task is gone.
  explicit RecordingTask(std::vector<std::string>& log) : log_(log) {}
  bool resume(std::optional<std::string_view> reason) override {
    log_.push_back(std::string(reason.value_or("-")) + (RoomInstance() ? " in a room" : ""));
    // The count is taken from the log itself, so the first two entries give false and the third
    // gives true; "abort" ends the task at any count.
    return log_.size() >= 3 || reason == "abort";
  }

 private:
  std::vector<std::string>& log_;
};

TEST(Scheduler, NewTaskRunsUntilOverAndIsReleasedOnce) {
  ServerFixture f;
  std::vector<std::string> log;
  FakeLobbyTask& task = f.server.createTask(-3, "count");
  EXPECT_TRUE(f.scheduler.handleRequest("-1,-3,newtask"));
  // Without the lobby-task runtime the task is refused.
  EXPECT_EQ(f.scheduler.runningTask(-3), nullptr);
  EXPECT_EQ(f.logs(LogLevel::Warning), Texts{"Lobby tasks cannot run here: task -3 ignored"});

  f.scheduler.setTaskFactory([&](NativeServer& server, NativeLobbyTask& native) {
    EXPECT_EQ(&server, &f.server);
    EXPECT_EQ(&native, &task);
    return std::make_unique<RecordingTask>(log);
  });
  EXPECT_TRUE(f.scheduler.handleRequest("-1,-3,newtask"));
  EXPECT_NE(f.scheduler.runningTask(-3), nullptr);
  EXPECT_EQ(task.refCount(), 1);  // not raised for a task
  EXPECT_FALSE(f.scheduler.resumeRoom(-3, "delay_done"));
  // The first resume comes from "newtask" itself, with no reason, so this is the third and the
  // task is over.
  EXPECT_TRUE(f.scheduler.resumeRoom(-3, "{}"));
  // No room is current while a task runs, though the first ran in a message.
  EXPECT_EQ(log, (Texts{"-", "delay_done", "{}"}));
  EXPECT_EQ(task.refCount(), 0);
  EXPECT_EQ(f.scheduler.runningTask(-3), nullptr);
  EXPECT_FALSE(f.scheduler.resumeRoom(-3));
  EXPECT_FALSE(f.scheduler.resumeRoom(-1));
}

TEST(Scheduler, LoadMakesCustomEventClassesMovesUpAndPrintsTheBanner) {
  ServerFixture f;
  f.host.addDir("/srv/game/packages/quendrel-core");
  f.host.cd("/srv/game/packages/quendrel-core");
  PlayerBase someone;
  setSelf(&someone);
  std::vector<std::string> steps;
  // The first spec gives just a main step; the steps it leaves out stay empty in the class, while
  // the second fills all four.
  const CustomEventSpec specs[] = {
      {.name = "TestCustom",
       .m =
           [&](GameEvent&) {
             steps.push_back("main");
             return Value(7);
           }},
      {.name = "TestCustomFull",
       .p = [&](GameEvent&) { return true; },
       .m = [&](GameEvent&) { return Value(); },
       .c = [&](GameEvent&) {},
       .e = [&](GameEvent&) {}},
  };
  f.scheduler.load(specs);

  EXPECT_EQ(Self(), nullptr);
  EXPECT_EQ(f.host.pwd(), "/srv/game");
  const Texts& printed = f.host.printed();
  // At least three entries keep the first line and the last two distinct, and keep size() - 2 from
  // wrapping below zero.
  ASSERT_GE(printed.size(), 3u);
  EXPECT_EQ(printed.front(), "");
  EXPECT_EQ(printed[printed.size() - 2].rfind("Git: ", 0), 0u);
  EXPECT_EQ(printed.back().rfind("Doc: ", 0), 0u);

  const EventClass* custom = customEventClass("TestCustom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->name(), "TestCustom");
  EXPECT_EQ(custom->parent(), &GameEvent::klass());
  EXPECT_TRUE(custom->main_func);
  EXPECT_FALSE(custom->prepare_func);
  EXPECT_FALSE(custom->clear_func);
  const EventClass* full = customEventClass("TestCustomFull");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->prepare_func && full->main_func && full->clear_func && full->exit_func);
  EXPECT_EQ(customEventClass("NoSuchEvent"), nullptr);

  // A game runs it as any event; its main gives exec's result.
  ExecResult result;
  // The event needs the logic of a room, so it is created in a flow. result lives outside because
  // the flow returns and the game ends with it.
  f.flow = [&](ServerTestRoom& room) { result = custom->create(*room.logic).exec(); };
  f.makeRoom(2);
  f.start(2);
  EXPECT_EQ(steps, Texts{"main"});
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.result, Value(7));

  // Loading again keeps the class and takes the new steps.
  const CustomEventSpec again[] = {{.name = "TestCustom"}};
  // Pointers to the class stay valid across a reload, as the class is changed in place; a step
  // missing from the new spec is emptied, so the old main, which refers to this test's steps, is
  // not kept.
  f.scheduler.load(again);
  EXPECT_EQ(customEventClass("TestCustom"), custom);
  EXPECT_FALSE(custom->main_func);
}

TEST(Scheduler, EntryPointsServeTheInstalledScheduler) {
  ServerFixture f;
  // Free functions such as HandleRequest and GetRoom act on the installed scheduler, so it is
  // installed before the first of them is called.
  ScopedScheduler installed(f.scheduler);
  FakeRoomThread thread;
  FakeServer server;
  InitScheduler(thread, server);
  EXPECT_EQ(f.scheduler.thread(), &thread);
  // The value is read from the thread at each call: it turns true as soon as the thread's flag
  // does.
  EXPECT_FALSE(IsConsoleStart());
  thread.setConsoleStart(true);
  EXPECT_TRUE(IsConsoleStart());

  RoomBase* pseudo = GetRoom(-1);
  ASSERT_EQ(pseudo, &f.scheduler.requestRoom());
  EXPECT_EQ(f.scheduler.requestRoom().toString(), "<Request Room>");
  EXPECT_EQ(f.scheduler.requestRoom().thread(), &thread);

  f.flow = [](ServerTestRoom& room) { room.yield(); };
  FakeRoom& native = thread.createRoom(3);
  native.setSettings(encodeCbor(Value::map({{"gameMode", "test_mode"}})));
  native.createPlayer(1);
  EXPECT_TRUE(HandleRequest("-1,3,newroom"));
  EXPECT_EQ(GetRoom(3), f.scheduler.runningRoom(3));
  EXPECT_EQ(f.scheduler.requestRoom().getRoom(3), f.scheduler.runningRoom(3));
  // With its one player offline the room ends at the next resume, which is why ResumeRoom gives
  // true and GetRoom then finds nothing.
  native.players()[0]->setState(Player_Offline);
  EXPECT_TRUE(ResumeRoom(3));
  EXPECT_EQ(GetRoom(3), nullptr);
  SetPlayerState(1, 2);
  AddObserver(3, "x");
  RemoveObserver();
}

}  // namespace
}  // namespace qd
