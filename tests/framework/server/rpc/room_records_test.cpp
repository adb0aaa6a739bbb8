// The parent's room and player records as the child reads them over the
// link: a record it refuses is named to the parent (the field and the
// reason) and builds nothing; a whole number sent as a real is read as its
// integer.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/codec.h"
#include "framework/host/host_services.h"
#include "framework/server/rpc/proxies.h"
#include "framework/server/rpc/rpc_main.h"
#include "tests/framework/server/rpc/linked_rooms_fixture.h"

namespace qd::rpc {
namespace {

using testing::answerLine;
using testing::LinkedRooms;
using testing::requestLine;
using testing::roomRecord;
using testing::ServerTestRoom;

constexpr int kRoom = 1;

// The linked rooms with the child's own host services, so that its log
// lines reach the parent as calls; the parent answers "RoomThread_getRoom"
// with `record` as its CBOR text.
struct RecordParent {
  explicit RecordParent(Value record) : record(std::move(record)) {
    // The game waits, so that the room stays to be looked at.
    r.f.flow = [](ServerTestRoom& room) { room.yield(); };
    r.parent.script = [this](const Value& request) {
      if (request.get("method").asText() != "RoomThread_getRoom") return;
      r.parent.input.push_back(
          answerLine(request.get("id").asInt(), Value::bytes(encodeCbor(this->record))));
    };
  }
  // The texts of the child's "qWarning" calls.
  std::vector<std::string> warnings() const {
    std::vector<std::string> texts;
    for (const Value& v : r.parent.sent) {
      if (v.get("method") == Value("qWarning")) texts.push_back(v.get("params").at(0).asText());
    }
    return texts;
  }
  bool warned(std::string_view text) const {
    for (const std::string& w : warnings())
      if (w.find(text) != std::string::npos) return true;
    return false;
  }

  Value record;
  LinkedRooms r;
  ChildHostServices host{r.link};
  ScopedHostServices useHost{host};
};

// A room record whose one field is replaced: `path` names a field of the
// room, or of its first player after "players.".
Value withField(const std::string& path, const Value& value) {
  Value record = roomRecord(kRoom);
  if (path.starts_with("players.")) {
    record.get("players").at(0).asMap().set(path.substr(8), value);
  } else {
    record.asMap().set(path, value);
  }
  return record;
}

TEST(RoomRecords, ARefusedRoomRecordIsNamedToTheParentAndBuildsNothing) {
  struct Case {
    std::string path;
    Value value;
    std::string refusal;
  };
  const Case kCases[] = {
      {"timeout", Value(15.5), R"(field "timeout": 15.5 is not a whole number)"},
      {"timeout", Value("15"), R"(field "timeout": a text is not a whole number)"},
      {"id", Value(int64_t{1} << 40), R"(field "id": 1099511627776 is out of range)"},
      {"ownerId", Value(1e300), R"(field "ownerId": 1e+300 is not a whole number)"},
      {"settings", Value(7), R"(field "settings": 7 is not a text)"},
      {"observers", Value("none"), R"(field "observers": a text is not a list)"},
      {"players.id", Value(1.25), R"(field "players[0].id": 1.25 is not a whole number)"},
      {"players.state", Value(9), R"(field "players[0].state": 9 is out of range (0 to 6))"},
      {"players.screenName", Value::list({}), R"(field "players[0].screenName": a list is not a text)"},
      {"players.gameData", Value::list({0, 0.5, 0}),
       R"(field "players[0].gameData[1]": 0.5 is not a whole number)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path + " = " + toJson(c.value));
    RecordParent p(withField(c.path, c.value));
    p.r.parent.outer = {requestLine(1, "HandleRequest", Value::list({"-1,1,newroom"})),
                        requestLine(2, "ResumeRoom", Value::list({kRoom}))};
    p.r.link.serve();

    EXPECT_TRUE(p.warned("RoomThread_getRoom 1: the record is refused, " + c.refusal))
        << ::testing::PrintToString(p.warnings());
    EXPECT_TRUE(p.warned("Room 1 is not in the room thread"));
    // Nothing of the room exists: no running room, no resume, no call for it.
    EXPECT_EQ(p.r.f.scheduler.runningRoom(kRoom), nullptr);
    ASSERT_NE(p.r.parent.answerTo(2), nullptr);
    EXPECT_EQ(p.r.parent.answerTo(2)->get("result"), Value(false));
    for (const Value& v : p.r.parent.sent) {
      const std::string method = v.get("method").textOr("");
      EXPECT_FALSE(method.starts_with("Room_") || method.starts_with("ServerPlayer_")) << method;
    }
  }
}

TEST(RoomRecords, WholeNumbersSentAsRealsAreReadAsIntegers) {
  Value record = withField("timeout", Value(15.0));
  Value player = record.get("players").at(0);
  player.asMap().set("id", Value(1.0));
  player.asMap().set("connId", Value(11.0));
  player.asMap().set("state", Value(1.0));
  player.asMap().set("totalGameTime", Value(-0.0));
  player.asMap().set("gameData", Value::list({3.0, 2, 1.0}));
  RecordParent p(record);
  p.r.parent.outer = {requestLine(1, "HandleRequest", Value::list({"-1,1,newroom"}))};
  p.r.link.serve();

  EXPECT_TRUE(p.warnings().empty()) << ::testing::PrintToString(p.warnings());
  ServerRoomBase* room = p.r.f.scheduler.runningRoom(kRoom);
  ASSERT_NE(room, nullptr);
  ASSERT_NE(room->room, nullptr);
  EXPECT_EQ(room->room->getTimeout(), 15);
  ASSERT_EQ(room->room->getPlayers().length(), 1);
  NativeServerPlayer* seat = room->room->getPlayers().at(0);
  EXPECT_EQ(seat->getId(), 1);
  EXPECT_EQ(seat->getState(), Player_Online);
  EXPECT_EQ(seat->getGameData().total, 3);
  EXPECT_EQ(seat->getGameData().run, 1);
  // The player's own connection carries its calls.
  EXPECT_EQ(static_cast<PlayerProxy*>(seat)->connId(), 11);
}

TEST(RoomRecords, ARefusedObserverRecordIsInvalidParamsNamingTheField) {
  RecordParent p(roomRecord(kRoom));
  const Value observer = Value::map({{"connId", 30}, {"id", 7.5}, {"state", 1}});
  const Value good = Value::map({{"connId", 31}, {"id", 8.0}, {"state", 1}});
  p.r.parent.outer = {
      requestLine(1, "HandleRequest", Value::list({"-1,1,newroom"})),
      requestLine(2, "AddObserver", Value::list({kRoom, Value::bytes(encodeCbor(observer))})),
      requestLine(3, "AddObserver", Value::list({kRoom, Value::bytes(encodeCbor(good))})),
  };
  p.r.link.serve();

  const Value* refused = p.r.parent.answerTo(2);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->get("error").get("code"), Value(-32602));
  EXPECT_EQ(refused->get("error").get("data"), Value(R"(field "id": 7.5 is not a whole number)"));
  ASSERT_NE(p.r.parent.answerTo(3), nullptr);
  EXPECT_EQ(p.r.parent.answerTo(3)->get("result"), Value(true));
  ServerRoomBase* room = p.r.f.scheduler.runningRoom(kRoom);
  ASSERT_NE(room, nullptr);
  ASSERT_EQ(room->room->getObservers().length(), 1);
  EXPECT_EQ(room->room->getObservers().at(0)->getId(), 8);
}

}  // namespace
}  // namespace qd::rpc
