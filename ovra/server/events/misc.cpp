// The deferred firing of qd.GeneralRevealed.
#include "ovra/server/events/misc.h"

#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/server/events/registry.h"

namespace qd {
namespace {

// Fires GeneralRevealed at once when the running event is the game, a round, a turn or a phase,
// and otherwise puts it off until the outermost event below the nearest of these exits.
bool isScope(const GameEvent& event) {
  const EventClass& klass = event.event();
  return klass.derivesFrom(executor::Round()) || klass.derivesFrom(executor::Turn()) ||
         klass.derivesFrom(executor::Phase());
}

}  // namespace

void fireGeneralRevealed(GameLogic& logic, PlayerBase& player,
                         const RecordRef<ShowGeneralData>& record) {
  auto fire = [&logic, target = &player, record] {
    logic.trigger(GeneralRevealed(), target, recordValue(record));
  };
  GameEvent* current = logic.getCurrentEvent();
  // The game is the one event without a parent.
  if (!current || !current->parent() || isScope(*current)) {
    fire();
    return;
  }
  // For a damage within a card use within a phase, the climb stops at the card use.
  GameEvent* below = current;
  while (below->parent()->parent() && !isScope(*below->parent())) below = below->parent();
  below->addExitFunc([fire](GameEvent&) { fire(); });
}

}  // namespace qd
