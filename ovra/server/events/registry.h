// The executors of the card game's game events as class descriptors under
// "GameEvent" (declared in ovra/core/event_kinds.h, where content reads
// them), and the round, turn and phase scopes a ruleset logic gives its
// history.
#pragma once

#include "ovra/core/event_kinds.h"

namespace qd {

class GameLogic;

// Gives the logic's history its phase, turn and round scopes: the phase,
// turn and round executors. Every ruleset logic calls it when made.
void setRulesetScopes(GameLogic& logic);

}  // namespace qd
