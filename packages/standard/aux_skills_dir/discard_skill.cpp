// "discard_skill": the request to discard cards. A card lights while fewer
// than `num` are chosen, a card of the player's own private pile only when
// the pile's name occurs in `pattern`, never when a prohibit rule bars its
// discard, in the discard phase never when the hand limit leaves it out,
// equipment only with `include_equip`, and only a card matching a non-empty
// `pattern`. Between `min_num` and `num` cards, no players.
#include "packages/standard/aux_skills_dir/request_fields.h"

namespace qd::standard::discard_skill {

namespace {

bool cardFilter(const Skill& skill, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  // The record once: the filter runs for every card at every refresh.
  const Value request = skill.extraData();
  if (static_cast<int>(selected.size()) >= aux::intOf(request.get("num"))) return false;
  const std::string_view pattern = aux::textOf(request.get("pattern"));
  // A card in another seat's pile passes this step.
  if (const std::optional<std::string_view> pile = player.getPileNameOfId(id)) {
    if (pattern.find(*pile) == std::string_view::npos) return false;
  }
  // An unknown id lights nowhere: fetched once here, for the rules below.
  const Card* card = rulesetEngine().getCardById(id);
  if (card == nullptr || player.prohibitDiscard(*card)) return false;
  const std::optional<std::string>& reason = rulesetEngine().currentResponseReason();
  if (reason && *reason == "phase_discard" && player.isExcludedFromMaxCards(*card)) return false;
  if (!request.get("include_equip").truthy() && aux::inEquipArea(player, id)) return false;
  return pattern.empty() || aux::matchesPattern(pattern, *card);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  return aux::cardPickSkill("discard_skill", &cardFilter);
}

}  // namespace qd::standard::discard_skill
