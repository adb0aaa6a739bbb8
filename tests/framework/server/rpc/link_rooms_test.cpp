// Real server rooms driven over the child's link: the scheduler's rooms are
// reached through the host proxies, the inbound methods drive them, and a
// scripted parent on the other end of an in-memory transport answers the
// child's calls and sends nested messages while a room waits for one.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/server/rpc/link.h"
#include "framework/server/rpc/proxies.h"
#include "framework/server/rpc/rpc_main.h"
#include "tests/framework/server/rpc/linked_rooms_fixture.h"

namespace qd::rpc {
namespace {

using testing::answerLine;
using testing::LinkedRooms;
using testing::requestLine;
using testing::ServerTestRoom;

TEST(RpcLink, NestedResumeRoomInsideADoNotifyCallKeepsTheOuterRoomCurrent) {
  LinkedRooms r;
  constexpr int kA = 1, kB = 2;
  r.f.flow = [&](ServerTestRoom& room) {
    if (room.id == kB) {
      const std::optional<std::string> reason = room.yield();
      r.f.note("B resumed with " + reason.value_or("-") + " in " +
               std::to_string(r.currentRoomId()));
      room.yield();
      return;
    }
    room.addCallback("mark", [&](ServerRoomBase&, int64_t, std::span<const std::string>) {
      r.f.note("mark in " + std::to_string(r.currentRoomId()));
    });
    room.yield();
    room.seat(0).doNotify("Tick", Value(1));
    r.f.note("A notified, in " + std::to_string(r.currentRoomId()));
    const std::optional<std::string> reason = room.yield();
    r.f.note("A resumed with " + reason.value_or("-") + " in " + std::to_string(r.currentRoomId()));
    room.yield();
  };
  // While A's notify waits for its answer, the parent resumes A again and
  // sends A a message (both must wait for A's resume to return) and resumes
  // B (which runs at once), probing the current room after each.
  r.onCall = [&](const std::string& method, const Value& request) {
    const Value params = request.get("params");
    if (method != "ServerPlayer_doNotify" || params.at(0).asInt() != 10 + kA ||
        params.at(1).asText() != "Tick") {
      return;
    }
    r.parent.input.push_back(requestLine(901, "ResumeRoom", Value::list({kA, "early"})));
    r.parent.input.push_back(requestLine(902, "probe", Value::list()));
    r.parent.input.push_back(requestLine(903, "ResumeRoom", Value::list({kB, "nested"})));
    r.parent.input.push_back(requestLine(904, "probe", Value::list()));
    r.parent.input.push_back(requestLine(905, "HandleRequest", Value::list({"1,1,mark"})));
    r.parent.input.push_back(requestLine(906, "probe", Value::list()));
    r.parent.input.push_back(answerLine(request.get("id").asInt(), Value()));
  };
  r.parent.outer = {
      requestLine(1, "HandleRequest", Value::list({"-1,2,newroom"})),
      requestLine(2, "HandleRequest", Value::list({"-1,1,newroom"})),
      requestLine(3, "ResumeRoom", Value::list({kA, "go"})),
  };
  r.link.serve();

  EXPECT_EQ(r.probes, (std::vector<int>{kA, kA, kA}));
  // The message runs once A waits again, then the deferred resume.
  EXPECT_EQ(r.f.trace, (std::vector<std::string>{"B resumed with nested in 2", "A notified, in 1",
                                                 "mark in 1", "A resumed with early in 1"}));
  for (int64_t id : {1, 2, 3, 901, 902, 903, 904, 905, 906}) {
    SCOPED_TRACE(id);
    const Value* answer = r.parent.answerTo(id);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->get("error").isNil()) << toJson(*answer);
  }
  EXPECT_EQ(r.parent.answerTo(901)->get("result"), Value(false));  // deferred
  EXPECT_EQ(r.parent.answerTo(903)->get("result"), Value(false));  // B waits again
  EXPECT_EQ(r.currentRoomId(), 0);
  // Both rooms still wait.
  EXPECT_NE(r.f.scheduler.runningRoom(kA), nullptr);
  EXPECT_NE(r.f.scheduler.runningRoom(kB), nullptr);
}

}  // namespace
}  // namespace qd::rpc
