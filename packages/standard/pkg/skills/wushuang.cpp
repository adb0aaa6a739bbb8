// Peerless: a player answering the holder's slash or duel, or the user of
// a duel aimed at him, needs two cards for each answer.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::wushuang {
namespace {

bool asUser(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  return c.target == &c.player && aim.from == &c.player && aim.to && c.player.hasSkill(skill) &&
         (hasTrueName(aim.card.get(), "slash") || hasTrueName(aim.card.get(), "duel"));
}

bool asTarget(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  return c.target == &c.player && aim.to == &c.player && aim.from && c.player.hasSkill(skill) &&
         hasTrueName(aim.card.get(), "duel");
}

bool doubleTarget(const Skill&, TriggerCall& c) {
  AimData& aim = c.data<AimRecord>();
  aim.setResponseTimes(2, aim.to);
  return false;
}

bool doubleUser(const Skill&, TriggerCall& c) {
  AimData& aim = c.data<AimRecord>();
  aim.setResponseTimes(2, aim.from);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "wushuang", .tags = {"Compulsory"}});
  skel->addEffect(
      TargetSpecified(),
      TriggerSpec{.anim_type = "offensive", .can_trigger = &asUser, .on_use = &doubleTarget});
  skel->addEffect(
      TargetConfirmed(),
      TriggerSpec{.anim_type = "offensive", .can_trigger = &asTarget, .on_use = &doubleUser});
  return skel;
}

}  // namespace qd::standard::wushuang
