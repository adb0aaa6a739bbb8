// How the computer players answer the request skills: the request's fields
// as the answering seat received them, the strategy of the asking skill
// with the request skill's own default behind it, and random picks.
#pragma once

#include <string_view>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/request_fields.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::aux {

// The request is [skill name, prompt, cancelable, request data].
inline const Value& requestData(const SmartAI& ai) {
  static const Value kNone;
  const Value& data = ai.data();
  return data.isList() && data.size() > 3 ? data.at(3) : kNone;
}
inline bool requestCancelable(const SmartAI& ai) {
  const Value& data = ai.data();
  return data.isList() && data.size() > 2 && data.at(2).truthy();
}
inline int requestInt(const SmartAI& ai, std::string_view key) {
  const Value& data = requestData(ai);
  return data.isMap() ? intOf(data.get(key)) : 0;
}

// The strategy of kind S of the skill that asked (`skillName`), else the
// one the request skill itself files as its default.
template <class S>
S* askingStrategy(const SmartAI& ai, std::string_view requestSkill) {
  const Value& data = requestData(ai);
  const std::string_view asking = data.isMap() ? textOf(data.get("skillName")) : std::string_view();
  if (!asking.empty())
    if (S* own = ai.findStrategyOfSkill<S>(asking)) return own;
  return ai.findStrategyOfSkill<S>(requestSkill);
}

// Up to n of the items, drawn with the process-wide generator.
template <class T>
std::vector<T> randomPicks(const std::vector<T>& items, int n) {
  return table::random(items, n, globalRandom());
}

// The product of two values of a cards-then-players answer; an absent
// value counts 0.
inline double productOf(std::optional<double> a, std::optional<double> b) {
  return a.value_or(0) * b.value_or(0);
}

// The decision when the request's own check would take it: its cards and
// then its targets selected in turn, each enabled when clicked, and OK
// enabled at the end; else none, so that the request takes its default.
// The selection is cleared again either way.
inline Outcome<ActiveDecision> checked(SmartAI& ai, ActiveDecision decision, double value) {
  ai.unSelectAll();
  bool fits = true;
  for (int id : decision.cards.value_or(std::vector<int>{})) {
    const std::vector<int> enabled = ai.getEnabledCards();
    if (std::find(enabled.begin(), enabled.end(), id) == enabled.end()) {
      fits = false;
      break;
    }
    ai.selectCard(id, true);
  }
  for (Player* p : decision.targets.value_or(std::vector<Player*>{})) {
    if (!fits) break;
    const std::vector<Player*> enabled = ai.getEnabledTargets();
    if (std::find(enabled.begin(), enabled.end(), p) == enabled.end()) {
      fits = false;
      break;
    }
    ai.selectTarget(*p, true);
  }
  fits = fits && ai.okButtonEnabled();
  ai.unSelectAll();
  if (!fits) return {};
  return {.result = std::move(decision), .value = value};
}

// The answer of a request for cards alone: the cards the strategy of kind
// S chose, with its value; none without a choice.
template <class S>
Outcome<ActiveDecision> cardsAnswer(SmartAI& ai, std::string_view requestSkill) {
  S* strategy = askingStrategy<S>(ai, requestSkill);
  if (!strategy) return {};
  Outcome<std::vector<int>> cards = strategy->chooseCards(ai);
  if (!cards.result) return {};
  return checked(ai, {.cards = std::move(cards.result), .targets = std::vector<Player*>{}},
                 cards.value.value_or(0));
}

// The answer of a request for cards and players: the cards chosen, selected
// so that the players they allow light up, then the players; worth the
// product of the two values. None without a choice of cards.
template <class S>
Outcome<ActiveDecision> cardsThenPlayersAnswer(SmartAI& ai, std::string_view requestSkill) {
  S* strategy = askingStrategy<S>(ai, requestSkill);
  if (!strategy) return {};
  Outcome<std::vector<int>> cards = strategy->chooseCards(ai);
  if (!cards.result) return {};
  for (int id : *cards.result) ai.selectCard(id, true);
  Outcome<std::vector<Player*>> players = strategy->choosePlayers(ai);
  return checked(ai,
                 {.cards = std::move(cards.result),
                  .targets = players.result.value_or(std::vector<Player*>{})},
                 productOf(cards.value, players.value));
}

}  // namespace qd::standard::aux
