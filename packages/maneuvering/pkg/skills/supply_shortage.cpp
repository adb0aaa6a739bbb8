// Supply shortage: placed in the judge area of another player at distance
// 1; in his judge phase a judgement that is not a club makes him skip the
// draw phases still to come in that turn.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::supply_shortage {
namespace {

bool modTargetFilter(const Skill& skill, const Player& player, const Player& to,
                     std::span<const int64_t>, const Card& card, const Value& extra) {
  if (&to == &player) return false;
  return standard_cards::flagOf(extra, "bypass_distances") ||
         standard_cards::cardSkill(skill).withinDistanceLimit(player, false, card, &to);
}

void onNullified(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (effect.card) standard_cards::discardFromProcessing(room, *effect.card, ReasonUse);
}

void onEffect(const Skill& skill, RoomActions& room, CardEffectData& effect) {
  if (effect.to && standard_cards::judgeHolder(room, effect, "supply_shortage", ".|.|^club"))
    room.flow().skip(*effect.to, Phase::Draw);
  onNullified(skill, room, effect);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "supply_shortage_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &standard_cards::defaultTargetFilter,
                                             .prompt = SkillPrompt("#supply_shortage_skill"),
                                             .distance_limit = 1,
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect,
                                             .on_nullified = &onNullified});
  strategy::addCardStrategy(*skel, {.keep_value = 3.48, .use_value = 7, .use_priority = 0.5});
  return skel;
}

}  // namespace qd::maneuvering::supply_shortage
