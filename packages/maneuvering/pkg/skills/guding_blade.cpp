// Guding blade: the holder's slash hitting a player without hand cards
// deals 1 more; damage passed on along a chain never gains.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::maneuvering::guding_blade {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.from == &c.player && c.player.hasSkill(skill) &&
         damage.to && damage.to->isKongcheng() && standard_cards::isSlash(damage.card.get()) &&
         damage.by_user && !damage.chain;
}

bool onUse(const Skill&, TriggerCall& c) {
  c.data<DamageData>().changeDamage(c.room, 1);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill(
      {.name = "#guding_blade_skill", .tags = {"Compulsory"}, .attached_equip = "guding_blade"});
  skel->addEffect(DamageCaused(), TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  return skel;
}

}  // namespace qd::maneuvering::guding_blade
