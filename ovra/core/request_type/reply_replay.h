// The server's check of a reply to a request that has a request handler: the
// reply is replayed click by click through a fresh handler of that request,
// each click finding its element enabled, and is accepted only when the
// handler, pressing OK, builds the same reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/core/value.h"

namespace qd {

class AbstractRoom;
class Player;

// Why a reply was refused.
struct ReplayRefusal {
  std::string reason;
};

// The handler's own reply (the normalised form of the one replayed: ids as
// integers, keys in the handler's order; "__cancel" as it is), or a refusal.
using ReplayResult = std::variant<Value, ReplayRefusal>;

// Replays `reply` of `player` to the request `command` with the payload the
// player was sent. What the client sets around its handler (Self, the
// skill's extra data, the response pattern and reason, the widget's value,
// the room's current handler) is set for the replay and restored after it;
// the replay sends nothing. A reply of the wrong shape, or a content hook
// that fails while it is replayed, is a refusal; nothing is thrown.
ReplayResult replayReply(AbstractRoom& room, Player& player, std::string_view command,
                         const Value& payload, const Value& reply);

// The refusal reason of a replay, or none when the reply was accepted: the
// form a request's validator takes.
std::optional<std::string> replayRefusal(AbstractRoom& room, Player& player,
                                         std::string_view command, const Value& payload,
                                         const Value& reply);

}  // namespace qd
