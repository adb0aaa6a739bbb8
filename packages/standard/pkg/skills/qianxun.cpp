// Humility: indulgence and snatch cannot target the holder.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::qianxun {
namespace {

bool isProhibited(const Skill& skill, const Player*, const Player& to, const Card& card) {
  return (card.trueName == "indulgence" || card.trueName == "snatch") && to.hasSkill(skill);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "qianxun", .tags = {"Compulsory"}});
  skel->addEffect("prohibit", ProhibitSpec{.is_prohibited = &isProhibited});
  return skel;
}

}  // namespace qd::standard::qianxun
