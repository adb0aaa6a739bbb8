// Double swords: aiming a slash at a player of another gender, the holder
// draws a card unless that player discards a hand card.
#include <fmt/format.h>

#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::double_swords {
namespace {

// Once a slash has specified a target, canTrigger checks the holder, the card and the genders, and
// onUse settles the outcome for that one target. The AI strategy invokes the skill whenever it is
// offered.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  return c.target == &c.player && aim.from == &c.player && c.player.hasSkill(skill) &&
         isSlash(aim.card.get()) && aim.to && c.player.compareGenderWith(*aim.to, true);
}

bool onUse(const Skill& skill, TriggerCall& c) {
  // No null test is needed, as canTrigger has already required aim.to.
  Player* to = c.data<AimRecord>().to;
  bool discarded = false;
  // A target without hand cards is not asked at all, so the holder draws at once.
  if (!to->isKongcheng()) {
    AskToDiscardParams params{.skill_name = skill.name,
                              .prompt = fmt::format("#double_swords-invoke:{}", c.player.id()),
                              .min_num = 1,
                              .max_num = 1,
                              .include_equip = false,
                              .cancelable = true};
    // Declining gives an empty list, which leaves discarded false and leads to the draw.
    discarded = !c.room.asks().askToDiscard(*to, params).empty();
  }
  if (!discarded) c.room.drawCards(c.player, 1, {.skillName = skill.name});
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#double_swords_skill", .attached_equip = "double_swords"});
  skel->addEffect(TargetSpecified(), TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &strategy::alwaysInvoke);
  return skel;
}

}  // namespace qd::standard_cards::double_swords
