// Lobby tasks: building a task from its native task, the resume protocol of
// its coroutine, delays, and the task's and its player's global stores.
#include "framework/server/lobby_task.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/control_flow.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/pcall.h"
#include "framework/host/host_services.h"

namespace qd {

namespace {

// Rounding goes up, so a wait is not shorter than asked: 0.2 gives 1 and 1500.5 gives 1501. Zero,
// negative and NaN input gives 0. The cap comes before the cast because converting a double beyond
// int's range is undefined behaviour.
int wholeMilliseconds(double ms) {
  if (!(ms > 0)) return 0;  // NaN too
  const double up = std::ceil(ms);
  return up >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(up);
}

// The JSON text of a value to store; nullopt (logged) when it does not encode.
std::optional<std::string> encodeForStore(const Value& data) {
  std::string error;
  try {
    return toJson(data);
  } catch (const std::exception& e) {
    error = e.what();
  }
  hostServices().qWarning("Failed to encode global save data: " + error);
  return std::nullopt;
}

// A stored value from the host's immediate answer; an empty answer counts as
// "{}", and one that does not decode gives an empty map (logged).
Value decodeStored(std::string_view json) {
  if (json.empty()) return Value::map();
  if (std::optional<Value> value = parseJson(json)) return std::move(*value);
  hostServices().qWarning("Failed to decode global save data: not a JSON text");
  return Value::map();
}

bool isText(const Value& v, std::string_view text) { return v.isText() && v.asText() == text; }

}  // namespace

// ---- the task's player ----

TaskPlayer::TaskPlayer(NativeServerPlayer& player, Task& owner)
    : _splayer(&player), id(player.getId()), task(&owner) {}

void TaskPlayer::doNotify(std::string_view command, const Value& data) {
  _splayer->doNotify(command, encodeCbor(data));
}

// The host call returns true when the save finishes later; the task then suspends until the host
// resumes it. On false it goes on at once. A value that does not encode returns before the host is
// called, so the stored state stays as it was.
void TaskPlayer::saveGlobalState(std::string_view key, const Value& data) {
  const std::optional<std::string> json = encodeForStore(data);
  if (!json) return;
  NativeLobbyTask& native = *task->cTask;
  const bool later = native.servedOverLink() ? native.savePlayerGlobalState(key, *json)
                                             : _splayer->saveGlobalState(key, *json);
  if (later) task->yield();
}

Value TaskPlayer::getGlobalSaveState(std::string_view key) {
  NativeLobbyTask& native = *task->cTask;
  const StoredJson answer = native.servedOverLink() ? native.getPlayerGlobalSaveState(key)
                                                    : _splayer->getGlobalSaveState(key);
  // An absent answer means that the value arrives later as a resume reason, so the load becomes a
  // wait. A present but empty answer is a finished load and gives an empty map.
  return answer ? decodeStored(*answer) : task->waitForStoredValue();
}

// ---- the task ----

Task::Task(NativeServer& server, NativeLobbyTask& native)
    : id(native.getId()), type(native.getTaskType()), cServer(&server), cTask(&native) {
  const std::string bytes = native.getData();
  data = decodeCbor(bytes);
  if (!data) hostServices().qWarning("cbor decode error on task initialization: " + bytes);
  // TaskPlayer cannot be copied, so it is built in place. It keeps a pointer back to this task,
  // which holds because Task cannot be copied either.
  if (NativeServerPlayer* p = native.getPlayer()) player.emplace(*p, *this);
}

// A task ended by "abort" or by yielding "over" still has a suspended coroutine, and this is where
// it unwinds. Leaving that to the destructor of `co` would be too late: error_ is declared after
// `co`, so it is destroyed first, yet the coroutine body writes to it.
Task::~Task() {
  // The handler's frames unwind while everything they use is still here.
  if (co && co->status() == Coroutine::Status::Suspended) co->close();
}

// The first call builds the coroutine, and each later one continues it from its last wait. The
// checks run in a fixed order: already over, abort, nested resume, and only then the handler.
Task::Resumed Task::resumeTask(std::optional<std::string_view> reason) {
  if (over_) return {.over = true};
  if (!co) {
    const EngineBase* engine = currentEngine();
    const TaskDef* def = engine ? engine->getTaskDef(type) : nullptr;
    std::function<void(Task&)> handler;
    if (def) {
      handler = def->handler;
    } else {
      hostServices().qWarning(
          fmt::sprintf("Task of type '%s' not found, won't do anything!", type));
      // The empty handler lets an unknown type take the normal path: the coroutine runs, returns
      // at once and is reported as over.
      handler = [](Task&) {};
    }
    // The handler is moved into the closure, so the coroutine does not depend on the TaskDef after
    // this. Errors caught here are kept in error_ and reported by resumeTask once control is back
    // outside the coroutine.
    co = std::make_unique<Coroutine>([this, handler = std::move(handler)](ValueList) {
      std::string message;
      try {
        handler(*this);
        return ValueList{};
      } catch (const ControlFlow& flow) {
        message = std::string("uncaught control flow: ") + flow.name();
      } catch (const std::exception& e) {
        message = e.what();
      }
      error_ = message + "\n" + traceback();
      return ValueList{};
    });
  }
  // A resume without a reason does not match. On a first resume the new coroutine is already
  // suspended, so an abort ends the task before its handler has run at all.
  if (reason == "abort") {
    if (co->status() != Coroutine::Status::Suspended) {
      // Came in through one of the task's own host calls.
      abortPending_ = true;
      return {};
    }
    over_ = true;
    return {.over = true};
  }
  // A coroutine cannot be resumed from within itself. The empty result says "not over", so the
  // caller keeps the task, and the outer resume reports how it really ended.
  if (co->status() != Coroutine::Status::Suspended) {
    hostServices().qWarning(fmt::format("Task {} is running; a nested resume is ignored", id));
    return {};
  }

  // The reason becomes the first value that Task::yield gets back from its wait. On the first
  // resume the coroutine's body ignores it.
  ValueList yielded = co->resume({reason ? Value(std::string(*reason)) : Value()});
  // The error is looked at before the status, because a handler that failed also leaves a dead
  // coroutine and its message would otherwise go unlogged.
  if (error_) {
    std::string error = std::move(*error_);
    error_.reset();
    hostServices().qCritical(error);
    over_ = true;
  } else if (co->status() == Coroutine::Status::Dead) {
    over_ = true;
  } else if (yielded.size() > 1 && isText(yielded[1], "over")) {
    over_ = true;
  } else if (abortPending_) {
    over_ = true;
  }
  if (over_) return {.over = true};
  // Element 0 is the "__handleRequest" tag and element 1 the `extra` of the wait. After
  // delay(249.5) the yielded list is {"__handleRequest", 250}, so the value is 250.
  return {.value = yielded.size() > 1 ? std::move(yielded[1]) : Value()};
}

// Being inside some other coroutine is not enough: yielding there would suspend that one and leave
// this task's handler untouched.
void Task::requireInsideCoroutine() const {
  if (!co || Coroutine::running() != co.get()) {
    throw Error(fmt::format("task {} can wait only inside its coroutine", id));
  }
}

// The result is nullopt when the host resumed the task without a reason, so callers can tell that
// from a text.
std::optional<std::string> Task::yield(Value extra) {
  requireInsideCoroutine();
  ValueList reply = Coroutine::yield({"__handleRequest", std::move(extra)});
  if (!reply.empty() && reply.front().isText()) return reply.front().asText();
  return std::nullopt;
}

void Task::delay(double ms) {
  // Checked before the host is asked for a delay that nothing would wait for.
  requireInsideCoroutine();
  const int whole = wholeMilliseconds(ms);
  cTask->delay(whole);
  yield(Value(whole));
}

void Task::saveGlobalState(std::string_view key, const Value& value) {
  const std::optional<std::string> json = encodeForStore(value);
  if (!json) return;
  if (cTask->saveGlobalState(key, *json)) yield();
}

Value Task::getGlobalSaveState(std::string_view key) {
  const StoredJson answer = cTask->getGlobalSaveState(key);
  return answer ? decodeStored(*answer) : waitForStoredValue();
}

// Each reason that is not JSON, and each resume without one, leads back into yield(). This is safe
// to leave with "abort", since resumeTask ends the task without returning control here.
Value Task::waitForStoredValue() {
  for (;;) {
    if (std::optional<std::string> reason = yield()) {
      if (std::optional<Value> value = parseJson(*reason)) return std::move(*value);
    }
  }
}

TaskFactory lobbyTaskFactory() {
  return [](NativeServer& server, NativeLobbyTask& native) -> std::unique_ptr<ScheduledTask> {
    return std::make_unique<Task>(server, native);
  };
}

}  // namespace qd
