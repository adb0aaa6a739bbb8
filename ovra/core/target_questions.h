// TargetQuestions: the answers that every target check of one question
// batch asks again and again (whether a seat is out of the seating, a card's
// target limit), kept while the batch lasts.
#pragma once

#include <array>
#include <cstddef>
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
  static TargetQuestions* current();

  // The kept answer for the seat, if any.
  std::optional<bool> removed(const Player& player) const;
  void keepRemoved(const Player& player, bool removed);

  // The kept target limit of the skill for the player and a real card, if
  // any (a made card may be freed and its address reused within a batch).
  std::optional<int> maxTargets(const CardSkill& skill, const Player& player,
                                const Card& card) const;
  void keepMaxTargets(const CardSkill& skill, const Player& player, const Card& card, int max);

 private:
  struct Removed {
    const Player* player;
    bool removed;
  };
  struct MaxTargets {
    const CardSkill* skill;
    const Player* player;
    const Card* card;
    int max;
  };
  // False while another batch is open: then this one keeps nothing.
  bool active_;
  std::array<Removed, kMaxSeats> removed_{};
  size_t removedCount_ = 0;
  std::array<MaxTargets, 8> maxTargets_{};
  size_t maxTargetsCount_ = 0;
};

}  // namespace qd
