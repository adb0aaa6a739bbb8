// What the standard generals' skills from mashu to zhiheng share: card and
// id tests, the one-card conversions of the view-as skills, and the
// pattern and list forms of a set of card ids.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::standard {

inline bool hasTrueName(const Card* card, std::string_view name) {
  return card && card->trueName == name;
}

inline bool holdsId(std::span<const int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

inline bool inEquipArea(const Player& player, int id) {
  return holdsId(player.getCardIds(PlayerCardArea::Equip), id);
}

inline bool inHand(const Player& player, int id) {
  return holdsId(player.getCardIds(PlayerCardArea::Hand), id);
}

// The card of the id as the room's filters show it; null for no card.
inline const Card* cardOf(int id) { return rulesetEngine().getCardById(id); }

inline bool hasColor(int id, Color color) {
  const Card* card = cardOf(id);
  return card && card->color == color;
}

// A new virtual card of the name over exactly one chosen card, carrying
// the skill's name; null for any other number of cards.
inline std::shared_ptr<Card> oneCardAs(std::string_view name, std::string_view skillName,
                                       std::span<const int> cards) {
  if (cards.size() != 1) return nullptr;
  std::shared_ptr<Card> card = rulesetEngine().cloneCard(name, std::nullopt, std::nullopt);
  card->addSubcards(cards);
  card->setSkillName(std::string(skillName));
  return card;
}

// The view-as effect of a skill that turns one card the filter lets
// through into a card of the name: handly piles offered, the prompt "#" +
// skill, the card's own sound and emotion muted (the default).
inline ViewAsSpec oneCardViewAs(std::string skillName, std::string cardName, std::string animType,
                                decltype(ViewAsSpec::card_filter) filter) {
  return ViewAsSpec{
      .anim_type = std::move(animType),
      .handly_pile = true,
      .card_filter = std::move(filter),
      .prompt = SkillPrompt("#" + skillName),
      .view_as =
          [skillName, cardName](const Skill&, const Player&, std::span<const int> cards,
                                std::span<const Card* const>) {
            return oneCardAs(cardName, skillName, cards);
          },
      .pattern = cardName};
}

// The pattern that matches exactly these card ids.
inline std::string idPattern(std::span<const int> ids) {
  Matcher matcher;
  matcher.id = PatternNumbers{};
  for (int id : ids) matcher.id->items.push_back(id);
  return Exppattern(std::move(matcher)).toString();
}

inline Value idList(std::span<const int> ids) {
  Value list = Value::list();
  for (int id : ids) list.asList().push_back(Value(int64_t{id}));
  return list;
}

}  // namespace qd::standard
