// Iron cavalry: for each target of his slash the holder may judge; on red,
// that target may not answer the slash.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::tieqi {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  return c.target == &c.player && aim.from == &c.player && c.player.hasSkill(skill) &&
         hasTrueName(aim.card.get(), "slash");
}

bool onUse(const Skill&, TriggerCall& c) {
  auto judge = makeRecord<JudgeData>(
      JudgeDataSpec{.who = &c.player, .pattern = Value(".|.|red"), .reason = "tieqi"});
  c.room.moves().judge(judge);
  if (judge->matchPattern()) c.data<AimRecord>().disresponsive = true;
  return false;
}

// Only against an enemy, and only while the judgement costs little.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const CardUseData* use = strategy::resolving<CardUseRecord>(ai);
  if (!use || use->tos.empty() || !use->tos.front() || !ai.isEnemy(*use->tos.front()))
    return false;
  return strategy::judgeBenefit(ai, ai.player(), "tieqi", ".|.|red") >= -200;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "tieqi"});
  skel->addEffect(
      TargetSpecified(),
      TriggerSpec{.anim_type = "offensive", .can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::tieqi
