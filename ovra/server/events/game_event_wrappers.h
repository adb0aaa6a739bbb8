// The one contract of the room's action methods: the caller's record
// becomes the data of the family's executor, which runs at once as an
// event nested in the running one, and the action gives what its main
// step returned, or nothing when the executor did not run to its end.
#pragma once

#include <optional>

#include "framework/core/trigger_data.h"
#include "framework/core/value.h"
#include "framework/server/event_class.h"
#include "framework/server/game_event.h"

namespace qd {

class GameLogic;

// Runs the event with exec inside the running event. Main's value when it
// ran to its end; nothing when it was refused in prepare (no id taken),
// broken off (a break "with false" included), ended by an error or killed.
// A shutdown of an enclosing event does not return here: it goes on
// unwinding to that event, so the caller's next statement never runs.
[[nodiscard]] std::optional<Value> runAction(GameEvent& event);

// An executor of the class with the record as its data (shared, never
// copied: the caller reads the outcome from its own handle), run as above.
template <typename T>
[[nodiscard]] std::optional<Value> runAction(GameLogic& logic, const EventClass& executor,
                                             const RecordRef<T>& record) {
  return runAction(executor.create(logic, ValueList{recordValue(record)}));
}

// The result of an action that gives true, false or nothing: nothing also
// when main returned no value.
[[nodiscard]] std::optional<bool> actionTruth(const std::optional<Value>& result);

}  // namespace qd
