// Fan: the holder may turn his plain slash, once declared, into a fire
// slash of the same cards and targets; it was counted as a slash already.
#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::fan {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  return c.target == &c.player && use.from == &c.player && c.player.hasSkill(skill) && use.card &&
         use.card->name == "slash";
}

bool onUse(const Skill& skill, TriggerCall& c) {
  CardUseData& use = c.data<CardUseRecord>();
  use.changeCard(c.room, {.name = std::string("fire__slash"),
                          .suit = use.card->suit,
                          .number = use.card->number,
                          .skill_name = skill.name});
  return false;
}

// The fire slash must do at least as well as the plain one.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const CardUseData* use = strategy::resolving<CardUseRecord>(ai);
  if (!use || !use->card) return false;
  const double plain = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    CardUseData copy = *use;
    logic.uses().useCard(copy);
  });
  const double fire = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    CardUseData copy = *use;
    copy.changeCard(logic, {.name = std::string("fire__slash"),
                            .suit = use->card->suit,
                            .number = use->card->number,
                            .skill_name = "#fan_skill"});
    logic.uses().useCard(copy);
  });
  return fire >= plain;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#fan_skill", .attached_equip = "fan"});
  skel->addEffect(AfterCardUseDeclared(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::maneuvering::fan
