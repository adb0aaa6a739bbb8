// The ordered skill list of the maneuvering package: one unit per skill,
// named after its card kind (the elemental slashes' namespaces drop the
// double underscore, which C++ reserves).
#include "packages/maneuvering/pkg/skills/init.h"

#include "ovra/core/extension.h"

namespace qd::maneuvering {

#define QD_CARD_SKILL_UNIT(unit)             \
  namespace unit {                           \
  std::unique_ptr<EffectSkeleton> declare(); \
  }
QD_CARD_SKILL_UNIT(thunder_slash)
QD_CARD_SKILL_UNIT(fire_slash)
QD_CARD_SKILL_UNIT(analeptic)
QD_CARD_SKILL_UNIT(iron_chain)
QD_CARD_SKILL_UNIT(fire_attack)
QD_CARD_SKILL_UNIT(supply_shortage)
QD_CARD_SKILL_UNIT(guding_blade)
QD_CARD_SKILL_UNIT(fan)
QD_CARD_SKILL_UNIT(vine)
QD_CARD_SKILL_UNIT(silver_lion)
QD_CARD_SKILL_UNIT(hualiu)
QD_CARD_SKILL_UNIT(recast)
#undef QD_CARD_SKILL_UNIT

std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons() {
  using Declare = std::unique_ptr<EffectSkeleton> (*)();
  const Declare units[] = {
      &thunder_slash::declare, &fire_slash::declare,  &analeptic::declare,
      &iron_chain::declare,    &fire_attack::declare, &supply_shortage::declare,
      &guding_blade::declare,  &fan::declare,         &vine::declare,
      &silver_lion::declare,   &hualiu::declare,      &recast::declare,
  };
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  skels.reserve(std::size(units));
  for (Declare declare : units) skels.push_back(declare());
  return skels;
}

}  // namespace qd::maneuvering
