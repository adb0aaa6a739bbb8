#include "ovra/core/request_type/room_request_handler.h"

#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

RoomRequestHandler::RoomRequestHandler(AbstractRoom& room, Player& player)
    : RequestHandler(room, player, room.isServerRoom() ? nullptr : room.uiSink),
      gameRoom_(&room),
      gamePlayer_(&player) {}

std::unique_ptr<Item> RoomRequestHandler::makeCardItem(int id) {
  if (Player* owner = gameRoom_->getCardOwner(id)) {
    // The item shows the card as its owner's filters make it. A handler on
    // the server is a computer player's: what it looks at is nobody else's
    // business, so the form changes without a word to the clients, which
    // filter for themselves.
    if (gameRoom_->isServerRoom())
      rulesetEngine().filterCard(id, owner);
    else
      gameRoom_->filterCard(id, owner);
  } else {
    gameRoom_->filtered_cards.erase(id);
  }
  return std::make_unique<Item>(scene(), "CardItem", id);
}

std::unique_ptr<Item> RoomRequestHandler::makeCardItem(Card& card) {
  auto item = std::make_unique<Item>(scene(), "CardItem", gameRoom_->getVirtCardId(card));
  item->setData(ValueMap{{"card", Value::ref(&card)}});
  return item;
}

RoomScene& RoomRequestHandler::makeRoomScene() {
  ValueList photos;
  for (PlayerBase* p : gameRoom_->alive_players()) photos.push_back(p->id());
  ValueList hand;
  for (int id : gamePlayer_->getCardIds(PlayerCardArea::Hand)) hand.push_back(id);
  std::vector<std::string> skills;
  for (Skill* skill : gamePlayer_->getAllSkills())
    if (dynamic_cast<ActiveSkill*>(skill) || dynamic_cast<ViewAsSkill*>(skill))
      skills.push_back(skill->name);
  auto scene = std::make_unique<RoomScene>(*this, photos, hand, skills);
  RoomScene& made = *scene;
  setScene(std::move(scene));
  return made;
}

}  // namespace qd
