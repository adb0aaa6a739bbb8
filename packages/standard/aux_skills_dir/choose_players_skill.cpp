// "choose_players_skill": the request to pick players, with one card when
// `pattern` is a non-empty text. The card lights while none is chosen and it
// matches the pattern; players light only once that card is chosen (or when
// no card is asked for), while fewer than `num` are chosen, when their id is
// in `targets`. One card with a pattern, else none; `min_num` … `num`
// players. The registered tips that `cardTipName` and `targetTipName` name
// give the card and player tips.
#include <algorithm>

#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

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
  return aux::idInList(skill.extraField("targets"), to.id());
}

int cardNum(const Skill& skill, const Player&) { return asksForCard(skill) ? 1 : 0; }
int minNum(const Skill& skill, const Player&) { return aux::intField(skill, "min_num"); }
int maxNum(const Skill& skill, const Player&) { return aux::intField(skill, "num"); }

// ---- computer players ----

// Cards first, selected so that the players they allow light up, then
// players; an absent part counts as none, worth 0.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  auto* strategy = aux::askingStrategy<ChoosePlayersStrategy>(ai, "choose_players_skill");
  if (!strategy) return {};
  Outcome<std::vector<int>> cards = strategy->chooseCards(ai);
  std::vector<int> ids = cards.result.value_or(std::vector<int>{});
  for (int id : ids) ai.selectCard(id, true);
  Outcome<std::vector<Player*>> players = strategy->choosePlayers(ai);
  const double cardValue = cards.value.value_or(0);
  return aux::checked(
      ai, {.cards = std::move(ids), .targets = players.result.value_or(std::vector<Player*>{})},
      (cardValue == 0 ? 1 : cardValue) * players.value.value_or(0));
}

Outcome<std::vector<int>> randomCard(ChoosePlayersStrategy&, SmartAI& ai) {
  const Value& data = aux::requestData(ai);
  if (aux::requestCancelable(ai) || !data.isMap() || aux::textOf(data.get("pattern")).empty())
    return {.result = std::vector<int>{}, .value = 0};
  return {.result = aux::randomPicks(ai.getEnabledCards(), 1), .value = 0};
}

Outcome<std::vector<Player*>> randomPlayers(ChoosePlayersStrategy&, SmartAI& ai) {
  if (aux::requestCancelable(ai)) return {.result = std::vector<Player*>{}, .value = 0};
  return {.result = aux::randomPicks(ai.getEnabledTargets(), aux::requestInt(ai, "min_num")),
          .value = 0};
}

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
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newChoosePlayersStrategy({.choose_cards = &randomCard, .choose_players = &randomPlayers}));
  return skel;
}

}  // namespace qd::standard::choose_players_skill
