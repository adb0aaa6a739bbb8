// Self-mastery: when the owner used or played no slash in this turn's play
// phase (or had none), he may skip his discard phase.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::keji {
namespace {

// Whether the owner used or played a slash inside this turn's first play
// phase. The turn's history index is searched, never the whole game.
bool slashedInPlay(const RoomActions& room, const Player& owner) {
  // One match is enough, because only the front event is read below.
  const std::vector<GameEvent*> plays = room.queries().getEventsOfScope(
      executor::Phase(), 1,
      [](GameEvent& e) {
        const PhaseData* phase = recordOf<PhaseData>(e.data());
        return phase && phase->phase == Phase::Play;
      },
      HistoryScope::Turn);
  // A turn without a play phase yields false, which lets canTrigger offer the skip.
  if (plays.empty()) return false;
  const int64_t begin = plays.front()->id();
  // A negative end id marks a phase that has not closed, so the upper bound is opened to the
  // maximum. With begin 40 and end 75, a slash at id 52 counts and one at id 80 does not; with end
  // -1, everything after 40 counts.
  const int64_t end = plays.front()->end_id() < 0 ? INT64_MAX : plays.front()->end_id();
  auto inside = [&](const GameEvent& e) { return e.id() > begin && e.id() < end; };
  const bool used = !room.queries()
                         .getEventsOfScope(
                             executor::UseCard(), 1,
                             [&](GameEvent& e) {
                               // The record can be null, so it is tested before its user and card
                               // are read.
                               const CardUseData* use = recordOf<CardUseRecord>(e.data());
                               return inside(e) && use && use->from == &owner &&
                                      hero::trueNamed(use->card.get(), "slash");
                             },
                             HistoryScope::Turn)
                         .empty();
  if (used) return true;
  // Slashes that were played rather than used are recorded under a different event type and need
  // their own search. A slash played in answer to a duel during the play phase therefore also
  // blocks the skill.
  return !room.queries()
              .getEventsOfScope(
                  executor::RespondCard(), 1,
                  [&](GameEvent& e) {
                    const RespondCardData* response = recordOf<RespondCardRecord>(e.data());
                    return inside(e) && response && response->from == &owner &&
                           hero::trueNamed(response->card.get(), "slash");
                  },
                  HistoryScope::Turn)
              .empty();
}

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (!hero::ownPoint(skill, c)) return false;
  const PhaseData& change = c.data<PhaseData>();
  // An unset skipped flag counts as not skipped. A discard phase that something else already
  // skipped is not offered again, and the history search is left for last.
  if (change.phase != Phase::Discard || change.skipped.value_or(false)) return false;
  return !slashedInPlay(c.room, c.player);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "keji"});
  skel->addEffect(EventPhaseChanging(), TriggerSpec{.anim_type = "defensive",
                                                    .can_trigger = &canTrigger,
                                                    .on_use = [](const Skill&, TriggerCall& c) {
                                                      // The flag is set on the phase change itself, the
                                                      // same record canTrigger reads, so a later check of
                                                      // this change finds the phase already skipped.
                                                      c.data<PhaseData>().skipped = true;
                                                      return false;
                                                    }});
  strategy::addInvoke(*skel, &strategy::alwaysInvoke);
  return skel;
}

}  // namespace qd::standard::keji
