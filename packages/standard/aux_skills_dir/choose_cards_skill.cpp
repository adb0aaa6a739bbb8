// "choose_cards_skill": the request to pick cards without discarding them.
// A card lights while fewer than `num` are chosen, when it is the player's
// own hand or equipment card or one of the expanded pile (`expand_pile`: a
// pile of the player's or a list of ids), equipment only with
// `include_equip`, and only a card matching a non-empty `pattern`. Between
// `min_num` and `num` cards, no players.
#include <algorithm>

#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

namespace qd::standard::choose_cards_skill {

namespace {

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool cardFilter(const Skill& skill, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  if (static_cast<int>(selected.size()) >= aux::intField(skill, "num")) return false;
  if (!aux::inOwnHandOrEquip(player, id)) {
    const auto* button = skillAs<ButtonSkill>(skill);
    if (button == nullptr || !contains(button->getPile(&player), id)) return false;
  }
  if (!skill.extraField("include_equip").truthy() && aux::inEquipArea(player, id)) return false;
  const Value patternField = skill.extraField("pattern");
  const std::string_view pattern = aux::textOf(patternField);
  if (pattern.empty()) return true;
  const Card* card = rulesetEngine().getCardById(id);
  return card != nullptr && aux::matchesPattern(pattern, *card);
}

// ---- computer players ----

Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  return aux::cardsAnswer<CardsStrategy>(ai, "choose_cards_skill");
}

// Nothing when the request may be declined, else as few random cards as it
// allows.
Outcome<std::vector<int>> randomCards(CardsStrategy&, SmartAI& ai) {
  if (aux::requestCancelable(ai)) return {.result = std::vector<int>{}, .value = 0};
  return {.result = aux::randomPicks(ai.getEnabledCards(), aux::requestInt(ai, "min_num")),
          .value = 0};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = aux::cardPickSkill("choose_cards_skill", &cardFilter);
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newCardsStrategy({.choose_cards = &randomCards}));
  return skel;
}

}  // namespace qd::standard::choose_cards_skill
