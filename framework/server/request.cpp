// The request protocol: sending, polling, the race, time-outs, the computer
// players' pass, finishing with default replies, and the luck-card re-ask.
#include "framework/server/request.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/coroutine.h"
#include "framework/core/error.h"
#include "framework/core/pcall.h"
#include "framework/core/reply_text.h"
#include "framework/host/host_services.h"
#include "framework/server/ai_base.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "framework/server/trigger_event.h"

namespace qd {

namespace {

// Marks a seat in `result` that was still waiting when others had won. It is internal to the
// request: finish() replaces it with the seat's default reply.
constexpr std::string_view kFailedInRace = "__failed_in_race";
// Seconds of waiting after which a connection is kicked.
constexpr int64_t kTimeWasteKick = 70;
// The shortest time a request answered by computer players takes.
constexpr double kAiFloorMs = 800;

// The fraction is cut off, so the difference of two readings can be off by almost a second: from
// 10.9 s to 11.0 s counts as 1.
int64_t nowSeconds() { return hostServices().GetMicroSecond() / 1'000'000; }

bool isText(const Value& v, std::string_view text) { return v.isText() && v.asText() == text; }

// The connection's reply, or none while it has not come: the one place
// where the host's "no reply yet" text is read.
std::optional<std::string> takeReply(NativeServerPlayer& connection) {
  std::string reply = connection.waitForReply(0);
  if (reply == kNotReadyReply) return std::nullopt;
  return reply;
}

bool views(const ServerPlayerBase& seat, const NativeServerPlayer* connection) {
  return std::find(seat._observers.begin(), seat._observers.end(), connection) !=
         seat._observers.end();
}

}  // namespace

// Built at the first call and then shared, so every caller gets the same object and the class does
// not depend on the order in which static objects of different files are initialised.
const TriggerEventClass& BeforeRequestAsk() {
  static const TriggerEventClass k("qd.BeforeRequestAsk", TriggerEvent::klass());
  return k;
}

const TriggerEventClass& AfterRequestAsk() {
  static const TriggerEventClass k("qd.AfterRequestAsk", TriggerEvent::klass());
  return k;
}

// Takes the raw reply, before decoding, and accepts the cancel text both plain and as CBOR. The
// encoded form is computed once.
bool isCancelReply(std::string_view reply) {
  static const std::string encoded = encodeCbor(Value(std::string(kCancelReply)));
  return reply == kCancelReply || reply == encoded;
}

// The seats are copied, must not be empty, and the room is taken from the first. Without a count,
// n is the number of seats, so no one loses a race; a count of 1 lets the first positive reply
// win. The timestamp is rounded up to milliseconds: 1,234,001 µs gives 1235 and 1,234,000 µs gives
// 1234.
Request::Request(std::span<ServerPlayerBase* const> seats, std::string cmd,
                 std::optional<int> count)
    : players(seats.begin(), seats.end()), command(std::move(cmd)) {
  QD_CHECK(!players.empty());
  for (ServerPlayerBase* p : players) QD_CHECK(p != nullptr && p->room != nullptr);
  room = players.front()->room;
  n = count.value_or(static_cast<int>(players.size()));
  timeout = room->room->getTimeout();
  const int64_t us = hostServices().GetMicroSecond();
  timestamp = us / 1000 + (us % 1000 > 0 ? 1 : 0);
}

// The temporary array lives until the delegated constructor returns, which is long enough because
// that one copies the seats.
Request::Request(ServerPlayerBase& player, std::string cmd, std::optional<int> count)
    : Request(std::span<ServerPlayerBase* const>(std::array{&player}), std::move(cmd), count) {}

// The room holds plain pointers to its requests, so they must not outlive this object. The
// comparison keeps a newer request's entry intact.
Request::~Request() {
  if (room->current_request == this) room->current_request = nullptr;
  if (room->last_request == this) room->last_request = nullptr;
}

void Request::setData(const ServerPlayerBase& seat, Value payload) {
  data.insert_or_assign(seat.id(), std::move(payload));
}

void Request::setDefaultReply(const ServerPlayerBase& seat, Value reply) {
  default_reply.insert_or_assign(seat.id(), std::move(reply));
}

// A validator sees only real answers: validate() skips cancels and undecodable replies. An empty
// function counts as no validator.
void Request::setValidator(const ServerPlayerBase& seat, Validator validator) {
  validators_.insert_or_assign(seat.id(), std::move(validator));
}

std::string Request::toString() const { return fmt::format("<Request '{}'>", command); }

bool Request::waitsFor(const ServerPlayerBase& seat) const {
  return std::find(players.begin(), players.end(), &seat) != players.end() &&
         result.find(seat.id()) == result.end();
}

// The flag belongs to the connection, not the seat, so seats played over one connection share it.
// It is false as long as nothing has been sent to that connection.
bool Request::sentOnline(const ServerPlayerBase& seat) const {
  auto it = send_success.find(seat.serverplayer);
  return it != send_success.end() && it->second;
}

// A connection handles one packet at a time. While it is thinking, the seat's id is queued and
// humanReply() sends its packet once the current one is answered.
void Request::_sendPacket(ServerPlayerBase& seat) {
  NativeServerPlayer* connection = seat.serverplayer;
  QD_CHECK(connection != nullptr);
  if (connection->thinking()) {
    pending_requests[connection].push_back(seat.id());
    return;
  }
  // One connection may play several seats. The client has to be told which seat it now is before
  // the request arrives, so the view changes first.
  if (!views(seat, connection)) {
    if (ServerPlayerBase* from = room->switchView(*connection, seat)) {
      connection->doNotify("ChangeSelf", encodeCbor(Value(seat.id())));
      room->viewSwitched(*connection, from, seat);
    }
  }
  auto it = data.find(seat.id());
  const Value none;
  const Value& payload = it == data.end() ? none : it->second;
  // Unencoded payloads are texts; anything else still needs bytes.
  const std::string bytes =
      (!send_encode && payload.isText()) ? payload.asText() : encodeCbor(payload);
  // The state at the moment of sending is what counts later. A player who was offline here and
  // comes back during the request is still treated as not reached, and a computer player may
  // answer for the seat.
  send_success[connection] = connection->getState() == Player_Online;
  connection->doRequest(command, bytes, timeout, timestamp);
  connection->setThinking(true);
}

// An entry is a list of seat id, command and breakpoint object; entries of another shape are
// skipped. A breakpoint without an `accepts` test matches any payload.
void Request::testBreakpoints(ServerPlayerBase& seat) {
  const Value tag = room->getTag("__test_breakpoints");
  if (!tag.isList()) return;
  ValueList& entries = tag.asList();
  auto it = data.find(seat.id());
  const Value payload = it == data.end() ? Value() : it->second;
  for (auto e = entries.begin(); e != entries.end(); ++e) {
    if (!e->isList() || e->size() < 3) continue;
    const Value seatId = e->at(0);
    const Value cmd = e->at(1);
    auto* bp =
        dynamic_cast<RequestBreakpoint*>(e->at(2).isObject() ? e->at(2).asObject() : nullptr);
    if (!seatId.isInt() || seatId.asInt() != seat.id() || !isText(cmd, command) || !bp) continue;
    if (bp->accepts && !bp->accepts(payload)) continue;
    // Removed before the yield, so that a breakpoint stops the room once and the iterator is not
    // used after other code has run.
    entries.erase(e);
    room->yield();
    return;
  }
}

// A default Poll means "not ready" and keeps the seat waiting. Otherwise the reply is a value, a
// cancel, or noAnswer when it cannot be decoded.
Request::Poll Request::humanReply(ServerPlayerBase& seat, NativeServerPlayer& connection) {
  // Moved away to answer for another seat: this seat's packet is not shown.
  if (!views(seat, &connection)) return {};
  std::optional<std::string> taken = takeReply(connection);
  if (!taken) return {};
  const std::string& reply = *taken;
  // This must come before the sends below: _sendPacket() would queue the packet of a connection
  // that is still thinking instead of sending it.
  connection.setThinking(false);
  // An empty reply is a cancel; it must not count as using a luck card.
  const bool cancel = reply.empty() || isCancelReply(reply);
  // With luckTime 2, the first confirming reply lowers it to 1, redraws and asks again, so the
  // seat stays waiting. The second lowers it to 0, redraws and falls through as the final reply. A
  // cancel keeps the current cards and ends the asking.
  if (luck_data) {
    auto entry = luck_data->entries.find(seat.id());
    if (!cancel && entry != luck_data->entries.end()) {
      LuckEntry& luck = entry->second;
      --luck.luckTime;
      if (luck_data->discardInit) luck_data->discardInit(*room, seat);
      if (luck_data->drawInit)
        luck.cards = luck_data->drawInit(*room, seat, luck.num, luck.fix_ids);
      if (luck.luckTime > 0) {
        setData(seat, Value::list(
                          {"AskForLuckCard", fmt::format("#AskForLuckCard:::{}", luck.luckTime)}));
        // Timeout and timestamp are unchanged, so asking again does not give the player more time.
        _sendPacket(seat);
        return {};
      }
    }
  }
  // The connection answered: a seat waiting behind this one gets its packet.
  auto pending = pending_requests.find(&connection);
  if (pending != pending_requests.end() && !pending->second.empty()) {
    const int64_t next = pending->second.front();
    pending->second.pop_front();
    if (ServerPlayerBase* nextSeat = room->findSeat(next)) _sendPacket(*nextSeat);
  }
  if (cancel) return {.ready = true, .reply = Value(std::string(kCancelReply))};
  std::optional<Value> decoded = decodeCbor(reply);
  if (!decoded) {
    hostServices().qWarning(fmt::format("Undecodable reply to {} from seat {}: taken as no answer",
                                        command, seat.id()));
    return {.ready = true, .noAnswer = true, .reply = Value()};
  }
  // An empty text inside the encoding is a cancel as well, as the empty raw reply is above.
  if (isText(*decoded, "")) *decoded = Value(std::string(kCancelReply));
  return {.ready = true, .reply = std::move(*decoded)};
}

// The computer player gets command and payload anew at each poll. If it is missing, fails or is
// not ready, the seat has no result, and finish() supplies the default.
Request::Poll Request::aiReply(ServerPlayerBase& seat) {
  if (!seat.ai) return {};
  AI& ai = *seat.ai;
  ai.command = command;
  auto it = data.find(seat.id());
  ai.data = it == data.end() ? Value() : it->second;
  std::optional<Value> reply = Pcall([&ai] { return ai.makeReply(); });
  if (!reply) return {};
  if (isText(*reply, kNotReadyReply)) return {};
  if (isText(*reply, "")) *reply = Value(std::string(kCancelReply));
  return {.ready = true, .fromAi = true, .reply = std::move(*reply)};
}

// The outer optional is empty when the validator itself failed, the inner one when the reply is
// valid. Both a failure and a given reason turn the reply into a cancel, so the seat cannot win
// with it. Rejected replies of computer players are also counted on the room.
void Request::validate(ServerPlayerBase& seat, Poll& poll) const {
  if (!poll.ready || poll.noAnswer || isText(poll.reply, kCancelReply)) return;
  auto it = validators_.find(seat.id());
  if (it == validators_.end() || !it->second) return;
  const Validator& check = it->second;
  const Value& reply = poll.reply;
  std::optional<std::optional<std::string>> verdict = Pcall([&] { return check(reply); });
  std::optional<std::string> reason =
      verdict ? *verdict : std::optional<std::string>("the validator failed");
  if (!reason) return;
  hostServices().qWarning(
      fmt::format("Invalid reply to {} from seat {}: {}", command, seat.id(), *reason));
  if (poll.fromAi) ++room->rejected_ai_replies;
  poll.reply = Value(std::string(kCancelReply));
}

Request::Poll Request::checkReply(ServerPlayerBase& seat, bool useAi) {
  Coroutine::safePoint();
  testBreakpoints(seat);
  NativeServerPlayer* connection = seat.serverplayer;
  Poll poll;
  // A human is read only if online now and also when the packet went out. Everyone else falls to
  // the computer player, and only once ask() has allowed that through useAi.
  if (connection && connection->getState() == Player_Online && sentOnline(seat)) {
    poll = humanReply(seat, *connection);
  } else {
    room->checkNoHuman();
    if (useAi) poll = aiReply(seat);
  }
  validate(seat, poll);
  return poll;
}

// Sends the packets, then loops: drop seats that ran out of time, poll the rest, and suspend the
// room if nothing changed. It ends when nobody is waiting, n seats have won, the computer players
// have had their pass, or someone surrendered; finish() then completes the results. A second call
// does nothing.
void Request::ask() {
  if (_asked) return;
  ++room->requests_asked;
  room->current_request = this;
  NativeRoom& native = *room->room;
  // Half a second past the timeout, so that the clock check agrees when the timer wakes the room:
  // with 15 s it is set to 15500 ms, when at least 15 whole seconds have been counted.
  native.setRequestTimer(timeout * 1000 + 500);
  // Inline for the seats a room can hold: a request is asked several times a turn.
  boost::container::small_vector<ServerPlayerBase*, 10> waiting(players.begin(), players.end());
  const int64_t start = nowSeconds();
  std::string reason = "unknown";

  // A flag left set by an earlier request would make _sendPacket() queue the first packet instead
  // of sending it.
  for (ServerPlayerBase* p : players) p->serverplayer->setThinking(false);
  {
    boost::container::small_vector<PlayerBase*, 10> focus;
    for (ServerPlayerBase* p : focus_players ? *focus_players : players) focus.push_back(p);
    room->notifyMoveFocus(std::span<PlayerBase* const>(focus.data(), focus.size()),
                          focus_text ? *focus_text : command,
                          static_cast<int64_t>(std::floor(timeout * 1000.0)));
  }
  if (room->logic) {
    // Runs before the packets are built, so a payload changed by a handler still reaches the
    // client.
    room->logic->trigger(BeforeRequestAsk(), nullptr, Value::ref(this), {.refresh_only = true});
  }
  for (ServerPlayerBase* p : waiting) _sendPacket(*p);

  const auto won = [this] { return static_cast<int>(winners.size()) >= n; };
  for (;;) {
    bool changed = false;
    if (room->hasSurrendered) break;

    const int64_t elapsed = nowSeconds() - start;
    const bool timeUp = timeout - elapsed <= 0;
    if (timeUp || reason == "request_timer") {
      // Goes backwards because erasing an element shifts only those after it, which have been
      // visited already.
      for (size_t i = waiting.size(); i-- > 0;) {
        ServerPlayerBase* p = waiting[i];
        if (timeUp) {
          overtimes.push_back(p);
          // The waste adds up over requests: after 30 s and 30 s, another 15 s makes 75, which
          // reaches the limit of 70 and kicks an online player. A positive reply sets it back to
          // 0.
          p->_timewaste_count += elapsed;
          if (p->_timewaste_count >= kTimeWasteKick &&
              p->serverplayer->getState() == Player_Online) {
            p->_timewaste_count = 0;
            p->serverplayer->emitKick();
          }
        }
        // The others stay, so that their computer players can still answer.
        if (sentOnline(*p)) waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }

    // This is also true for an empty list, so the loop ends once every seat has been dropped for
    // time.
    const bool noHumanLeft = std::all_of(waiting.begin(), waiting.end(), [this](auto* p) {
      return p->serverplayer->getState() != Player_Online || !sentOnline(*p);
    });
    // Setting this lets computer players answer in the polls below and makes this round the last.
    // It is also the start from which finish() measures their minimum time.
    if (noHumanLeft) ai_start_time = hostServices().GetMicroSecond();

    if (timeout > 0) {
      // Later seats are polled first, so if several replies are there in the same round of a race
      // for one, the seat furthest back wins.
      for (size_t i = waiting.size(); i-- > 0;) {
        ServerPlayerBase* p = waiting[i];
        Poll poll = checkReply(*p, ai_start_time.has_value());
        if (!poll.ready) continue;
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        if (poll.noAnswer) continue;
        // Worked out before the reply is moved into `result`. A cancel is recorded and ends the
        // seat's wait, but without accept_cancel it does not count towards n, so the others can
        // still win.
        const bool positive = accept_cancel || !isText(poll.reply, kCancelReply);
        result.insert_or_assign(p->id(), std::move(poll.reply));
        if (!positive) continue;
        p->_timewaste_count = 0;
        winners.push_back(p);
        if (won()) {
          for (ServerPlayerBase* loser : waiting) {
            if (!result.count(loser->id())) result.emplace(loser->id(), std::string(kFailedInRace));
          }
          waiting.clear();
          break;
        }
      }
    }

    if (waiting.empty() || won() || ai_start_time) break;
    // After progress the loop runs again at once, since a reply may have let a queued packet go
    // out. Otherwise the room sleeps until the host resumes it. With delays disabled, an idle
    // round acts as if the timer had fired, which drops the seats that were reached online.
    if (!changed) {
      if (room->_test_disable_delay) {
        reason = "request_timer";
      } else {
        reason = room->yield().value_or("");
      }
    }
  }

  // Removed before finish(), which may wait in a delay of its own.
  native.destroyRequestTimer();
  finish();
  _asked = true;
  if (!room->hasSurrendered && room->logic) {
    room->logic->trigger(AfterRequestAsk(), nullptr, Value::ref(this), {.refresh_only = true});
  }
}

// Gives every asked seat a final result. Missing replies and lost races become the default, which
// is an empty text if none was set; a cancel becomes an empty text under accept_cancel and the
// default otherwise. Real answers stay as they are.
void Request::finish() {
  room->checkSurrender();
  const auto fallback = [this](int64_t id) {
    auto it = default_reply.find(id);
    return it == default_reply.end() ? Value(std::string()) : it->second;
  };
  for (ServerPlayerBase* p : players) {
    p->serverplayer->setThinking(false);
    auto it = result.find(p->id());
    if (it == result.end()) {
      result.emplace(p->id(), fallback(p->id()));
    } else if (isText(it->second, kFailedInRace)) {
      // A seat beaten in the race may still have the request open on its client, so it is told to
      // close it.
      p->doNotify("CancelRequest", Value(std::string()));
      it->second = fallback(p->id());
    } else if (isText(it->second, kCancelReply)) {
      it->second = accept_cancel ? Value(std::string()) : fallback(p->id());
    }
  }
  room->current_request = nullptr;
  room->last_request = this;

  const bool someoneOffline = std::any_of(send_success.begin(), send_success.end(),
                                          [](const auto& entry) { return !entry.second; });
  // Keeps computer players from answering at once. If their pass took 200 ms, the room waits
  // another 600; after 900 ms the rest is negative and there is no wait. Without a seat that was
  // offline at sending, nothing is added.
  if (ai_start_time && someoneOffline) {
    const double ms =
        kAiFloorMs - static_cast<double>(hostServices().GetMicroSecond() - *ai_start_time) / 1000.0;
    if (ms > 0) room->delay(ms);
  }
}

// The first call runs the whole request and so may suspend the room; later ones only look up. A
// seat that was not asked gives nil.
Value Request::getResult(const ServerPlayerBase& seat) {
  if (!_asked) ask();
  auto it = result.find(seat.id());
  return it == result.end() ? Value() : it->second;
}

}  // namespace qd
