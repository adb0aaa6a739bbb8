// The watchdog of the child process: a coroutine that runs more than 15
// seconds after its latest resume is stopped with "Execution time exceed."
// at its next safe point.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/core/coroutine.h"

namespace qd::rpc {

class Watchdog {
 public:
  static constexpr int64_t kTimeoutSeconds = 15;
  // Microseconds from any origin. Readings that go back count as no time
  // passing, so a clock stepped back never stops or spares every room.
  using Clock = std::function<int64_t()>;

  // Installs itself as the coroutines' safe-point hook; one at a time. The
  // destructor removes the hook. Without a clock it reads the system's
  // monotonic coarse clock (the kernel's tick: a few nanoseconds a read,
  // a few milliseconds' resolution).
  explicit Watchdog(Clock clock = {});
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Checks the running coroutine with the installed watchdog, if any; raises
  // qd::Error "Execution time exceed." once its deadline has passed. Code
  // that may loop long without resuming or yielding calls this.
  static void safePoint();

 private:
  static void hook(Coroutine& co, Coroutine::SafePoint point);
  void check(Coroutine& co);
  // Microseconds of watched time: the sum of the clock's forward steps.
  int64_t now();

  Clock clock_;
  // Marks the deadlines this watchdog set (kept in the coroutines' watch
  // slots): a deadline of an earlier watchdog is not this one's.
  uint64_t id_;
  bool started_ = false;
  int64_t lastReading_ = 0;
  int64_t elapsed_ = 0;
  Coroutine::SafePointHook previous_;
};

}  // namespace qd::rpc
