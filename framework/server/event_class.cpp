// Game-event class descriptors: base classes, derivation, class equality and
// creation through the factory.
#include "framework/server/event_class.h"

#include <utility>

#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"

namespace qd {

namespace {
// Descriptors are facts of the process; one thread makes them.
uint32_t nextSlot() {
  static uint32_t next = 0;
  return next++;
}
}  // namespace

EventClass::EventClass(std::string name, const EventClass* parent, Factory factory)
    : name_(std::move(name)), parent_(parent), factory_(factory), slot_(nextSlot()) {}

const EventClass& EventClass::getBaseClass() const {
  const EventClass* k = this;
  while (k->parent_ && k->parent_->parent_) k = k->parent_;
  return *k;
}

bool EventClass::derivesFrom(const EventClass& other) const {
  for (const EventClass* k = this; k; k = k->parent_) {
    if (k == &other) return true;
  }
  return false;
}

EventClass::Factory EventClass::factoryOf() const {
  for (const EventClass* k = this; k; k = k->parent_) {
    if (k->factory_) return k->factory_;
  }
  return &makeEventOf<GameEvent>;
}

GameEvent& EventClass::create(GameLogic& logic) const { return factoryOf()(logic, *this); }

GameEvent& EventClass::create(GameLogic& logic, ValueList args) const {
  GameEvent& event = create(logic);
  if (args.size() == 1) {
    event.setData(std::move(args[0]));
  } else if (!args.empty()) {
    event.setData(Value(std::move(args)));
  }
  return event;
}

bool sameEventClass(const EventClass& a, const EventClass& b) {
  if (&a == &b) return true;
  // GameEvent (the one class without a parent) equals only itself.
  if (!a.parent() || !b.parent()) return false;
  return a.derivesFrom(b) || b.derivesFrom(a);
}

}  // namespace qd
