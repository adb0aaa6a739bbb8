// Game-event classes: the small static descriptor (registered name, parent,
// factory) that names, files and compares kinds of game events, and the
// class equality that the history recorder and parent searches use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

class GameEvent;
class GameLogic;

// One kind of game event. The C++ executors each keep one descriptor as a
// function-local static (`klass()`); content-declared kinds are descriptors
// made at run time whose steps are the functions below. A descriptor is a
// read-only fact of the process, compared by identity; it outlives every
// event of its kind.
class EventClass {
 public:
  // Makes an event of `klass` owned by the logic (klass is this descriptor,
  // or a descriptor that reuses this C++ class); see makeEventOf.
  using Factory = GameEvent& (*)(GameLogic& logic, const EventClass& klass);

  // `parent` is null only for GameEvent itself; `factory` null reuses the
  // parent's (the steps of a content kind then come from the functions below).
  EventClass(std::string name, const EventClass* parent, Factory factory = nullptr);
  EventClass(const EventClass&) = delete;
  EventClass& operator=(const EventClass&) = delete;

  // "GameEvent.Damage" ...
  const std::string& name() const { return name_; }
  const EventClass* parent() const { return parent_; }
  // A dense number per descriptor of the process, for tables indexed by kind.
  uint32_t slot() const { return slot_; }

  // The ancestor that derives directly from GameEvent: this class when it
  // does, and GameEvent for GameEvent. The history recorder files events
  // under it.
  const EventClass& getBaseClass() const;
  // True for this class and every class derived from `other`.
  bool derivesFrom(const EventClass& other) const;

  // A new event of this class owned by the logic, its data made from `args`
  // (see GameEvent::data()).
  GameEvent& create(GameLogic& logic) const;
  GameEvent& create(GameLogic& logic, ValueList args) const;

  // The class's entries in the four step registries, consulted by the base
  // steps of GameEvent; empty for the framework's and the ruleset's kinds,
  // which override the steps instead.
  std::function<bool(GameEvent&)> prepare_func;
  std::function<Value(GameEvent&)> main_func;
  std::function<void(GameEvent&)> clear_func;
  std::function<void(GameEvent&)> exit_func;

 private:
  Factory factoryOf() const;

  std::string name_;
  const EventClass* parent_;
  Factory factory_;
  uint32_t slot_;
};

// Class equality of game events: the same class, or one derives from the
// other; GameEvent itself equals only itself. Not transitive (two siblings
// both equal their parent), so it is a named function, never operator==.
bool sameEventClass(const EventClass& a, const EventClass& b);

}  // namespace qd
