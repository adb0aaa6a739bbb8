// Halberd: a slash made of all the holder's hand cards may take two more
// targets; a slash at several targets shows its sound and emotion.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::halberd {
namespace {

int extraTargets(const Skill& skill, const Player& player, const Skill&, const Card* card) {
  if (!isSlash(card) || !player.hasSkill(skill)) return 0;
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  const std::vector<int> own = idsOf(*card);
  if (hand.empty() || own.empty()) return 0;
  for (int id : hand)
    if (!contains(own, id)) return 0;
  return 2;
}

bool canRefresh(const Skill& skill, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  return use.from == &c.player && c.target == &c.player && c.player.hasSkill(skill) &&
         isSlash(use.card.get()) && use.tos.size() > 1;
}

void onRefresh(const Skill&, TriggerCall& c) { showWeapon(c.room, c.player, "halberd"); }

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#halberd_skill", .attached_equip = "halberd"});
  skel->addEffect("targetmod", TargetModSpec{.extra_target_func = &extraTargets});
  skel->addEffect(CardUsing(), TriggerSpec{.can_refresh = &canRefresh, .on_refresh = &onRefresh});
  return skel;
}

}  // namespace qd::standard_cards::halberd
