// Warrior lady: for each card that left her equipment area in a move
// batch, the holder may draw two; the first refusal ends the rest.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::xiaoji {
namespace {

// Every seat is asked after every batch, first for its count of offers: a
// seat that does not own the skill leaves before the batch is read (the
// ownership test skips the costlier invalidity walk), and nothing is
// allocated. A count of 0 spares the seat the trigger test.
int lostEquips(const Skill& skill, TriggerCall& c) {
  if (!c.player.hasSkill(skill, {.ignoreNullified = true})) return 0;
  int n = 0;
  for (const MoveCardsData& move : c.data<CardsMoveBatch>().moves) {
    if (move.from != &c.player) continue;
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::PlayerEquip) ++n;
  }
  return n;
}

bool canTrigger(const Skill& skill, TriggerCall& c) {
  return c.player.hasSkill(skill) && lostEquips(skill, c) > 0;
}

bool onUse(const Skill&, TriggerCall& c) {
  c.room.drawCards(c.player, 2, {.skillName = "xiaoji"});
  return false;
}

std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
           logic.drawCards(ai.player(), 2, {.skillName = "xiaoji"});
         }) > 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "xiaoji"});
  skel->addEffect(
      AfterCardsMove(),
      TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse, .trigger_times = &lostEquips});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::xiaoji
