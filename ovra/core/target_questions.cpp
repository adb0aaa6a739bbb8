// The kept answers of one batch of target checks.
#include "ovra/core/target_questions.h"

#include "ovra/core/card.h"
#include "ovra/core/engine.h"

namespace qd {

namespace {

// A card that lives as long as the game: a card of the game's set, asked
// by its own object.
bool lasting(const Card& card) {
  return card.id > 0 && rulesetEngine().getCardById(card.id) == &card;
}

}  // namespace

// The open batch of the thread that runs every room.
TargetQuestions* TargetQuestions::open_ = nullptr;

TargetQuestions::TargetQuestions() : active_(open_ == nullptr) {
  if (active_) open_ = this;
}

TargetQuestions::~TargetQuestions() {
  if (active_) open_ = nullptr;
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
