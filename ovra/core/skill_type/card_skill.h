// CardSkill: the skill that carries a card's effect. Cards hold one and the
// card skeleton refuses a named skill of any other class; the hooks of a use
// (targets, use checks, effects) belong to the skill layer.
#pragma once

#include "framework/core/skill.h"

namespace qd {

class CardSkill : public Skill {
 public:
  using Skill::Skill;

  // A card's effect is never a player's own skill.
  bool isPlayerSkill(const PlayerBase&, PlayerSkillQuery) const override { return false; }
};

}  // namespace qd
