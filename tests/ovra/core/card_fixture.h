// Test engine and room for cards: an engine holding card kinds, real cards
// and generals, and a room holding card marks, printed cards, filtered
// versions, status skills, card areas and private piles, with the
// live-object decoders installed.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/room_base.h"
#include "ovra/core/player.h"
#include "framework/host/memory_host_services.h"
#include "ovra/core/card.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_room.h"
#include "ovra/core/card_types.h"
#include "ovra/core/ruleset_registry.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd::testing {

class CardTestRoom : public RoomBase, public CardRoom {
 public:
  explicit CardTestRoom(int seats = 2) {
    for (int i = 1; i <= seats; ++i) {
      auto p = std::make_unique<Player>();
      p->setId(i);
      p->setSeat(i);
      alive.push_back(p.get());
      addPlayer(std::move(p));
    }
    addLiveObjectDecoders(mutableCborTags(), {.onUnresolved = [this] { noteUnresolvedTag(); }});
  }

  // The seat at `i` as the card-game player it is.
  Player& player(size_t i) const { return dynamic_cast<Player&>(*players()[i]); }

  ValueMap& cardMarks(int cardId) override { return marks[cardId]; }
  std::span<StatusSkill* const> statusSkills(StatusSkillKind kind) const override {
    auto it = status.find(kind);
    if (it == status.end()) return {};
    return it->second;
  }
  CardArea getCardArea(int cardId) const override {
    auto it = areas.find(cardId);
    return it == areas.end() ? CardArea::Unknown : it->second;
  }
  std::span<PlayerBase* const> alive_players() const override { return alive; }
  std::optional<std::string_view> getPileNameOfId(const PlayerBase& player,
                                                  int cardId) const override {
    auto it = piles.find(player.id());
    if (it == piles.end()) return std::nullopt;
    for (const auto& [name, ids] : it->second)
      if (std::find(ids.begin(), ids.end(), cardId) != ids.end()) return name;
    return std::nullopt;
  }

  // Decodes CBOR against this room's tags; nullopt when malformed.
  std::optional<Value> decode(std::string_view bytes) const {
    CborDecodeOptions options;
    options.tags = &cborTags();
    return decodeCbor(bytes, options);
  }

  std::map<int, ValueMap> marks;
  std::map<int, std::shared_ptr<Card>> printed;
  std::map<int, std::shared_ptr<Card>> filtered;
  std::map<StatusSkillKind, std::vector<StatusSkill*>> status;
  // Card areas by id; an id not listed is unplaced.
  std::map<int, CardArea> areas;
  // Every seat until a test removes one.
  std::vector<PlayerBase*> alive;
  // Private piles: player id to pile name to card ids.
  std::map<int64_t, std::map<std::string, std::vector<int>>> piles;
};

class TestGeneral : public Object {
 public:
  explicit TestGeneral(std::string n) : name(std::move(n)) {}
  uint64_t cborTag() const override { return kGeneralCborTag; }
  Value cborContent() const override { return Value(name); }
  std::string name;
};

class CardTestEngine : public EngineBase, public RulesetRegistry {
 public:
  Card* getCardById(int id, bool ignoreFilter = false) const override {
    auto* room = dynamic_cast<CardTestRoom*>(currentRoom());
    if (!ignoreFilter && room) {
      auto it = room->filtered.find(id);
      if (it != room->filtered.end()) return it->second.get();
    }
    if (id >= 1 && static_cast<size_t>(id) <= cards.size()) return cards[id - 1].get();
    if (id <= -2 && room) {
      auto it = room->printed.find(id);
      if (it != room->printed.end()) return it->second.get();
    }
    return nullptr;
  }
  std::shared_ptr<Card> cloneCard(std::string_view name, std::optional<Suit> suit,
                                  std::optional<int> number) const override {
    auto it = kinds.find(name);
    if (it == kinds.end())
      throw Error(fmt::format("Attempt to clone a card that not added to engine: name={}", name));
    std::shared_ptr<Card> copy = it->second->clone(suit, number);
    copy->package = it->second->package;
    return copy;
  }
  bool hasCardKind(std::string_view name) const override { return kinds.count(name) > 0; }
  Object* findGeneral(std::string_view name) const override {
    auto it = generals.find(name);
    return it == generals.end() ? nullptr : it->second.get();
  }

  std::span<Card* const> allCards() const override { return cardList; }

  // Registers a kind's prototype under its name.
  Card& addKind(std::shared_ptr<Card> prototype) {
    prototype->package = &package;
    Card& c = *prototype;
    kinds[prototype->name] = std::move(prototype);
    return c;
  }
  // A real card of a registered kind with the next id.
  Card& addRealCard(std::string_view name, Suit suit, int number) {
    std::shared_ptr<Card> c = cloneCard(name, suit, number);
    c->id = static_cast<int>(cards.size()) + 1;
    cards.push_back(c);
    cardList.push_back(c.get());
    return *c;
  }
  template <class S = CardSkill>
  S& addSkill(std::string name) {
    auto s = std::make_unique<S>(std::move(name));
    S& ref = *s;
    EngineBase::addSkill(s.get());
    ownedSkills.push_back(std::move(s));
    return ref;
  }
  TestGeneral& addGeneral(std::string name) {
    auto g = std::make_unique<TestGeneral>(name);
    TestGeneral& ref = *g;
    generals[std::move(name)] = std::move(g);
    return ref;
  }

  PackageBase package{"standard_cards"};
  std::map<std::string, std::shared_ptr<Card>, std::less<>> kinds;
  std::vector<std::shared_ptr<Card>> cards;
  std::vector<Card*> cardList;
  std::map<std::string, std::unique_ptr<TestGeneral>, std::less<>> generals;
  std::vector<std::unique_ptr<Skill>> ownedSkills;
};

// An engine with a few kinds and real cards, a current room and captured
// host logs. Real cards: 1 slash spade A, 2 jink heart K, 3 peach diamond 5,
// 4 slash club 2, 5 jink heart 7, 6 slash spade 15 (a number above K).
class CardTest : public ::testing::Test {
 protected:
  CardTest() : hostScope_(host), roomScope_(&room) {
    slashSkill = &engine.addSkill("slash_skill");
    engine.addKind(std::make_shared<BasicCard>("slash")).skill = slashSkill;
    engine.addKind(std::make_shared<BasicCard>("fire__slash")).skill = slashSkill;
    engine.addKind(std::make_shared<BasicCard>("jink"));
    engine.addKind(std::make_shared<BasicCard>("peach"));
    engine.addKind(std::make_shared<TrickCard>("nullification"));
    engine.addRealCard("slash", Suit::Spade, 1);
    engine.addRealCard("jink", Suit::Heart, 13);
    engine.addRealCard("peach", Suit::Diamond, 5);
    engine.addRealCard("slash", Suit::Club, 2);
    engine.addRealCard("jink", Suit::Heart, 7);
    engine.addRealCard("slash", Suit::Spade, 15);
  }

  Card& real(int id) { return *engine.cards.at(id - 1); }
  std::shared_ptr<Card> virtualCard(std::string_view name) {
    return engine.cloneCard(name, std::nullopt, std::nullopt);
  }
  // A filtered version of a real card: another kind carrying its id.
  Card& filter(int id, std::string_view asName, Suit suit, int number) {
    std::shared_ptr<Card> c = engine.cloneCard(asName, suit, number);
    c->id = id;
    Card& ref = *c;
    room.filtered[id] = std::move(c);
    return ref;
  }

  MemoryHostServices host;
  CardTestEngine engine;
  CardTestRoom room;
  CardSkill* slashSkill = nullptr;

 private:
  ScopedHostServices hostScope_;
  RoomInstanceGuard roomScope_;
};

}  // namespace qd::testing
