// Roar: no limit on slashes in any phase; from the second counted slash of
// a phase on, the skill's voice and animation, without a log line.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::paoxiao {
namespace {

bool bypassTimes(const Skill& skill, const Player& player, const Skill&, int scope,
                 const Card* card, const Player*) {
  return scope == static_cast<int>(HistoryScope::Phase) && hasTrueName(card, "slash") &&
         player.hasSkill(skill);
}

// The use being made is counted already at this point.
bool canRefresh(const Skill& skill, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  return use.from == &c.player && c.target == &c.player && c.player.hasSkill(skill) &&
         hasTrueName(use.card.get(), "slash") && !use.extraUse &&
         c.player.usedCardTimes("slash", HistoryScope::Phase) > 1;
}

void onRefresh(const Skill&, TriggerCall& c) {
  c.room.media().broadcastSkillInvoke(c.player, "paoxiao");
  // The kind field names the skill itself, not one of the animation kinds.
  c.room.media().doAnimate(
      "InvokeSkill",
      Value::map({{"name", "paoxiao"}, {"player", c.player.id()}, {"skill_type", "paoxiao"}}));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "paoxiao", .tags = {"Compulsory"}});
  skel->addEffect("targetmod", TargetModSpec{.bypass_times = &bypassTimes});
  skel->addEffect(CardUsing(), TriggerSpec{.can_refresh = &canRefresh, .on_refresh = &onRefresh});
  return skel;
}

}  // namespace qd::standard::paoxiao
