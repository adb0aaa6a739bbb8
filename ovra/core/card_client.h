// CardClient: what the client's add-ons (the card counter) ask of the card
// game's client object: the UI, its copy of the game as a card-game room,
// the game's card set, and what each add-on keeps with the object. The client
// implements it, so an add-on never needs the concrete client.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class AbstractRoom;

class CardClient {
 public:
  virtual ~CardClient() = default;

  // Hands a command to the UI front-end.
  virtual void notifyUI(std::string_view command, const Value& value) const = 0;
  // The client's copy of the game.
  virtual AbstractRoom& cardRoom() = 0;
  virtual const AbstractRoom& cardRoom() const = 0;
  // The game's card set: what the game mode built for the draw pile, which
  // the client places only as it sees the cards.
  virtual const std::vector<int>& game_cards() const = 0;
  // What an add-on keeps for this client object, by the add-on's name: made
  // empty on first use, it ends with the object.
  virtual std::shared_ptr<void>& addonSlot(std::string_view name) = 0;
  // The add-on's slot, or null when the add-on never asked for it.
  virtual const std::shared_ptr<void>* findAddonSlot(std::string_view name) const = 0;
};

// The client object (ClientInstance) as a card-game client, or null when
// there is none or it is of another board game.
CardClient* currentCardClient();

}  // namespace qd
