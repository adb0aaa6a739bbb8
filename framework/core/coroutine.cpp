// Coroutine: switching, statuses, errors and the forced unwind of close().
#include "framework/core/coroutine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <boost/context/detail/exception.hpp>

#include "framework/core/sanitizer.h"
#include "framework/core/stack_pool.h"

namespace qd {

namespace {

// AddressSanitizer must hear of every switch between stacks; unannotated, it
// takes a coroutine stack for a wild region and reports false errors on the
// first exception thrown there. In other builds these are empty.
#ifdef QD_ASAN
void startSwitch(void** fakeStackSave, const void* bottom, size_t size) {
  __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
}
void finishSwitch(void* fakeStackSave, const void** oldBottom, size_t* oldSize) {
  __sanitizer_finish_switch_fiber(fakeStackSave, oldBottom, oldSize);
}
#else
inline void startSwitch(void**, const void*, size_t) {}
inline void finishSwitch(void*, const void**, size_t*) {}
#endif

// The running coroutine (nullptr outside every coroutine) and the hook. One
// thread runs every coroutine, so these are plain globals.
constinit Coroutine* gRunning = nullptr;
constinit Coroutine::SafePointHook gSafePoint = nullptr;

}  // namespace

Coroutine::Coroutine(Body body) : body_(std::move(body)) {}

Coroutine::~Coroutine() {
  if (status_ == Status::Running || status_ == Status::Normal) {
    std::fputs("qd::Coroutine destroyed while its stack is in use\n", stderr);
    std::abort();
  }
  if (status_ == Status::Suspended) {
    try {
      close();
    } catch (...) {
      // Raised by the body while it unwound; a destructor has nowhere to
      // send it. The coroutine is dead and its stack is back in the pool.
    }
  }
}

// Inlined into resume(): each call level around a switch costs a mispredicted
// return on the way back.
inline void Coroutine::switchIn() {
  Coroutine* resumer = gRunning;
  if (resumer) resumer->status_ = Status::Normal;
  gRunning = this;
  status_ = Status::Running;
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, static_cast<char*>(stack_.sp) - stack_.size, stack_.size);
  fiber_ = std::move(fiber_).resume();
  finishSwitch(fakeStack, nullptr, nullptr);
  // Back from a yield (status suspended) or from the end of the body (dead;
  // fiber_ is empty and the stack is back in the pool).
  gRunning = resumer;
  if (resumer) resumer->status_ = Status::Running;
}

void Coroutine::resumeInPlace(ValueList& values) {
  if (status_ != Status::Suspended) [[unlikely]] {
    throw Error(status_ == Status::Dead ? "cannot resume dead coroutine"
                                        : "cannot resume non-suspended coroutine");
  }
  if (gSafePoint) [[unlikely]] gSafePoint(*this, SafePoint::Resume);
  if (!fiber_) {
    // First resume: take a stack. The fiber is set up on it without running
    // the body; switchIn below starts the body. The pool gets the stack back
    // through the allocator when the body ends.
    stack_ = StackPool::acquire();
    fiber_ = boost::context::fiber(
        std::allocator_arg, boost::context::preallocated(stack_.sp, stack_.size, stack_),
        PooledStackAllocator{},
        [this](boost::context::fiber&& caller) { return entry(std::move(caller)); });
  }
  transfer_.swap(values);
  switchIn();
  values.swap(transfer_);
  transfer_.clear();  // the caller's old arguments; the storage stays
  // A dead coroutine's body goes last, after the results are read: its
  // captures may own this coroutine, so nothing after this touches it.
  Body finished;
  if (status_ == Status::Dead) finished.swap(body_);
  if (error_) [[unlikely]] std::rethrow_exception(std::exchange(error_, nullptr));
}

ValueList Coroutine::resume(ValueList args) {
  resumeInPlace(args);
  return args;
}

void Coroutine::yieldInPlace(ValueList& values) {
  Coroutine* co = gRunning;
  if (!co) [[unlikely]] throw Error("attempt to yield from outside a coroutine");
  // A coroutine being closed keeps unwinding, also when a handler swallowed
  // the unwind and tries to suspend again.
  if (co->closing_) [[unlikely]] throw ForcedUnwind();
  // The exceptions being handled are kept per thread, not per stack: a
  // handler left open across a switch would end another stack's exception.
  if (std::current_exception()) [[unlikely]] {
    throw Error("attempt to yield inside an exception handler");
  }
  if (gSafePoint) [[unlikely]] gSafePoint(*co, SafePoint::Yield);
  co->transfer_.swap(values);
  co->status_ = Status::Suspended;
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, co->callerStackBottom_, co->callerStackSize_);
  co->caller_ = std::move(co->caller_).resume();
  finishSwitch(fakeStack, &co->callerStackBottom_, &co->callerStackSize_);
  // Resumed again, by resume() or by close(); switchIn has set the statuses.
  if (co->closing_) [[unlikely]] throw ForcedUnwind();
  values.swap(co->transfer_);
  co->transfer_.clear();  // this side's old values; the storage stays
}

ValueList Coroutine::yield(ValueList values) {
  yieldInPlace(values);
  return values;
}

void Coroutine::close() {
  switch (status_) {
    case Status::Dead:
      return;
    case Status::Running:
      throw Error("cannot close a running coroutine");
    case Status::Normal:
      throw Error("cannot close a normal coroutine");
    case Status::Suspended:
      break;
  }
  Body finished;  // destroyed last, as in resume()
  if (!fiber_) {
    // Never started: there is no stack to unwind.
    status_ = Status::Dead;
    finished.swap(body_);
    return;
  }
  closing_ = true;
  transfer_.clear();
  switchIn();
  transfer_.clear();
  finished.swap(body_);
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

Coroutine* Coroutine::running() { return gRunning; }

void Coroutine::setSafePointHook(SafePointHook hook) { gSafePoint = hook; }

Coroutine::SafePointHook Coroutine::safePointHook() { return gSafePoint; }

boost::context::fiber Coroutine::entry(boost::context::fiber&& caller) {
  finishSwitch(nullptr, &callerStackBottom_, &callerStackSize_);
  caller_ = std::move(caller);
  try {
    transfer_ = body_(std::move(transfer_));
  } catch (const ForcedUnwind&) {
    transfer_.clear();
  } catch (const boost::context::detail::forced_unwind&) {
    // Boost's own unwind of a destroyed fiber belongs to its fiber entry.
    throw;
  } catch (...) {
    error_ = std::current_exception();
    transfer_.clear();
  }
  // The handlers are left before the switch back to the resumer.
  status_ = Status::Dead;
  startSwitch(nullptr, callerStackBottom_, callerStackSize_);  // this stack ends
  return std::move(caller_);
}

std::string_view statusName(Coroutine::Status status) {
  switch (status) {
    case Coroutine::Status::Suspended: return "suspended";
    case Coroutine::Status::Running: return "running";
    case Coroutine::Status::Normal: return "normal";
    case Coroutine::Status::Dead: return "dead";
  }
  return "?";
}

}  // namespace qd
