// The child process's watchdog on the coroutines' safe points.
#include "framework/server/rpc/watchdog.h"

#include <chrono>

#include "framework/core/error.h"

namespace qd::rpc {
namespace {
Watchdog* gWatchdog = nullptr;
}  // namespace

Watchdog::Watchdog(Clock clock) : clock_(std::move(clock)) {
  QD_CHECK(gWatchdog == nullptr);
  gWatchdog = this;
  previous_ = Coroutine::safePointHook();
  Coroutine::setSafePointHook(&Watchdog::hook);
}

Watchdog::~Watchdog() {
  Coroutine::setSafePointHook(previous_);
  gWatchdog = nullptr;
}

int64_t Watchdog::nowSeconds() const {
  int64_t micros = 0;
  if (clock_) {
    micros = clock_();
  } else {
    micros = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  }
  return micros / 1'000'000;
}

void Watchdog::check(Coroutine* co) {
  if (!co) return;  // outside every coroutine nothing is stopped
  auto it = deadlines_.find(co);
  if (it == deadlines_.end()) return;
  if (nowSeconds() > it->second) throw Error("Execution time exceed.");
}

void Watchdog::hook(Coroutine& co, Coroutine::SafePoint point) {
  Watchdog* self = gWatchdog;
  if (!self) return;
  if (point == Coroutine::SafePoint::Resume) {
    // The resumer may itself be a coroutine past its time.
    self->check(Coroutine::running());
    self->deadlines_[&co] = self->nowSeconds() + kTimeoutSeconds;
  } else {
    self->check(&co);
  }
}

void Watchdog::safePoint() {
  if (gWatchdog) gWatchdog->check(Coroutine::running());
}

}  // namespace qd::rpc
