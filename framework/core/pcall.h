// The guarded call Pcall: runs content and keeps one failing piece from
// stopping the rest. An error is logged once at critical level with its
// trace and the call gives nothing; control-flow exceptions pass through.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/core/control_flow.h"

namespace qd {

// Gives the lines that describe where play stands (the game-event stack,
// the current skill), innermost first, for error traces. The server runtime
// installs one; without it a trace names only the native code.
using TraceProvider = std::function<std::string()>;
// Installs a provider and gives the previous one.
TraceProvider setTraceProvider(TraceProvider provider);

// "stack traceback:" and one tab-indented line per frame.
std::string traceback();

// Logs "<message>\n<trace>" at critical level.
void logGuardedError(const std::string& message, const std::string& trace);

namespace detail {
template <typename R>
struct PcallResult {
  using type = std::optional<std::decay_t<R>>;
};
template <>
struct PcallResult<void> {
  using type = bool;
};
}  // namespace detail

// Calls f(args...). Gives its result (std::optional, or true for a void
// function), or, when it raised a std::exception, logs the error with its
// trace and gives nullopt (false). The function may suspend its coroutine
// and be resumed. The log is written after the handler is left, since a host
// call may switch coroutines.
template <typename F, typename... Args>
auto Pcall(F&& f, Args&&... args) ->
    typename detail::PcallResult<std::invoke_result_t<F, Args...>>::type {
  using R = std::invoke_result_t<F, Args...>;
  std::string message;
  std::string trace;
  try {
    if constexpr (std::is_void_v<R>) {
      std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
      return true;
    } else {
      return std::optional<std::decay_t<R>>(
          std::invoke(std::forward<F>(f), std::forward<Args>(args)...));
    }
  } catch (const ControlFlow&) {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
    trace = traceback();
  }
  // Anything else (a coroutine's forced unwind of another kind) was not
  // caught and keeps unwinding.
  logGuardedError(message, trace);
  if constexpr (std::is_void_v<R>) {
    return false;
  } else {
    return std::nullopt;
  }
}

}  // namespace qd
