// Heaven's envy: the holder may take his own judge card once it is final,
// while it still lies in the processing area.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::tiandu {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (c.target != &c.player || !c.player.hasSkill(skill)) return false;
  const JudgeData& judge = c.data<JudgeData>();
  const Card* card = judge.card();
  return judge.who() == &c.player && card &&
         c.room.state().cards().getCardArea(card->id) == CardArea::Processing;
}

bool onUse(const Skill&, TriggerCall& c) {
  const Card* card = c.data<JudgeData>().card();
  if (!card) return false;
  const int ids[] = {card->id};
  c.room.obtainCard(c.player, ids,
                    {.visible = true,
                     .reason = ReasonJustMove,
                     .proposer = &c.player,
                     .skillName = "tiandu"});
  return false;
}

// Taking the judge card must be worth something.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const JudgeData* judge = strategy::resolving<JudgeData>(ai);
  const Card* card = judge ? judge->card() : nullptr;
  if (!card) return false;
  const int ids[] = {card->id};
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
           logic.obtainCard(ai.player(), ids, {.visible = true,
                                               .reason = ReasonJustMove,
                                               .skillName = "tiandu"});
         }) > 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "tiandu"});
  skel->addEffect(FinishJudge(), TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::tiandu
