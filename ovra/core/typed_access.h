// Typed views that content takes of the framework's base objects: a skill
// as the ruleset's skill class, a live object of a Value as a content
// record, a seat as the ruleset's Player, the engine as the ruleset's.
#pragma once

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"

namespace qd {

// The skill as class T (ButtonSkill, ActiveSkill, DistanceSkill …), or
// null when it is null or of another class.
template <class T>
const T* skillAs(const Skill* skill) {
  return dynamic_cast<const T*>(skill);
}
template <class T>
const T* skillAs(const Skill& skill) {
  return skillAs<T>(&skill);
}

// The value's live object as class T, or null when it holds none or one
// of another class.
template <class T>
const T* objectAs(const Value& value) {
  return dynamic_cast<const T*>(value.asObject());
}

// The seat as the ruleset's Player; null for a seat of another board game.
inline const Player* playerOf(const PlayerBase& player) {
  return dynamic_cast<const Player*>(&player);
}

// The engine as the ruleset's; null for an engine without the ruleset.
inline Engine* rulesetEngineOf(EngineBase& engine) { return dynamic_cast<Engine*>(&engine); }

}  // namespace qd
