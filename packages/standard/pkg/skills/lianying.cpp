// Continuous victories: when the owner's last hand card leaves, he may draw
// a card.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::lianying {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  // The batch scan is cheaper than hasSkill, which asks the invalidity rules.
  return c.player.isKongcheng() && hero::lostHandCard(c.data<CardsMoveBatch>(), c.player) &&
         c.player.hasSkill(skill);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "lianying"});
  skel->addEffect(AfterCardsMove(), TriggerSpec{.anim_type = "drawcard",
                                                .can_trigger = &canTrigger,
                                                .on_use = [](const Skill&, TriggerCall& c) {
                                                  c.room.drawCards(c.player, 1,
                                                                   {.skillName = "lianying"});
                                                  return false;
                                                }});
  skel->addAI(ai::reuse("biyue", &InvokeStrategy::klass()));
  return skel;
}

}  // namespace qd::standard::lianying
