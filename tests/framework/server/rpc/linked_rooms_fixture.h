// Real server rooms driven over the child's link: a scripted parent on the
// other end of an in-memory transport answers the child's calls and sends
// nested messages while a room waits for one.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/server/rpc/link.h"
#include "framework/server/rpc/proxies.h"
#include "framework/server/rpc/rpc_main.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd::rpc::testing {

using qd::testing::ServerFixture;
using qd::testing::ServerTestRoom;

inline std::string message(const Value& v) { return toJson(v) + "\n"; }

inline std::string requestLine(int64_t id, std::string_view method, const Value& params) {
  return message(
      Value::map({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}, {"id", id}}));
}

inline std::string answerLine(int64_t id, const Value& result) {
  return message(Value::map({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
}

// The parent's end, JSON framing. Every request of the child is handed to
// `script`, which may queue messages for the child; when it queues nothing
// the request is answered null at once. Queued messages follow what the
// child has not read yet, as on a pipe. The parent's own requests in
// `outer` go one at a time, each once the child has read everything before.
class ScriptedParent final : public Transport {
 public:
  std::optional<std::string> readSome() override {
    if (input.empty() && !outer.empty()) {
      input.push_back(std::move(outer.front()));
      outer.pop_front();
    }
    if (input.empty()) return std::nullopt;
    std::string next = std::move(input.front());
    input.pop_front();
    return next;
  }
  void write(std::string_view bytes) override {
    const Value v = parseJson(bytes).value_or(Value());
    sent.push_back(v);
    if (!v.get("method").isText() || v.get("id").isNil()) return;
    const size_t before = input.size();
    if (script) script(v);
    if (input.size() == before) input.push_back(answerLine(v.get("id").asInt(), Value()));
  }
  // The child's answer to one of the parent's requests.
  const Value* answerTo(int64_t id) const {
    for (const Value& v : sent) {
      if (!v.get("method").isText() && v.get("id").isInt() && v.get("id").asInt() == id) return &v;
    }
    return nullptr;
  }

  std::function<void(const Value& request)> script;
  std::deque<std::string> input;
  std::deque<std::string> outer;
  std::vector<Value> sent;
};

// A room record with one online human whose connection id is 10 + room id.
inline Value roomRecord(int id) {
  const Value player = Value::map({{"connId", 10 + id},
                                   {"id", 1},
                                   {"screenName", "p"},
                                   {"avatar", "a"},
                                   {"totalGameTime", 0},
                                   {"state", 1},
                                   {"gameData", Value::list({0, 0, 0})}});
  return Value::map(
      {{"id", id},
       {"players", Value::list({player})},
       {"ownerId", 1},
       {"timeout", 15},
       {"settings", Value::bytes(encodeCbor(Value::map({{"gameMode", "test_mode"}})))}});
}

// The link, its proxies and inbound methods, and the test rooms on the
// scheduler. The proxies are declared first: the rooms hold them.
struct LinkedRooms {
  LinkedRooms() : link(Framing::Json, parent), thread(link), server(link), dispatchers(link) {
    f.scheduler.initScheduler(thread, server);
    parent.script = [this](const Value& request) {
      const int64_t id = request.get("id").asInt();
      const std::string method = request.get("method").asText();
      if (method == "RoomThread_getRoom") {
        const int room = static_cast<int>(request.get("params").at(0).asInt());
        parent.input.push_back(answerLine(id, Value::bytes(encodeCbor(roomRecord(room)))));
      } else if (onCall) {
        onCall(method, request);
      }
    };
    link.methods()["probe"] = [this](const Value&) {
      probes.push_back(currentRoomId());
      return ValueList{Value(true)};
    };
  }

  // The id of the current room: -1 for the pseudo-room, 0 for none.
  int currentRoomId() {
    RoomBase* current = RoomInstance();
    if (!current) return 0;
    if (current == &f.scheduler.requestRoom()) return -1;
    return dynamic_cast<ServerRoomBase&>(*current).id;
  }

  ScriptedParent parent;
  Link link;
  RoomThreadProxy thread;
  ServerProxy server;
  ServerFixture f;
  ScopedScheduler useScheduler{f.scheduler};
  Dispatchers dispatchers;
  std::function<void(const std::string& method, const Value& request)> onCall;
  std::vector<int> probes;
};

}  // namespace qd::rpc::testing
