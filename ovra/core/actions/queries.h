// Reads of the room the actions act on: owners, seats in action order, the
// room's filtered cards and skills, tags, and the event history.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class RoomQueries {
 public:
  virtual ~RoomQueries() = default;

  // The owner of a card (a virtual card: of its first sub-card), or null.
  virtual Player* getCardOwner(int cardId) const = 0;
  // The seat of that id, or null.
  virtual Player* getPlayerById(int64_t id) const = 0;
  // The real ids behind a card that lie in one of the areas; all of them
  // without areas.
  virtual std::vector<int> getSubcardsByRule(const Card& card,
                                             std::span<const CardArea> fromAreas = {}) const = 0;
  // The top (from "top") or bottom ("bottom") num ids of the draw pile,
  // reshuffling first when it holds too few; the pile is not changed.
  virtual std::vector<int> getNCards(int num, std::string_view from = "top") = 0;
  // Sorts the players in place into action order from `player` (the
  // current player when null).
  virtual void sortByAction(std::vector<Player*>& players,
                            const Player* player = nullptr) const = 0;
  // The living players in action order from the current player (the seat
  // list while seats are not linked); the same less the player.
  virtual PlayerList getAlivePlayers(bool sortBySeat = true) const = 0;
  virtual PlayerList getOtherPlayers(const Player& player, bool sortBySeat = true,
                                     bool includeDead = false) const = 0;
  // The lord, or null.
  virtual Player* getLord() const = 0;
  // The running game event, the innermost on the game loop's stack; null
  // outside the loop and in a simulation, which keeps no history.
  virtual GameEvent* currentEvent() const = 0;
  // Up to n recorded events of the kind that pass `filter` (all when empty)
  // from the scope's event to its end, oldest first, as
  // GameLogic::getEventsOfScope gives them; empty without a history.
  virtual std::vector<GameEvent*> getEventsOfScope(const EventClass& kind, int n,
                                                   const GameEvent::Filter& filter,
                                                   HistoryScope scope) const = 0;
  // The card as the room's filters make it for the player, told to every
  // view that sees the card.
  virtual const Card* filterCard(int id, const Player* player, bool judgeEvent = false) = 0;
  // Whether the room has hooked the skill in (its status lists or the
  // logic's trigger tables); hooks it in with its related skills.
  virtual bool hasRoomSkill(std::string_view skillName) const = 0;
  // The cards of the player's equipment area, each id seen as the virtual
  // equipment that stands for it when there is one.
  virtual std::vector<const Card*> getEquipCards(const Player& player) const = 0;
  // Server-only room values by name; nil when absent.
  virtual Value getTag(std::string_view name) const = 0;
  // The number of generals left in the general pile.
  virtual int64_t generalPileCount() const = 0;
  // Up to num ids, drawn at random, of the cards of "drawPile",
  // "discardPile" or "allPiles" that match the pattern; they stay there.
  virtual std::vector<int> getCardsFromPileByRule(std::string_view pattern, int num = 1,
                                                  std::string_view fromPile = "drawPile") = 0;
  // Whether the controller's own connection controls the target now.
  virtual bool isControlling(const Player& controller, const Player& target) const = 0;
};

}  // namespace qd
