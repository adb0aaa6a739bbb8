// Waits, teardown and the places that switch between rooms: a handler that
// would resume rooms, the watchdog's clock and its bookkeeping, rooms torn
// down while deep in their events, and records that outlive what they name.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/coroutine.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "framework/server/rpc/watchdog.h"
#include "tests/framework/server/rpc/linked_rooms_fixture.h"

namespace qd::rpc {
namespace {

using testing::LinkedRooms;
using testing::ServerTestRoom;
using testing::answerLine;
using testing::requestLine;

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

}  // namespace
}  // namespace qd::rpc
