// The reasons a card move gives. They live here because the framework's
// converters between reason texts and constants read them; the ruleset and
// content share the same names.
#pragma once

namespace qd {

enum MoveReason : int {
  ReasonJustMove = 1,
  ReasonDraw = 2,
  ReasonDiscard = 3,
  ReasonGive = 4,
  ReasonPut = 5,
  ReasonPutIntoDiscardPile = 6,
  ReasonPrey = 7,
  ReasonExchange = 8,
  ReasonUse = 9,
  ReasonResponse = 10,
  ReasonJudge = 11,
  ReasonRecast = 12,
  ReasonPindian = 13,
};

}  // namespace qd
