// Closed moon: at the start of the owner's finish phase, he may draw a card.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::biyue {

namespace {

// A card more must not hurt.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
           logic.drawCards(ai.player(), 1, {.skillName = "biyue"});
         }) >= 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "biyue"});
  skel->addEffect(EventPhaseStart(),
                  TriggerSpec{.anim_type = "drawcard",
                              .can_trigger =
                                  [](const Skill& skill, TriggerCall& c) {
                                    return hero::ownPhase(skill, c, Phase::Finish);
                                  },
                              .on_use =
                                  [](const Skill&, TriggerCall& c) {
                                    c.room.drawCards(c.player, 1, {.skillName = "biyue"});
                                    return false;
                                  }});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::biyue
