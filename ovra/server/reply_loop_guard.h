// The end of a request's repeat loop that a reply keeps going without
// effect: a computer player that rebuilds the same refused answer would
// otherwise be asked for ever.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

class ReplyLoopGuard {
 public:
  // Three rounds in a row with the identical reply from one seat, or ten
  // rounds in all that started no game event.
  static constexpr int kSameInRow = 3;
  static constexpr int kIdleRounds = 10;

  // Counts a round whose reply did not end the loop; true when the loop is
  // to end as no answer.
  bool exhausted(int64_t seatId, const Value& reply, bool startedEvent) {
    if (sameRow_ > 0 && seatId == lastSeat_ && reply == lastReply_) {
      ++sameRow_;
    } else {
      sameRow_ = 1;
      lastSeat_ = seatId;
      lastReply_ = reply;
    }
    if (!startedEvent) ++idle_;
    why_ = sameRow_ >= kSameInRow ? "the same reply three times in a row"
                                  : "ten replies that did nothing";
    return sameRow_ >= kSameInRow || idle_ >= kIdleRounds;
  }
  // The warning that names the request and the seat.
  std::string warning(std::string_view command, int64_t seatId) const {
    return fmt::format("Request {} to seat {} ends as no answer: {}", command, seatId, why_);
  }

 private:
  int sameRow_ = 0;
  int idle_ = 0;
  int64_t lastSeat_ = 0;
  Value lastReply_;
  std::string_view why_;
};

}  // namespace qd
