// Room: construction of the joined room and the actions it carries out.
#include "ovra/server/room.h"

#include <fmt/format.h>

#include "framework/core/error.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

[[noreturn]] void notAvailable(std::string_view action) {
  throw Error(fmt::format("Room::{} is not available yet", action));
}

}  // namespace

Room::Room(NativeRoom& native) : ServerRoomBase(native) {
  serverplayer_klass = [](NativeServerPlayer& player) {
    return std::make_unique<ServerPlayer>(player);
  };
}

Room::~Room() = default;

void Room::seatsChanged() {
  AbstractRoom::seatsChanged();
  ServerRoomBase::seatsChanged();
}

std::vector<const Card*> Room::getEquipCards(const Player& player) const {
  std::vector<const Card*> out;
  for (int id : player.getCardIds(PlayerCardArea::Equip)) {
    const Card* virtualEquip = player.getVirtualEquip(id);
    out.push_back(virtualEquip ? virtualEquip : realCard(id));
  }
  return out;
}

Player* Room::getCardOwner(int cardId) const { return AbstractRoom::getCardOwner(cardId); }

Player* Room::getPlayerById(int64_t id) const { return asPlayer(RoomBase::getPlayerById(id)); }

std::vector<int> Room::getSubcardsByRule(const Card& card,
                                         std::span<const CardArea> fromAreas) const {
  return AbstractRoom::getSubcardsByRule(card, fromAreas);
}

TriggerResult Room::trigger(const TriggerEventClass& event, Player* target, Value data,
                            TriggerOptions options) {
  QD_CHECK(logic != nullptr);
  return logic->trigger(event, target, std::move(data), options);
}

void Room::handleAddLoseSkills(Player&, std::span<const std::string>, const AddLoseSkillsOptions&) {
  notAvailable("handleAddLoseSkills");
}

std::optional<CardUseData> Room::askToUseCard(Player&, const AskToUseCardParams&) {
  notAvailable("askToUseCard");
}

std::optional<CardUseData> Room::askToNullification(std::span<Player* const>,
                                                    const AskToUseCardParams&) {
  notAvailable("askToNullification");
}

void Room::useCard(CardUseData&) { notAvailable("useCard"); }

bool Room::askToSkillInvoke(Player&, const AskToSkillInvokeParams&) {
  notAvailable("askToSkillInvoke");
}

void Room::animDelay(int) { notAvailable("animDelay"); }

bool Room::useSkill(Player&, const Skill&, const std::function<bool()>&, SkillUseData&) {
  notAvailable("useSkill");
}

std::vector<int> Room::getNCards(int, std::string_view) { notAvailable("getNCards"); }

void Room::sortByAction(std::vector<Player*>&, const Player*) const {
  notAvailable("sortByAction");
}

void Room::drawCards(PlayerBase&, int, std::string_view) { notAvailable("drawCards"); }

void Room::throwAllCards(PlayerBase&, std::string_view) { notAvailable("throwAllCards"); }

}  // namespace qd
