// Timing points of judgements and their family; its record comes with its
// executor.
#pragma once

namespace qd {

class TriggerEventClass;

// The family of qd.StartJudge, qd.AskForRetrial, qd.FinishRetrial, qd.FinishJudge.
const TriggerEventClass& JudgeEvent();
const TriggerEventClass& StartJudge();
const TriggerEventClass& AskForRetrial();
const TriggerEventClass& FinishRetrial();
const TriggerEventClass& FinishJudge();

}  // namespace qd
