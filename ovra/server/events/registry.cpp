// The executor descriptors: function-local statics, so each is a fact of
// the process made on first use.
#include "ovra/server/events/registry.h"

#include "framework/core/history_scope.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/server/events/judge.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/events/pindian.h"

namespace qd::executor {

// Each executor's steps come with its family's module; until then an event
// of the class runs the base steps.
#define QD_EXECUTOR(fn)                                               \
  const EventClass& fn() {                                            \
    static const EventClass k("GameEvent." #fn, &GameEvent::klass()); \
    return k;                                                         \
  }
QD_EXECUTOR(ChangeProperty)
QD_EXECUTOR(ChangeHp)
QD_EXECUTOR(Damage)
QD_EXECUTOR(LoseHp)
QD_EXECUTOR(Recover)
QD_EXECUTOR(ChangeMaxHp)
QD_EXECUTOR(ChangeShield)
QD_EXECUTOR(Dying)
QD_EXECUTOR(Death)
QD_EXECUTOR(Revive)
QD_EXECUTOR(UseCard)
QD_EXECUTOR(RespondCard)
QD_EXECUTOR(CardEffect)
QD_EXECUTOR(SkillEffect)
QD_EXECUTOR(DrawInitial)
QD_EXECUTOR(Round)
QD_EXECUTOR(Turn)
QD_EXECUTOR(Phase)
#undef QD_EXECUTOR

const EventClass& MoveCards() {
  static const EventClass k("GameEvent.MoveCards", &GameEvent::klass(),
                            &makeEventOf<MoveCardsExecutor>);
  return k;
}

const EventClass& Judge() {
  static const EventClass k("GameEvent.Judge", &GameEvent::klass(), &makeEventOf<JudgeExecutor>);
  return k;
}

const EventClass& Pindian() {
  static const EventClass k("GameEvent.Pindian", &GameEvent::klass(),
                            &makeEventOf<PindianExecutor>);
  return k;
}

std::span<const EventClass* const> all() {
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
  logic.setScopeEventClass(HistoryScope::Phase, executor::Phase());
  logic.setScopeEventClass(HistoryScope::Turn, executor::Turn());
  logic.setScopeEventClass(HistoryScope::Round, executor::Round());
}

}  // namespace qd
