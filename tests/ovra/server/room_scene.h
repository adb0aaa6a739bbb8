// Scenes in a server room of the card game over the card world: what each
// connection received, seats linked round the table, and a card-id audit
// over every scene.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/codec.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {

// The payloads of one command that reached a connection, in order.
inline std::vector<Value> received(const FakeServerPlayer& connection, std::string_view command) {
  std::vector<Value> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    std::optional<Value> v = decodeCbor(packet.data);
    out.push_back(v ? *v : Value());
  }
  return out;
}

// The last payload of the command, nil when none came.
inline Value last(const FakeServerPlayer& connection, std::string_view command) {
  std::vector<Value> all = received(connection, command);
  return all.empty() ? Value() : all.back();
}

// The payloads of the requests of one command that reached a connection,
// in order.
inline std::vector<Value> requested(const FakeServerPlayer& connection, std::string_view command) {
  std::vector<Value> out;
  for (const auto& r : connection.requests()) {
    if (r.command != command) continue;
    std::optional<Value> v = decodeCbor(r.data);
    out.push_back(v ? *v : Value());
  }
  return out;
}

// The game logs of one type that reached a connection, in order.
inline std::vector<Value> logsOf(const FakeServerPlayer& connection, std::string_view type) {
  std::vector<Value> out;
  for (const Value& v : received(connection, "GameLog"))
    if (v.get("type") == Value(std::string(type))) out.push_back(v);
  return out;
}

// The commands that reached a connection, in order, of those named.
inline std::vector<std::string> commandsOf(const FakeServerPlayer& connection,
                                           const std::vector<std::string>& named) {
  std::vector<std::string> out;
  for (const auto& packet : connection.notifications())
    for (const std::string& n : named)
      if (packet.command == n) out.push_back(n);
  return out;
}

class RoomSceneTest : public RoomTest {
 protected:
  // A room of the class `Made` (Room or a test's subclass) with the seats
  // and settings, its packets audited.
  template <typename Made = Room>
  QdTest::Options options(int seats, Value settings = Value::map()) {
    return {.seats = seats, .makeRoom = [this, settings](NativeRoom& native) {
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto room = std::make_unique<Made>(native);
              audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }

  // Plays the scene in the room; afterwards no packet may have leaked a
  // card.
  void play(QdTest& t, const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) { scene(static_cast<Room&>(server)); });
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
    audit.reset();
  }

  // Seats in list order round the table, the first current: timing points
  // walk that ring.
  static void linkSeats(Room& room) {
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.setCurrent(players.front());
    room.recomputeAlivePlayers();
  }

  std::unique_ptr<CardIdAudit> audit;
};

}  // namespace qd::testing
