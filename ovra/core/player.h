// Player: the card game's record of one seat (generals, hit points, kingdom,
// gender, phase, flags, skins), its synced property keys, the plain state
// queries, and its card areas, equipment slots and private piles.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"
#include "ovra/core/general.h"

namespace qd {

class AbstractRoom;

// The phases of a turn. RoundStart is reserved and never a phase of its own.
enum class Phase : int {
  RoundStart = 1,
  Start = 2,
  Judge = 3,
  Draw = 4,
  Play = 5,
  Discard = 6,
  Finish = 7,
  NotActive = 8,
  PhaseNone = 9,
};

// A player's card areas; the numbers equal CardArea::PlayerHand … PlayerSpecial.
enum class PlayerCardArea : int { Hand = 1, Equip = 2, Judge = 3, Special = 4 };

// The scopes of the use histories; each history record holds one count per
// scope.
enum class HistoryScope : int {
  HistoryPhase = 1,
  HistoryTurn = 2,
  HistoryRound = 3,
  HistoryGame = 4
};
inline constexpr std::array<HistoryScope, 4> HistoryTable = {
    HistoryScope::HistoryPhase, HistoryScope::HistoryTurn, HistoryScope::HistoryRound,
    HistoryScope::HistoryGame};

// The states of a switch skill.
inline constexpr int SwitchYang = 0;
inline constexpr int SwitchYin = 1;

// The player area a card area names, or nullopt for a common pile.
std::optional<PlayerCardArea> toPlayerArea(CardArea area);
inline CardArea toCardArea(PlayerCardArea area) { return static_cast<CardArea>(area); }

class Player : public PlayerBase {
 public:
  // Slot names. The five equipment slots match the equipment sub-types one
  // to one; "HandSlot" and "JudgeSlot" are only ever sealed.
  static constexpr std::string_view WeaponSlot = "WeaponSlot";
  static constexpr std::string_view ArmorSlot = "ArmorSlot";
  static constexpr std::string_view OffensiveRideSlot = "OffensiveRideSlot";
  static constexpr std::string_view DefensiveRideSlot = "DefensiveRideSlot";
  static constexpr std::string_view TreasureSlot = "TreasureSlot";
  static constexpr std::string_view HandSlot = "HandSlot";
  static constexpr std::string_view JudgeSlot = "JudgeSlot";

  // Every field at its initial value (the constructor is the initialisation).
  Player();
  ~Player() override;

  // ---- fields ----

  // May fall below 0.
  int hp = 0;
  int maxHp = 0;
  int shield = 0;
  std::string kingdom = "qun";
  // The main general's name; while a general is hidden, the placeholder
  // (the marks "__heg_general" and "__heg_deputy" hold the real names).
  std::string general;
  // Empty when there is none.
  std::string deputyGeneral;
  Gender gender = Gender::Male;
  Phase phase = Phase::NotActive;
  bool faceup = true;
  bool chained = false;
  // Kept on the server alone; a client's copy stays false.
  bool dying = false;
  bool dead = false;
  // Unset reads as false and leaves the property out of snapshots.
  std::optional<bool> role_shown;
  std::optional<bool> surrendered;
  // Drinks that strengthen the next slash.
  int drank = 0;
  // Rounds a dead player still rests before coming back; 0 = not resting.
  int rest = 0;
  // The equipment slots; a name may appear more than once (an extra slot).
  std::vector<std::string> equipSlots;
  // One entry per sealed slot; "HandSlot" and "JudgeSlot" seal those areas.
  std::vector<std::string> sealedSlots;
  // Ids of the players whose hand this player may see.
  std::vector<int64_t> buddy_list;
  // "main" and "deputy" to the skin in use (a map: name, is_skel, path,
  // files …); a missing key means the default picture.
  Value skins = Value::map();

  // ---- synced properties ----

  // "seat", "role", then "general", "deputyGeneral", "maxHp", "hp",
  // "shield", "gender", "kingdom", "dead", "role_shown", "rest", "phase",
  // "faceup", "chained", "equipSlots", "sealedSlots", "skins", "surrendered".
  std::span<const std::string_view> property_keys() const override;
  Value property(std::string_view key) const override;
  bool setProperty(std::string_view key, const Value& value) override;

  // ---- hit points, shield, gender ----

  bool isAlive() const { return !dead; }
  bool isWounded() const { return hp < maxHp; }
  // maxHp - hp, but never more than maxHp.
  int getLostHp() const;
  // 5 plus the mark "__max_shield_changed" (which may be negative), never
  // below 0.
  int getMaxShield() const;
  // What the generals give: the main general's maxHp and main adjustment;
  // with a registered deputy, half (rounded down) of that plus the deputy's
  // maxHp and deputy adjustment. A hidden general counts by its real name.
  // An unregistered main general raises qd::Error.
  int getGeneralMaxHp() const;
  // Whether the two are of the same gender (with diff: of different ones).
  // A player compared with itself is the same; an Agender player is
  // neither, a Bigender one both.
  bool compareGenderWith(const Player& other, bool diff = false) const;
  bool isMale() const { return gender == Gender::Male || gender == Gender::Bigender; }
  bool isFemale() const { return gender == Gender::Female || gender == Gender::Bigender; }

  // ---- friends and enemies ----
  // The rule of the game mode of the current room's "gameMode" setting
  // decides (the default rule when no mode of that name is registered).

  virtual bool isFriend(const Player& to) const;
  virtual bool isEnemy(const Player& to) const;
  // The friends among the current room's living players (all players with
  // include_dead), in the room's order. Without a current card-game room
  // raises qd::Error.
  virtual std::vector<Player*> getFriends(bool include_self = true,
                                          bool include_dead = false) const;
  virtual std::vector<Player*> getEnemies(bool include_dead = false) const;

  // ---- states kept in marks ----

  // From the mark "__switcher_" + name: below 1 (absent) yang, else yin;
  // with afterUse the other state. SwitchYang or SwitchYin.
  int getSwitchSkillState(std::string_view skillName, bool afterUse = false) const;
  // The same as "yang" or "yin".
  std::string_view getSwitchSkillStateText(std::string_view skillName, bool afterUse = false) const;
  // The text of the mark "__questPre_" + name ("failed", "succeed"), or
  // none.
  std::optional<std::string> getQuestSkillState(std::string_view skillName) const;
  // The last reason of the list mark "_extra_turn_count", or "game_rule".
  virtual std::string getCurrentExtraTurnReason() const;
  virtual bool insideExtraTurn() const;

  // Replaces the skins with the map, or with an empty map for nil.
  void setSkin(const Value& newSkins);

  // ---- card areas ----
  // The lists of the hand, the equip area, the judge area and the private
  // piles are the live lists the room's card manager edits when cards move;
  // the operations here change them directly only for the initial deal.

  // The live list of a fixed area (hand, equip, judge); the special area
  // raises qd::Error.
  std::vector<int>& areaCards(PlayerCardArea area);
  const std::vector<int>& areaCards(PlayerCardArea area) const;
  // The live list of a private pile, or null when the player has none of
  // that name.
  std::vector<int>* findPile(std::string_view name);
  const std::vector<int>* findPile(std::string_view name) const;
  // The live list of a private pile, created empty when missing. A pile
  // stays, possibly empty, once it exists.
  std::vector<int>& pileFor(std::string_view name);
  // Every private pile, by name.
  const std::map<std::string, std::vector<int>, std::less<>>& special_cards() const {
    return specialCards_;
  }

  // Appends the ids in order to the area (the named pile for the special
  // area, created when needed). The special area without a name raises.
  void addCards(PlayerCardArea area, std::span<const int> cardIds,
                std::optional<std::string_view> specialName = std::nullopt);
  // Removes the first occurrence of each id, in order. An id this side
  // cannot identify stands as -1: an id that is not in the list takes one
  // -1 instead. An id that is neither there nor replaceable by a -1 raises
  // qd::Error and nothing is removed. A missing pile holds nothing.
  void removeCards(PlayerCardArea area, std::span<const int> cardIds,
                   std::optional<std::string_view> specialName = std::nullopt);

  // Hand, equip and judge ids, in that order.
  std::vector<int> getCardIds() const;
  // The ids of the areas, area by area in the order given. The special area
  // contributes the named pile (nothing for a missing pile, and nothing
  // without a name).
  std::vector<int> getCardIds(std::span<const PlayerCardArea> areas,
                              std::optional<std::string_view> specialName = std::nullopt) const;
  std::vector<int> getCardIds(std::initializer_list<PlayerCardArea> areas,
                              std::optional<std::string_view> specialName = std::nullopt) const {
    return getCardIds(std::span<const PlayerCardArea>(areas.begin(), areas.size()), specialName);
  }
  std::vector<int> getCardIds(PlayerCardArea area,
                              std::optional<std::string_view> specialName = std::nullopt) const;
  // By the letters "h", "e", "j" in the text, always in the order hand,
  // equip, judge; other characters are ignored.
  std::vector<int> getCardIds(std::string_view letters) const;

  int getHandcardNum() const { return static_cast<int>(hand().size()); }
  bool isKongcheng() const { return hand().empty(); }
  bool isNude() const { return hand().empty() && equips().empty(); }
  bool isAllNude() const { return isNude() && judges().empty(); }
  // A copy of the pile; empty for a missing one, which stays missing.
  std::vector<int> getPile(std::string_view name) const;
  // The name of the private pile holding the id, or none. The view stays
  // valid while the pile exists.
  std::optional<std::string_view> getPileNameOfId(int cardId) const;
  // The hand (unless include_hand is false), then the ids each filter skill
  // of the current room lets the player use as hand cards, each id once.
  std::vector<int> getHandlyIds(bool include_hand = true) const;
  // Has the engine filter every hand card anew for this player.
  void filterHandcards();

  // ---- virtual cards in the equip and judge areas ----

  // Records a virtual card standing for its sub-cards; one already recorded
  // is not added twice; a card that is not virtual raises qd::Error.
  virtual void addVirtualEquip(std::shared_ptr<Card> card);
  // Removes and returns the first virtual card whose sub-cards hold the id.
  virtual std::shared_ptr<Card> removeVirtualEquip(int cid);
  const Card* getVirtualEquip(int cid) const;
  std::span<const std::shared_ptr<Card>> virtual_equips() const { return virtualEquips_; }
  // The card an id of the equip or judge area counts as: its virtual card,
  // else the engine's card with filters applied; null when unknown.
  const Card* areaCardOf(int cid) const;

  // ---- equipment and delayed tricks ----

  // The first equip id whose card has the sub-type, or none.
  std::optional<int> getEquipment(CardSubtype subtype) const;
  // The equip ids of the sub-type (all without one), in area order.
  std::vector<int> getEquipments(std::optional<CardSubtype> subtype = std::nullopt) const;
  std::vector<const Card*> getEquipCards(std::optional<CardSubtype> subtype = std::nullopt) const;
  // The judge-area cards of that true name, all without one.
  std::vector<const Card*> getDelayedTrickCards(
      std::optional<std::string_view> name = std::nullopt) const;
  // Some judge-area card has exactly this (full) name.
  bool hasDelayedTrick(std::string_view card_name) const;

  // ---- slots ----

  // The equipment slots (of the sub-type's slot only, none for a sub-type
  // that is no equipment) less one per matching sealed entry, in slot order.
  std::vector<std::string> getAvailableEquipSlots(
      std::optional<CardSubtype> subtype = std::nullopt) const;
  // More available slots of the sub-type (all without one) than equipped
  // ids of it.
  bool hasEmptyEquipSlot(std::optional<CardSubtype> subtype = std::nullopt) const;
  bool isHandAreaSealed() const;
  bool isJudgeAreaSealed() const;

  // ---- snapshot ----
  // The card layer adds "player_cards" ({1: hand, 2: equip, 3: judge}) and
  // "special_cards" (pile name to ids, empty piles included) to the base
  // layer; ids the current card mask hides are written -1. Reading takes
  // the lists as they stand; the room then records where each card lies.

  Value serialize() const override;
  void deserialize(const Value& snapshot, const RoomBase& room) override;

  std::string toString() const override;

 private:
  const std::vector<int>& hand() const { return playerCards_[0]; }
  const std::vector<int>& equips() const { return playerCards_[1]; }
  const std::vector<int>& judges() const { return playerCards_[2]; }

  std::array<std::vector<int>, 3> playerCards_;
  // A map: its lists stay where they are when other piles are added.
  std::map<std::string, std::vector<int>, std::less<>> specialCards_;
  std::vector<std::shared_ptr<Card>> virtualEquips_;
};

}  // namespace qd
