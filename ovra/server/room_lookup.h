// RoomLookup: the server room's reads for content: card owners, seats and
// their action order, the draw pile's top, filtered cards, room skills,
// tags, the general pile's size, and the game's running event and history.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/actions/queries.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerRoomBase;
struct NotifyView;

// Owned by a room. It reads seats, settings, tags and the logic's history
// from the room's record and cards from the card layer; the few reads that
// act (a reshuffle for a short pile, a random pick) go through the handle.
// It reads the room's logic at each call, since a room makes its logic only
// when the game starts.
class RoomLookup : public RoomQueries {
 public:
  struct Refs {
    ServerRoomBase& record;
    AbstractRoom& zones;
    RoomActions& actions;
    // The generals not yet dealt.
    const std::vector<std::string>& generalPile;
    // Whether a connection of the view may see the real card.
    std::function<bool(const NotifyView& view, int cardId)> sees;
  };
  explicit RoomLookup(Refs refs) : refs_(std::move(refs)) {}
  RoomLookup(const RoomLookup&) = delete;
  RoomLookup& operator=(const RoomLookup&) = delete;

  Player* getCardOwner(int cardId) const override;
  Player* getPlayerById(int64_t id) const override;
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const override;
  // With too few cards even after the reshuffle, and without the banner
  // "SkipNoCardDraw", the game ends in a draw ("#NoCardDraw") and nothing
  // is given.
  std::vector<int> getNCards(int num, std::string_view from = "top") override;
  void sortByAction(std::vector<Player*>& players, const Player* player = nullptr) const override;
  // Sorted: from the current player round the table along `next` (dead
  // players included); before the start, or unsorted, the seat list.
  PlayerList getAllPlayers(bool sortBySeat = true) const;
  // Sorted: the living players from the current one along `next` (the seat
  // list while there is no current player or the ring is not linked);
  // unsorted: the living players in seat-list order.
  PlayerList getAlivePlayers(bool sortBySeat = true) const override;
  // The same lists less the player.
  PlayerList getOtherPlayers(const Player& player, bool sortBySeat = true,
                             bool includeDead = false) const override;
  // The first seat when its role is "lord", else the first lord, else null.
  Player* getLord() const override;
  // The logic's running event and history (none without a logic).
  GameEvent* currentEvent() const override;
  std::vector<GameEvent*> getEventsOfScope(const EventClass& kind, int n,
                                           const GameEvent::Filter& filter,
                                           HistoryScope scope) const override;
  // The card layer's filtering (which plays the voice and animation of each
  // unmuted filter that turned the card), then "FilterCard" [id, player,
  // judgeEvent] to the views that see the card, to all when it lies in a
  // public place.
  Card* filterCard(int id, const Player* player, bool judgeEvent = false) override;
  // The record's own skills (ServerRoomBase::hasSkill), as a skeleton's gain
  // and loss asks for them.
  bool hasRoomSkill(std::string_view skillName) const override;
  std::vector<const Card*> getEquipCards(const Player& player) const override;
  Value getTag(std::string_view name) const override;
  int64_t generalPileCount() const override;
  std::vector<int> getCardsFromPileByRule(std::string_view pattern, int num = 1,
                                          std::string_view fromPile = "drawPile") override;
  // Seat control, asked of the seats; a player without a seat here controls
  // nothing.
  bool isControlling(const Player& controller, const Player& target) const override;

 private:
  Refs refs_;
};

// The game-over of an empty pile: a toast log of the type, then a draw.
void endForEmptyPile(ServerRoomBase& record, std::string_view logType);

}  // namespace qd
