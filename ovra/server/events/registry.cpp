// The executor descriptors: function-local statics, so each is a fact of
// the process made on first use.
#include "ovra/server/events/registry.h"

#include "framework/core/history_scope.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/server/events/gameflow.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/events/judge.h"
#include "ovra/server/events/misc.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/events/pindian.h"
#include "ovra/server/events/skill.h"
#include "ovra/server/events/usecard.h"

namespace qd::executor {

// An executor whose steps are built: its own event class.
#define QD_EXECUTOR_OF(fn, factory)                                             \
  const EventClass& fn() {                                                      \
    static const EventClass k("GameEvent." #fn, &GameEvent::klass(), &factory); \
    return k;                                                                   \
  }
// The macro builds the event's name from the function's, so ChangeProperty becomes
// "GameEvent.ChangeProperty" and renaming the function renames the event. The second argument
// names a plain factory function, whose address the class keeps for making the event.
QD_EXECUTOR_OF(ChangeProperty, makeChangeProperty)
QD_EXECUTOR_OF(ChangeHp, makeChangeHp)
QD_EXECUTOR_OF(Damage, makeDamage)
QD_EXECUTOR_OF(LoseHp, makeLoseHp)
QD_EXECUTOR_OF(Recover, makeRecover)
QD_EXECUTOR_OF(ChangeMaxHp, makeChangeMaxHp)
QD_EXECUTOR_OF(ChangeShield, makeChangeShield)
QD_EXECUTOR_OF(Dying, makeDying)
QD_EXECUTOR_OF(Death, makeDeath)
QD_EXECUTOR_OF(Revive, makeRevive)
QD_EXECUTOR_OF(UseCard, makeUseCard)
QD_EXECUTOR_OF(RespondCard, makeRespondCard)
QD_EXECUTOR_OF(CardEffect, makeCardEffect)
#undef QD_EXECUTOR_OF

const EventClass& MoveCards() {
  // Written out instead of using the macro, because the factory is a template instance over the
  // executor type, whose header must be included here. The static is built once, on the first
  // call, and later calls return the same object.
  static const EventClass k("GameEvent.MoveCards", &GameEvent::klass(),
                            &makeEventOf<MoveCardsExecutor>);
  return k;
}

const EventClass& SkillEffect() {
  static const EventClass k("GameEvent.SkillEffect", &GameEvent::klass(),
                            &makeEventOf<SkillEffectExecutor>);
  return k;
}

const EventClass& Judge() {
  static const EventClass k("GameEvent.Judge", &GameEvent::klass(), &makeEventOf<JudgeExecutor>);
  return k;
}

// The game clock.
const EventClass& DrawInitial() {
  static const EventClass k("GameEvent.DrawInitial", &GameEvent::klass(),
                            &makeEventOf<DrawInitialExecutor>);
  return k;
}

const EventClass& Round() {
  static const EventClass k("GameEvent.Round", &GameEvent::klass(), &makeEventOf<RoundExecutor>);
  return k;
}

const EventClass& Turn() {
  static const EventClass k("GameEvent.Turn", &GameEvent::klass(), &makeEventOf<TurnExecutor>);
  return k;
}

const EventClass& Phase() {
  static const EventClass k("GameEvent.Phase", &GameEvent::klass(), &makeEventOf<PhaseExecutor>);
  return k;
}

const EventClass& Pindian() {
  static const EventClass k("GameEvent.Pindian", &GameEvent::klass(),
                            &makeEventOf<PindianExecutor>);
  return k;
}

std::span<const EventClass* const> all() {
  // Building the table calls each function, so the first call also creates any descriptor not yet
  // made. Nothing ties the table to the functions above: a new executor has to be added here by
  // hand or it is absent from the list. The returned span views a static array and stays valid for
  // the rest of the process.
  static const EventClass* const kAll[] = {
      &ChangeProperty(), &ChangeHp(),   &Damage(),      &LoseHp(), &Recover(),     &ChangeMaxHp(),
      &ChangeShield(),   &Dying(),      &Death(),       &Revive(), &MoveCards(),   &UseCard(),
      &RespondCard(),    &CardEffect(), &SkillEffect(), &Judge(),  &DrawInitial(), &Round(),
      &Turn(),           &Phase(),      &Pindian()};
  return kAll;
}

}  // namespace qd::executor

namespace qd {

void setRulesetScopes(GameLogic& logic) {
  // Passes the same process-wide descriptors that all() lists, so every logic set up here refers
  // to one set of classes. Only these three scopes are set; any other is left as the logic has it.
  logic.setScopeEventClass(HistoryScope::Phase, executor::Phase());
  logic.setScopeEventClass(HistoryScope::Turn, executor::Turn());
  logic.setScopeEventClass(HistoryScope::Round, executor::Round());
}

}  // namespace qd
