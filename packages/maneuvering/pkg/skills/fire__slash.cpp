// Fire slash: a slash whose damage is of fire nature.
#include "ovra/core/events/hp.h"
#include "packages/maneuvering/pkg/skills/elemental_slash.h"

namespace qd::maneuvering::fire_slash {

std::unique_ptr<EffectSkeleton> declare() {
  return elementalSlashSkill("fire__slash", kFireDamage);
}

}  // namespace qd::maneuvering::fire_slash
