// Waits, teardown and the places that switch between rooms: a handler that
// would resume rooms, the watchdog's clock and its bookkeeping, self-tests
// registered once, the build's content folders, the computer player's Self,
// and rooms torn down while deep in their events.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/coroutine.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/package_base.h"
#include "framework/host/host_services.h"
#include "framework/host/self_test.h"
#include "framework/server/ai_base.h"
#include "framework/server/game_event.h"
#include "framework/server/rpc/watchdog.h"
#include "tests/framework/server/rpc/linked_rooms_fixture.h"

namespace qd::rpc {
namespace {

using testing::answerLine;
using testing::LinkedRooms;
using testing::requestLine;
using testing::ServerTestRoom;

// ---- no room switch inside an exception handler ----

// A deferred resume that fails is logged; in the child the log line is a call
// to the parent, which resumes another room meanwhile. That room must be able
// to wait again: its resume is not inside the failed resume's handler.
TEST(HardeningWaits, RoomResumedWhileAFailedDeferredResumeIsLoggedCanWaitAgain) {
  LinkedRooms r;
  ChildHostServices child(r.link);
  ScopedHostServices useChild(child);
  constexpr int kA = 1, kB = 2;
  r.f.flow = [&](ServerTestRoom& room) {
    if (room.id == kB) {
      const std::optional<std::string> reason = room.yield();
      r.f.note("B resumed with " + reason.value_or("-"));
      room.yield();
      r.f.note("B resumed again");
      room.yield();
      return;
    }
    room.yield();
    room.seat(0).doNotify("Tick", Value(1));
    room.yield([](std::string_view reason) -> bool {
      if (reason == "boom") throw std::runtime_error("the wake filter broke");
      return true;
    });
  };
  std::vector<std::string> warnings;
  std::vector<std::string> criticals;
  r.onCall = [&](const std::string& method, const Value& request) {
    const Value params = request.get("params");
    if (method == "ServerPlayer_doNotify" && params.at(1).asText() == "Tick") {
      // A is running: this resume waits until A's resume returns.
      r.parent.input.push_back(requestLine(901, "ResumeRoom", Value::list({kA, "boom"})));
      r.parent.input.push_back(answerLine(request.get("id").asInt(), Value()));
    } else if (method == "qWarning") {
      warnings.push_back(params.at(0).asText());
      r.parent.input.push_back(requestLine(902, "ResumeRoom", Value::list({kB, "nested"})));
      r.parent.input.push_back(answerLine(request.get("id").asInt(), Value()));
    } else if (method == "qCritical") {
      criticals.push_back(params.at(0).asText());
    }
  };
  r.parent.outer = {
      requestLine(1, "HandleRequest", Value::list({"-1,2,newroom"})),
      requestLine(2, "HandleRequest", Value::list({"-1,1,newroom"})),
      requestLine(3, "ResumeRoom", Value::list({kA, "go"})),
      requestLine(4, "ResumeRoom", Value::list({kB, "later"})),
  };
  r.link.serve();

  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "deferred resume failed: the wake filter broke");
  EXPECT_TRUE(criticals.empty()) << criticals.front();
  EXPECT_EQ(r.f.trace, (std::vector<std::string>{"B resumed with nested", "B resumed again"}));
  ASSERT_NE(r.parent.answerTo(902), nullptr);
  EXPECT_EQ(r.parent.answerTo(902)->get("result"), Value(false));  // B waits again
  EXPECT_NE(r.f.scheduler.runningRoom(kB), nullptr);
}

// ---- the watchdog ----

// A clock stepped back (a wall clock set back by an hour) neither spares the
// running coroutine nor stops it early: only forward time counts.
TEST(HardeningWaits, WatchdogCountsOnlyForwardTimeAcrossAClockStep) {
  struct Case {
    const char* what;
    int64_t step;  // microseconds, once, right after the resume
  };
  constexpr Case kCases[] = {{"no step", 0}, {"set back an hour", -3'600'000'000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int64_t micros = 7'000'000'000;
    Watchdog watchdog([&micros] { return micros; });
    int64_t forward = 0;
    bool stepped = false;
    Coroutine co([&](ValueList) {
      for (int i = 0; i < 2000; ++i) {
        if (!stepped) {
          micros += c.step;
          stepped = true;
        }
        micros += 100'000;
        forward += 100'000;
        Watchdog::safePoint();
      }
      return ValueList{};
    });
    std::string error;
    try {
      co.resume();
    } catch (const Error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "Execution time exceed.");
    EXPECT_GT(forward, 15'000'000);
    EXPECT_LE(forward, 15'200'000);
  }
}

size_t heapInUse() { return mallinfo2().uordblks; }

// The watchdog keeps nothing of a coroutine once it is gone: 10,000 finished
// coroutines leave the heap as it was (loosely: a table of them would hold
// several hundred kilobytes).
TEST(HardeningWaits, WatchdogHoldsNothingOfFinishedCoroutines) {
  Watchdog watchdog;
  auto body = [](ValueList) {
    Coroutine::yield();
    return ValueList{};
  };
  Coroutine(body).resume();  // takes a pooled stack and warms the allocator
  const size_t before = heapInUse();
  {
    // Alive together, so that each has an address of its own.
    std::vector<std::unique_ptr<Coroutine>> finished;
    for (int i = 0; i < 10'000; ++i) {
      finished.push_back(std::make_unique<Coroutine>(body));
      finished.back()->resume();
      finished.back()->resume();
    }
  }
  const size_t after = heapInUse();
  EXPECT_LT(after, before + 64 * 1024) << "grew by " << after - before << " bytes";
}

// ---- self-test registration ----

// Start-up registers the skills' self-tests; a second start-up in the same
// process registers them again and adds nothing.
TEST(HardeningWaits, ASecondStartUpRegistersNoSelfTestTwice) {
  SelfTestRegistry registry;
  std::vector<std::string> ran;
  auto startUp = [&](std::string tag) {
    registry.add({"steady_hand: draws", [&ran, tag] { ran.push_back("draws " + tag); }});
    registry.add({"loose: kill", [&ran, tag] { ran.push_back("kill " + tag); }});
  };
  startUp("first");
  startUp("second");
  ASSERT_EQ(registry.tests().size(), 2u);
  for (const SelfTest& t : registry.tests()) t.body();
  EXPECT_EQ(ran, (std::vector<std::string>{"draws first", "kill first"}));
}

// ---- the build ----

// Only the built-in content folders are compiled in: a plugin folder's
// entry symbol in the program (which exports its symbols to plugins) would
// clash with every plugin's own.
TEST(HardeningWaits, NoPluginEntryIsCompiledIntoTheProgram) {
  EXPECT_EQ(dlsym(RTLD_DEFAULT, kPluginSymbol), nullptr);
}

// ---- the computer player's Self ----

class SelfAI final : public AI {
 public:
  SelfAI(ServerPlayerBase& seat, std::vector<PlayerBase*>& seen) : AI(seat) {
    setHandler("PlayCard", [&seen](AI&, const Value& data) -> Value {
      seen.push_back(Self());
      if (data.isText() && data.asText() == "fail") throw std::runtime_error("ai broke");
      return Value("ok");
    });
  }
};

// A reply is made as the AI's seat, and the Self of the caller is back
// afterwards, also when the handler raised.
TEST(HardeningWaits, AReplyRestoresTheCallersSelf) {
  qd::testing::ServerFixture f;
  std::vector<PlayerBase*> seen;
  std::vector<PlayerBase*> after;
  PlayerBase* seat0 = nullptr;
  PlayerBase* seat1 = nullptr;
  f.flow = [&](ServerTestRoom& room) {
    seat0 = &room.seat(0);
    seat1 = &room.seat(1);
    SelfGuard caller(seat1);
    SelfAI ai(room.seat(0), seen);
    ai.command = "PlayCard";
    EXPECT_EQ(ai.makeReply(), Value("ok"));
    after.push_back(Self());
    ai.data = Value("fail");
    EXPECT_THROW(ai.makeReply(), std::runtime_error);
    after.push_back(Self());
  };
  f.makeRoom(1, 2);
  f.start(1);
  ASSERT_NE(seat0, nullptr);
  EXPECT_EQ(seen, (std::vector<PlayerBase*>{seat0, seat0}));
  EXPECT_EQ(after, (std::vector<PlayerBase*>{seat1, seat1}));
}

// ---- room teardown ----

// Three game events deep, then a wait. Each level keeps a guard on its stack
// that writes into the room's own member when the frame unwinds.
class DeepEvent : public GameEvent {
 public:
  DeepEvent(GameLogic& logic, std::vector<std::string>& unwound, int level)
      : GameEvent(logic, klass()), unwound_(unwound), level_(level) {}
  static const EventClass& klass() {
    static const EventClass k("GameEvent.HardeningDeep", &GameEvent::klass());
    return k;
  }
  Value main() override {
    struct Guard {
      std::vector<std::string>& into;
      int level;
      ~Guard() { into.push_back("level " + std::to_string(level)); }
    } guard{unwound_, level_};
    if (level_ < 3) {
      logic().createEvent<DeepEvent>(unwound_, level_ + 1).exec();
    } else {
      static_cast<ServerRoomBase&>(logic().room()).yield();
    }
    return Value();
  }

 private:
  std::vector<std::string>& unwound_;
  int level_;
};

// A derived room whose members the suspended game uses; it never closes
// the game itself. What it saw at its destruction goes to `seen`.
class DeepRoom final : public ServerTestRoom {
 public:
  struct Seen {
    bool gameClosed = false;
    std::vector<std::string> unwound;
  };
  DeepRoom(NativeRoom& native, qd::testing::ServerFixture& f, Seen& seen)
      : ServerTestRoom(native, f, "TestRoom"), seen_(seen) {}
  ~DeepRoom() override {
    seen_.gameClosed = mainCoroutine() == nullptr;
    seen_.unwound = unwound;
  }
  std::vector<std::string> unwound;

 private:
  Seen& seen_;
};

void playDeep(ServerTestRoom& room) {
  room.logic->createEvent<DeepEvent>(static_cast<DeepRoom&>(room).unwound, 1).exec();
}

// The scheduler and a direct owner both close the game before the derived
// room goes, so its frames unwind into live members (clean under
// AddressSanitizer as well).
TEST(HardeningWaits, DerivedRoomDestroyedDeepInEventsUnwindsItsGameFirst) {
  const std::vector<std::string> kUnwound = {"level 3", "level 2", "level 1"};
  {
    DeepRoom::Seen seen;
    {
      qd::testing::ServerFixture f;
      f.testClass.create = [&](NativeRoom& native) {
        return std::make_unique<DeepRoom>(native, f, seen);
      };
      f.flow = playDeep;
      f.makeRoom(1);
      f.start(1);  // plays until the wait three events deep
      ASSERT_NE(f.scheduler.runningRoom(1), nullptr);
    }
    SCOPED_TRACE("owned by the scheduler");
    EXPECT_TRUE(seen.gameClosed);
    EXPECT_EQ(seen.unwound, kUnwound);
  }
  {
    DeepRoom::Seen seen;
    qd::testing::ServerFixture f;
    f.flow = playDeep;
    {
      OwnedRoom<> room(new DeepRoom(f.makeRoom(1), f, seen));
      RoomInstanceGuard current(room.get());
      EXPECT_FALSE(room->resume());
    }
    SCOPED_TRACE("owned directly");
    EXPECT_TRUE(seen.gameClosed);
    EXPECT_EQ(seen.unwound, kUnwound);
  }
}

}  // namespace
}  // namespace qd::rpc
