// What the built-in content's computer-player strategies share: the card
// strategies' value tables, the simulated effects several cards have alike,
// and the record of the event a question is asked in.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ovra/core/extension.h"
#include "ovra/core/strategy.h"

namespace qd::strategy {

// Keep value, use value and use priority of a card strategy.
struct CardValues {
  double keep_value = 0;
  double use_value = 0;
  double use_priority = 0;
};

// Registers the card strategy of a card skill.
inline void addCardStrategy(EffectSkeleton& skel, CardValues values,
                            CardSkillStrategy::EffectFn onEffect = {},
                            CardSkillStrategy::UseFn onUse = {}) {
  skel.addAI(ai::newCardSkillStrategy({.on_use = std::move(onUse),
                                       .on_effect = std::move(onEffect),
                                       .keep_value = values.keep_value,
                                       .use_value = values.use_value,
                                       .use_priority = values.use_priority}));
}

// Registers an invoke strategy.
inline void addInvoke(EffectSkeleton& skel, InvokeStrategy::ThinkFn think) {
  skel.addAI(ai::newInvokeStrategy({.think = std::move(think)}));
}

// Invokes whatever the game is like.
inline std::optional<bool> alwaysInvoke(InvokeStrategy&, SmartAI&) { return true; }

// One damage of the effect's user to its target for the card skill, of the
// given nature, with the effect's card when `withCard`.
inline void simulateDamage(AIGameLogic& logic, const CardEffectData& effect,
                           std::string_view skillName, int nature = static_cast<int>(kNormalDamage),
                           bool withCard = true) {
  if (!effect.to) return;
  (void)logic.hp().damage(
      makeRecord<DamageData>(DamageDataSpec{.from = effect.from,
                                            .to = effect.to,
                                            .damage = 1,
                                            .card = withCard ? effect.card : nullptr,
                                            .damageType = nature,
                                            .skillName = std::string(skillName)}));
}

// One hp back for the effect's target by its user, with its card; only a
// wounded target when `woundedOnly`.
inline void simulateRecover(AIGameLogic& logic, const CardEffectData& effect, bool woundedOnly) {
  Player* to = effect.to;
  if (!to || (woundedOnly && !to->isWounded())) return;
  (void)logic.hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = to, .num = 1, .recoverBy = effect.from, .card = effect.card}));
}

// The benefit of one judgement of `who` for `reason` with `pattern`.
inline double judgeBenefit(SmartAI& ai, Player& who, std::string_view reason,
                           std::string_view pattern) {
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    logic.moves().judge(makeRecord<JudgeData>(JudgeDataSpec{
        .who = &who, .pattern = Value(std::string(pattern)), .reason = std::string(reason)}));
  });
}

// The record of type T of the innermost running event that carries one
// (the damage a question is asked in, the use, the judgement); null
// outside the game loop or when none runs.
template <class T>
T* resolving(const SmartAI& ai) {
  T* record = nullptr;
  ai.visitRunningEvents([&](Value& data) { return (record = recordOf<T>(data)) != nullptr; });
  return record;
}

// The hand and equipment cards of a player.
inline std::vector<int> handAndEquip(const Player& player) {
  return player.getCardIds("he");
}

// The first card that the simulating computer player's card chooser picks
// of the effect's target's hand, equipment and judge cards for the move
// described; 0 when the target has none.
inline int pickTargetCard(AIGameLogic& logic, const CardEffectData& effect, CardArea toArea,
                          Player* receiver, MoveReason reason, std::string_view skillName) {
  if (!effect.to) return 0;
  std::vector<int> cards = effect.to->getCardIds();
  if (cards.empty()) return 0;
  SmartAI* ai = logic.decisions();
  if (!ai) return cards.front();
  AIAskToChooseCardsParams params{.cards = std::move(cards),
                                  .skill_name = std::string(skillName),
                                  .data = {.toArea = toArea,
                                           .target = receiver,
                                           .reason = reason,
                                           .proposer = effect.from}};
  AIChoice<int> choice = ai->askToChooseCards(params);
  return choice.chosen.empty() ? 0 : choice.chosen.front();
}

}  // namespace qd::strategy
