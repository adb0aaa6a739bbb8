// Beauty of the capital: a black card not in the equipment area serves as
// a jink.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::qingguo {
namespace {

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.empty() && hasColor(id, Color::Black) && !inEquipArea(player, id);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "qingguo"});
  skel->addEffect("viewas", oneCardViewAs("qingguo", "jink", "defensive", &cardFilter));
  return skel;
}

}  // namespace qd::standard::qingguo
