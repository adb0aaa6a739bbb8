// Silver lion: damage above 1 to the holder becomes 1; when a silver lion
// leaves a wounded seat's equipment area, that seat recovers 1, once per
// batch of moves, even though the loss takes the skill with it.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::maneuvering::silver_lion {
namespace {

bool canCap(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.to == &c.player && c.player.hasSkill(skill) &&
         damage.damage > 1;
}

bool cap(const Skill&, TriggerCall& c) {
  DamageData& damage = c.data<DamageData>();
  damage.changeDamage(c.room, 1 - damage.damage);
  return false;
}

bool lostOne(const Player& seat, const CardsMoveBatch& batch) {
  for (const MoveCardsData& move : batch.moves) {
    if (move.from != &seat) continue;
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::PlayerEquip && info.beforeCard &&
          info.beforeCard->name == "silver_lion")
        return true;
  }
  return false;
}

bool canRecover(const Skill& skill, TriggerCall& c) {
  return !c.player.dead() && c.player.isWounded() && skill.isEffectable(&c.player) &&
         lostOne(c.player, c.data<CardsMoveBatch>());
}

bool recover(const Skill&, TriggerCall& c) {
  c.room.hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = &c.player, .num = 1, .skillName = "#silver_lion_skill"}));
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill(
      {.name = "#silver_lion_skill", .tags = {"Compulsory"}, .attached_equip = "silver_lion"});
  skel->addEffect(DetermineDamageInflicted(), TriggerSpec{.can_trigger = &canCap, .on_use = &cap});
  skel->addEffect(AfterCardsMove(), TriggerSpec{.can_trigger = &canRecover, .on_use = &recover});
  return skel;
}

}  // namespace qd::maneuvering::silver_lion
