// The process-wide host services and their scoped installation.
#include "framework/host/host_services.h"

#include <cstdio>

#include "framework/host/local_host_services.h"

namespace qd {
namespace {
// Holds one process-wide pointer to the installed host services; scopes swap it and put it back,
// and while it is null callers get a local fallback.
HostServices* gCurrent = nullptr;
}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Critical:
      return "critical";
  }
  return "?";
}

HostServices& hostServices() {
  if (gCurrent) return *gCurrent;
  static LocalHostServices fallback(LocalHostOptions{.log = stderr});
  return fallback;
}

// Scopes must end in reverse order of their start, since each one restores the pointer it found.
ScopedHostServices::ScopedHostServices(HostServices& host) : previous_(gCurrent) {
  gCurrent = &host;
}

ScopedHostServices::~ScopedHostServices() { gCurrent = previous_; }

}  // namespace qd
