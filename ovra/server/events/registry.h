// The executors of the card game's game events as class descriptors under
// "GameEvent": the names that history queries and parent searches use, and
// the round, turn and phase scopes a ruleset logic gives its history.
#pragma once

#include <span>

namespace qd {

class EventClass;
class GameLogic;

namespace executor {

// In the order of their modules: misc, hp, death, movecard, usecard,
// skill, judge, gameflow, pindian. Each is "GameEvent." and its name.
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

// Gives the logic's history its phase, turn and round scopes: the phase,
// turn and round executors. Every ruleset logic calls it when made.
void setRulesetScopes(GameLogic& logic);

}  // namespace qd
