// The ordered skill list of the offline package: one unit per skill.
#include "card-counter/offline-generals/skills/init.h"

#include <iterator>

namespace qd::offline_generals {

namespace leitong {
std::unique_ptr<EffectSkeleton> declare();
}
namespace zhenlei {
std::unique_ptr<EffectSkeleton> declare();
}

std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons() {
  using Declare = std::unique_ptr<EffectSkeleton> (*)();
  const Declare units[] = {&leitong::declare, &zhenlei::declare};
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  skels.reserve(std::size(units));
  for (Declare declare : units) skels.push_back(declare());
  return skels;
}

}  // namespace qd::offline_generals
