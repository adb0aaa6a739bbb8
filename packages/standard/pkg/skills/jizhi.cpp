// Wisdom: using a common trick that is a card of its own (physical, or
// virtual without sub-cards), the owner may draw a card.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::jizhi {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  if (use.from != &c.player || !c.player.hasSkill(skill)) return false;
  const Card* card = use.card.get();
  return card && card->type == CardType::TypeTrick &&
         card->sub_type != CardSubtype::SubtypeDelayedTrick && !card->isConverted();
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jizhi"});
  skel->addEffect(CardUsing(), TriggerSpec{.anim_type = "drawcard",
                                           .can_trigger = &canTrigger,
                                           .on_use = [](const Skill&, TriggerCall& c) {
                                             c.room.drawCards(c.player, 1, {.skillName = "jizhi"});
                                             return false;
                                           }});
  skel->addAI(ai::reuse("biyue", &InvokeStrategy::klass()));
  return skel;
}

}  // namespace qd::standard::jizhi
