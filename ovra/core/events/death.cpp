// The timing-class descriptors of the death module.
#include "ovra/core/events/death.h"

#include "ovra/core/events/timing_class.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// The rescue ends once the dying player is above 0 hp.
bool saved(const TriggerEvent& event) {
  // A missing record or a record without a player counts as not saved. At 1 hp the answer is true,
  // at 0 or below it is false.
  const DyingData* dying = recordOf<DyingData>(event.data());
  return dying && dying->who && dying->who->hp() > 0;
}

}  // namespace

// Each entry gives a class, its name and its parent; the dying, death and revive groups each hang
// from a base class under TriggerEvent. AskForPeaches alone also takes the saved predicate, which
// ties the rescue to the dying player's current hp.
QD_TIMING_CLASS(DyingEvent, "DyingEvent", TriggerEvent::klass())
QD_TIMING_CLASS(EnterDying, "qd.EnterDying", DyingEvent())
QD_TIMING_CLASS(AfterDying, "qd.AfterDying", DyingEvent())
QD_TIMING_CLASS(AskForPeaches, "qd.AskForPeaches", DyingEvent(), saved)
QD_TIMING_CLASS(AskForPeachesDone, "qd.AskForPeachesDone", DyingEvent())
QD_TIMING_CLASS(DeathEvent, "DeathEvent", TriggerEvent::klass())
QD_TIMING_CLASS(Death, "qd.Death", DeathEvent())
QD_TIMING_CLASS(BeforeGameOverJudge, "qd.BeforeGameOverJudge", DeathEvent())
QD_TIMING_CLASS(GameOverJudge, "qd.GameOverJudge", DeathEvent())
QD_TIMING_CLASS(Deathed, "qd.Deathed", DeathEvent())
QD_TIMING_CLASS(BuryVictim, "qd.BuryVictim", DeathEvent())
QD_TIMING_CLASS(ReviveEvent, "ReviveEvent", TriggerEvent::klass())
QD_TIMING_CLASS(AfterPlayerRevived, "qd.AfterPlayerRevived", ReviveEvent())

}  // namespace qd
