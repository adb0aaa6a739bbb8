// The room's hp and death actions. Their executors come with the hp and
// death modules; until then each raises.
#include <fmt/format.h>

#include "framework/core/error.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

[[noreturn]] void notYet(std::string_view action) {
  throw Error(fmt::format("Room::{} is not available yet", action));
}

}  // namespace

std::optional<bool> Room::changeHp(Player&, int, std::string_view, std::string_view,
                                   RecordRef<DamageData>, RecordRef<HpLostData>) {
  notYet("changeHp");
}
std::optional<bool> Room::damage(const RecordRef<DamageData>&) { notYet("damage"); }
std::optional<bool> Room::loseHp(Player&, int, std::string_view, Player*) { notYet("loseHp"); }
std::optional<bool> Room::recover(const RecordRef<RecoverData>&) { notYet("recover"); }
std::optional<bool> Room::changeMaxHp(Player&, int) { notYet("changeMaxHp"); }
std::optional<bool> Room::changeShield(Player&, int) { notYet("changeShield"); }
void Room::enterDying(const RecordRef<DyingData>&) { notYet("enterDying"); }
void Room::killPlayer(const RecordRef<DeathData>&) { notYet("killPlayer"); }
void Room::revivePlayer(Player&, bool, std::string_view) { notYet("revivePlayer"); }

}  // namespace qd
