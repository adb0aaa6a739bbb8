// The timing-class descriptors of the movecard module.
#include "ovra/core/events/movecard.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

// Defines the move and draw descriptors, each built on the first call of its function. A point's
// initialiser calls its family function, so the family exists first.
QD_TIMING_CLASS(MoveCardsEvent, "MoveCardsEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeCardsMove, "qd.BeforeCardsMove", MoveCardsEvent())
QD_TIMING_CLASS(AfterCardsMove, "qd.AfterCardsMove", MoveCardsEvent())
QD_TIMING_CLASS(DrawEvent, "DrawEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeDrawCard, "qd.BeforeDrawCard", DrawEvent())

}  // namespace qd
