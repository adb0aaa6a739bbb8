// Warrior saint: a red card of the hand or the equipment area serves as a
// slash, to use or to play out.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::wusheng {
namespace {

bool cardFilter(const Skill&, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.empty() && hasColor(id, Color::Red);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "wusheng"});
  skel->addEffect("viewas", oneCardViewAs("wusheng", "slash", "offensive", &cardFilter));
  return skel;
}

}  // namespace qd::standard::wusheng
