// The request handlers of the card game's rooms: the room decides whether a
// handler is a client's (it sends to the room's UI front-end) or a server's
// (it sends nothing), and the room scene shows that room's seats, hand and
// skill buttons.
#pragma once

#include "framework/ui_emu/request_handler.h"

namespace qd {

class AbstractRoom;
class Card;
class Player;

class RoomRequestHandler : public RequestHandler {
 public:
  RoomRequestHandler(AbstractRoom& room, Player& player);
  // Leaves its room scene for the next handler to reuse.
  ~RoomRequestHandler() override;

  AbstractRoom& gameRoom() const { return *gameRoom_; }
  Player& gamePlayer() const { return *gamePlayer_; }

 protected:
  // A card item of a card id: the room's filters are applied again to the
  // card as its owner sees it (a card without owner loses its filtered view).
  std::unique_ptr<Item> makeCardItem(int id);
  // A card item of a card object, under the room's id for it (a virtual
  // card's virtual id), keeping the object.
  std::unique_ptr<Item> makeCardItem(Card& card);
  // Makes the handler's scene a room scene: a photo for every alive player in
  // the room's order, a card item for every hand card of the answering
  // player and a skill button for each of its active and view-as skills.
  // The scene is one a finished handler left, reset, when there is one.
  RoomScene& makeRoomScene();

 private:
  AbstractRoom* gameRoom_;
  Player* gamePlayer_;
};

}  // namespace qd
