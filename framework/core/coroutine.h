// Coroutine: the asymmetric stackful coroutine that every room's main loop and
// every lobby task runs in, built on boost::context::fiber with pooled stacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

#include <boost/context/fiber.hpp>

#include "framework/core/value.h"

namespace qd {

// Thrown from the yield that suspended a coroutine when the coroutine is
// closed (or destroyed), to unwind its stack so that its destructors run.
// It is not a std::exception: `catch (const std::exception&)` in game code
// never sees it, and code that catches `...` must rethrow it (`throw;`).
// Only Coroutine throws it.
class ForcedUnwind final {
 private:
  friend class Coroutine;
  ForcedUnwind() = default;
};

// An asymmetric coroutine: resume() runs it until it yields or its body
// returns, and yield() hands control (and values) back to whoever resumed it.
//
//   Coroutine co([](ValueList args) {
//     ValueList reply = Coroutine::yield({args.at(0)});  // resume's result
//     return ValueList{reply.at(0)};                     // last resume's result
//   });
//   co.resume({1});  // -> {1}, co is suspended
//   co.resume({2});  // -> {2}, co is dead
//
// Every coroutine runs on one thread (the one that runs every room); the
// current coroutine is process-wide state and nothing is locked.
//
// Never resume, yield or close inside a `catch` block: Boost.Context does not
// keep the exception-handling state per fiber, so a switch there mixes the
// caught exceptions of two stacks. Capture the exception (std::exception_ptr),
// leave the handler, then switch. yield() refuses to run inside a handler;
// resume() and close() cannot tell, so it is on their callers.
//
// Not copyable or movable: the running body refers to its coroutine, so
// holders keep it in place (a member, or a std::unique_ptr).
class Coroutine {
 public:
  using Body = std::function<ValueList(ValueList args)>;

  enum class Status : uint8_t {
    Suspended,  // not started yet, or suspended in yield()
    Running,    // the current coroutine
    Normal,     // it resumed another coroutine, which has not yielded yet
    Dead,       // its body returned or raised, or it was closed
  };

  // Where the safe-point hook is called.
  enum class SafePoint : uint8_t {
    Resume,  // in resume(), in the resumer, before the switch into `co`
    Yield,   // in yield(), inside `co`, before the switch out of it
    Check,   // from safePoint(), inside the running coroutine `co`
  };
  // Safe-point hook for a watchdog: called on every resume() and every
  // yield() (not on close(), and not from a yield in a coroutine being
  // closed), with the coroutine that is about to be entered or left. Null by
  // default; when null, resume and yield only test the pointer. The hook may
  // throw: the exception leaves resume() with the coroutine still suspended,
  // or leaves yield() inside the coroutine without suspending it.
  using SafePointHook = void (*)(Coroutine& co, SafePoint point);

  // A suspended coroutine that will run `body` on its first resume. No stack
  // is taken before that first resume.
  explicit Coroutine(Body body);
  // Closes a suspended coroutine (its stack unwinds; an exception raised
  // while unwinding is dropped). Destroying a running or normal coroutine is
  // a fault that aborts the process, since its stack is in use.
  ~Coroutine();

  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  // Runs the coroutine until it yields or its body ends. The first resume
  // passes `args` to the body; a later one makes them the result of the
  // yield() that suspended it. Returns the values given to that yield(), or
  // the body's return values (the coroutine is then dead). An exception that
  // escapes the body marks the coroutine dead and is rethrown here.
  // Raises qd::Error "cannot resume dead coroutine" for a dead coroutine and
  // "cannot resume non-suspended coroutine" for a running or normal one.
  ValueList resume(ValueList args = {});
  // resume() with the lists passed in place: `values` holds the arguments
  // going in and the results coming out. The lists swap storage with the
  // coroutine's, so a caller that keeps its list (and clears it rather than
  // replacing it) allocates nothing at a switch.
  void resumeInPlace(ValueList& values);

  // Suspends the running coroutine, handing `values` to its resume(); returns
  // the arguments of the next resume(). Raises qd::Error "attempt to yield
  // from outside a coroutine" when no coroutine is running and "attempt to
  // yield inside an exception handler" inside a catch block (or in code that
  // one calls), and throws ForcedUnwind when the coroutine is closed while
  // suspended here.
  static ValueList yield(ValueList values = {});
  // yield() in place: `values` holds the values going out and the arguments
  // of the next resume coming back, swapping storage as resumeInPlace does.
  static void yieldInPlace(ValueList& values);

  // Ends a suspended coroutine: its stack unwinds from the yield() that
  // suspended it (by ForcedUnwind), running the destructors on it, and the
  // coroutine is dead. An exception other than ForcedUnwind that escapes the
  // body while it unwinds is rethrown here. Does nothing for a dead
  // coroutine; raises qd::Error "cannot close a running coroutine" or
  // "cannot close a normal coroutine".
  void close();

  // Per-coroutine state of the safe-point hook's owner (the watchdog keeps
  // the deadline of a coroutine here), so that it needs no table of
  // coroutines that outlives them: the state goes with its coroutine.
  struct WatchSlot {
    uint64_t owner = 0;  // who set the state; 0: nobody
    int64_t deadline = 0;
  };
  WatchSlot& watchSlot() { return watch_; }

  Status status() const { return status_; }
  // The running coroutine, or nullptr outside every coroutine.
  static Coroutine* running();

  static void setSafePointHook(SafePointHook hook);
  static SafePointHook safePointHook();
  // Calls the hook for the running coroutine, if there are both: the places
  // that may run long between resumes (event push, trigger dispatch, notify,
  // request polling) call it, so a watchdog can stop a runaway coroutine.
  static void safePoint() {
    if (SafePointHook hook = safePointHook()) {
      if (Coroutine* co = running()) hook(*co, SafePoint::Check);
    }
  }

 private:
  // Enters the coroutine and returns when it yields or ends, keeping the
  // statuses and the running coroutine right on both sides of the switch.
  void switchIn();
  boost::context::fiber entry(boost::context::fiber&& caller);

  Body body_;  // released once the coroutine is dead (its captures with it)
  // The pooled stack, taken at the first resume; the fiber gives it back to
  // the pool when the body ends.
  boost::context::stack_context stack_;
  // The coroutine's own context while it is suspended; empty before the
  // first resume, while it runs, and once it is dead.
  boost::context::fiber fiber_;
  // The resumer's context while the coroutine runs.
  boost::context::fiber caller_;
  // Values in flight: resume's arguments on the way in, yield's values or the
  // body's results on the way out.
  ValueList transfer_;
  // An exception that escaped the body, rethrown by the resumer.
  std::exception_ptr error_;
  // The resumer's stack while the coroutine runs, for AddressSanitizer's
  // switch annotations (unused in other builds).
  const void* callerStackBottom_ = nullptr;
  size_t callerStackSize_ = 0;
  WatchSlot watch_;
  Status status_ = Status::Suspended;
  bool closing_ = false;
};

// "suspended", "running", "normal" or "dead" (for logs and dumps).
std::string_view statusName(Coroutine::Status status);

}  // namespace qd
