// "choose_players_skill": the request to pick players, with one card when
// `pattern` is a non-empty text. The card lights while none is chosen and it
// matches the pattern; players light only once that card is chosen (or when
// no card is asked for), while fewer than `num` are chosen, when their id is
// in `targets`. One card with a pattern, else none; `min_num` … `num`
// players. The registered tips that `cardTipName` and `targetTipName` name
// give the card and player tips.
#include <algorithm>

#include "packages/standard/aux_skills_dir/request_fields.h"

namespace qd::standard::choose_players_skill {

namespace {

bool asksForCard(const Skill& skill) {
  const Value patternField = skill.extraField("pattern");
  return !aux::textOf(patternField).empty();
}

bool cardFilter(const Skill& skill, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  if (!selected.empty()) return false;
  const Value patternField = skill.extraField("pattern");
  const std::string_view pattern = aux::textOf(patternField);
  if (pattern.empty()) return false;
  const Card* card = rulesetEngine().getCardById(id);
  return card != nullptr && aux::matchesPattern(pattern, *card);
}

bool targetFilter(const Skill& skill, const Player&, const Player& to,
                  std::span<const int64_t> selected, std::span<const int> selectedCards,
                  const Card*, const Value&) {
  if (asksForCard(skill) && selectedCards.empty()) return false;
  if (static_cast<int>(selected.size()) >= aux::intField(skill, "num")) return false;
  return aux::idInList(skill.extraField("targets"), to.id);
}

int cardNum(const Skill& skill, const Player&) { return asksForCard(skill) ? 1 : 0; }
int minNum(const Skill& skill, const Player&) { return aux::intField(skill, "min_num"); }
int maxNum(const Skill& skill, const Player&) { return aux::intField(skill, "num"); }

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "choose_players_skill"});
  skel->addEffect("active", ActiveSpec{.min_target_num = &minNum,
                                       .max_target_num = &maxNum,
                                       .card_num = &cardNum,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .card_tip = &aux::registeredCardTip,
                                       .target_tip = &aux::registeredTargetTip});
  return skel;
}

}  // namespace qd::standard::choose_players_skill
