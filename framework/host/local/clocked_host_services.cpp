// Host services on the virtual clock.
#include "framework/host/local/clocked_host_services.h"

namespace qd {

void ClockedHostServices::log(LogLevel level, std::string_view text) {
  if (level == LogLevel::Critical) {
    ++criticals_;
    lastCritical_ = text;
  } else if (level == LogLevel::Warning) {
    ++warnings_;
  }
  if (logTap_) logTap_(level, text);
  inner_.log(level, text);
}

}  // namespace qd
