// What the area and delayed tricks share: the use test of cards aimed at
// everybody, the play-or-be-hit effect, the judgement of a delayed trick's
// holder and the discard of a trick's cards from the processing area.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/card_rules.h"

namespace qd::standard_cards {

// Usable while one of the card's default targets may be aimed at.
inline bool fixedTargetCanUse(const Skill& skill, const Player& player, const Card& card,
                              const Value& extra) {
  return util::CanUseFixedTarget(skill, player, card, extra);
}

inline bool anyTarget(const Skill&, const Player&, const Player&, std::span<const int64_t>,
                      const Card&, const Value&) {
  return true;
}

inline bool otherThanUser(const Skill&, const Player& player, const Player& to,
                          std::span<const int64_t>, const Card&, const Value&) {
  return &to != &player;
}

// The target plays as many cards of the name as the effect asks of him;
// at the first refusal he takes 1 damage from the user and the effect ends.
// A target who dies while playing them ends it too.
void playOrTakeDamage(RoomActions& room, CardEffectData& effect, std::string_view cardName,
                      std::string_view skillName);

// The card skill "<trick>_skill" of an area trick that every other player
// answers with a card of the name or takes 1 damage, with its self-test.
std::unique_ptr<EffectSkeleton> playOrTakeDamageSkill(std::string_view trick,
                                                      std::string_view cardName);

// Judges the effect's target for the reason; whether the judgement matched.
bool judgeHolder(RoomActions& room, CardEffectData& effect, std::string_view reason,
                 std::string_view pattern);

// The card's real cards still in the processing area to the discard pile.
void discardFromProcessing(RoomActions& room, const Card& card, MoveReason reason);

}  // namespace qd::standard_cards
