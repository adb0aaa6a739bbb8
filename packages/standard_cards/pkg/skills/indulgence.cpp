// Indulgence: placed in another player's judge area; in his judge phase a
// judgement that is not a heart makes him skip his play phase.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::indulgence {
namespace {

void onNullified(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (effect.card) discardFromProcessing(room, *effect.card, ReasonUse);
}

void onEffect(const Skill& skill, RoomActions& room, CardEffectData& effect) {
  if (effect.to && judgeHolder(room, effect, "indulgence", ".|.|^heart"))
    room.flow().skip(*effect.to, Phase::Play);
  onNullified(skill, room, effect);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "indulgence_skill"});
  // The standard filter refuses a sealed judge area and a second
  // indulgence; distance does not count.
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &defaultTargetFilter,
                                             .prompt = SkillPrompt("#indulgence_skill"),
                                             .mod_target_filter = &otherThanUser,
                                             .on_effect = &onEffect,
                                             .on_nullified = &onNullified});
  strategy::addCardStrategy(*skel, {.keep_value = 3.5, .use_value = 8, .use_priority = 0.5});
  return skel;
}

}  // namespace qd::standard_cards::indulgence
