// The base of the exceptions that steer play rather than report errors (a
// coroutine's forced unwind, killing or breaking a game event, game over).
// It is not a std::exception, so guarded calls never swallow one.
#pragma once

namespace qd {

class ControlFlow {
 public:
  virtual ~ControlFlow() = default;
  // Short name for dumps ("kill", "break", "game over" ...).
  virtual const char* name() const noexcept { return "control flow"; }
};

}  // namespace qd
