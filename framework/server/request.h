// Request: one question put at once to one or more seats of a server room:
// packets through the controlling connections, polling on every resume, the
// race for n positive answers, time-outs with the waste count and the kick,
// the computer players' one pass, default replies and the luck-card re-ask.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class NativeServerPlayer;
class ServerPlayerBase;
class ServerRoomBase;
class TriggerEventClass;

// The timing points around every request, fired refresh-only with the
// request as data.
const TriggerEventClass& BeforeRequestAsk();
const TriggerEventClass& AfterRequestAsk();

// A test breakpoint (an entry [seat id, command, breakpoint] of the room tag
// "__test_breakpoints"): the room yields before polling the seat when the
// predicate accepts the seat's payload.
class RequestBreakpoint : public Object {
 public:
  explicit RequestBreakpoint(std::function<bool(const Value& payload)> accepts)
      : accepts(std::move(accepts)) {}
  std::function<bool(const Value& payload)> accepts;
};

class Request : public Object {
 public:
  // Checks one reply (decoded, never "__cancel"): nullopt when valid, else
  // the reason.
  using Validator = std::function<std::optional<std::string>(const Value& reply)>;

  // The initial luck-card offer: what the request calls when a seat uses
  // one, and each asked seat's entry.
  struct LuckEntry {
    int64_t luckTime = 0;
    int64_t num = 0;
    std::optional<std::vector<int64_t>> fix_ids;
    std::vector<int64_t> cards;
  };
  struct LuckData {
    std::function<std::vector<int64_t>(ServerRoomBase& room, ServerPlayerBase& seat, int64_t num,
                                       const std::optional<std::vector<int64_t>>& fix_ids)>
        drawInit;
    std::function<void(ServerRoomBase& room, ServerPlayerBase& seat)> discardInit;
    std::map<int64_t, LuckEntry> entries;
  };

  // `players` must not be empty; n defaults to their count. The room is
  // the first seat's; the time-out the room's.
  Request(std::span<ServerPlayerBase* const> players, std::string command,
          std::optional<int> n = std::nullopt);
  Request(ServerPlayerBase& player, std::string command, std::optional<int> n = std::nullopt);
  ~Request() override;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  ServerRoomBase* room;
  std::vector<ServerPlayerBase*> players;
  std::string command;
  int n;
  std::map<int64_t, Value> data;
  std::map<int64_t, Value> default_reply;
  // Milliseconds, rounded up, at construction.
  int64_t timestamp;
  // Seconds.
  int timeout;
  bool send_encode = true;
  // Kept for callers; every reply is decoded alike.
  bool receive_decode = true;
  std::optional<std::vector<ServerPlayerBase*>> focus_players;
  std::optional<std::string> focus_text;
  bool accept_cancel = false;
  std::optional<LuckData> luck_data;

  std::map<int64_t, Value> result;
  std::vector<ServerPlayerBase*> winners;
  std::vector<ServerPlayerBase*> overtimes;
  // Host clock in microseconds when the computer players were let in.
  std::optional<int64_t> ai_start_time;
  // Whether the connection was online when its packet was sent.
  std::map<const NativeServerPlayer*, bool> send_success;
  // Seats whose packets wait until the connection has answered.
  std::map<const NativeServerPlayer*, std::deque<int64_t>> pending_requests;
  bool _asked = false;

  void setData(const ServerPlayerBase& seat, Value payload);
  void setDefaultReply(const ServerPlayerBase& seat, Value reply);
  // The asking method's check of the seat's replies, run at poll time on
  // every reply before the race counts it.
  void setValidator(const ServerPlayerBase& seat, Validator validator);

  // Runs the whole exchange inside the room's coroutine; once only.
  void ask();
  // The seat's result, asking first when not yet asked.
  Value getResult(const ServerPlayerBase& seat);

  // (Re)sends one seat's packet; a reconnect uses it too.
  void _sendPacket(ServerPlayerBase& seat);
  // Whether the seat is asked here and has no result yet.
  bool waitsFor(const ServerPlayerBase& seat) const;

  // "<Request 'command'>".
  std::string toString() const override;

 private:
  // One poll of one seat: not ready, or the reply as the race takes it
  // ("__cancel" included); a reply that does not decode is `noAnswer`: the
  // seat is done and takes its default reply.
  struct Poll {
    bool ready = false;
    bool noAnswer = false;
    // Given by the seat's computer player, not a connection.
    bool fromAi = false;
    Value reply;
  };
  Poll checkReply(ServerPlayerBase& seat, bool useAi);
  // The reply of an online human, taken from the controlling connection.
  Poll humanReply(ServerPlayerBase& seat, NativeServerPlayer& connection);
  Poll aiReply(ServerPlayerBase& seat);
  // Runs the seat's validator: an invalid reply becomes "__cancel".
  void validate(ServerPlayerBase& seat, Poll& poll) const;
  void testBreakpoints(ServerPlayerBase& seat);
  bool sentOnline(const ServerPlayerBase& seat) const;
  void finish();

  std::map<int64_t, Validator> validators_;
};

// Whether a reply is a cancel: "__cancel" plain or CBOR-encoded.
bool isCancelReply(std::string_view reply);

}  // namespace qd
