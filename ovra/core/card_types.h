// The card types: basic cards, tricks, delayed tricks and the equipment
// kinds, with the equipment's skills, its install and uninstall steps and
// the weapon's attack range.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/card.h"

namespace qd {

class Skill;

// How the room's add-and-lose-skills operation is asked to act.
struct AddLoseSkillsOptions {
  const Skill* source_skill = nullptr;
  // Write "#AcquireSkill" and "#LoseSkill" for visible skills.
  bool sendlog = true;
  // No timing point of acquiring or losing a skill.
  bool no_trigger = false;
};

class Player;
class RoomActions;

class BasicCard : public Card {
 public:
  explicit BasicCard(std::string_view name, std::optional<Suit> suit = std::nullopt,
                     std::optional<int> number = std::nullopt);
  std::string_view className() const override { return "BasicCard"; }

 protected:
  std::shared_ptr<Card> newOfSameClass(std::string_view name, std::optional<Suit> suit,
                                       std::optional<int> number) const override;
};

class TrickCard : public Card {
 public:
  explicit TrickCard(std::string_view name, std::optional<Suit> suit = std::nullopt,
                     std::optional<int> number = std::nullopt);
  std::string_view className() const override { return "TrickCard"; }

 protected:
  std::shared_ptr<Card> newOfSameClass(std::string_view name, std::optional<Suit> suit,
                                       std::optional<int> number) const override;
};

class DelayedTrickCard : public TrickCard {
 public:
  explicit DelayedTrickCard(std::string_view name, std::optional<Suit> suit = std::nullopt,
                            std::optional<int> number = std::nullopt);
  std::string_view className() const override { return "DelayedTrickCard"; }

 protected:
  std::shared_ptr<Card> newOfSameClass(std::string_view name, std::optional<Suit> suit,
                                       std::optional<int> number) const override;
};

class EquipCard;

// Equip skills that depend on the owner (the player may be null); an empty
// answer falls back to the card's fixed equip skills.
using DynamicEquipSkillsHook =
    std::function<std::vector<Skill*>(const EquipCard& card, const PlayerBase* player)>;
// A card's own install or uninstall step, in place of the default one.
using EquipInstallHook =
    std::function<void(EquipCard& card, RoomActions& room, Player& player)>;

// Only its subclasses are instantiated.
class EquipCard : public Card {
 public:
  std::string_view className() const override { return "EquipCard"; }

  // The first equip skill and all of them; either may be unset.
  Skill* equip_skill = nullptr;
  std::optional<std::vector<Skill*>> equip_skills;
  DynamicEquipSkillsHook dynamicEquipSkills;
  // Replace the default steps when set; clones keep them.
  EquipInstallHook onInstallHook;
  EquipInstallHook onUninstallHook;

  // Called after the card entered (left) the equipment area of the player,
  // on the server. The card's own step when it has one, else the default.
  void onInstall(RoomActions& room, Player& player);
  void onUninstall(RoomActions& room, Player& player);
  // Gives the equip skills: first those attached to an equipment kind,
  // without log line or timing point, then the others with the acquire
  // timing point.
  void defaultOnInstall(RoomActions& room, Player& player);
  // Takes the equip skills: an attached skill only when no equipment left
  // in the area has its kind's name, without log line or timing point;
  // then the others with the lose timing point. Runs after the card left.
  void defaultOnUninstall(RoomActions& room, Player& player);

  // The dynamic equip skills when the hook answers some, else equip_skills,
  // else equip_skill, else none.
  std::vector<Skill*> getEquipSkills(const PlayerBase* player) const;

 protected:
  EquipCard(std::string_view name, std::optional<Suit> suit, std::optional<int> number,
            CardSubtype subtype);
  void copyKindDataTo(Card& copy) const override;
};

class Weapon;

// The weapon's range for its owner, or none to keep its printed range.
using DynamicAttackRangeHook =
    std::function<std::optional<int>(const Weapon& weapon, const PlayerBase& player)>;

class Weapon : public EquipCard {
 public:
  explicit Weapon(std::string_view name, std::optional<Suit> suit = std::nullopt,
                  std::optional<int> number = std::nullopt, std::optional<int> attack_range = 1);
  std::string_view className() const override { return "Weapon"; }

  int attack_range = 1;
  DynamicAttackRangeHook dynamicAttackRange;

  // The hook's answer for a given player when it has one, else attack_range.
  int getAttackRange(const PlayerBase* player = nullptr) const;
  // False when an invalidity skill of the player's room voids the weapon's
  // range for the player.
  bool AvailableAttackRange(const Player& player) const;

 protected:
  std::shared_ptr<Card> newOfSameClass(std::string_view name, std::optional<Suit> suit,
                                       std::optional<int> number) const override;
  void copyKindDataTo(Card& copy) const override;
};

#define QD_EQUIP_KIND_(Class, Registered, Subtype)                                  \
  class Class : public EquipCard {                                                  \
   public:                                                                          \
    explicit Class(std::string_view name, std::optional<Suit> suit = std::nullopt,  \
                   std::optional<int> number = std::nullopt)                        \
        : EquipCard(name, suit, number, CardSubtype::Subtype) {}                    \
    std::string_view className() const override { return Registered; }              \
                                                                                    \
   protected:                                                                       \
    std::shared_ptr<Card> newOfSameClass(std::string_view n, std::optional<Suit> s, \
                                         std::optional<int> num) const override {   \
      return std::make_shared<Class>(n, s, num);                                    \
    }                                                                               \
  };
QD_EQUIP_KIND_(Armor, "armor", SubtypeArmor)
QD_EQUIP_KIND_(DefensiveRide, "DefensiveRide", SubtypeDefensiveRide)
QD_EQUIP_KIND_(OffensiveRide, "OffensiveRide", SubtypeOffensiveRide)
QD_EQUIP_KIND_(Treasure, "Treasure", SubtypeTreasure)
#undef QD_EQUIP_KIND_

}  // namespace qd
