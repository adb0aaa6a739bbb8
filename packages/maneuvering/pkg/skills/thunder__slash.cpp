// Thunder slash: a slash whose damage is of thunder nature.
#include "ovra/core/events/hp.h"
#include "packages/maneuvering/pkg/skills/elemental_slash.h"

namespace qd::maneuvering::thunder_slash {

std::unique_ptr<EffectSkeleton> declare() {
  return elementalSlashSkill("thunder__slash", kThunderDamage);
}

}  // namespace qd::maneuvering::thunder_slash
