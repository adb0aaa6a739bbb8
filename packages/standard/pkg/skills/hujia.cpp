// Escort: the lord skill of caocao. The skeleton carries
// its lord tag, which marks its owner as a lord general.
#include "ovra/core/extension.h"

namespace qd::standard::hujia {

std::unique_ptr<EffectSkeleton> declare() {
  return CreateSkill({.name = "hujia", .tags = {"Lord"}});
}

}  // namespace qd::standard::hujia
