// "discard_skill": the request to discard cards. A card lights while fewer
// than `num` are chosen, a card of the player's own private pile only when
// the pile's name occurs in `pattern`, never when a prohibit rule bars its
// discard, in the discard phase never when the hand limit leaves it out,
// equipment only with `include_equip`, and only a card matching a non-empty
// `pattern`. Between `min_num` and `num` cards, no players.
#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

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

// ---- computer players ----

// The asking skill's choice of cards, else the default below.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  return aux::cardsAnswer<DiscardStrategy>(ai, "discard_skill");
}

// The cheapest cards to keep, as few as the request allows; valued at what
// throwing them away costs.
Outcome<std::vector<int>> cheapestCards(DiscardStrategy&, SmartAI& ai) {
  std::vector<int> cards = ai.getEnabledCards();
  const int n = aux::requestCancelable(ai) ? 0 : std::max(aux::requestInt(ai, "min_num"), 0);
  ai.sortCards(cards);
  if (cards.size() > static_cast<size_t>(n)) cards.resize(static_cast<size_t>(n));
  double benefit = 0;
  if (!cards.empty())
    benefit = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
      logic.moveCardTo(cards, CardArea::DiscardPile, nullptr,
                       {.reason = ReasonDiscard, .proposer = &ai.player()});
    });
  return {.result = std::move(cards), .value = -benefit};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = aux::cardPickSkill("discard_skill", &cardFilter);
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newDiscardStrategy({.choose_cards = &cheapestCards}));
  return skel;
}

}  // namespace qd::standard::discard_skill
