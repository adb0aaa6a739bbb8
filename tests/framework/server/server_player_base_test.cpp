// Server seats: who a seat's notification reaches and what it counts, one
// encoding per distinct payload, and reconnection.
#include "framework/server/server_player_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "tests/framework/server/broadcast_fixture.h"

namespace qd {
namespace {

using testing::BroadcastFixture;
using testing::BroadcastRoom;
using testing::received;
using Texts = std::vector<std::string>;

size_t count(const FakeServerPlayer& p, std::string_view command) {
  return received(p, command).size();
}

// Seats 1 and 2 (or as many as asked); a helper connection 9; an outside
// observer 21 bound to the first seat.
struct FanOutScene {
  explicit FanOutScene(BroadcastFixture& f, int seats = 2)
      : native(f.makeRoom(1, seats)), room(f.direct(native)) {
    f.flow = testing::waitForever;
    EXPECT_FALSE(room->resume());
    observer = &native.createObserver(21, "ann");
    room->addObserver(21);
  }
  FakeRoom& native;
  OwnedRoom<BroadcastRoom> room;
  FakeServerPlayer helper{9};
  FakeServerPlayer* observer = nullptr;
};

TEST(ServerPlayer, NotifyReachesViewersCountedAndBoundObserversUncounted) {
  struct Case {
    const char* name;
    size_t seat;
    const char* command;
    std::function<void(FanOutScene&)> prepare;
    size_t own, helper, observer;
    int counted;
  };
  const Case cases[] = {
      {"own connection alone", 0, "Test", nullptr, 1, 0, 1, 1},
      {"owner viewing through another controller", 0, "Test",
       [](FanOutScene& s) { s.room->seat(0)._observers.push_back(&s.helper); }, 1, 1, 1, 2},
      {"robot-only seat", 0, "Test",
       [](FanOutScene& s) { s.native.players()[0]->setState(Player_Robot); }, 0, 0, 1, 0},
      {"a robot viewer beside the owner", 0, "Test",
       [](FanOutScene& s) {
         s.helper.setState(Player_Robot);
         s.room->seat(0)._observers.push_back(&s.helper);
       },
       1, 0, 1, 1},
      {"Reconnect never reaches observers", 0, "Reconnect", nullptr, 1, 0, 0, 1},
      {"observer bound to another seat", 1, "Test", nullptr, 0, 0, 0, 1},
      {"observer the native room no longer lists", 0, "Test",
       [](FanOutScene& s) { s.native.removeObserver(21); }, 1, 0, 0, 1},
      {"observer in the robot state", 0, "Test",
       [](FanOutScene& s) { s.observer->setState(Player_Robot); }, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    FanOutScene s(f);
    if (c.prepare) c.prepare(s);
    const int before = s.room->notify_count;
    s.room->seat(c.seat).doNotify(c.command, Value::list({7}));
    EXPECT_EQ(count(*s.native.players()[0], c.command), c.own);
    EXPECT_EQ(count(s.helper, c.command), c.helper);
    EXPECT_EQ(count(*s.observer, c.command), c.observer);
    EXPECT_EQ(s.room->notify_count - before, c.counted);
  }
}

TEST(ServerPlayer, PayloadPerViewIsEncodedOncePerDistinctPayload) {
  BroadcastFixture f;
  FanOutScene scene(f, 4);
  FakeRoom& native = scene.native;
  auto& room = scene.room;
  FakeServerPlayer& observer = *scene.observer;
  // Seat 4 is viewed by its robot alone: its payload is never needed.
  native.players()[3]->setState(Player_Robot);

  std::vector<int64_t> encoded;
  NotifyPayloads payloads(
      [](const NotifyView& v) -> int64_t {
        if (v.observer) return 0;
        return v.seat->id() == 1 || v.seat->id() == 4 ? v.seat->id() : 0;
      },
      [&](int64_t key) {
        encoded.push_back(key);
        return encodeCbor(Value(key == 0 ? "masked" : "seat " + std::to_string(key)));
      });
  room->doBroadcastNotify("MoveCards", payloads);

  EXPECT_EQ(encoded, (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(payloads.encodings(), 2);
  EXPECT_EQ(received(*native.players()[0], "MoveCards"), std::vector<Value>{Value("seat 1")});
  for (size_t i : {1, 2}) {
    EXPECT_EQ(received(*native.players()[i], "MoveCards"), std::vector<Value>{Value("masked")});
  }
  EXPECT_TRUE(received(*native.players()[3], "MoveCards").empty());
  EXPECT_EQ(received(observer, "MoveCards"), std::vector<Value>{Value("masked")});
}

// Eight seats and an observer with seven payloads, more than are kept
// inline: seats 1 to 5 and the observer each have their own, seats 6 to 8
// share the last, found again past the inline ones. Each view gets its own
// bytes, whether the encoder returns them or lends a view of bytes it keeps.
TEST(ServerPlayer, EveryViewCanHaveAPayloadOfItsOwn) {
  BroadcastFixture f;
  FanOutScene scene(f, 8);
  FakeRoom& native = scene.native;
  FakeServerPlayer& observer = *scene.observer;
  const auto keyOf = [](const NotifyView& v) -> int64_t {
    return v.observer ? 0 : std::min<int64_t>(v.seat->id(), 6);
  };
  const auto text = [](int64_t key) {
    return key == 0 ? std::string("outside") : "seat " + std::to_string(key);
  };
  std::vector<std::string> kept;
  for (int64_t key = 0; key <= 6; ++key) kept.push_back(encodeCbor(Value(text(key))));

  NotifyPayloads returned(keyOf, [&](int64_t key) { return encodeCbor(Value(text(key))); });
  scene.room->doBroadcastNotify("Returned", returned);
  NotifyPayloads lent(keyOf, [&](int64_t key) -> std::string_view { return kept[key]; });
  scene.room->doBroadcastNotify("Lent", lent);

  for (const char* command : {"Returned", "Lent"}) {
    SCOPED_TRACE(command);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(received(*native.players()[i], command),
                std::vector<Value>{Value(text(std::min<int64_t>(static_cast<int64_t>(i) + 1, 6)))});
    }
    EXPECT_EQ(received(observer, command), std::vector<Value>{Value("outside")});
  }
  EXPECT_EQ(returned.encodings(), 7);
  EXPECT_EQ(lent.encodings(), 7);
}

// A view that gets nothing still counts towards the flood guard, so the
// room pauses alike whether hidden cards are masked or not.
TEST(ServerPlayer, AViewThatGetsNothingStillCounts) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 3);
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  NotifyPayloads payloads(
      [](const NotifyView& v) -> int64_t { return v.seat ? v.seat->id() : 0; },
      [](int64_t key) { return key == 2 ? std::string() : encodeCbor(Value(key)); });
  const int before = room->notify_count;
  room->doBroadcastNotify("FilterCard", payloads);
  EXPECT_TRUE(received(*native.players()[1], "FilterCard").empty());
  EXPECT_EQ(received(*native.players()[0], "FilterCard"), std::vector<Value>{Value(1)});
  EXPECT_EQ(room->notify_count - before, 3);
}

TEST(ServerPlayer, ReconnectRebuildsTheOwnClientAndHandsTheWaitingSeatToTheRequest) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 2);
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  FakeServerPlayer& observer = native.createObserver(21);
  room->addObserver(21);
  FakeServerPlayer& p1 = *native.players()[0];
  FakeServerPlayer& p2 = *native.players()[1];
  // Player 1 was answering for seat 2 when the connection dropped.
  room->seat(0)._observers.clear();
  room->seat(1)._observers.push_back(&p1);
  for (FakeServerPlayer* p : {&p1, &p2, &observer}) p->clearRecords();

  room->playerReconnect(1);

  EXPECT_EQ(room->seat(0)._observers, std::vector<NativeServerPlayer*>{&p1});
  EXPECT_EQ(room->seat(1)._observers, std::vector<NativeServerPlayer*>{&p2});
  EXPECT_EQ(p1.notifiedCommands(), (Texts{"Reconnect", "RoomOwner", "PropertyUpdate"}));
  const Value snapshot = testing::payload(p1.notifications()[0]);
  EXPECT_EQ(snapshot.get("you"), Value(1));
  EXPECT_EQ(snapshot.get("circle"), Value::list({1, 2}));
  EXPECT_EQ(snapshot.get("players").get(1).get("setup_data"), Value::list({1, "p1", "", false, 0}));
  EXPECT_EQ(received(p1, "RoomOwner"), std::vector<Value>{Value::list({1})});
  // Everybody hears of the state; the observer of seat 1 follows without
  // the snapshot.
  const std::vector<Value> state = {Value::list({1, "state"})};
  EXPECT_EQ(received(p2, "PropertyUpdate"), state);
  EXPECT_EQ(observer.notifiedCommands(), (Texts{"RoomOwner", "PropertyUpdate"}));
  EXPECT_EQ(room->resends, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}}));

  p1.clearRecords();
  room->playerReconnect(42);
  EXPECT_TRUE(p1.notifications().empty());
}

}  // namespace
}  // namespace qd
