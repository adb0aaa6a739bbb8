// Waits, teardown and the places that switch between rooms: a handler that
// would resume rooms, the watchdog's clock and its bookkeeping, rooms torn
// down while deep in their events, and records that outlive what they name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host/host_services.h"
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

}  // namespace
}  // namespace qd::rpc
