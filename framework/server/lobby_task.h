// Lobby tasks: pieces of work outside any game that the native server runs,
// each in its own coroutine, with the handler of its registered task type,
// its player and its stored states. The scheduler makes and resumes them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/coroutine.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/server/scheduler.h"

namespace qd {

class Task;

// The player of a lobby task.
class TaskPlayer {
 public:
  TaskPlayer(NativeServerPlayer& player, Task& task);
  TaskPlayer(const TaskPlayer&) = delete;
  TaskPlayer& operator=(const TaskPlayer&) = delete;

  NativeServerPlayer* _splayer;
  int id;
  Task* task;

  // Sends the player a notification with `data` encoded as CBOR.
  void doNotify(std::string_view command, const Value& data);
  // The player's own global store, as the task's: a task served over the
  // child-process link reaches it through the native task, any other
  // through the native player.
  void saveGlobalState(std::string_view key, const Value& data);
  Value getGlobalSaveState(std::string_view key);
};

class Task final : public ScheduledTask {
 public:
  // What a resume reports: over, or the value that the handler's wait
  // yielded (the length of a requested delay; nil for others).
  struct Resumed {
    bool over = false;
    Value value{};
  };

  // Reads id, type and data from the native task (undecodable data is
  // logged and left absent) and makes the player when the task has one.
  // Both native objects must outlive the task.
  Task(NativeServer& cServer, NativeLobbyTask& cTask);
  // Closes the coroutine of a task that is still waiting.
  ~Task() override;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  int id;
  std::string type;
  // The native task's data decoded from CBOR; nullopt when it does not decode.
  std::optional<Value> data;
  std::optional<TaskPlayer> player;
  NativeServer* cServer;
  NativeLobbyTask* cTask;
  // Made at the first resume.
  std::unique_ptr<Coroutine> co;

  // Runs the task until its next wait. The first resume finds the handler
  // of the task type (an unknown type warns and does nothing); "abort" ends
  // the task without running it; an error in the handler is logged with its
  // trace and ends it, as does a wait that yields "over" and the handler's
  // return. Once over, every later resume reports over.
  Resumed resumeTask(std::optional<std::string_view> reason);
  [[nodiscard]] bool resume(std::optional<std::string_view> reason) override {
    return resumeTask(reason).over;
  }
  bool over() const { return over_; }

  // Suspends the task until the host resumes it and gives that resume's
  // reason. `extra` travels up with the wait: the text "over" ends the task
  // there. Only inside the task's coroutine; elsewhere raises qd::Error.
  std::optional<std::string> yield(Value extra = {});
  // Asks the native task for a delay of ⌈ms⌉ milliseconds and waits until
  // the host resumes the task, whatever the reason.
  void delay(double ms);
  // The server's global store. A save encodes `data` as JSON (a value that
  // does not encode is logged and not stored). A load gives the stored
  // value, or an empty map when there is none or it does not decode.
  void saveGlobalState(std::string_view key, const Value& data);
  Value getGlobalSaveState(std::string_view key);

 private:
  friend class TaskPlayer;

  // Waits for the answer of an asynchronous load: the first resume whose
  // reason is a JSON text, parsed. Other reasons do not end this wait, so a
  // stray wake-up cannot lose a stored value; "abort" still ends the task.
  Value waitForStoredValue();
  // Raises qd::Error unless the task's own coroutine is running.
  void requireInsideCoroutine() const;

  // An error that ended the handler, with its trace.
  std::optional<std::string> error_;
  // An "abort" that came while the task ran: it ends the task at its next
  // wait, since the running coroutine cannot be torn down under itself.
  bool abortPending_ = false;
  bool over_ = false;
};

// Makes a Task for each new native task; the scheduler's default.
TaskFactory lobbyTaskFactory();

}  // namespace qd
