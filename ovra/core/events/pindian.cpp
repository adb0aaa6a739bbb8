// The timing-class descriptors of the pindian module.
#include "ovra/core/events/pindian.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

QD_TIMING_CLASS(PindianEvent, "PindianEvent", TriggerEvent::klass())
QD_TIMING_CLASS(StartPindian, "qd.StartPindian", PindianEvent())
QD_TIMING_CLASS(PindianCardsDisplaying, "qd.PindianCardsDisplaying", PindianEvent())
QD_TIMING_CLASS(PindianCardsDisplayed, "qd.PindianCardsDisplayed", PindianEvent())
QD_TIMING_CLASS(PindianFinished, "qd.PindianFinished", PindianEvent())
QD_TIMING_CLASS(SinglePindianEvent, "SinglePindianEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PindianResultConfirmed, "qd.PindianResultConfirmed", SinglePindianEvent())

}  // namespace qd
