// The server's check of a reply to a request that has a request handler: the
// reply is replayed click by click through a fresh handler of that request,
// each click finding its element enabled, and is accepted only when the
// handler, pressing OK, builds the same reply.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/value.h"
#include "ovra/core/abstract_room.h"

namespace qd {

class Card;
class Player;
class UiSink;

// What a client sets around its handler, for the scope's length: the room
// and Self, the response pattern and reason, no front-end, and for an
// active-skill request the skill's extra data. Every skill's request state
// (extra data, widget value and spec) comes back as it was, on every way
// out, so that a replay or a computer player's answer leaves nothing
// behind, also for skills whose buttons it pressed.
class ClientRequestScope {
 public:
  ClientRequestScope(AbstractRoom& room, Player& player, std::optional<std::string> pattern);
  // The asked skill's extra data is the request's, and its `skillName` the
  // response reason.
  void setSkillExtra(const std::string& skill, const Value& extra);
  ~ClientRequestScope();
  ClientRequestScope(const ClientRequestScope&) = delete;
  ClientRequestScope& operator=(const ClientRequestScope&) = delete;

 private:
  AbstractRoom& room_;
  RoomInstanceGuard roomGuard_;
  SelfGuard self_;
  std::map<std::string, AbstractRoom::SkillRequestState, std::less<>> states_;
  std::optional<std::string> pattern_;
  std::optional<std::string> reason_;
  UiSink* sink_;
};

// Why a reply was refused.
struct ReplayRefusal {
  std::string reason;
};

// The handler's own reply (the normalised form of the one replayed: ids as
// integers, keys in the handler's order; "__cancel" as it is), or a refusal.
using ReplayResult = std::variant<Value, ReplayRefusal>;

// A reply that names a use, decoded once from its wire form: a skill's use
// (the reply's card a map naming the skill and its subcards) or a card's
// (the card an id), with targets, the widget's value, a special use and the
// cards of a second choice. The validator of a use request decodes it; the
// asking method acts on the record it kept, never on the reply again.
struct UseReply {
  // Exactly one of the two is set.
  std::optional<std::string> skill;
  std::optional<int64_t> cardId;
  std::vector<int64_t> subcards;
  std::vector<int64_t> targets;
  // The widget's value; nil when the reply sets none.
  Value interaction;
  std::optional<std::string> special;
  // The second-choice objects in order; null for one that is not a card.
  std::vector<std::shared_ptr<Card>> cardObjs;
};

// The use a reply names, or why it names none. Bounded: a list of more than
// a few hundred ids or cards is refused before anything is read of it.
std::variant<UseReply, ReplayRefusal> decodeUseReply(const Value& reply);

// Replays a decoded use of `player` to the use request `command`
// ("AskForUseActiveSkill", "AskForResponseCard", "AskForUseCard" or
// "PlayCard") as replayReply does; the refusal reason, or none.
std::optional<std::string> replayUseRefusal(AbstractRoom& room, Player& player,
                                            std::string_view command, const Value& payload,
                                            const UseReply& use);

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
