// Small look-ups and value builders that the room and its parts share.
#pragma once

#include <span>
#include <string_view>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/engine.h"

namespace qd {

// The ids as a list value, in order.
inline Value idList(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(id));
  return out;
}

// The engine's skill of that name, or null.
inline const Skill* knownSkill(std::string_view name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

}  // namespace qd
