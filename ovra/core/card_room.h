// CardRoom: what cards keep in and read from the room they are used in (the
// marks of cards with ids, the status skills that filter cards and void
// weapons). The card-game room base, shared by the server room and the
// client, implements it; cards reach it through the current room.
#pragma once

#include <span>

#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

class CardRoom {
 public:
  virtual ~CardRoom() = default;

  // The marks of the card with this non-zero id in this room, created empty
  // on first access. A real card and its filtered version share them.
  virtual ValueMap& cardMarks(int cardId) = 0;
  // The room's status skills of one kind, in the room's order; each is of
  // that kind's class.
  virtual std::span<StatusSkill* const> statusSkills(StatusSkillKind kind) const = 0;
};

// The current room as a card room, or null when there is no current room or
// it keeps no cards.
CardRoom* currentCardRoom();

}  // namespace qd
