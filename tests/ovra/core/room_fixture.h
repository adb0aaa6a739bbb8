// Test fixture of card-game rooms: the real ruleset engine with one card
// package, and rooms of card-game players that the tests place cards in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/host/memory_host_services.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/player.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/card_world.h"

namespace qd::testing {

using Ids = std::vector<int>;

// The wire form of a snapshot with every card as the room has it.
inline std::string openly(const Value& snapshot) {
  return encodeCborFor(snapshot, CardViewer::everyone());
}

// Reads a room snapshot into `fresh` after a trip through its CBOR form,
// decoded with the fresh room's tags, and returns the room.
template <typename Room>
std::unique_ptr<Room> readSnapshotInto(std::unique_ptr<Room> fresh, const Value& snapshot) {
  RoomInstanceGuard guard(fresh.get());
  CborDecodeOptions options;
  options.tags = &fresh->cborTags();
  std::optional<Value> decoded = decodeCbor(openly(snapshot), options);
  EXPECT_TRUE(decoded);
  fresh->deserialize(decoded ? *decoded : Value());
  return fresh;
}

inline std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The engine of CardWorld, with a room of three players current.
class RoomTest : public ::testing::Test {
 protected:
  Player& player(int64_t id) { return player(*room, id); }
  static Player& player(AbstractRoom& r, int64_t id) {
    Player* p = r.playerById(id);
    if (!p) throw Error("no player " + std::to_string(id));
    return *p;
  }

  // Puts cards into a list and records them there, as dealing does.
  void place(AbstractRoom& r, CardArea area, const Ids& ids, Player* owner = nullptr,
             std::string_view pile = {}) {
    std::vector<int>* list =
        r.cards().liveCardsByArea(area, owner, pile.empty() ? std::nullopt : std::optional(pile));
    ASSERT_NE(list, nullptr);
    for (int id : ids) {
      list->push_back(id);
      r.cards().setCardArea(id, area, owner ? std::optional<int64_t>(owner->id()) : std::nullopt);
    }
  }
  void place(CardArea area, const Ids& ids, Player* owner = nullptr, std::string_view pile = {}) {
    place(*room, area, ids, owner, pile);
  }

  CardWorld world_;
  MemoryHostServices& host = world_.host;
  Engine& engine = world_.engine;
  std::unique_ptr<CardGameRoom> room = makeRoom(3);
  RoomInstanceGuard roomScope{room.get()};
};

}  // namespace qd::testing
