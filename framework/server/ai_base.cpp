// The computer player's base: handler lookup and the reply it makes.
#include "framework/server/ai_base.h"

#include <fmt/format.h>

#include <utility>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/reply_text.h"
#include "framework/core/debug_log.h"
#include "framework/host/host_services.h"
#include "framework/server/server_player_base.h"

namespace qd {

AI::AI(ServerPlayerBase& seat) : room(RoomInstance()), player(&seat) {}

void AI::setHandler(std::string_view cmd, Handler handler) {
  // A second registration for a command replaces the first, so a derived constructor, which runs
  // after its base's, can override an inherited handler.
  handlers_.insert_or_assign(std::string(cmd), std::move(handler));
}

bool AI::hasHandler(std::string_view cmd) const { return handlers_.find(cmd) != handlers_.end(); }

Value AI::makeReply() {
  SelfGuard self(player);
  const int64_t start = hostServices().GetMicroSecond();
  Value reply(kCancelReply);
  auto it = handlers_.find(command);
  if (it != handlers_.end()) {
    // The handler runs in place inside the map, so it must not register its own command again
    // while it runs.
    Value answer = it->second(*this, data);
    // Only nil and empty text count as no answer; false, 0 or an empty list still goes back as the
    // reply.
    const bool empty = answer.isNil() || (answer.isText() && answer.asText().empty());
    if (!empty) reply = std::move(answer);
  }
  if (_debug) {
    // Microseconds become milliseconds: a difference of 1500 is logged as 1.50 ms.
    const double ms = static_cast<double>(hostServices().GetMicroSecond() - start) / 1000.0;
    verboseText(1, fmt::format("{}: {:.2f} ms, reply {}", command, ms, toJson(reply)));
  }
  return reply;
}

std::string AI::toString() const {
  return fmt::format("{}: {}", className(), player ? player->toString() : std::string("nil"));
}

}  // namespace qd
