// What the standard deck's card skills share: the card skill a hook runs
// for, the flags of a use's extra data, and the prompts and records that
// several cards build alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ovra/core/extension.h"

namespace qd::standard_cards {

// Card-skill hooks are only installed on card skills.
inline const CardSkill& cardSkill(const Skill& skill) {
  return static_cast<const CardSkill&>(skill);
}

// The standard target filter as a target_filter hook.
inline bool defaultTargetFilter(const Skill& skill, const Player& player, const Player& to,
                                std::span<const int64_t> selected,
                                std::span<const int> selectedCards, const Card* card,
                                const Value& extra) {
  return card && util::CardTargetFilter(cardSkill(skill), player, to, selected, selectedCards,
                                        *card, extra);
}

// When the use answers an effect, that effect is cancelled out.
inline void cancelAnswered(const Skill&, RoomActions&, CardEffectData& effect) {
  if (CardEffectData* answered = effect.responseToEvent.get()) answered->isCancellOut = true;
}

// A true flag of the extra data; no allocation.
inline bool flagOf(const Value& extra, std::string_view key) {
  return extra.isMap() && extra.get(key).boolOr(false);
}

// One damage of the card's own effect, of normal nature.
inline RecordRef<DamageData> cardDamage(Player* from, Player& to, std::shared_ptr<Card> card,
                                        std::string_view skillName) {
  return makeRecord<DamageData>(DamageDataSpec{.from = from,
                                               .to = &to,
                                               .damage = 1,
                                               .card = std::move(card),
                                               .damageType = static_cast<int>(kNormalDamage),
                                               .skillName = std::string(skillName)});
}

// One hp back for a living wounded target of the effect, by the user.
inline void recoverTarget(RoomActions& room, const CardEffectData& effect,
                          std::string_view skillName) {
  Player* to = effect.to;
  if (!to || to->dead() || !to->isWounded()) return;
  room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{.who = to,
                                                            .num = 1,
                                                            .recoverBy = effect.from,
                                                            .skillName = std::string(skillName),
                                                            .card = effect.card}));
}

// The id of the first entry of an id list of the extra data, or none.
inline std::optional<int64_t> firstIdOf(const Value& extra, std::string_view key) {
  if (!extra.isMap()) return std::nullopt;
  const Value& list = extra.get(key);
  if (!list.isList() || list.size() == 0 || !list.at(0).isNumeric()) return std::nullopt;
  return list.at(0).asInt();
}

// The card the user picks of the target's hand, equipment and judge areas,
// recorded under `key` in the effect's extra data; 0 when the user or the
// target is dead or the target has nothing left.
inline int takeTargetCard(RoomActions& room, CardEffectData& effect, std::string_view skillName,
                          std::string_view key) {
  Player* from = effect.from;
  Player* to = effect.to;
  if (!from || !to || from->dead() || to->dead() || to->isAllNude()) return 0;
  if (!effect.extra_data.isMap()) effect.extra_data = Value::map();
  const int id = room.asks().askToChooseCard(
      *from, {.target = to, .flag = Value("hej"), .skill_name = std::string(skillName)});
  if (id <= 0) return 0;
  effect.extra_data.asMap().set(key, Value(int64_t{id}));
  return id;
}

// For a self-test's room: the draw pile dealt from the deck when empty.
inline void dealDrawPile(Player& self) {
  AbstractRoom* room = self.room();
  QD_CHECK(room != nullptr);
  if (room->cards().draw_pile().empty()) room->cards().prepareDrawPile();
}

}  // namespace qd::standard_cards
