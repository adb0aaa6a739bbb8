// Error traces of the guarded call.
#include "framework/core/pcall.h"

#include "framework/host/host_services.h"

namespace qd {
namespace {
// Builds the trace text that a guarded error is logged with. One process-wide provider, swapped
// through setTraceProvider, supplies the frame lines; traceback indents them and logGuardedError
// hands the result to the host.
TraceProvider& provider() {
  static TraceProvider p;
  return p;
}
}  // namespace

TraceProvider setTraceProvider(TraceProvider p) {
  std::swap(provider(), p);
  return p;
}

std::string traceback() {
  std::string lines = provider() ? provider()() : std::string();
  std::string out = "stack traceback:";
  if (lines.empty()) {
    out += "\n\t[native code]";
    return out;
  }
  size_t start = 0;
  while (start <= lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    // Blank lines are dropped: "a\n\nb" gives two frames.
    if (end > start) {
      out += "\n\t";
      out.append(lines, start, end - start);
    }
    start = end + 1;
  }
  return out;
}

void logGuardedError(const std::string& message, const std::string& trace) {
  hostServices().qCritical(message + "\n" + trace);
}

}  // namespace qd
