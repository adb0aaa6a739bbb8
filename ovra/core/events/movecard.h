// Timing points of card moves and draws, and their families; their records
// come with their executors.
#pragma once

namespace qd {

class TriggerEventClass;

// The family of qd.BeforeCardsMove, qd.AfterCardsMove.
const TriggerEventClass& MoveCardsEvent();
const TriggerEventClass& BeforeCardsMove();
const TriggerEventClass& AfterCardsMove();
// The family of qd.BeforeDrawCard.
const TriggerEventClass& DrawEvent();
const TriggerEventClass& BeforeDrawCard();

}  // namespace qd
