// Goddess Luo: at the start of her start phase the owner judges again and
// again; each black judge card goes to her hand at once, and the first red
// one (or her refusal to go on) ends it.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::luoshen {
namespace {

bool onUse(const Skill&, TriggerCall& c) {
  Player& owner = c.player;
  while (true) {
    auto judge = makeRecord<JudgeData>(
        JudgeDataSpec{.who = &owner, .pattern = Value(".|.|black"), .reason = "luoshen"});
    c.room.moves().judge(judge);
    if (!judge->matchPattern() || owner.dead()) break;
    if (!c.room.asks().askToSkillInvoke(owner, {.skill_name = "luoshen"})) break;
  }
  return false;
}

// The judgement's own clean-up would discard it: the black card is taken
// while it still lies in the processing area.
bool canTake(const Skill&, TriggerCall& c) {
  const JudgeData& judge = c.data<JudgeData>();
  if (judge.who() != &c.player || c.player.dead() || judge.reason() != "luoshen") return false;
  const Card* card = judge.card();
  return card && card->color == Color::Black &&
         c.room.state().cards().getCardArea(card->id) == CardArea::Processing;
}

bool take(const Skill&, TriggerCall& c) {
  const int ids[] = {c.data<JudgeData>().card()->id};
  c.room.obtainCard(c.player, ids,
                    {.visible = true, .reason = ReasonJustMove, .skillName = "luoshen"});
  return false;
}

// Asked before each judgement: one more black card is worth the risk.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  return strategy::judgeBenefit(ai, ai.player(), "luoshen", ".|.|black") >= -100;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "luoshen"});
  skel->addEffect(EventPhaseStart(), TriggerSpec{.anim_type = "drawcard",
                                                 .can_trigger =
                                                     [](const Skill& skill, TriggerCall& c) {
                                                       return hero::ownPhase(skill, c,
                                                                             Phase::Start);
                                                     },
                                                 .on_use = &onUse});
  skel->addEffect(FinishJudge(),
                  TriggerSpec{.mute = true, .can_trigger = &canTake, .on_use = &take},
                  {.is_delay_effect = true});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::luoshen
