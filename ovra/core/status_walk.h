// The walk of the rule queries over a room's status skills of one kind, in
// the room's order.
#pragma once

#include <cstddef>
#include <type_traits>

#include "ovra/core/card_room.h"

namespace qd {

// Calls `visit` with each status skill of T's kind, as T, until it returns
// true, and answers whether one did; false without a room. By position over
// the skills present when the walk starts: a hook may add skills to the
// room while the walk runs, and the list may move in memory when it grows.
// The room keeps the caller's type (a CardRoom, or a room class whose list
// lookup is final), so that a walk over a known room calls no function.
template <typename T, typename R, typename F>
bool anyStatusSkill(const R* room, F&& visit) {
  static_assert(std::is_base_of_v<CardRoom, R>);
  if (!room) return false;
  const size_t count = room->statusSkills(T::kKind).size();
  for (size_t i = 0; i < count; ++i) {
    const auto skills = room->statusSkills(T::kKind);
    if (i >= skills.size()) break;
    if (visit(*static_cast<const T*>(skills[i]))) return true;
  }
  return false;
}

// Calls `visit` with each status skill of T's kind, as T, in the same way.
template <typename T, typename R, typename F>
void forEachStatusSkill(const R* room, F&& visit) {
  anyStatusSkill<T>(room, [&](const T& skill) {
    visit(skill);
    return false;
  });
}

}  // namespace qd
