// The kept answers of one batch of target checks.
#include "ovra/core/target_questions.h"

#include "ovra/core/card.h"
#include "ovra/core/engine.h"

namespace qd {

namespace {

// The open batch of the thread that runs every room.
TargetQuestions* openBatch = nullptr;

// A card that lives as long as the game: a card of the game's set, asked
// by its own object.
bool lasting(const Card& card) {
  return card.id > 0 && rulesetEngine().getCardById(card.id) == &card;
}

}  // namespace

TargetQuestions::TargetQuestions() : active_(openBatch == nullptr) {
  if (active_) openBatch = this;
}

TargetQuestions::~TargetQuestions() {
  if (active_) openBatch = nullptr;
}

TargetQuestions* TargetQuestions::current() { return openBatch; }

std::optional<bool> TargetQuestions::removed(const Player& player) const {
  for (size_t i = 0; i < removedCount_; ++i)
    if (removed_[i].player == &player) return removed_[i].removed;
  return std::nullopt;
}

void TargetQuestions::keepRemoved(const Player& player, bool removed) {
  if (removedCount_ < removed_.size()) removed_[removedCount_++] = {&player, removed};
}

std::optional<int> TargetQuestions::maxTargets(const CardSkill& skill, const Player& player,
                                               const Card& card) const {
  for (size_t i = 0; i < maxTargetsCount_; ++i) {
    const MaxTargets& k = maxTargets_[i];
    if (k.skill == &skill && k.player == &player && k.card == &card) return k.max;
  }
  return std::nullopt;
}

void TargetQuestions::keepMaxTargets(const CardSkill& skill, const Player& player,
                                     const Card& card, int max) {
  if (maxTargetsCount_ < maxTargets_.size() && lasting(card))
    maxTargets_[maxTargetsCount_++] = {&skill, &player, &card, max};
}

}  // namespace qd
