// The per-game state the ruleset engine forwards to the current room.
#include "ovra/core/engine_room.h"

#include <algorithm>

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"

namespace qd {

// Exact, case-sensitive name match by linear scan; an empty list disables nothing.
bool EngineRoom::isPackageDisabled(std::string_view name) const {
  return std::find(disabled_packs.begin(), disabled_packs.end(), name) != disabled_packs.end();
}

bool EngineRoom::isGeneralDisabled(std::string_view name) const {
  return std::find(disabled_generals.begin(), disabled_generals.end(), name) !=
         disabled_generals.end();
}

// A null room gives null, as does a room of another kind, since dynamic_cast on a pointer does not
// throw. Callers must test the result.
EngineRoom* asEngineRoom(RoomBase* room) { return dynamic_cast<EngineRoom*>(room); }

EngineRoom* currentEngineRoom() { return currentRoomAs<EngineRoom>(); }

}  // namespace qd
