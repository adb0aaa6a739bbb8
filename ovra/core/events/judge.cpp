// The timing-class descriptors of the judge module.
#include "ovra/core/events/judge.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

QD_TIMING_CLASS(JudgeEvent, "JudgeEvent", TriggerEvent::klass())
QD_TIMING_CLASS(StartJudge, "qd.StartJudge", JudgeEvent())
QD_TIMING_CLASS(AskForRetrial, "qd.AskForRetrial", JudgeEvent())
QD_TIMING_CLASS(FinishRetrial, "qd.FinishRetrial", JudgeEvent())
QD_TIMING_CLASS(FinishJudge, "qd.FinishJudge", JudgeEvent())

}  // namespace qd
