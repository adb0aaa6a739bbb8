// Hualiu: a defensive horse; every other player is one step further from
// its holder.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::maneuvering::hualiu {
namespace {

int correction(const Skill& skill, const Player&, const Player& to, const Card*) {
  return to.hasSkill(skill) ? 1 : 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel =
      CreateSkill({.name = "#hualiu_skill", .tags = {"Compulsory"}, .attached_equip = "hualiu"});
  skel->addEffect("distance", DistanceSpec{.correct_func = &correction});
  return skel;
}

}  // namespace qd::maneuvering::hualiu
