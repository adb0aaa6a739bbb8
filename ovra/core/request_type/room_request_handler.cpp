#include "ovra/core/request_type/room_request_handler.h"

#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

namespace {

// Room scenes left by finished handlers, parked: every robot answer and
// every replayed reply makes a handler, and a reset scene reuses its items
// in place (the seats, and often the hand, are those of the last use). A
// parked scene keeps only ids, flags and texts, nothing of a game's
// objects; a few cover the handlers alive at once (an answer and the
// replay of a reply).
constexpr size_t kSpareScenes = 4;

std::vector<std::unique_ptr<RoomScene>>& spareScenes() {
  static std::vector<std::unique_ptr<RoomScene>> spare;
  return spare;
}

}  // namespace

RoomRequestHandler::RoomRequestHandler(AbstractRoom& room, Player& player)
    : RequestHandler(room.roomBase(), player, room.isServerRoom() ? nullptr : room.uiSink),
      gameRoom_(&room),
      gamePlayer_(&player) {}

RoomRequestHandler::~RoomRequestHandler() {
  std::unique_ptr<Scene> scene = takeScene();
  auto* room = dynamic_cast<RoomScene*>(scene.get());
  if (!room || spareScenes().size() >= kSpareScenes) return;
  room->park();
  scene.release();
  spareScenes().emplace_back(room);
}

std::unique_ptr<Item> RoomRequestHandler::makeCardItem(int id) {
  if (Player* owner = gameRoom_->cards().getCardOwner(id)) {
    // The item shows the card as its owner's filters make it. A handler on
    // the server is a computer player's: what it looks at is nobody else's
    // business, so the form changes without a word to the clients, which
    // filter for themselves.
    if (gameRoom_->isServerRoom())
      rulesetEngine().filterCard(id, owner);
    else
      gameRoom_->applyFilters(id, owner);
  } else {
    gameRoom_->filtered_cards.erase(id);
  }
  return scene().makeItem("CardItem", id);
}

std::unique_ptr<Item> RoomRequestHandler::makeCardItem(Card& card) {
  std::unique_ptr<Item> item = scene().makeItem("CardItem", gameRoom_->cards().getVirtCardId(card));
  item->setData(ValueMap{{"card", Value::ref(&card)}});
  return item;
}

RoomScene& RoomRequestHandler::makeRoomScene() {
  ValueList photos;
  const auto& alive = gameRoom_->alive_players();
  photos.reserve(alive.size());
  for (PlayerBase* p : alive) photos.push_back(p->id());
  ValueList hand;
  const std::vector<int> handIds = gamePlayer_->getCardIds(PlayerCardArea::Hand);
  hand.reserve(handIds.size());
  for (int id : handIds) hand.push_back(id);
  std::vector<std::string> skills;
  // Both kinds are button skills: most skills fail the one cast to that.
  for (Skill* skill : gamePlayer_->getAllSkills())
    if (auto* button = dynamic_cast<ButtonSkill*>(skill);
        button && (dynamic_cast<ActiveSkill*>(button) || dynamic_cast<ViewAsSkill*>(button)))
      skills.push_back(skill->name);
  std::unique_ptr<RoomScene> scene;
  if (std::vector<std::unique_ptr<RoomScene>>& spare = spareScenes(); !spare.empty()) {
    scene = std::move(spare.back());
    spare.pop_back();
    scene->reset(*this, photos, hand, skills);
  } else {
    scene = std::make_unique<RoomScene>(*this, photos, hand, skills);
  }
  RoomScene& made = *scene;
  setScene(std::move(scene));
  return made;
}

}  // namespace qd
