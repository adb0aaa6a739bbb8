// The usecard module's server side: the card-use and card-effect executors.
#pragma once

namespace qd {

class EventClass;
class GameEvent;
class GameLogic;

namespace executor {

// The factories the card-use and card-effect descriptors make their events
// with.
GameEvent& makeUseCard(GameLogic& logic, const EventClass& klass);
GameEvent& makeCardEffect(GameLogic& logic, const EventClass& klass);
GameEvent& makeRespondCard(GameLogic& logic, const EventClass& klass);

}  // namespace executor
}  // namespace qd
