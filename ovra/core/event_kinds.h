// The card game's game-event kinds as content names them in history queries
// and parent searches. The server's executors define them; every kind is
// "GameEvent." and its name.
#pragma once

#include <span>

namespace qd {

class EventClass;

namespace executor {

// In the order of their modules: misc, hp, death, movecard, usecard,
// skill, judge, gameflow, pindian.
const EventClass& ChangeProperty();
const EventClass& ChangeHp();
const EventClass& Damage();
const EventClass& LoseHp();
const EventClass& Recover();
const EventClass& ChangeMaxHp();
const EventClass& ChangeShield();
const EventClass& Dying();
const EventClass& Death();
const EventClass& Revive();
const EventClass& MoveCards();
const EventClass& UseCard();
const EventClass& RespondCard();
const EventClass& CardEffect();
const EventClass& SkillEffect();
const EventClass& Judge();
const EventClass& DrawInitial();
const EventClass& Round();
const EventClass& Turn();
const EventClass& Phase();
const EventClass& Pindian();

// All of them, in the order above.
std::span<const EventClass* const> all();

}  // namespace executor
}  // namespace qd
