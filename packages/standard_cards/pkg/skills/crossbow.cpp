// Crossbow: no limit on slashes in the phase, unless the slash is made of
// every crossbow the holder wields; from the second slash of his play phase
// on, its sound, emotion and log.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::crossbow {
namespace {

bool bypassTimes(const Skill& skill, const Player& player, const Skill&, int scope,
                 const Card* card, const Player*) {
  if (scope != static_cast<int>(HistoryScope::Phase) || !isSlash(card) || !player.hasSkill(skill))
    return false;
  const std::vector<int> own = idsOf(*card);
  bool wielded = false;
  for (const WeaponInSlot& w : weaponsInSlots(player)) {
    if (w.name != "crossbow") continue;
    if (!contains(own, w.id) && !contains(card->fake_subcards, w.id)) return true;
    wielded = true;
  }
  return !wielded;
}

bool canRefresh(const Skill& skill, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  return use.from == &c.player && c.target == &c.player && c.player.hasSkill(skill) &&
         isSlash(use.card.get()) && c.player.phase() == Phase::Play && !use.extraUse &&
         c.player.usedCardTimes("slash", HistoryScope::Phase) > 1;
}

void onRefresh(const Skill&, TriggerCall& c) {
  showWeapon(c.room, c.player, "crossbow");
  c.room.media().sendLog({.type = "#InvokeSkill", .from = c.player.id(), .arg = Value("crossbow")});
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill(
      {.name = "#crossbow_skill", .tags = {"Compulsory"}, .attached_equip = "crossbow"});
  skel->addEffect("targetmod", TargetModSpec{.bypass_times = &bypassTimes});
  skel->addEffect(CardUsing(), TriggerSpec{.can_refresh = &canRefresh, .on_refresh = &onRefresh});
  return skel;
}

}  // namespace qd::standard_cards::crossbow
