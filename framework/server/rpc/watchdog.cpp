// The child process's watchdog on the coroutines' safe points.
#include "framework/server/rpc/watchdog.h"

#include <time.h>

#include "framework/core/error.h"

namespace qd::rpc {
namespace {
Watchdog* gWatchdog = nullptr;
uint64_t gLastId = 0;

int64_t coarseMonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1'000;
}
}  // namespace

Watchdog::Watchdog(Clock clock) : clock_(std::move(clock)), id_(++gLastId) {
  QD_CHECK(gWatchdog == nullptr);
  gWatchdog = this;
  previous_ = Coroutine::safePointHook();
  Coroutine::setSafePointHook(&Watchdog::hook);
}

Watchdog::~Watchdog() {
  Coroutine::setSafePointHook(previous_);
  gWatchdog = nullptr;
}

int64_t Watchdog::now() {
  const int64_t reading = clock_ ? clock_() : coarseMonotonicMicros();
  if (started_ && reading > lastReading_) elapsed_ += reading - lastReading_;
  started_ = true;
  lastReading_ = reading;
  return elapsed_;
}

void Watchdog::check(Coroutine& co) {
  const Coroutine::WatchSlot& slot = co.watchSlot();
  // A coroutine never resumed under this watchdog has no deadline.
  if (slot.owner != id_) return;
  if (now() > slot.deadline) throw Error("Execution time exceed.");
}

void Watchdog::hook(Coroutine& co, Coroutine::SafePoint point) {
  Watchdog* self = gWatchdog;
  if (!self) return;
  if (point == Coroutine::SafePoint::Resume) {
    // The resumer may itself be a coroutine past its time.
    if (Coroutine* resumer = Coroutine::running()) self->check(*resumer);
    co.watchSlot() = {self->id_, self->now() + kTimeoutSeconds * 1'000'000};
  } else {
    self->check(co);
  }
}

void Watchdog::safePoint() {
  if (!gWatchdog) return;
  if (Coroutine* co = Coroutine::running()) gWatchdog->check(*co);
}

}  // namespace qd::rpc
