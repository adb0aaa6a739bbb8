// The child-process entry: the child's host services, the inbound methods
// and the start order of `quendrel rpc`.
#include "framework/server/rpc/rpc_main.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "framework/core/codec.h"
#include "framework/server/rpc/proxies.h"
#include "framework/server/rpc/watchdog.h"
#include "framework/server/scheduler.h"
#include "framework/server/server_room_base.h"

namespace qd::rpc {

// ---- host services ----

ChildHostServices::ChildHostServices(Caller& caller)
    : caller_(&caller), local_(LocalHostOptions{.log = stderr, .out = stderr}) {}

// A level outside the four cases goes out as "qDebug". The answer is dropped, so the caller never
// learns whether the line arrived.
void ChildHostServices::log(LogLevel level, std::string_view text) {
  const char* method = "qDebug";
  switch (level) {
    case LogLevel::Debug: method = "qDebug"; break;
    case LogLevel::Info: method = "qInfo"; break;
    case LogLevel::Warning: method = "qWarning"; break;
    case LogLevel::Critical: method = "qCritical"; break;
  }
  (void)caller_->call(method, ValueList{Value(text)});
}

void ChildHostServices::print(std::string_view text) {
  (void)caller_->call("print", ValueList{Value(text)});
}

// Only an unset variable gives "[]"; a set one is returned unparsed, even when it is empty.
std::string ChildHostServices::GetDisabledPacks() {
  const char* packs = std::getenv(kDisabledPacksVariable);
  return packs ? std::string(packs) : std::string("[]");
}

// ---- inbound methods ----

namespace {

// Drops the fraction, so 3.9 gives 3. The range test must come before the cast, because converting
// a double that does not fit an int is undefined: 2147483647 passes, 2147483648 is refused.
int intParam(const Value& params, size_t i) {
  const Value v = params.at(i);
  if (!v.isNumeric()) throw MethodFailure();
  const double d = v.asNumber();
  if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) throw MethodFailure();
  return static_cast<int>(d);
}

Value paramAt(const Value& params, size_t i) {
  return params.isList() && i < params.size() ? params.at(i) : Value();
}

// The host room that the running room of that id holds.
RoomProxy& hostRoom(int id) {
  RoomBase* base = GetRoom(id);
  // The cast of a null pointer gives null, so an unknown room and a room of another type both
  // enter the next branch, where base tells them apart.
  auto* room = dynamic_cast<ServerRoomBase*>(base);
  if (!room) {
    if (base) throw MethodFailure(std::string(kInternalError), Value("The request room holds no host room"));
    throw MethodFailure(std::string(kInternalError), Value("Room not found"));
  }
  auto* proxy = dynamic_cast<RoomProxy*>(room->room);
  if (!proxy) throw MethodFailure(std::string(kInternalError), Value("Room not found"));
  return *proxy;
}

bool roomIsRunning(int id) {
  ServerRoomBase* room = scheduler().runningRoom(id);
  return room && room->busy();
}

}  // namespace

// The handlers stored in the link's table capture this object, so it must stay in place for as
// long as the link can dispatch to them.
Dispatchers::Dispatchers(Link& link) : link_(&link) {
  MethodTable& m = link.methods();
  m["ping"] = [](const Value&) { return ValueList{Value("PONG")}; };
  m["bye"] = [this](const Value&) {
    link_->finish();
    return ValueList{Value("Goodbye")};
  };
  m["ResumeRoom"] = [this](const Value& params) {
    const Value first = paramAt(params, 0);
    // Tested first because paramAt gives nil for a missing parameter; intParam then reads an
    // element known to exist.
    if (!first.isNumeric()) throw MethodFailure();
    const int id = intParam(params, 0);
    const Value r = paramAt(params, 1);
    std::optional<std::string> reason;
    // A text passes unchanged, nil means no reason, and any other value becomes its JSON text, so
    // true arrives as "true".
    if (r.isText()) {
      reason = r.asText();
    } else if (!r.isNil()) {
      reason = toJson(r);
    }
    if (roomIsRunning(id)) {
      // Never into the running game: after its resume returns.
      deferred_.emplace_back(id, std::move(reason));
      return ValueList{Value(false)};
    }
    bool over = false;
    // Kept as a flag so that the waiting resumes get their turn even when this one threw; the
    // error is answered after them.
    bool failed = false;
    try {
      over = ResumeRoom(id, reason);
    } catch (const std::exception&) {
      failed = true;
    }
    // Outside the handler: the deferred resumes switch into rooms.
    runDeferred();
    if (failed) throw MethodFailure(std::string(kInternalError));
    return ValueList{Value(over)};
  };
  m["HandleRequest"] = [this](const Value& params) {
    const Value text = paramAt(params, 0);
    if (!text.isText()) throw MethodFailure();
    bool failed = false;
    try {
      HandleRequest(text.asText());
    } catch (const std::exception&) {
      failed = true;
    }
    runDeferred();
    if (failed) throw MethodFailure(std::string(kInternalError), Value("internal_error"));
    return ValueList{Value(true)};
  };
  m["SetPlayerState"] = [](const Value& params) {
    const int roomId = intParam(params, 0);
    const int playerId = intParam(params, 1);
    const int state = intParam(params, 2);
    // Both ends of the range are allowed. Only the child's copy changes, and only among the room's
    // players: an id held just by an observer is answered "Player not found".
    if (state < Player_Invalid || state > Player_Offline) throw MethodFailure();
    PlayerProxy* player = hostRoom(roomId).findPlayer(playerId);
    if (!player) throw MethodFailure(std::string(kInternalError), Value("Player not found"));
    player->setState(static_cast<PlayerState>(state));
    return ValueList{Value(true)};
  };
  m["AddObserver"] = [this](const Value& params) {
    const int roomId = intParam(params, 0);
    const Value text = paramAt(params, 1);
    if (!text.isText()) throw MethodFailure();
    // A refused record: invalid params, the refusal as the error's data.
    std::variant<Value, std::string> record = readRecord(text, link_->framing());
    if (auto* refusal = std::get_if<std::string>(&record))
      throw MethodFailure(std::string(kInvalidParams), Value(*refusal));
    // Looked up only once the record is accepted, so a bad record for an unknown room is still
    // answered as invalid params.
    RoomProxy& room = hostRoom(roomId);
    room.addObserver(std::make_unique<PlayerProxy>(std::get<Value>(record), *link_));
    return ValueList{Value(true)};
  };
  m["RemoveObserver"] = [](const Value& params) {
    const int roomId = intParam(params, 0);
    const int playerId = intParam(params, 1);
    if (!hostRoom(roomId).removeObserver(playerId)) {
      throw MethodFailure(std::string(kInternalError), Value("Player not found"));
    }
    return ValueList{Value(true)};
  };
}

void Dispatchers::runDeferred() {
  // A deferred resume can make calls during which another inbound method gets here; that inner run
  // leaves at once and its entries stay queued.
  if (draining_) return;
  draining_ = true;
  // Lowers the flag on every way out, exceptions included; left raised, it would block all later
  // runs.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{draining_};
  // The count is fixed at the start, so a room that is still running cannot keep the loop
  // spinning. With rooms 5 and 7 queued and 5 running, 5 goes to the back, 7 is resumed, and 5
  // waits for the next run.
  for (size_t n = deferred_.size(); n > 0 && !deferred_.empty(); --n) {
    auto [id, reason] = std::move(deferred_.front());
    deferred_.pop_front();
    if (roomIsRunning(id)) {
      deferred_.emplace_back(id, std::move(reason));
      continue;
    }
    std::optional<std::string> failure;
    try {
      (void)ResumeRoom(id, reason);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // The warning is a call to the parent, which may resume rooms meanwhile.
    if (failure) hostServices().qWarning("deferred resume failed: " + *failure);
  }
}

// ---- entry ----

int runRpcChild(StartupOptions options) {
  const Framing framing = framingFromEnvironment();
  // A parent that closed its end makes writes fail rather than end the child.
  ::signal(SIGPIPE, SIG_IGN);
  // Standard output is taken before start-up, so whatever start-up code prints lands on standard
  // error and not among the protocol bytes.
  FdTransport transport(STDIN_FILENO, takeStandardOutput());
  return serveChild(std::move(options), transport, framing);
}

// Locals are destroyed in reverse order: the link outlives what calls through it, and the proxies
// outlive the scheduler set up with them.
int serveChild(StartupOptions options, Transport& transport, Framing framing) {
  Link link(framing, transport);
  ChildHostServices host(link);
  ScopedHostServices hostGuard(host);
  Dispatchers dispatchers(link);

  options.host = &host;
  std::unique_ptr<Instance> instance;
  std::optional<std::string> failure;
  try {
    instance = startup(std::move(options));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) {
    host.qCritical("start-up failed: " + *failure);
    return 1;
  }
  RoomThreadProxy thread(link);
  ServerProxy server(link);
  Scheduler childScheduler;
  ScopedScheduler schedulerGuard(childScheduler);
  childScheduler.load();
  Watchdog watchdog;

  InitScheduler(thread, server);
  // Sent only once the scheduler has its proxies and the watchdog is installed, so rooms can be
  // resumed as soon as the parent reacts.
  link.notify("hello", ValueList{Value("world")});
  link.serve();
  return link.broken() ? 1 : 0;
}

}  // namespace qd::rpc
