// The misc module's server side: the property-change executor, and firing
// qd.GeneralRevealed at the moment the rules give it, at once or when the
// enclosing action is over.
#pragma once

#include "framework/core/trigger_data.h"
#include "ovra/core/events/misc.h"

namespace qd {

class EventClass;
class GameEvent;
class GameLogic;
class PlayerBase;

namespace executor {
// The factory of "GameEvent.ChangeProperty".
GameEvent& makeChangeProperty(GameLogic& logic, const EventClass& klass);
}  // namespace executor

// Fires qd.GeneralRevealed for the player with the record: at once when
// the running event is the game, a round, a turn or a phase; otherwise as
// an exit step of the event directly below the nearest enclosing round,
// turn or phase, or of the outermost event below the game when none
// encloses it, so skills act on the reveal once that action is over. Both
// generals revealed together fire at once at the game too: the game has no
// exit steps to wait for.
void fireGeneralRevealed(GameLogic& logic, PlayerBase& player,
                         const RecordRef<ShowGeneralData>& record);

}  // namespace qd
