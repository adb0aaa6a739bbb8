// "ex__choose_skill": the request to pick cards and players together. A card
// lights while fewer than `max_c_num` are chosen, when it is the player's own
// hand or equipment card or one of the expanded pile, when `will_throw` is
// set only if the player may discard it, and only matching a non-empty
// `pattern`; equipment is not held back. A player lights while fewer than
// `max_t_num` are chosen, when its id is in `targets`. OK wants both counts
// within their bounds and, with `equal`, the two counts equal. Tips come
// from the registered tips that `cardTipName` and `targetTipName` name.
#include <algorithm>

#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

namespace qd::standard::ex__choose_skill {

namespace {

bool cardFilter(const Skill& skill, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  if (static_cast<int>(selected.size()) >= aux::intField(skill, "max_c_num")) return false;
  if (!aux::inOwnHandOrEquip(player, id)) {
    const auto* button = skillAs<ButtonSkill>(skill);
    if (button == nullptr) return false;
    const std::vector<int> pile = button->getPile(&player);
    if (std::find(pile.begin(), pile.end(), id) == pile.end()) return false;
  }
  if (skill.extraField("will_throw").truthy() && player.prohibitDiscard(id)) return false;
  const Value patternField = skill.extraField("pattern");
  const std::string_view pattern = aux::textOf(patternField);
  if (pattern.empty()) return true;
  const Card* card = rulesetEngine().getCardById(id);
  return card != nullptr && aux::matchesPattern(pattern, *card);
}

bool targetFilter(const Skill& skill, const Player&, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  return static_cast<int>(selected.size()) < aux::intField(skill, "max_t_num") &&
         aux::idInList(skill.extraField("targets"), to.id());
}

bool feasible(const Skill& skill, const Player&, std::span<const int64_t> targets,
              std::span<const int> cards, const Card*) {
  const auto within = [&](size_t n, const char* min, const char* max) {
    return static_cast<int>(n) >= aux::intField(skill, min) &&
           static_cast<int>(n) <= aux::intField(skill, max);
  };
  if (!within(cards.size(), "min_c_num", "max_c_num")) return false;
  if (!within(targets.size(), "min_t_num", "max_t_num")) return false;
  return !skill.extraField("equal").truthy() || cards.size() == targets.size();
}

int field(const Skill& skill, std::string_view key) { return aux::intField(skill, key); }

// ---- computer players ----

Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  return aux::cardsThenPlayersAnswer<ChooseCardsAndPlayersStrategy>(ai, "ex__choose_skill");
}

Outcome<std::vector<int>> randomCards(ChooseCardsAndPlayersStrategy&, SmartAI& ai) {
  const int n = aux::requestInt(ai, "min_c_num");
  if (aux::requestCancelable(ai) || n == 0) return {.result = std::vector<int>{}, .value = 0};
  return {.result = aux::randomPicks(ai.getEnabledCards(), n), .value = 0};
}

Outcome<std::vector<Player*>> randomPlayers(ChooseCardsAndPlayersStrategy&, SmartAI& ai) {
  const int n = aux::requestInt(ai, "min_t_num");
  if (aux::requestCancelable(ai) || n == 0) return {.result = std::vector<Player*>{}, .value = 0};
  return {.result = aux::randomPicks(ai.getEnabledTargets(), n), .value = 0};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "ex__choose_skill"});
  skel->addEffect(
      "active",
      ActiveSpec{
          .min_target_num = [](const Skill& s, const Player&) { return field(s, "min_t_num"); },
          .max_target_num = [](const Skill& s, const Player&) { return field(s, "max_t_num"); },
          .min_card_num = [](const Skill& s, const Player&) { return field(s, "min_c_num"); },
          .max_card_num = [](const Skill& s, const Player&) { return field(s, "max_c_num"); },
          .card_filter = &cardFilter,
          .target_filter = &targetFilter,
          .card_tip = &aux::registeredCardTip,
          .feasible = &feasible,
          .target_tip = &aux::registeredTargetTip});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newChooseCardsAndPlayersStrategy({.choose_cards = &randomCards, .choose_players = &randomPlayers}));
  return skel;
}

}  // namespace qd::standard::ex__choose_skill
