// The global silencing rule: while a player carries "UncompulsoryInvalidity"
// (or a temporary variant of it), his own general skills that are not
// compulsory take no effect. Card, equipment, attached "&" and mode skills
// are not his general skills and keep working.
#include "ovra/core/extension.h"

namespace qd::standard::uncompulsory_invalidity {

namespace {

bool invalidates(const Skill&, const Player* player, const Skill& skill) {
  if (!player || skill.hasTag(SkillTag::Compulsory, true, player)) return false;
  if (!skill.isPlayerSkill(*player)) return false;
  return player->hasMark(MarkEnum::UncompulsoryInvalidity).has_value();
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "uncompulsory_invalidity"});
  skel->addEffect("invalidity", InvaliditySpec{.global = true, .invalidity_func = &invalidates});
  return skel;
}

}  // namespace qd::standard::uncompulsory_invalidity
