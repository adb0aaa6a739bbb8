#include "ovra/core/request_type/room_request_handler.h"

#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

RoomRequestHandler::RoomRequestHandler(AbstractRoom& room, Player& player)
    : RequestHandler(room, player, room.isServerRoom() ? nullptr : room.uiSink),
      gameRoom_(&room),
      gamePlayer_(&player) {}

RoomScene& RoomRequestHandler::makeRoomScene() {
  ValueList photos;
  for (PlayerBase* p : gameRoom_->alive_players()) photos.push_back(p->id);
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
