// The ruleset engine of the card-room tests, and rooms of its players.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/host/memory_host_services.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/player.h"
#include "tests/ovra/core/card_game_room.h"

namespace qd::testing {

// The real ruleset engine with one card package and one general package,
// without the test framework (the fuzz targets build it too). It holds these
// cards:
//   1 slash spade 7      2 jink heart 2        3 peach heart 3
//   4 nullification      5 indulgence (delay)  6 crossbow (weapon)
//   7 blade (weapon)     8 eight_diagram       9 fire__slash
//  10 slash club 8      11 wooden_ox (derived) 12 ex__lightning (delay)
//  13 snatch (trick)
// and the generals liubei (4 hp), guanyu (4), zhangfei (3).
struct CardWorld {
  CardWorld() {
    cards = std::make_unique<Package>("cards", PackageType::CardPack);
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
    cards->loadCardSkels(std::move(kinds));
    cards->addCardSpec("slash", Suit::Spade, 7);
    cards->addCardSpec("jink", Suit::Heart, 2);
    cards->addCardSpec("peach", Suit::Heart, 3);
    cards->addCardSpec("nullification", Suit::Spade, 11);
    cards->addCardSpec("indulgence", Suit::Heart, 6);
    cards->addCardSpec("crossbow", Suit::Club, 1);
    cards->addCardSpec("blade", Suit::Spade, 5);
    cards->addCardSpec("eight_diagram", Suit::Spade, 2);
    cards->addCardSpec("fire__slash", Suit::Diamond, 4);
    cards->addCardSpec("slash", Suit::Club, 8);
    cards->addCardSpec("wooden_ox", Suit::Diamond, 5);
    cards->addCardSpec("ex__lightning", Suit::Spade, 1);
    cards->addCardSpec("snatch", Suit::Diamond, 3);
    cards->install(engine);

    heroes = std::make_unique<Package>("heroes");
    General::create(*heroes, "liubei", "shu", 4);
    General::create(*heroes, "guanyu", "shu", 4);
    General::create(*heroes, "zhangfei", "shu", 3);
    heroes->install(engine);
    engine.postLoad();
  }

  MemoryHostServices host;
  ScopedHostServices hostScope{host};
  Engine engine;
  std::unique_ptr<Package> cards;
  std::unique_ptr<Package> heroes;
};

// A room of `seats` players with ids 1, 2 … in seat order, all alive.
inline std::unique_ptr<CardGameRoom> makeRoom(int seats) {
  auto room = std::make_unique<CardGameRoom>();
  for (int i = 1; i <= seats; ++i) {
    auto p = std::make_unique<Player>();
    p->setId(i);
    p->setSeat(i);
    room->addPlayer(std::move(p));
  }
  room->recomputeAlivePlayers();
  return room;
}

}  // namespace qd::testing
