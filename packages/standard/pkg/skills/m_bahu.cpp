// Domineering, the wild role's compulsory skill: one card at the start
// phase and one slash more in every phase.
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::m_bahu {
namespace {

// Two independent effects share one skill here: a trigger that draws a card as the owner's start
// phase begins, and a modifier that raises the slash limit. Neither keeps state, and both test for
// the skill on each call.
bool atOwnStartPhase(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && c.player.hasSkill(skill) && c.player.phase() == Phase::Start;
}

bool drawOne(const Skill&, TriggerCall& c) {
  c.room.drawCards(c.player, 1, {.skillName = "m_bahu"});
  return false;
}

int extraSlash(const Skill& skill, const Player& player, const Skill& cardSkill, int scope,
               const Card* card, const Player*) {
  if (scope != static_cast<int>(HistoryScope::Phase) || !player.hasSkill(skill)) return 0;
  // Without a card the card skill's name decides instead; a call for any scope but Phase has
  // already got 0.
  const bool slash = card ? card->trueName == "slash" : cardSkill.name == "slash_skill";
  return slash ? 1 : 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  options::loadUnitTexts("m_bahu");
  auto skel = CreateSkill({.name = "m_bahu", .tags = {"Compulsory"}, .mode_skill = true});
  skel->addEffect(
      EventPhaseStart(),
      TriggerSpec{.anim_type = "drawcard", .can_trigger = &atOwnStartPhase, .on_use = &drawOne});
  skel->addEffect("targetmod", TargetModSpec{.residue_func = &extraSlash});
  return skel;
}

}  // namespace qd::standard::m_bahu
