// Ice sword: instead of the slash's damage the holder discards up to two
// cards of the damaged player's hand and equipment.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::ice_sword {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.from == &c.player && c.player.hasSkill(skill) &&
         damage.by_user && isSlash(damage.card.get()) && damage.to && !damage.to->isNude();
}

bool onUse(const Skill& skill, TriggerCall& c) {
  DamageData& damage = c.data<DamageData>();
  damage.preventDamage();
  Player* to = damage.to;
  for (int i = 0; i < 2; ++i) {
    if (c.player.dead || !to || to->dead || to->isNude()) break;
    const int id = c.room.askToChooseCard(
        c.player, {.target = to, .flag = Value("he"), .skill_name = skill.name});
    if (id <= 0) break;
    c.room.throwCard(std::vector<int>{id}, to, {.skillName = skill.name, .thrower = &c.player});
  }
  return true;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#ice_sword_skill", .attached_equip = "ice_sword"});
  skel->addEffect(DetermineDamageCaused(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard_cards::ice_sword
