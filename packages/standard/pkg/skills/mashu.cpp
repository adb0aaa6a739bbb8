// Horsemanship: every other player is one step nearer to the holder, as
// with an offensive horse.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::mashu {
namespace {

int correct(const Skill& skill, const Player& from, const Player&, const Card*) {
  return from.hasSkill(skill) ? -1 : 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "mashu", .tags = {"Compulsory"}});
  skel->addEffect("distance", DistanceSpec{.correct_func = &correct});
  return skel;
}

}  // namespace qd::standard::mashu
