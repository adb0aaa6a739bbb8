// Scenes for the standard generals from mashu to zhiheng: a server room whose requests go
// to the fake host (each reply checked as a real one), seats round the
// table at 4 of 4 hp with every equipment slot, the deck in the draw pile,
// skills given by name, and the card-id audit over every packet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/test_kit/qd_test.h"
#include "ovra/core/player.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/packages/standard_cards/equip_scene.h"

namespace qd::testing {

inline Player& seatOf(Room& room, int64_t id) { return *room.playerById(id); }

// The deck card of the name as a handle the room may use.
inline std::shared_ptr<Card> deckHandle(int id) { return ScriptedRoom::realCard(id); }

// The player uses the real card on the targets; nobody is asked to nullify.
inline void useOn(Room& room, Player& from, int id, std::vector<Player*> tos,
                  bool extraUse = false) {
  CardUseData use{.from = &from, .card = deckHandle(id), .extraUse = extraUse};
  for (Player* to : tos) use.addTarget(*to);
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
}

// The card becomes the top of the draw pile.
inline void putOnTop(Room& room, int id) {
  std::vector<int> pile = room.cards().draw_pile();
  std::erase(pile, id);
  pile.insert(pile.begin(), id);
  room.moves().changeCardArea(std::vector<int>{id}, CardArea::DrawPile, pile);
}

inline Value yes() { return Value("1"); }
inline Value no() { return Value("__cancel"); }

class MzScene : public BuiltinTest {
 protected:
  QdTest::Options options(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }

  // The round of seatRound, then the scene; no packet may have leaked a
  // card.
  void play(QdTest& t, const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      seatRound(room);
      scene(room);
    });
    ASSERT_TRUE(audit_);
    EXPECT_EQ(audit_->failures(), std::vector<std::string>{});
    audit_.reset();
  }

  static void grant(Room& room, Player& player, std::string_view skills) {
    room.board().handleAddLoseSkills(player, skills);
  }
  // Deck cards into the player's hand, face down.
  static void deal(Room& room, Player& player, const std::vector<int>& ids) {
    room.obtainCard(player, ids);
  }
  static void equipOn(Room& room, Player& player, int id) {
    room.moves().moveCardIntoEquip(player, {Value(int64_t{id})});
  }
  static void playPhase(Room& room, Player& player) {
    room.flow().playTurn(player, "game_rule", std::vector<Phase>{Phase::Play}, Value());
  }
  static void drawPhase(Room& room, Player& player) {
    room.flow().playTurn(player, "game_rule", std::vector<Phase>{Phase::Draw}, Value());
  }

  std::unique_ptr<CardIdAudit> audit_;
};

}  // namespace qd::testing
