// The hp module's server side: the executors of hp changes, damage, hp
// loss, recovery, max hp and shield changes, and the query whether the
// running damage comes from a card's effect.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/trigger_data.h"
#include "framework/server/game_event.h"

namespace qd {

class EventClass;
template <typename Fields>
class CardRecord;
struct CardEffectData;
class GameEvent;
class GameLogic;
class Player;
class ServerRoomBase;
class Value;

namespace executor {

// The factories the hp descriptors make their events with.
GameEvent& makeChangeHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeDamage(GameLogic& logic, const EventClass& klass);
GameEvent& makeLoseHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeRecover(GameLogic& logic, const EventClass& klass);
GameEvent& makeChangeMaxHp(GameLogic& logic, const EventClass& klass);
GameEvent& makeChangeShield(GameLogic& logic, const EventClass& klass);
GameEvent& makeDying(GameLogic& logic, const EventClass& klass);
GameEvent& makeDeath(GameLogic& logic, const EventClass& klass);
GameEvent& makeRevive(GameLogic& logic, const EventClass& klass);

// The event's record from a const step (the data is made on first access).
template <typename T>
const T& recordIn(const GameEvent& event) {
  return triggerData<T>(const_cast<GameEvent&>(event).data());
}

// A player in the executors' text forms: its own text form, "nil" for none.
std::string textOf(const Player* player);

// "PropertyUpdate" [id, property, value] to every seat, for the seat's
// state that snapshots do not keep ("dying", "drank").
void broadcastPlayerState(ServerRoomBase& room, const Player& player, std::string_view property,
                          const Value& value);

// The effect of the card behind the nearest damage (the running event
// included) when that damage is not passed on along a chain and the nearest
// card effect one or two levels above it is of that very card object; with
// exact, the effect's user must also be the damage's source. Null otherwise.
const CardRecord<CardEffectData>* damageByCardEffect(const GameLogic& logic, bool exact = true);

}  // namespace executor
}  // namespace qd
