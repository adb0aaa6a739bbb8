// What the standard generals' skills share: the owner tests that open
// their conditions, card-name tests and the request pattern check. None of
// them allocates: conditions run for every seat at every hooked point.
#pragma once

#include <string_view>

#include "ovra/core/extension.h"

namespace qd::standard::hero {

// The timing point is about the owner, who holds the skill; the cheap
// address test first.
inline bool ownPoint(const Skill& skill, const TriggerCall& c) {
  return c.target == &c.player && c.player.hasSkill(skill);
}

// The owner's own phase of that kind starts.
inline bool ownPhase(const Skill& skill, const TriggerCall& c, Phase phase) {
  return c.target == &c.player && c.player.phase() == phase && c.player.hasSkill(skill);
}

inline bool trueNamed(const Card* card, std::string_view name) {
  return card && card->trueName == name;
}

// Some living player besides the owner belongs to the kingdom.
inline bool otherOfKingdom(const Player& owner, std::string_view kingdom) {
  const AbstractRoom* room = owner.room();
  if (!room) return false;
  for (const Player* p : room->cardPlayers())
    if (p != &owner && !p->dead() && p->kingdom() == kingdom) return true;
  return false;
}

// Whether a card request's pattern admits the card name; a pattern that
// does not parse admits nothing.
inline bool patternAdmits(const std::string& pattern, std::string_view name) {
  try {
    return Exppattern::ParseCached(pattern)->matchExp(name);
  } catch (const std::exception&) {
    return false;
  }
}

// A true flag of a request's extra data.
inline bool extraFlag(const Value& extra, std::string_view key) {
  return extra.isMap() && extra.get(key).boolOr(false);
}

// A new virtual card of the name, without suit or number, made by the skill.
inline std::shared_ptr<Card> virtualCard(std::string_view name, std::string_view skillName) {
  std::shared_ptr<Card> card = rulesetEngine().cloneCard(name, std::nullopt, std::nullopt);
  card->setSkillName(std::string(skillName));
  return card;
}

// Some move of the batch took a card from the player's hand.
inline bool lostHandCard(const CardsMoveBatch& batch, const Player& player) {
  for (const MoveCardsData& move : batch.moves) {
    if (move.from != &player) continue;
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::PlayerHand) return true;
  }
  return false;
}

// One card id as a cost's or a use's id list.
inline Value idList(int64_t id) { return Value::list({Value(id)}); }

}  // namespace qd::standard::hero
