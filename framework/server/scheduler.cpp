// The scheduler's loading, the pseudo-room's room and task creation, message
// dispatch, resumes with the teardown of ended rooms and tasks, and the
// process's entry points.
#include "framework/server/scheduler.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <utility>

#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/pcall.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"
#include "framework/server/game_event.h"
#include "framework/server/lobby_task.h"
#include "framework/startup.h"

namespace qd {

namespace {

// A signed decimal integer filling the whole text; nullopt otherwise.
std::optional<int64_t> parseInteger(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, so a leading plus is stripped here. "+7" gives
  // 7.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // A lone "+" is empty by now, and "+-7" would otherwise be read as -7; both are refused.
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping early means trailing characters, as in "12x". A number too large for 64 bits sets the
  // error code, so it is refused rather than clipped.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Ids are parsed as 64-bit values but the maps are keyed by int; checking first keeps a large id
// from being narrowed onto another room's number.
bool fitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// Built on first use and never erased from, so pointers to the classes stay good. The transparent
// comparator lets a string_view be looked up without making a string.
std::map<std::string, std::unique_ptr<EventClass>, std::less<>>& customEventClasses() {
  static std::map<std::string, std::unique_ptr<EventClass>, std::less<>> classes;
  return classes;
}

// A name already known keeps its EventClass object and only has its steps replaced, so pointers
// handed out earlier see the new steps. With two specs of one name, the later wins.
void makeCustomEventClass(const CustomEventSpec& spec) {
  auto& classes = customEventClasses();
  auto it = classes.find(spec.name);
  if (it == classes.end()) {
    it = classes.emplace(spec.name, std::make_unique<EventClass>(spec.name, &GameEvent::klass()))
             .first;
  }
  EventClass& klass = *it->second;
  // All four are assigned even when empty: a step left out of the new spec also clears the one an
  // earlier spec gave.
  klass.prepare_func = spec.p;
  klass.main_func = spec.m;
  klass.clear_func = spec.c;
  klass.exit_func = spec.e;
}

constexpr std::string_view kBanner[] = {
    "",
    R"(  ___   _   _  _____  _   _  ____   ____   _____  _     )",
    R"( / _ \ | | | || ____|| \ | ||  _ \ |  _ \ | ____|| |    )",
    R"(| | | || | | ||  _|  |  \| || | | || |_) ||  _|  | |    )",
    R"(| |_| || |_| || |___ | |\  || |_| ||  _ < | |___ | |___ )",
    R"( \__\_\ \___/ |_____||_| \_||____/ |_| \_\|_____||_____|)",
    "",
    "  Three kingdoms, one table, every card in its place.",
    "",
    "Git: https://quendrel.example/git",
    "Doc: https://quendrel.example/doc",
};

Scheduler* gInstalled = nullptr;

}  // namespace

const EventClass* customEventClass(std::string_view name) {
  auto& classes = customEventClasses();
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : it->second.get();
}

// ---- the pseudo-room ----

RequestRoom::RequestRoom(Scheduler& scheduler) : scheduler_(&scheduler) {
  // For "-1,5,newroom" the sender field, 5, is the id of the room to create. The room is resumed
  // at once, but only if registerRoom entered it, so a repeated message does not resume a game
  // already running.
  callbacks.emplace("newroom", [](RequestRoom& r, int64_t roomId, std::span<const std::string>) {
    if (!fitsInt(roomId)) return;
    if (r.registerRoom(static_cast<int>(roomId))) {
      (void)r.scheduler_->resumeRoom(static_cast<int>(roomId));
    }
  });
  // Starts the task through resumeRoom, which passes negative ids on to resumeTask.
  callbacks.emplace("newtask", [](RequestRoom& r, int64_t taskId, std::span<const std::string>) {
    if (!fitsInt(taskId)) return;
    if (r.registerTask(static_cast<int>(taskId))) {
      (void)r.scheduler_->resumeRoom(static_cast<int>(taskId));
    }
  });
}

RoomThread* RequestRoom::thread() const { return scheduler_->thread(); }
NativeServer* RequestRoom::server() const { return scheduler_->server(); }
ServerRoomBase* RequestRoom::getRoom(int roomId) const { return scheduler_->runningRoom(roomId); }
ScheduledTask* RequestRoom::getTask(int taskId) const { return scheduler_->runningTask(taskId); }
bool RequestRoom::registerRoom(int roomId) { return scheduler_->registerRoom(roomId); }
bool RequestRoom::registerTask(int taskId) { return scheduler_->registerTask(taskId); }

// ---- the scheduler ----

class Scheduler::EntryScope {
 public:
  // Every public call that may end a room or task holds one of these. For "-1,5,newroom"
  // handleRequest makes the depth 1 and the nested resumeRoom makes it 2; if room 5 ends at once,
  // it is parked and destroyed only when the depth is back to 0.
  explicit EntryScope(Scheduler& s) : s_(s) { ++s.depth_; }
  ~EntryScope() {
    if (--s_.depth_ > 0) return;
    // Moved out first: a destructor may call back into the scheduler.
    auto rooms = std::move(s_.endedRooms_);
    auto tasks = std::move(s_.endedTasks_);
    // A moved-from vector has no promised content, so both are emptied explicitly. The objects
    // themselves die with the locals after this, when an entry made by a destructor can count and
    // park afresh.
    s_.endedRooms_.clear();
    s_.endedTasks_.clear();
  }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  Scheduler& s_;
};

Scheduler::Scheduler() : requestRoom_(*this) {}

Scheduler::~Scheduler() {
  // Rooms go before what their games refer to; each closes its game first.
  rooms_.clear();
  tasks_.clear();
}

void Scheduler::load(std::span<const CustomEventSpec> customEvents) {
  for (const CustomEventSpec& spec : customEvents) makeCustomEventClass(spec);
  setSelf(nullptr);
  // A factory set before loading is kept, so a caller that wants its own must call setTaskFactory
  // first or replace it later.
  if (!taskFactory_) taskFactory_ = lobbyTaskFactory();
  HostServices& host = hostServices();
  if (isInPackageLayout(host.pwd())) host.cd("../..");
  for (std::string_view line : kBanner) host.print(line);
}

void Scheduler::initScheduler(RoomThread& thread, NativeServer& server) {
  thread_ = &thread;
  server_ = &server;
}

bool Scheduler::isConsoleStart() const { return thread_ && thread_->isConsoleStart(); }

ServerRoomBase* Scheduler::runningRoom(int id) const {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second.room.get();
}

ScheduledTask* Scheduler::runningTask(int id) const {
  auto it = tasks_.find(id);
  return it == tasks_.end() ? nullptr : it->second.task.get();
}

RoomBase* Scheduler::getRoom(int id) {
  if (id == RequestRoom::kId) return &requestRoom_;
  return runningRoom(id);
}

// Enters the room without running it. False means a warning was given and nothing changed; a
// missing room thread or room class throws instead.
bool Scheduler::registerRoom(int id) {
  if (!thread_) throw Error("the scheduler has no room thread: InitScheduler was not called");
  if (rooms_.count(id)) {
    hostServices().qWarning(fmt::format("Room {} is already running", id));
    return false;
  }
  NativeRoom* native = thread_->getRoom(id);
  if (!native) {
    hostServices().qWarning(fmt::format("Room {} is not in the room thread", id));
    return false;
  }
  std::string gameMode;
  // Settings that do not decode give a warning and leave the mode name empty; a gameMode that is
  // not text leaves it empty without one. The engine is asked for a board game in either case.
  if (std::optional<Value> settings = decodeRoomSettings(native->settings())) {
    const Value mode = settings->get("gameMode");
    if (mode.isText()) gameMode = mode.asText();
  } else {
    hostServices().qWarning(
        fmt::format("cbor decode error on room settings: room {} has no game mode", id));
  }
  const EngineBase& engine = Qd();
  const BoardGame game = engine.getBoardGame(gameMode);
  // The board game's own room class comes first, then the engine's fallback; having neither is an
  // error.
  const RoomClass* klass = game.room_klass ? game.room_klass : engine.fallback_room_klass;
  if (!klass || !klass->create) {
    throw Error(fmt::format("the board game {} has no server room class", game.name));
  }
  // Made before the count is raised and the map is touched, so a constructor that throws leaves no
  // reference and no entry behind.
  std::unique_ptr<ServerRoomBase> room = klass->create(*native);
  QD_CHECK(room != nullptr);
  // Held for as long as the room is in the map; resumeRoom gives it back when the game is over.
  native->increaseRefCount();
  rooms_.emplace(id, RunningRoom{.room = std::move(room), .native = native});
  return true;
}

// Like registerRoom, refuses a duplicate or unknown id with a warning and leaves the first resume
// to the caller.
bool Scheduler::registerTask(int id) {
  if (!server_) throw Error("the scheduler has no server: InitScheduler was not called");
  if (tasks_.count(id)) {
    hostServices().qWarning(fmt::format("Task {} is already running", id));
    return false;
  }
  if (!taskFactory_) {
    hostServices().qWarning(fmt::format("Lobby tasks cannot run here: task {} ignored", id));
    return false;
  }
  NativeLobbyTask* native = server_->getTask(id);
  if (!native) {
    hostServices().qWarning(fmt::format("Task {} is not on the server", id));
    return false;
  }
  std::unique_ptr<ScheduledTask> task = taskFactory_(*server_, *native);
  QD_CHECK(task != nullptr);
  tasks_.emplace(id, RunningTask{.task = std::move(task), .native = native});
  return true;
}

bool Scheduler::handleRequest(std::string_view text) {
  EntryScope entry(*this);
  const std::vector<std::string_view> parts = str::split(text, ",");
  if (parts.size() < 3) return true;
  const std::optional<int64_t> roomId = parseInteger(parts[0]);
  const std::optional<int64_t> sender = parseInteger(parts[1]);
  if (!roomId || !sender || !fitsInt(*roomId)) return true;
  const std::string_view command = parts[2];
  // The fields keep the sender and the command: "3,12,play,a" gives room 3, sender 12, command
  // "play" and the fields "12", "play", "a". They are copied into strings, so callbacks do not
  // depend on the split views.
  const std::vector<std::string> fields(parts.begin() + 1, parts.end());

  if (*roomId == RequestRoom::kId) {
    auto it = requestRoom_.callbacks.find(command);
    // An entry holding an empty function counts as an unknown command; calling it would throw.
    if (it == requestRoom_.callbacks.end() || !it->second) return true;
    const RequestRoom::Callback callback = it->second;
    RoomInstanceGuard current(&requestRoom_);
    // A callback starts with the Self in force at the call, whereas a resume starts with none.
    SelfGuard self(Self());
    (void)Pcall(callback, requestRoom_, *sender, std::span<const std::string>(fields));
    return true;
  }

  auto it = rooms_.find(static_cast<int>(*roomId));
  if (it == rooms_.end()) return true;
  ServerRoomBase& room = *it->second.room;
  // Tested before the command is looked up, so a deferred message finds the callbacks as they
  // stand when it is finally run.
  if (room.busy()) {
    // Served inside one of the room's own host calls: run it once the room
    // waits again, never into the running game.
    it->second.deferred.emplace_back(text);
    return true;
  }
  const ServerRoomBase::Callback* found = room.findCallback(command);
  if (!found) return true;
  // A copy: the callback may replace itself.
  const ServerRoomBase::Callback callback = *found;
  RoomInstanceGuard current(&room);
  SelfGuard self(Self());
  (void)Pcall(callback, room, *sender, std::span<const std::string>(fields));
  return true;
}

bool Scheduler::resumeRoom(int id, std::optional<std::string_view> reason) {
  EntryScope entry(*this);
  // Rooms and tasks share this entry point, and the sign of the id chooses the map: 4 is a room,
  // -4 a task.
  if (id < 0) return resumeTask(id, reason);
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return false;
  ServerRoomBase* room = it->second.room.get();
  bool over = false;
  {
    RoomInstanceGuard current(room);
    SelfGuard self(nullptr);
    over = room->resume(reason);
  }
  // The guards' block has closed by now, so deferred messages run outside the resume and set up
  // their own current room and Self.
  if (!over) {
    runDeferred(id);
    return false;
  }
  // A call nested in the resume may have torn the room down already.
  it = rooms_.find(id);
  // Comparing the pointer as well as the id tells this room from a new one registered under the
  // same number. The address cannot have been reused, because an ended room stays parked until the
  // outermost entry returns.
  if (it == rooms_.end() || it->second.room.get() != room) return true;
  room->closeMainCoroutine();
  NativeRoom* native = it->second.native;
  // Parked rather than destroyed, since frames further down the stack may still belong to it.
  // Messages still deferred are dropped with the map entry.
  endedRooms_.push_back(std::move(it->second.room));
  rooms_.erase(it);
  native->decreaseRefCount();
  return true;
}

// Called from resumeRoom alone, whose EntryScope later destroys the task parked here.
bool Scheduler::resumeTask(int id, std::optional<std::string_view> reason) {
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return false;
  ScheduledTask* task = it->second.task.get();
  bool over = false;
  {
    // No room is current while a task runs.
    RoomInstanceGuard current(nullptr);
    SelfGuard self(nullptr);
    over = task->resume(reason);
  }
  if (!over) return false;
  // Looked up again because the task may have changed the map while it ran; the old iterator could
  // be dangling.
  it = tasks_.find(id);
  if (it == tasks_.end() || it->second.task.get() != task) return true;
  NativeLobbyTask* native = it->second.native;
  endedTasks_.push_back(std::move(it->second.task));
  tasks_.erase(it);
  native->decreaseRefCount();
  return true;
}

// Runs the waiting messages in the order they came. Each round looks the room up again, since the
// last message may have ended it or made it busy; what remains then waits for the next resume.
void Scheduler::runDeferred(int id) {
  for (;;) {
    auto it = rooms_.find(id);
    if (it == rooms_.end() || it->second.deferred.empty() || it->second.room->busy()) return;
    const std::string text = std::move(it->second.deferred.front());
    // Popped before it is handled, so a nested resume that drains the same queue cannot run the
    // message twice.
    it->second.deferred.pop_front();
    handleRequest(text);
  }
}

// ---- the process's scheduler and entry points ----

Scheduler& scheduler() {
  // With nothing installed, the fallback is built on the first call and then shared by every later
  // one.
  if (gInstalled) return *gInstalled;
  static Scheduler processScheduler;
  return processScheduler;
}

// Remembers the one installed before, so scopes nest. They must end in reverse order, or an outer
// scope's scheduler would be put back too early.
ScopedScheduler::ScopedScheduler(Scheduler& s) : previous_(gInstalled) { gInstalled = &s; }
ScopedScheduler::~ScopedScheduler() { gInstalled = previous_; }

void InitScheduler(RoomThread& thread, NativeServer& server) {
  scheduler().initScheduler(thread, server);
}
bool HandleRequest(std::string_view text) { return scheduler().handleRequest(text); }
bool ResumeRoom(int id, std::optional<std::string_view> reason) {
  return scheduler().resumeRoom(id, reason);
}
RoomBase* GetRoom(int id) { return scheduler().getRoom(id); }
bool IsConsoleStart() { return scheduler().isConsoleStart(); }

}  // namespace qd
