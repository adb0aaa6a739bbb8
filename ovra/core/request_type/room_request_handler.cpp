#include "ovra/core/request_type/room_request_handler.h"

#include <typeinfo>
#include <utility>
#include <vector>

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
// replay of a reply). Each thread keeps its own, so that rooms played on
// several threads never share one.
constexpr size_t kSpareScenes = 4;

std::vector<std::unique_ptr<RoomScene>>& spareScenes() {
  thread_local std::vector<std::unique_ptr<RoomScene>> spare;
  return spare;
}

// Whether a skill gets a button on the screen: it is an active or a view-as
// skill. That is a question of its class, so the answer is kept per class:
// most skills are of neither kind, and the casts that say so walk the whole
// class tree. A class's type_info lives as long as the program (the plugin
// loader unloads only a library whose entry never ran, which made no skill).
bool showsButton(const Skill& skill) {
  thread_local std::vector<std::pair<const std::type_info*, bool>> known;
  const std::type_info* type = &typeid(skill);
  for (const auto& [seen, shown] : known)
    if (seen == type) return shown;
  auto* button = dynamic_cast<const ButtonSkill*>(&skill);
  const bool shown =
      button && (dynamic_cast<const ActiveSkill*>(button) || dynamic_cast<const ViewAsSkill*>(button));
  known.emplace_back(type, shown);
  return shown;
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
  // The lists are read while the scene is made and kept for the next one,
  // with their room.
  thread_local ValueList photos;
  thread_local ValueList hand;
  thread_local std::vector<std::string> skills;
  photos.clear();
  for (PlayerBase* p : gameRoom_->alive_players()) photos.push_back(p->id());
  hand.clear();
  for (int id : gamePlayer_->getCardIds(PlayerCardArea::Hand)) hand.push_back(id);
  size_t shown = 0;
  for (Skill* skill : gamePlayer_->getAllSkills()) {
    if (!showsButton(*skill)) continue;
    if (shown < skills.size())
      skills[shown] = skill->name;
    else
      skills.push_back(skill->name);
    ++shown;
  }
  skills.resize(shown);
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
