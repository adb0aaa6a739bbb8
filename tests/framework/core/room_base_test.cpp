// Room records: seats, banners, settings lookup, request handlers, and the
// base snapshot layers of room and players read back into a fresh room.
#include "framework/core/room_base.h"

#include <gtest/gtest.h>

#include "framework/core/codec.h"
#include "tests/framework/core/seat_fixture.h"

namespace qd {
namespace {

using testing::TestPlayer;
using testing::TestRoom;

// Ids and seat numbers count from 1 but at() counts from 0, so player 2 is at(1). An order is
// accepted only if it names each seated player exactly once, and a refused one changes nothing.
TEST(RoomRecord, SeatsAreLimitedAndReorderedAsAPermutation) {
  TestRoom room({"lord", "rebel", "loyalist"});
  EXPECT_EQ(room.getPlayerById(2), &room.at(1));
  EXPECT_EQ(room.getPlayerBySeat(3), &room.at(2));
  EXPECT_EQ(room.getPlayerById(7), nullptr);

  // The pointers are collected before the reorder because at() indexes the current order:
  // afterwards at(0) is the player who sat last.
  PlayerBase* reversed[] = {&room.at(2), &room.at(1), &room.at(0)};
  PlayerBase* first = reversed[0];
  room.setPlayerOrder(reversed);
  EXPECT_EQ(room.players()[0], first);
  // The length is right but one player appears twice and another is missing, so a check of the
  // count alone would let it through.
  PlayerBase* twice[] = {first, first, room.players()[2]};
  EXPECT_THROW(room.setPlayerOrder(twice), Error);
  TestPlayer stranger;
  // Right length and no duplicates, but one entry does not sit in this room.
  PlayerBase* foreign[] = {room.players()[0], room.players()[1], &stranger};
  EXPECT_THROW(room.setPlayerOrder(foreign), Error);
  EXPECT_EQ(room.players()[0], first);

  // The constructor has already filled the room up to kMaxSeats, so the next addPlayer is the
  // first one too many. It must throw without adding the seat.
  TestRoom full(std::vector<std::string>(kMaxSeats, "rebel"));
  EXPECT_THROW(full.addPlayer(std::make_unique<TestPlayer>()), Error);
  EXPECT_EQ(full.players().size(), static_cast<size_t>(kMaxSeats));
}

TEST(RoomRecord, ASeatGivenUpLeavesTheRingAndTheCurrentPlayer) {
  TestRoom room({"lord", "rebel", "loyalist"});
  PlayerBase* second = room.players()[1];
  room.setCurrent(second);
  // Ownership passes to the caller, which keeps the player alive and lets the test compare it with
  // the old pointer.
  std::unique_ptr<PlayerBase> left = room.removePlayer(*second);
  EXPECT_EQ(left.get(), second);
  ASSERT_EQ(room.players().size(), 2u);
  // The ring closes over the gap: the first seat pointed to the removed player and now points to
  // the former third one.
  EXPECT_EQ(room.players()[0]->next(), room.players()[1]);
  EXPECT_EQ(room.current(), nullptr);
  // Not a seat of this room: nothing changes.
  TestPlayer stranger;
  EXPECT_EQ(room.removePlayer(stranger), nullptr);
  EXPECT_EQ(room.players().size(), 2u);
  // A ring of two leaves one seat that follows itself.
  TestRoom alone({"lord", "rebel"});
  std::unique_ptr<PlayerBase> gone = alone.removePlayer(*alone.players()[1]);
  EXPECT_EQ(alone.players()[0]->next(), alone.players()[0]);
  // The returned owner is dropped at once, which destroys the last player. An empty room is a
  // valid state.
  alone.removePlayer(*alone.players()[0]);
  EXPECT_TRUE(alone.players().empty());
}

TEST(RoomRecord, BannersReadAsNoneWhenAbsentAndAsCopies) {
  TestRoom room({"lord"});
  EXPECT_TRUE(room.getBanner("b").isNil());
  Value list = Value::list({Value::list({1}), 2});
  room.setBanner("b", list);
  Value read = room.getBanner("b");
  read.asList().push_back(3);
  read.at(0).asList().push_back(4);
  // The push of 3 went into the outer copy and is lost. The push of 4 went into the inner list,
  // which the copy shares with the room, so it shows up here.
  EXPECT_EQ(room.getBanner("b"), Value::list({Value::list({1, 4}), 2}));
  room.setBanner("p", Value::ref(&room.at(0)));
  EXPECT_EQ(room.getBanner("p").asObject(), &room.at(0));
  // A 0 removes a banner as it removes a mark, but the absent banner then reads as nil where an
  // absent mark reads as 0.
  room.setBanner("b", 0);
  EXPECT_TRUE(room.getBanner("b").isNil());
  EXPECT_FALSE(room.banners().contains("b"));
}

// Only nil passes the search on to the next level. A false in the mode settings is an answer and
// hides the true values below it.
TEST(RoomRecord, GetSettingsLooksInModeThenGameThenTop) {
  struct Case {
    const char* label;
    Value mode, game, top, expected;
  };
  const Case kCases[] = {
      {"mode wins", 1, 2, 3, 1},
      {"false in mode is a value", false, true, true, false},
      {"game when mode lacks it", Value(), 2, 3, 2},
      {"top when both lack it", Value(), Value(), 3, 3},
      {"none anywhere", Value(), Value(), Value(), Value()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestRoom room({"lord"});
    room.settings = Value::map({{"_mode", Value::map({{"k", c.mode}})},
                                {"_game", Value::map({{"k", c.game}})},
                                {"k", c.top}});
    EXPECT_EQ(room.getSettings("k"), c.expected);
  }
  TestRoom bare({"lord"});
  // "_mode" holds a text and "_game" is missing altogether. Both are passed over without an error
  // and the top-level 5 is found.
  bare.settings = Value::map({{"_mode", "not a map"}, {"k", 5}});
  EXPECT_EQ(bare.getSettings("k"), Value(5));
}

// Logs what it sees at each step, so that the order of the room's calls can be read from the log:
// build, make current, empty the change set, setup, notify.
class RecordingHandler : public RequestHandlerBase {
 public:
  RecordingHandler(std::vector<std::string>& log, RoomBase& room) : log_(log), room_(room) {
    // Left behind on purpose by the constructor: setup() can then tell whether the room emptied
    // the change set after building the handler.
    change().set("stale", 1);
  }
  void setup() override {
    // The room has to store the handler before it calls setup(), so that code run from setup()
    // already finds it as the current one.
    log_.push_back(room_.current_request_handler() == this ? "setup as current" : "setup");
    log_.push_back(change().empty() ? "empty change set" : "stale change set");
    change().set("ok", true);
  }
  // Prints the "ok" that setup() wrote. "notify true" therefore proves that the notification comes
  // after setup and sees its changes.
  void notifyUI() override { log_.push_back("notify " + change().get("ok").toDebugString()); }

 private:
  std::vector<std::string>& log_;
  RoomBase& room_;
};

TEST(RoomRecord, SetupRequestHandlerBuildsRunsAndKeepsTheHandler) {
  TestRoom room({"lord"});
  std::vector<std::string> log;
  Value seen;
  // The factory captures log and seen by reference, so both must outlive every call of
  // setupRequestHandler that uses it.
  room.addRequestHandler("AskForUseCard", [&](RoomBase& r, PlayerBase& p, const Value& data) {
    log.push_back("make for " + std::to_string(p.id()));
    seen = data;
    return std::make_unique<RecordingHandler>(log, r);
  });
  Value data = Value::list({"slash"});
  RequestHandlerBase& h = room.setupRequestHandler(room.at(0), "AskForUseCard", data);
  EXPECT_EQ(room.current_request_handler(), &h);
  // The factory gets the caller's own list, not a copy of it.
  EXPECT_TRUE(seen.sameAs(data));
  EXPECT_EQ(log, (std::vector<std::string>{"make for 1", "setup as current", "empty change set",
                                           "notify true"}));
  // No factory is registered for this name. The call must throw before it touches the current
  // handler, which stays in place.
  EXPECT_THROW(room.setupRequestHandler(room.at(0), "PlayCard", Value()), Error);
  EXPECT_EQ(room.current_request_handler(), &h);
}

// Supplies fixed values that come back in the snapshot's observer row: 77, "watcher", "liubei" and
// 3600.
class FakeConnection : public ObserverConnection {
 public:
  int64_t id() const override { return 77; }
  std::string screenName() const override { return "watcher"; }
  std::string avatar() const override { return "liubei"; }
  int64_t totalGameTime() const override { return 3600; }
};

// A room of three seats with marks, banners, settings and an observer.
struct SnapshotScene {
  TestRoom room{{"lord", "rebel", "renegade"}};
  FakeConnection watcher;

  SnapshotScene() {
    room.capacity = 5;
    room.timeout = 15;
    room.settings = Value::map({{"gameMode", "aaa_role_mode"},
                                {"_game", Value::map({{"luckTime", 2}})},
                                {"_mode", Value::map({})}});
    room.setCurrent(&room.at(1));
    room.observers.push_back({1, &watcher, 77});
    TestPlayer& lord = room.at(0);
    lord.role_shown = true;
    lord.hp = 5;
    lord.setMark("@hate", 2);
    lord.setMark("target", Value::ref(&room.at(2)));
    // The player sits in a map inside a list, so writing and reading must handle live objects at
    // any depth, not just at the top of a mark.
    lord.setMark("@$cards", Value::list({3, Value::map({{"who", Value::ref(&room.at(1))}})}));
    room.at(1).dead = true;
    room.at(1).setMark("@@flag-turn", "on");
    room.setBanner("@round", 3);
    room.setBanner("lastKiller", Value::ref(&room.at(0)));
  }
};

// The snapshot as it travels: the whole map through CBOR and back.
Value overTheWire(const Value& snapshot) {
  std::optional<Value> back = decodeCbor(encodeCbor(snapshot));
  EXPECT_TRUE(back);
  // EXPECT_TRUE notes the failure but lets the function go on, so an empty result must not be
  // dereferenced. The caller gets nil instead.
  return back ? *back : Value();
}

// The target room has the same ids 1 to 3 but blank roles and default properties, so the values
// checked below can only come from the snapshot.
TEST(RoomRecord, SnapshotRoundTripRestoresBaseLayers) {
  SnapshotScene scene;
  Value snapshot = scene.room.serialize();
  EXPECT_EQ(snapshot.get("circle"), Value::list({1, 2, 3}));
  EXPECT_EQ(snapshot.get("observers"),
            Value::list({Value::list({77, "watcher", "liubei", false, 3600})}));
  // "players" is a map keyed by the numeric id, so get(1) is the lord and not the second entry.
  EXPECT_EQ(snapshot.get("players").get(1).get("properties").get("hp"), Value(5));

  TestRoom copy({"", "", ""});
  copy.deserialize(overTheWire(snapshot));
  EXPECT_EQ(copy.getCurrent(), &copy.at(1));
  EXPECT_EQ(copy.capacity, 5);
  EXPECT_EQ(copy.timeout, 15);
  EXPECT_EQ(copy.settings, scene.room.settings);
  // "_mode" is there but empty, so the lookup goes on to "_game" and finds 2.
  EXPECT_EQ(copy.getSettings("luckTime"), Value(2));

  TestPlayer& lord = copy.at(0);
  EXPECT_EQ(lord.role(), "lord");
  EXPECT_EQ(lord.seat(), 1);
  EXPECT_TRUE(lord.role_shown);
  EXPECT_EQ(lord.hp, 5);
  EXPECT_TRUE(copy.at(1).dead);
  // The order of the marks has to survive the trip as well, because hasMark returns the first
  // match in that order.
  EXPECT_EQ(lord.getMarkNames(), (std::vector<std::string>{"@hate", "target", "@$cards"}));
  EXPECT_EQ(lord.getMark("@hate"), Value(2));
  // Live objects resolve to the reading room's own players.
  EXPECT_EQ(lord.getMark("target").asObject(), &copy.at(2));
  EXPECT_EQ(lord.getMark("@$cards").at(1).get("who").asObject(), &copy.at(1));
  EXPECT_EQ(copy.at(1).getMark("@@flag-turn"), Value("on"));
  // A variant read from the snapshot is found as the mark it varies.
  ASSERT_TRUE(copy.at(1).hasMark("@@flag"));
  EXPECT_EQ(copy.at(1).hasMark("@@flag")->name, "@@flag-turn");
  EXPECT_EQ(copy.getBanner("@round"), Value(3));
  EXPECT_EQ(copy.getBanner("lastKiller").asObject(), &copy.at(0));

  // Written again, the copy gives the same bytes (observers are not read).
  scene.room.observers.clear();
  // Comparing the whole encoded form also covers the fields that have no check of their own above.
  EXPECT_EQ(encodeCbor(copy.serialize()), encodeCbor(scene.room.serialize()));
}

TEST(RoomRecord, SnapshotDefaultsForAbsentCurrentAndCapacity) {
  SnapshotScene scene;
  Value snapshot = scene.room.serialize();
  snapshot.asMap().erase("capacity");
  snapshot.asMap().set("current", 99);  // unknown: no current player
  TestRoom copy({"", "", ""});
  // Gives the copy a current player first, so that the nullptr below shows that reading cleared it
  // and not that it was never set.
  copy.setCurrent(&copy.at(0));
  copy.deserialize(overTheWire(snapshot));
  EXPECT_EQ(copy.getCurrent(), nullptr);
  // Without a stored capacity the number of seats is used: 3 here, not the 5 of the scene.
  EXPECT_EQ(copy.capacity, 3);
}

// Each row spoils one thing in a snapshot that is otherwise good, so the Error can be traced to
// that one thing.
TEST(RoomRecord, MalformedSnapshotsRaiseCatchableErrors) {
  // Marks and banners lie in the snapshot as byte strings with an encoding of their own. A damaged
  // value has to be encoded again to get past the bytes check and reach the one under test.
  auto bytesOf = [](const Value& v) { return Value::bytes(encodeCbor(v)); };
  struct Case {
    const char* label;
    std::function<void(Value& snapshot)> damage;
  };
  const Case kCases[] = {
      {"unknown player id", [](Value& s) { s.get("players").asMap().set(9, Value::map()); }},
      {"text player key", [](Value& s) { s.get("players").asMap().set("1", Value::map()); }},
      {"players not a map", [](Value& s) { s.asMap().set("players", Value::list()); }},
      {"unknown player in a mark",
       [&](Value& s) {
         // Four seats, so the mark can point to id 4. The reading room has only ids 1 to 3 and
         // cannot resolve it.
         TestRoom other({"a", "b", "c", "d"});
         other.at(0).setMark("m", Value::ref(&other.at(3)));
         s.get("players").get(1).asMap().set("mark",
                                             other.at(0).serialize(ownFormWriter()).get("mark"));
       }},
      {"unknown player in a banner",
       [&](Value& s) {
         TestPlayer stranger;
         stranger.setId(42);
         s.asMap().set("banners", bytesOf(Value::map({{"b", Value::ref(&stranger)}})));
       }},
      {"mark bytes cut short",
       [](Value& s) {
         Value layer = s.get("players").get(1);
         std::string bytes = layer.get("mark").asText();
         // Only the last byte is cut, so decoding starts well and runs out of input at the very
         // end.
         layer.asMap().set("mark", Value::bytes(bytes.substr(0, bytes.size() - 1)));
       }},
      {"marks not a map",
       [&](Value& s) { s.get("players").get(2).asMap().set("mark", bytesOf(3)); }},
      {"mark missing", [](Value& s) { s.get("players").get(2).asMap().erase("mark"); }},
      {"properties not a map",
       [](Value& s) { s.get("players").get(2).asMap().set("properties", 1); }},
      {"unknown property",
       [](Value& s) { s.get("players").get(2).get("properties").asMap().set("wings", 2); }},
      {"property of the wrong kind",
       [](Value& s) { s.get("players").get(2).get("properties").asMap().set("hp", "four"); }},
      {"seat out of range",
       [](Value& s) { s.get("players").get(2).get("properties").asMap().set("seat", kMaxSeats + 1); }},
      {"banners not bytes", [](Value& s) { s.asMap().set("banners", Value::map()); }},
      {"banners not a map", [&](Value& s) { s.asMap().set("banners", bytesOf(Value::list())); }},
      {"timeout missing", [](Value& s) { s.asMap().erase("timeout"); }},
      {"current not an id", [](Value& s) { s.asMap().set("current", "lord"); }},
      {"capacity out of range", [](Value& s) { s.asMap().set("capacity", 11); }},
      {"settings not a map", [](Value& s) { s.asMap().set("settings", 3); }},
      {"not a map", [](Value& s) { s = Value::list(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    SnapshotScene scene;
    // The rows change this value in place: get() on a nested map gives access to that map itself,
    // so a set() on it reaches the snapshot. Scene and snapshot are made anew for every row, so no
    // damage carries over.
    Value snapshot = overTheWire(scene.room.serialize());
    c.damage(snapshot);
    TestRoom copy({"", "", ""});
    EXPECT_THROW(copy.deserialize(snapshot), Error);
  }
}

TEST(RoomRecord, PlayerLayerLeavesMarksAloneWhenTheyDoNotDecode) {
  TestRoom room({"lord", "rebel"});
  room.at(0).setMark("keep", 1);
  Value layer = room.at(0).serialize(ownFormWriter());
  // In CBOR a lone 0xff is the "break" code, which is not a value by itself, so decoding fails on
  // the first byte. The rest of the layer is good.
  layer.asMap().set("mark", Value::bytes("\xff"));
  EXPECT_THROW(room.at(0).deserialize(layer, room), Error);
  // The new marks must be decoded in full before the old ones are replaced, or a bad snapshot
  // would leave the player without any.
  EXPECT_EQ(room.at(0).getMark("keep"), Value(1));
}

}  // namespace
}  // namespace qd
