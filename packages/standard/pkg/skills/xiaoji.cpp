// Warrior lady: for each card that left her equipment area in a move
// batch, the holder may draw two; the first refusal ends the rest.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::xiaoji {
namespace {

// Every seat is asked after every batch: a seat without the skill leaves
// before the batch is read, and nothing is allocated.
int lostEquips(const Skill& skill, TriggerCall& c) {
  if (!c.player.hasSkill(skill)) return 0;
  int n = 0;
  for (const MoveCardsData& move : c.data<CardsMoveBatch>().moves) {
    if (move.from != &c.player) continue;
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::PlayerEquip) ++n;
  }
  return n;
}

int triggerTimes(const Skill& skill, TriggerCall& c) { return std::max(lostEquips(skill, c), 1); }

bool canTrigger(const Skill& skill, TriggerCall& c) { return lostEquips(skill, c) > 0; }

bool onUse(const Skill&, TriggerCall& c) {
  c.room.drawCards(c.player, 2, {.skillName = "xiaoji"});
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "xiaoji"});
  skel->addEffect(
      AfterCardsMove(),
      TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse, .trigger_times = &triggerTimes});
  return skel;
}

}  // namespace qd::standard::xiaoji
