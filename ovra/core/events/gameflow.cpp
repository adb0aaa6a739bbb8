// The timing-class descriptors of the gameflow module.
#include "ovra/core/events/gameflow.h"

#include <algorithm>

#include "ovra/core/events/timing_class.h"
#include "ovra/core/player.h"

namespace qd {

// Fills a turn's phase table up front, lets later code splice extra phases into it, and defines
// the timing classes of the deal, rounds, turns, phases and draws. The constructor makes one
// PhaseData per phase, and gainAnExtraPhase places its new record by phase_index, the counter that
// tells which entry is running. Each timing class takes its parent as the third argument: a family
// hangs on TriggerEvent and a point on its family, while StartPlayCard hangs on TriggerEvent
// directly.
TurnData::TurnData(Player* who_, std::string reason_, std::span<const Phase> phases) {
  who = who_;
  reason = std::move(reason_);
  static constexpr Phase kRated[] = {Phase::Start, Phase::Judge,   Phase::Draw,
                                     Phase::Play,  Phase::Discard, Phase::Finish};
  // An empty list selects the rated phases, so this constructor cannot make a turn without phases.
  if (phases.empty()) phases = kRated;
  phase_table.reserve(phases.size());
  // The turn's own reason is not handed down: even in an extra turn these records keep the default
  // "game_rule".
  for (Phase p : phases)
    phase_table.push_back(makeRecord<PhaseData>(PhaseDataSpec{.who = who, .phase = p}));
}

void TurnData::gainAnExtraPhase(Phase phase, std::string reason_, Player* who_, Value extra_data_) {
  // phase_index counts from 1, so as a zero-based position it already lies just past the running
  // entry: with 2 in a table of six, the new phase lands at index 2, behind the second entry, and
  // with 0 it goes to the front. The max stops a negative index from becoming a huge size_t; the
  // min turns an index past the end into an append.
  const size_t at = std::min(static_cast<size_t>(std::max(phase_index, 0)), phase_table.size());
  // Calls made during the same phase insert at the same spot, so the latest one comes first. The
  // insertion invalidates iterators and references into phase_table.
  phase_table.insert(phase_table.begin() + static_cast<std::ptrdiff_t>(at),
                     makeRecord<PhaseData>(PhaseDataSpec{.who = who_ ? who_ : who,
                                                         .reason = std::move(reason_),
                                                         .phase = phase,
                                                         .extra_data = std::move(extra_data_)}));
}

QD_TIMING_CLASS(DrawInitialEvent, "DrawInitialEvent", TriggerEvent::klass())
QD_TIMING_CLASS(DrawInitialCards, "qd.DrawInitialCards", DrawInitialEvent())
QD_TIMING_CLASS(AfterDrawInitialCards, "qd.AfterDrawInitialCards", DrawInitialEvent())
QD_TIMING_CLASS(RoundEvent, "RoundEvent", TriggerEvent::klass())
QD_TIMING_CLASS(RoundStart, "qd.RoundStart", RoundEvent())
QD_TIMING_CLASS(RoundEnd, "qd.RoundEnd", RoundEvent())
QD_TIMING_CLASS(GameStart, "qd.GameStart", RoundEvent())
QD_TIMING_CLASS(EventTurnChanging, "qd.EventTurnChanging", RoundEvent())
QD_TIMING_CLASS(TurnEvent, "TurnEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreTurnStart, "qd.PreTurnStart", TurnEvent())
QD_TIMING_CLASS(BeforeTurnStart, "qd.BeforeTurnStart", TurnEvent())
QD_TIMING_CLASS(TurnStart, "qd.TurnStart", TurnEvent())
QD_TIMING_CLASS(TurnEnd, "qd.TurnEnd", TurnEvent())
QD_TIMING_CLASS(PhaseEvent, "PhaseEvent", TriggerEvent::klass())
QD_TIMING_CLASS(EventPhaseStart, "qd.EventPhaseStart", PhaseEvent())
QD_TIMING_CLASS(EventPhaseProceeding, "qd.EventPhaseProceeding", PhaseEvent())
QD_TIMING_CLASS(EventPhaseEnd, "qd.EventPhaseEnd", PhaseEvent())
QD_TIMING_CLASS(EventPhaseChanging, "qd.EventPhaseChanging", PhaseEvent())
QD_TIMING_CLASS(EventPhaseSkipping, "qd.EventPhaseSkipping", PhaseEvent())
QD_TIMING_CLASS(EventPhaseSkipped, "qd.EventPhaseSkipped", PhaseEvent())
QD_TIMING_CLASS(BeforePlayCard, "qd.BeforePlayCard", PhaseEvent())
QD_TIMING_CLASS(DrawNCardsEvent, "DrawNCardsEvent", TriggerEvent::klass())
QD_TIMING_CLASS(DrawNCards, "qd.DrawNCards", DrawNCardsEvent())
QD_TIMING_CLASS(AfterDrawNCards, "qd.AfterDrawNCards", DrawNCardsEvent())
QD_TIMING_CLASS(StartPlayCard, "qd.StartPlayCard", TriggerEvent::klass())

}  // namespace qd
