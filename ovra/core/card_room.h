// CardRoom: what cards keep in and read from the room they are used in (the
// marks of cards with ids, the status skills that filter cards and void
// weapons, where each card lies). The card-game room base, shared by the
// server room and the client, implements it; cards reach it through the
// current room.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

class Card;
class Player;
class PlayerBase;
enum class CardArea : int;

class CardRoom {
 public:
  virtual ~CardRoom() = default;

  // The marks of the card with this non-zero id in this room, created empty
  // on first access. A real card and its filtered version share them.
  virtual ValueMap& cardMarks(int cardId) = 0;
  // The room's status skills of one kind, in the room's order; each is of
  // that kind's class.
  virtual std::span<StatusSkill* const> statusSkills(StatusSkillKind kind) const = 0;

  // The area the card manager records for the id; CardArea::Unknown for an
  // id it has not placed.
  virtual CardArea getCardArea(int cardId) const = 0;
  // The living players in seat-list order.
  virtual std::span<PlayerBase* const> alive_players() const = 0;
  // The name of the player's private pile that holds the id, or none. The
  // view stays valid while the pile exists.
  virtual std::optional<std::string_view> getPileNameOfId(const PlayerBase& player,
                                                          int cardId) const = 0;

  // The area of a card: a real or printed card's own; a virtual card's
  // sub-cards' area when they all lie in one, otherwise Unknown (so also for
  // a virtual card without sub-cards).
  CardArea cardAreaOf(const Card& card) const;
};

// The current room as a card room, or null when there is no current room or
// it keeps no cards.
CardRoom* currentCardRoom();
// The room a rule query about the player asks: the room that seated the
// player; for a player no card-game room has seated (a loose record), the
// current room. Null without either.
CardRoom* cardRoomOf(const Player* player);

}  // namespace qd
