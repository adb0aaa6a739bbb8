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

void Room::drawCards(PlayerBase&, int, std::string_view) { notAvailable("drawCards"); }

void Room::throwAllCards(PlayerBase&, std::string_view) { notAvailable("throwAllCards"); }

}  // namespace qd
