// The strategy base and the warnings of a failed reuse.
#include <fmt/format.h>

#include "framework/host/host_services.h"
#include "ovra/server/ai/strategy_book.h"

namespace qd {

// Supplies the strategy base's descriptor and its defaults, which accept any asking player and
// give an empty reply. The warning functions just format a message and pass it to the host; what a
// failed reuse returns is decided by their callers in the strategy book.
const StrategyKind& AIStrategy::klass() {
  // The root has no parent; the thin kinds name this descriptor as theirs.
  static const StrategyKind kKind{"AIStrategy", nullptr, []() -> std::shared_ptr<AIStrategy> {
                                    return std::make_shared<AIStrategy>();
                                  }};
  return kKind;
}

bool AIStrategy::matchContext(const SmartAI&) const { return true; }

StrategyReply AIStrategy::makeReply(SmartAI&) { return {}; }

void warnReuseLoop(std::string_view reuseKey) {
  hostServices().qWarning(fmt::format("AI strategy reuse loop detected (=> {})", reuseKey));
}

void warnReuseNoKind() { hostServices().qWarning("reuse: no strategy type specified"); }

void warnReuseFailed(const StrategyKind& kind, std::string_view reuseKey) {
  hostServices().qWarning(
      fmt::format("reuse: failed to reuse class {} (=>{})", kind.name, reuseKey));
}

}  // namespace qd
