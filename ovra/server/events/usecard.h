// The usecard module's server side: the card-effect executor.
#pragma once

namespace qd {

class EventClass;
class GameEvent;
class GameLogic;

namespace executor {

// The factory the card-effect descriptor makes its events with.
GameEvent& makeCardEffect(GameLogic& logic, const EventClass& klass);

}  // namespace executor
}  // namespace qd
