// Feedback: damaged by a living source, the owner takes one of the source's
// cards face down; damaged by himself, one of his own equipment.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::fankui {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (!hero::ownPoint(skill, c)) return false;
  const DamageData& damage = c.data<DamageData>();
  const Player* from = damage.from;
  if (!from || from->dead()) return false;
  // Only his own equipment: the rare case may look at the list.
  if (from == &c.player) return !from->getCardIds(PlayerCardArea::Equip).empty();
  return !from->isNude();
}

bool onUse(const Skill&, TriggerCall& c) {
  Player& from = *c.data<DamageData>().from;
  const int id = c.room.asks().askToChooseCard(
      c.player,
      {.target = &from, .flag = Value(&from == &c.player ? "e" : "he"), .skill_name = "fankui"});
  if (id <= 0) return false;
  const int ids[] = {id};
  c.room.obtainCard(
      c.player, ids,
      {.visible = false, .reason = ReasonPrey, .proposer = &c.player, .skillName = "fankui"});
  return false;
}

// The best card of the source, as the card chooser sees it, must be worth
// taking.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const DamageData* damage = strategy::resolving<DamageData>(ai);
  if (!damage || !damage->from) return false;
  AIAskToChooseCardsParams params{.cards = strategy::handAndEquip(*damage->from),
                                  .skill_name = "fankui",
                                  .data = {.toArea = CardArea::PlayerHand,
                                           .target = &ai.player(),
                                           .reason = ReasonPrey,
                                           .proposer = &ai.player()}};
  if (params.cards.empty()) return false;
  return ai.askToChooseCards(params).benefit > 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "fankui"});
  skel->addEffect(
      Damaged(),
      TriggerSpec{.anim_type = "masochism", .can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::fankui
