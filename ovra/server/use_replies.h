// The checked use replies of one request: the validator of each asked seat
// decodes a reply once, replays the decoded use through a fresh handler and
// keeps it when accepted; the asking method acts on the kept record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/server/request.h"
#include "ovra/core/request_type/reply_replay.h"

namespace qd {

class UseReplies {
 public:
  // The validator of `seatId`'s replies; `replay` (a callable taking the
  // decoded `const UseReply&`) gives the refusal reason, or none. Kept in
  // the one validator made, not wrapped again. It refers to this object,
  // which must outlive the request.
  template <typename Replay>
  Request::Validator validator(int64_t seatId, Replay replay) {
    return [this, seatId, replay = std::move(replay)](const Value& reply)
               -> std::optional<std::string> {
      forget(seatId);
      std::variant<UseReply, ReplayRefusal> decoded = decodeUseReply(reply);
      if (auto* refusal = std::get_if<ReplayRefusal>(&decoded)) return std::move(refusal->reason);
      if (std::optional<std::string> refusal = replay(std::get<UseReply>(decoded))) return refusal;
      accepted_.emplace_back(seatId, std::move(std::get<UseReply>(decoded)));
      return std::nullopt;
    };
  }

  // The use of the seat's accepted reply, or null when it gave none.
  const UseReply* accepted(int64_t seatId) const {
    for (const auto& [id, use] : accepted_)
      if (id == seatId) return &use;
    return nullptr;
  }

 private:
  void forget(int64_t seatId) {
    std::erase_if(accepted_, [seatId](const auto& entry) { return entry.first == seatId; });
  }

  // At most one entry per seat; a request asks at most ten.
  std::vector<std::pair<int64_t, UseReply>> accepted_;
};

}  // namespace qd
