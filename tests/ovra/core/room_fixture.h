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
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/player.h"

namespace qd::testing {

using Ids = std::vector<int>;

// A room of `seats` players with ids 1, 2 … in seat order, all alive.
inline std::unique_ptr<AbstractRoom> makeRoom(int seats) {
  auto room = std::make_unique<AbstractRoom>();
  for (int i = 1; i <= seats; ++i) {
    auto p = std::make_unique<Player>();
    p->id = i;
    p->seat = i;
    room->addPlayer(std::move(p));
  }
  room->recomputeAlivePlayers();
  return room;
}

// Reads a room snapshot into `fresh` after a trip through its CBOR form,
// decoded with the fresh room's tags, and returns the room.
template <typename Room>
std::unique_ptr<Room> readSnapshotInto(std::unique_ptr<Room> fresh, const Value& snapshot) {
  RoomInstanceGuard guard(fresh.get());
  CborDecodeOptions options;
  options.tags = &fresh->cborTags();
  std::optional<Value> decoded = decodeCbor(encodeCbor(snapshot), options);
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

// The engine holds these real cards:
//   1 slash spade 7      2 jink heart 2        3 peach heart 3
//   4 nullification      5 indulgence (delay)  6 crossbow (weapon)
//   7 blade (weapon)     8 eight_diagram       9 fire__slash
//  10 slash club 8      11 wooden_ox (derived) 12 ex__lightning (delay)
//  13 snatch (trick)
// and the generals liubei (4 hp), guanyu (4), zhangfei (3).
class RoomTest : public ::testing::Test {
 protected:
  RoomTest() {
    cards_ = std::make_unique<Package>("cards", PackageType::CardPack);
    std::vector<std::unique_ptr<CardSkeleton>> kinds;
    auto kind = [&](std::string name, CardType type,
                    CardSubtype subtype = CardSubtype::SubtypeNone) {
      kinds.push_back(CreateCard({.name = std::move(name), .type = type, .sub_type = subtype}));
    };
    kind("slash", CardType::TypeBasic);
    kind("fire__slash", CardType::TypeBasic);
    kind("jink", CardType::TypeBasic);
    kind("peach", CardType::TypeBasic);
    kind("nullification", CardType::TypeTrick);
    kind("snatch", CardType::TypeTrick);
    kind("indulgence", CardType::TypeTrick, CardSubtype::SubtypeDelayedTrick);
    kind("ex__lightning", CardType::TypeTrick, CardSubtype::SubtypeDelayedTrick);
    kind("crossbow", CardType::TypeEquip, CardSubtype::SubtypeWeapon);
    kind("blade", CardType::TypeEquip, CardSubtype::SubtypeWeapon);
    kind("eight_diagram", CardType::TypeEquip, CardSubtype::SubtypeArmor);
    kind("&wooden_ox", CardType::TypeEquip, CardSubtype::SubtypeTreasure);
    cards_->loadCardSkels(std::move(kinds));
    cards_->addCardSpec("slash", Suit::Spade, 7);
    cards_->addCardSpec("jink", Suit::Heart, 2);
    cards_->addCardSpec("peach", Suit::Heart, 3);
    cards_->addCardSpec("nullification", Suit::Spade, 11);
    cards_->addCardSpec("indulgence", Suit::Heart, 6);
    cards_->addCardSpec("crossbow", Suit::Club, 1);
    cards_->addCardSpec("blade", Suit::Spade, 5);
    cards_->addCardSpec("eight_diagram", Suit::Spade, 2);
    cards_->addCardSpec("fire__slash", Suit::Diamond, 4);
    cards_->addCardSpec("slash", Suit::Club, 8);
    cards_->addCardSpec("wooden_ox", Suit::Diamond, 5);
    cards_->addCardSpec("ex__lightning", Suit::Spade, 1);
    cards_->addCardSpec("snatch", Suit::Diamond, 3);
    cards_->install(engine);

    heroes_ = std::make_unique<Package>("heroes");
    General::create(*heroes_, "liubei", "shu", 4);
    General::create(*heroes_, "guanyu", "shu", 4);
    General::create(*heroes_, "zhangfei", "shu", 3);
    heroes_->install(engine);
    engine.postLoad();
  }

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
        r.liveCardsByArea(area, owner, pile.empty() ? std::nullopt : std::optional(pile));
    ASSERT_NE(list, nullptr);
    for (int id : ids) {
      list->push_back(id);
      r.setCardArea(id, area, owner ? std::optional<int64_t>(owner->id) : std::nullopt);
    }
  }
  void place(CardArea area, const Ids& ids, Player* owner = nullptr, std::string_view pile = {}) {
    place(*room, area, ids, owner, pile);
  }

  MemoryHostServices host;
  ScopedHostServices hostScope{host};
  Engine engine;

 private:
  std::unique_ptr<Package> cards_;
  std::unique_ptr<Package> heroes_;

 protected:
  std::unique_ptr<AbstractRoom> room = makeRoom(3);
  RoomInstanceGuard roomScope{room.get()};
};

}  // namespace qd::testing
