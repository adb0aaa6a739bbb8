// The scheduler: the rooms and lobby tasks that are running, the pseudo-room
// -1 that creates them, and the entry points through which the native server
// host drives everything (InitScheduler, HandleRequest, ResumeRoom, GetRoom,
// IsConsoleStart and the three that do nothing). One thread; nothing locked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/server/event_class.h"
#include "framework/server/server_room_base.h"

namespace qd {

class GameEvent;
class Scheduler;

// A game event that content registered with the engine: its name and up to
// four steps (prepare, main, clear, exit); an absent step keeps the base's.
struct CustomEventSpec {
  std::string name{};
  std::function<bool(GameEvent&)> p{};
  std::function<Value(GameEvent&)> m{};
  std::function<void(GameEvent&)> c{};
  std::function<void(GameEvent&)> e{};
};

// The game-event class made for a custom event of that name, or null.
// Classes are facts of the process: made once per name, kept for its life.
const EventClass* customEventClass(std::string_view name);

// A lobby task as the scheduler drives it; the lobby-task runtime implements
// it and supplies the factory (Scheduler::setTaskFactory).
class ScheduledTask {
 public:
  virtual ~ScheduledTask() = default;
  // Runs the task until its next wait; true when it is over.
  [[nodiscard]] virtual bool resume(std::optional<std::string_view> reason) = 0;
};
using TaskFactory =
    std::function<std::unique_ptr<ScheduledTask>(NativeServer& server, NativeLobbyTask& task)>;

// The pseudo-room "<Request Room>", id -1: it holds the room thread and the
// server and answers the messages -1,<id>,newroom and -1,<id>,newtask.
class RequestRoom final : public RoomBase {
 public:
  // Handles a message: the id of the new room or task and the fields after
  // the room id.
  using Callback =
      std::function<void(RequestRoom& room, int64_t sender, std::span<const std::string> fields)>;

  explicit RequestRoom(Scheduler& scheduler);

  static constexpr int kId = -1;
  int id = kId;

  RoomThread* thread() const;
  NativeServer* server() const;
  // A running room or task, or null.
  ServerRoomBase* getRoom(int roomId) const;
  ScheduledTask* getTask(int taskId) const;
  // True when the room or task was entered among the running ones.
  bool registerRoom(int roomId);
  bool registerTask(int taskId);

  std::map<std::string, Callback, std::less<>> callbacks;

  std::string toString() const { return "<Request Room>"; }

 private:
  Scheduler* scheduler_;
};

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Loading, once before the host's first call: turns the custom events
  // into game-event classes (in the order given), clears Self, makes lobby
  // tasks run as Task unless a task factory is set already, moves the
  // working directory two levels up in the in-package layout and prints the
  // banner.
  void load(std::span<const CustomEventSpec> customEvents = {});

  // Keeps the host's room thread and server, which must outlive every call.
  void initScheduler(RoomThread& thread, NativeServer& server);
  // Runs a room's callback for a message "<room id>,<sender id>,<command>,
  // <fields>…"; always true. Texts whose ids are not signed decimal
  // integers, unknown rooms and unknown commands are ignored.
  bool handleRequest(std::string_view text);
  // Resumes a room (or, for a negative id, a lobby task) with the reason;
  // true when its game (or the task) is over and it has been forgotten.
  bool resumeRoom(int id, std::optional<std::string_view> reason = std::nullopt);
  // The running room of that id, the pseudo-room for -1, else null.
  RoomBase* getRoom(int id);
  bool isConsoleStart() const;

  // Makes the lobby tasks of "newtask"; without one, new tasks are refused
  // with a warning.
  void setTaskFactory(TaskFactory factory) { taskFactory_ = std::move(factory); }

  RequestRoom& requestRoom() { return requestRoom_; }
  RoomThread* thread() const { return thread_; }
  NativeServer* server() const { return server_; }
  ServerRoomBase* runningRoom(int id) const;
  ScheduledTask* runningTask(int id) const;

 private:
  friend class RequestRoom;

  struct RunningRoom {
    OwnedRoom<> room;
    NativeRoom* native = nullptr;
    // Messages that came while the room's coroutine ran, run once it waits.
    std::deque<std::string> deferred{};
  };
  struct RunningTask {
    std::unique_ptr<ScheduledTask> task;
    NativeLobbyTask* native = nullptr;
  };
  // Counts nested entry points; rooms and tasks that ended are destroyed
  // when the outermost returns, since a room's own callback may be below.
  class EntryScope;

  bool registerRoom(int id);
  bool registerTask(int id);
  bool resumeTask(int id, std::optional<std::string_view> reason);
  void runDeferred(int id);

  RoomThread* thread_ = nullptr;
  NativeServer* server_ = nullptr;
  RequestRoom requestRoom_;
  std::map<int, RunningRoom> rooms_;
  std::map<int, RunningTask> tasks_;
  TaskFactory taskFactory_;
  int depth_ = 0;
  std::vector<OwnedRoom<>> endedRooms_;
  std::vector<std::unique_ptr<ScheduledTask>> endedTasks_;
};

// The process's scheduler: the innermost installed by a ScopedScheduler,
// else one made on first use.
Scheduler& scheduler();

// Installs a scheduler as the process's for its lifetime.
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& scheduler);
  ~ScopedScheduler();
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* previous_;
};

// ---- the host's entry points, on the process's scheduler ----
void InitScheduler(RoomThread& thread, NativeServer& server);
bool HandleRequest(std::string_view text);
bool ResumeRoom(int id, std::optional<std::string_view> reason = std::nullopt);
RoomBase* GetRoom(int id);
bool IsConsoleStart();
// Accept anything and do nothing; the child-process link keeps its proxies
// current through methods of these names instead.
template <typename... Args>
void SetPlayerState(Args&&...) {}
template <typename... Args>
void AddObserver(Args&&...) {}
template <typename... Args>
void RemoveObserver(Args&&...) {}

}  // namespace qd
