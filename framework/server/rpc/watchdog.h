// The watchdog of the child process: a coroutine that runs more than 15
// seconds (whole-second clock) after its latest resume is stopped with
// "Execution time exceed." at its next safe point.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "framework/core/coroutine.h"

namespace qd::rpc {

class Watchdog {
 public:
  static constexpr int64_t kTimeoutSeconds = 15;
  // Microseconds since the epoch.
  using Clock = std::function<int64_t()>;

  // Installs itself as the coroutines' safe-point hook; one at a time. The
  // destructor removes the hook.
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
  void check(Coroutine* co);
  int64_t nowSeconds() const;

  Clock clock_;
  // Keyed by address: a coroutine made later at the same address has its
  // deadline set again by its first resume, before it can be checked.
  std::unordered_map<const Coroutine*, int64_t> deadlines_;
  Coroutine::SafePointHook previous_;
};

}  // namespace qd::rpc
