// Reads of request fields shared by the request skills. The fields come from
// a packet on the client and in the reply check, so a missing or wrongly
// typed field reads as absent.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "ovra/core/card_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/extension.h"
#include "ovra/core/player.h"

namespace qd::standard::aux {

// A whole-number field; 0 when absent or of another kind.
inline int intField(const Skill& skill, std::string_view key) {
  const Value v = skill.extraField(key);
  return v.isInt() ? static_cast<int>(v.asInt()) : 0;
}

// The text of a field the caller holds; empty when it is not a text.
inline std::string_view textOf(const Value& field) {
  return field.isText() ? std::string_view(field.asText()) : std::string_view();
}

// Whether a list field holds the whole number; false for a field that is not
// a list.
inline bool idInList(const Value& list, int64_t id) {
  if (!list.isList()) return false;
  const ValueList& items = list.asList();
  return std::any_of(items.begin(), items.end(),
                     [&](const Value& item) { return item.isInt() && item.asInt() == id; });
}

// Whether the card matches a non-empty pattern. The parsed form is shared
// by text, so a refresh parses nothing; a pattern that does not parse
// matches no card.
inline bool matchesPattern(std::string_view pattern, const Card& card) {
  std::shared_ptr<const Exppattern> parsed;
  try {
    parsed = Exppattern::ParseCached(pattern);
  } catch (const Error&) {
    return false;
  }
  return parsed->match(card);
}

// Whether the card lies in an equipment area of the player's room.
inline bool inEquipArea(const Player& player, int id) {
  const CardRoom* room = cardRoomOf(&player);
  return room != nullptr && room->getCardArea(id) == CardArea::PlayerEquip;
}

// Whether the card lies in the player's own hand or equipment area.
inline bool inOwnHandOrEquip(const Player& player, int id) {
  for (PlayerCardArea area : {PlayerCardArea::Hand, PlayerCardArea::Equip}) {
    const std::vector<int>& ids = player.areaCards(area);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
  }
  return false;
}

// The skeleton of a request that picks `min_num` … `num` cards through the
// filter and no players.
inline std::unique_ptr<EffectSkeleton> cardPickSkill(std::string name,
                                                     bool (*filter)(const Skill&, const Player&,
                                                                    int, std::span<const int>,
                                                                    std::span<const int64_t>)) {
  auto skel = CreateSkill({.name = std::move(name)});
  skel->addEffect(
      "active",
      ActiveSpec{
          .min_target_num = 0,
          .max_target_num = 0,
          .min_card_num = [](const Skill& s, const Player&) { return intField(s, "min_num"); },
          .max_card_num = [](const Skill& s, const Player&) { return intField(s, "num"); },
          .card_filter = filter});
  return skel;
}

}  // namespace qd::standard::aux
