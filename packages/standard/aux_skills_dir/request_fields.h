// Reads of request fields shared by the request skills. The fields come from
// a packet on the client and in the reply check, so a missing or wrongly
// typed field reads as absent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::standard::aux {

// A whole number held in a field; 0 when absent or of another kind.
inline int intOf(const Value& v) { return v.isInt() ? static_cast<int>(v.asInt()) : 0; }

// A whole-number field; 0 when absent or of another kind.
inline int intField(const Skill& skill, std::string_view key) {
  return intOf(skill.extraField(key));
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

// Whether a list field names the player, by id or as the player itself;
// false for a field that is not a list.
inline bool playerInList(const Value& list, const Player& player) {
  if (!list.isList()) return false;
  const ValueList& items = list.asList();
  return std::any_of(items.begin(), items.end(), [&](const Value& item) {
    return (item.isInt() && item.asInt() == player.id()) ||
           (item.isObject() && item.asObject() == &player);
  });
}

// The whole numbers of a list field that fit a card id, in order; the rest
// is skipped.
inline std::vector<int> cardIdsOf(const Value& list) {
  std::vector<int> out;
  if (!list.isList()) return out;
  for (const Value& item : list.asList())
    if (item.isInt() && item.asInt() == static_cast<int>(item.asInt()))
      out.push_back(static_cast<int>(item.asInt()));
  return out;
}

// Whether the card matches a non-empty pattern; a pattern that does not
// parse matches no card. A refresh asks the same text for every card, so
// the last text is kept beside its parsed form and a compare of the text
// replaces the shared cache's lookup; another registry parses again, as
// parsing reads its card kinds.
inline bool matchesPattern(std::string_view pattern, const Card& card) {
  struct Last {
    std::string text;
    uint64_t generation = 0;
    bool valid = false;
    std::shared_ptr<const Exppattern> parsed;  // null: the text does not parse
  };
  static Last last;
  const RulesetRegistry* registry = rulesetRegistry();
  const uint64_t generation = registry != nullptr ? registry->generation() : 0;
  if (!last.valid || last.generation != generation || last.text != pattern) {
    last.valid = false;
    try {
      last.parsed = Exppattern::ParseCached(pattern);
    } catch (const Error&) {
      last.parsed = nullptr;
    }
    last.text = pattern;
    last.generation = generation;
    last.valid = true;
  }
  return last.parsed != nullptr && last.parsed->match(card);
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

// The registered players of the ids, in order; ids of no player are left
// out.
inline std::vector<PlayerBase*> playersOf(const Player& player, std::span<const int64_t> ids) {
  std::vector<PlayerBase*> out;
  const AbstractRoom* room = player.room();
  if (room == nullptr) return out;
  out.reserve(ids.size());
  for (int64_t id : ids)
    if (Player* p = room->playerById(id)) out.push_back(p);
  return out;
}

// The registered tip that the request field `key` names, or null without a
// name. A name that is not registered is the asking skill's error: it
// raises qd::Error, which the guarded caller of the hook reports.
template <typename Tips>
const typename Tips::mapped_type* registeredTip(const Skill& skill, std::string_view key,
                                                const Tips& tips) {
  const Value name = skill.extraField(key);
  if (textOf(name).empty()) return nullptr;
  const auto it = tips.find(name.asText());
  QD_CHECK(it != tips.end());
  return &it->second;
}

// The card tip that `cardTipName` names, asked with the same arguments.
inline Value registeredCardTip(const Skill& skill, const Player& player, int id,
                               std::span<const int> selected, std::span<const int64_t> targets,
                               const Card* card, bool selectable, const Value& extra) {
  const CardTipSpec* tip = registeredTip(skill, "cardTipName", rulesetEngine().card_tips);
  if (tip == nullptr || !tip->card_tip) return Value();
  const std::vector<PlayerBase*> chosen = playersOf(player, targets);
  return tip->card_tip(skill, player, id, selected, chosen, card, selectable, extra);
}

// The target tip that `targetTipName` names, asked with the same arguments.
inline Value registeredTargetTip(const Skill& skill, const Player& player, const Player& to,
                                 std::span<const int64_t> selected, std::span<const int> cards,
                                 const Card* card, bool selectable, const Value& extra) {
  const TargetTipSpec* tip = registeredTip(skill, "targetTipName", rulesetEngine().target_tips);
  if (tip == nullptr || !tip->target_tip) return Value();
  const std::vector<PlayerBase*> chosen = playersOf(player, selected);
  return tip->target_tip(skill, player, to, chosen, cards, card, selectable, extra);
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
