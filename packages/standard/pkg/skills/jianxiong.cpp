// Villainous hero: after taking damage from a card, the owner may take that
// card, once all of its cards lie in the processing area.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::jianxiong {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (!hero::ownPoint(skill, c)) return false;
  const Card* card = c.data<DamageData>().card.get();
  // A card without physical cards, or spread over areas, lies nowhere.
  return card && c.room.state().cards().getCardArea(*card) == CardArea::Processing;
}

bool onUse(const Skill&, TriggerCall& c) {
  const Card& card = *c.data<DamageData>().card;
  const CardArea processing[] = {CardArea::Processing};
  const std::vector<int> ids = c.room.queries().getSubcardsByRule(card, processing);
  if (ids.empty()) return false;
  c.room.obtainCard(
      c.player, ids,
      {.visible = true, .reason = ReasonJustMove, .proposer = &c.player, .skillName = "jianxiong"});
  return false;
}

// Taking the card that hurt must not hurt more.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const DamageData* damage = strategy::resolving<DamageData>(ai);
  if (!damage || !damage->card || !damage->to) return false;
  Player& to = *damage->to;
  const std::vector<int> ids = ai.dashboard().room().queries().getSubcardsByRule(*damage->card);
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
           logic.obtainCard(to, ids, {.visible = true,
                                      .reason = ReasonJustMove,
                                      .proposer = &to,
                                      .skillName = "jianxiong"});
         }) >= 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jianxiong"});
  skel->addEffect(
      Damaged(),
      TriggerSpec{.anim_type = "masochism", .can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::jianxiong
