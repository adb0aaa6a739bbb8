// Rouse: the lord skill of liubei. The skeleton carries
// its lord tag, which marks its owner as a lord general.
#include "ovra/core/extension.h"

namespace qd::standard::jijiang {

std::unique_ptr<EffectSkeleton> declare() {
  return CreateSkill({.name = "jijiang", .tags = {"Lord"}});
}

}  // namespace qd::standard::jijiang
