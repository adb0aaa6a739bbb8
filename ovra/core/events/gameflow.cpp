// The timing-class descriptors of the gameflow module.
#include "ovra/core/events/gameflow.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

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
