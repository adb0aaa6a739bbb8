// What the equipment skills of the standard deck share.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <vector>

#include "packages/standard_cards/pkg/skills/card_rules.h"

namespace qd::standard_cards {

inline bool isSlash(const Card* card) { return card && card->trueName == "slash"; }

// The ids a card consists of: itself when real, else its sub-cards.
inline std::vector<int> idsOf(const Card& card) {
  if (!card.isVirtual()) return {card.id};
  return card.subcards;
}

inline bool contains(std::span<const int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The player's weapon-slot cards, each seen as the virtual equipment that
// stands for it when there is one.
inline std::vector<const Card*> weaponCards(RoomActions& room, const Player& player) {
  std::vector<const Card*> out;
  for (const Card* card : room.queries().getEquipCards(player))
    if (card && card->sub_type == CardSubtype::SubtypeWeapon) out.push_back(card);
  return out;
}

// Puts the card of that kind into the player's equipment area, every slot
// opened first (for self-tests).
inline int equipPrinted(RoomActions& room, Player& player, std::string_view name,
                        Suit suit = Suit::Spade, int number = 5) {
  if (player.equipSlots().empty())
    player.setEquipSlots({std::string(Player::WeaponSlot), std::string(Player::ArmorSlot),
                          std::string(Player::DefensiveRideSlot),
                          std::string(Player::OffensiveRideSlot)});
  AbstractRoom* abstract = player.room();
  QD_CHECK(abstract != nullptr);
  const int id = abstract->cards().printCard(name, suit, number).id;
  room.moves().moveCardIntoEquip(player, {Value(int64_t{id})});
  return id;
}

}  // namespace qd::standard_cards

namespace qd::standard_cards {

// The names standing in the player's weapon slots with their card ids: the
// virtual equipment's name where one stands for the card.
struct WeaponInSlot {
  int id;
  std::string_view name;
};
inline std::vector<WeaponInSlot> weaponsInSlots(const Player& player) {
  std::vector<WeaponInSlot> out;
  for (int id : player.getEquipments(CardSubtype::SubtypeWeapon)) {
    std::string_view name;
    for (const std::shared_ptr<Card>& v : player.virtual_equips())
      if (v && contains(v->subcards, id)) name = v->name;
    if (name.empty())
      if (const Card* card = rulesetEngine().getCardById(id)) name = card->name;
    out.push_back({id, name});
  }
  return out;
}

// The sound and the emotion of a weapon at work.
inline void showWeapon(RoomActions& room, const Player& holder, std::string_view weapon) {
  room.media().broadcastPlaySound(fmt::format("./packages/standard_cards/audio/card/{}", weapon));
  room.media().setEmotion(holder, fmt::format("./packages/standard_cards/image/anim/{}", weapon));
}

}  // namespace qd::standard_cards
