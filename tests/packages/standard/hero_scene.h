// Scenes for the standard generals' skills: the standard deck's scripted
// room, skills handed to seats, lords of a role game, turns of chosen
// phases, and the draw pile's top set for the next judgement.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/events/gameflow.h"
#include "ovra/server/events/registry.h"
#include "tests/packages/standard_cards/equip_scene.h"

namespace qd::testing {

// The scripted room that also notes how many cards each arrangement of
// the draw pile's top showed.
class HeroRoom : public ScriptedRoom {
 public:
  explicit HeroRoom(NativeRoom& native) : ScriptedRoom(native) {
    asker().guanxing = [this](Player& player, AskToGuanxingParams& params) {
      guanxingSizes.push_back(params.cards.size());
      return asker().RoomAsker::askToGuanxing(player, params);
    };
  }
  std::vector<size_t> guanxingSizes;
};

class HeroScene : public CardScene {
 protected:
  QdTest::Options heroOptions(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<HeroRoom>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }

  static HeroRoom& hero(ScriptedRoom& room) { return dynamic_cast<HeroRoom&>(room); }

  static void grant(ScriptedRoom& room, Player& player, std::string_view skills) {
    QdTest::RunAddSkills(room.board(), player, skills);
  }
  // The player as the shown lord of a role game, so his lord skills count.
  static void makeLord(ScriptedRoom& room, Player& player, std::string_view skills) {
    room.settings.asMap().set("gameMode", "aaa_role_mode");
    player.setRole("lord");
    player.setRoleShown(true);
    grant(room, player, skills);
  }
  // A turn of these phases. The scene's logic, unlike the card game's,
  // names no history scopes: the turn's are given first.
  static void turn(ScriptedRoom& room, Player& player, std::vector<Phase> phases) {
    setRulesetScopes(*room.logic);
    room.flow().playTurn(player, "game_rule", phases, Value());
  }
  // The deck card onto the top of the draw pile, by way of the last seat's
  // hand (a move within the pile would leave it in place).
  static void putOnTop(ScriptedRoom& room, int id) {
    const int one[] = {id};
    room.obtainCard(*room.cardPlayers().back(), one);
    room.moveCardTo(one, CardArea::DrawPile);
    ASSERT_EQ(room.cards().draw_pile().front(), id);
  }
};

// The id of the n-th deck card of the name (any name for "") and suit.
inline int deckCardOf(std::string_view name, Suit suit, int nth = 0) {
  for (const Card* card : rulesetEngine().allCards()) {
    if ((!name.empty() && card->name != name) || card->suit != suit) continue;
    if (nth-- == 0) return card->id;
  }
  ADD_FAILURE() << "no " << name;
  return 0;
}

inline Value yes() { return Value("1"); }


}  // namespace qd::testing
