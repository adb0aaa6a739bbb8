// TargetQuestions: the answers that every target check of one question
// batch asks again and again (whether a seat is out of the seating, a card's
// target limit), kept while the batch lasts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "framework/core/seat_array.h"

namespace qd {

class Card;
class CardSkill;
class Player;

// Open one around a batch of target checks in which nothing can change:
// target filters, use checks and the status skills they ask only read the
// room. Batches nest (an inner one adds nothing) and must not span a wait,
// so a batch never sees another room's turn; one thread runs every room.
class TargetQuestions {
 public:
  TargetQuestions();
  ~TargetQuestions();
  TargetQuestions(const TargetQuestions&) = delete;
  TargetQuestions& operator=(const TargetQuestions&) = delete;

  // The batch open now, or null.
  static TargetQuestions* current() { return open_; }

  // The kept answer for the seat, if any.
  std::optional<bool> removed(const Player& player) const {
    for (size_t i = 0; i < removedCount_; ++i)
      if (removedOf_[i] == &player) return (removedBits_ >> i & 1u) != 0;
    return std::nullopt;
  }
  void keepRemoved(const Player& player, bool removed) {
    if (removedCount_ == removedOf_.size()) return;
    if (removed) removedBits_ |= 1u << removedCount_;
    removedOf_[removedCount_++] = &player;
  }

  // The kept target limit of the skill for the player and a real card, if
  // any (a made card may be freed and its address reused within a batch).
  std::optional<int> maxTargets(const CardSkill& skill, const Player& player,
                                const Card& card) const;
  void keepMaxTargets(const CardSkill& skill, const Player& player, const Card& card, int max);

 private:
  struct MaxTargets {
    const CardSkill* skill;
    const Player* player;
    const Card* card;
    int max;
  };
  // False while another batch is open: then this one keeps nothing.
  bool active_;
  static TargetQuestions* open_;
  // Only the entries below the counts are set: a batch opened per question
  // costs no clearing. Bit i of the bits is the answer for the i-th seat.
  size_t removedCount_ = 0;
  uint32_t removedBits_ = 0;
  size_t maxTargetsCount_ = 0;
  std::array<const Player*, kMaxSeats> removedOf_;
  std::array<MaxTargets, 8> maxTargets_;
};

}  // namespace qd
