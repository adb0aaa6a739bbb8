// Rescue: the lord skill of sunquan. The skeleton carries
// its lord tag, which marks its owner as a lord general.
#include "ovra/core/extension.h"

namespace qd::standard::jiuyuan {

std::unique_ptr<EffectSkeleton> declare() {
  return CreateSkill({.name = "jiuyuan", .tags = {"Lord"}});
}

}  // namespace qd::standard::jiuyuan
