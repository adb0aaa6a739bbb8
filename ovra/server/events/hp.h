// The hp module's server side: the executors of hp changes, hp loss,
// recovery, max hp and shield changes. The damage executor comes later;
// an hp change for a damage raises until then.
#pragma once

namespace qd {

class EventClass;
class GameEvent;
class GameLogic;

namespace executor {

// The factories the hp descriptors make their events with.
GameEvent& makeChangeHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeLoseHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeRecover(GameLogic& logic, const EventClass& klass);
GameEvent& makeChangeMaxHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeChangeShield(GameLogic& logic, const EventClass& klass);

}  // namespace executor
}  // namespace qd
