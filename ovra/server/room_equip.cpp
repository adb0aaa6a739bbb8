// The room's part in the equipment skills: the armour-ignoring aim.
#include "framework/core/error.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::addQinggangTag(Player& target, AimRecord& aim) {
  auto* seat = dynamic_cast<ServerPlayer*>(&target);
  QD_CHECK(seat != nullptr);
  seat->addQinggangTag(aim);
}

void Room::lowerArmorNullified(Player& player, int count) {
  if (count > 0) removePlayerMark(player, MarkEnum::MarkArmorNullified, count);
}

}  // namespace qd
