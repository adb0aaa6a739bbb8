// Empty city: without hand cards the owner cannot be the target of a slash
// or a duel. The moment his last hand card leaves, his voice says so; that
// is no use of the skill.
#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::kongcheng {
namespace {

bool canRefresh(const Skill& skill, TriggerCall& c) {
  // The batch scan is cheaper than hasSkill, which asks the invalidity rules.
  return c.player.isKongcheng() && hero::lostHandCard(c.data<CardsMoveBatch>(), c.player) &&
         c.player.hasSkill(skill);
}

void refresh(const Skill&, TriggerCall& c) {
  c.room.media().broadcastSkillInvoke(c.player, "kongcheng");
  c.room.media().notifySkillInvoked(c.player, "kongcheng", "defensive");
}

bool isProhibited(const Skill& skill, const Player*, const Player& to, const Card& card) {
  return (card.trueName == "slash" || card.trueName == "duel") && to.isKongcheng() &&
         to.hasSkill(skill);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "kongcheng", .tags = {"Compulsory"}});
  skel->addEffect(AfterCardsMove(),
                  TriggerSpec{.can_trigger = [](const Skill&, TriggerCall&) { return false; },
                              .can_refresh = &canRefresh,
                              .on_refresh = &refresh});
  skel->addEffect("prohibit", ProhibitSpec{.is_prohibited = &isProhibited});
  return skel;
}

}  // namespace qd::standard::kongcheng
