// The card skeleton: a content package's declaration of one card kind (the
// card spec), from which the engine builds the kind's prototype once every
// package is installed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/card.h"
#include "ovra/core/card_types.h"

namespace qd {

class Skill;

// An equipment's skills: none, a registered skill's name, a skill, or a
// list of skills.
using EquipSkillSpec = std::variant<std::monostate, std::string, Skill*, std::vector<Skill*>>;

// The keys of a card spec; an unset key leaves the card's field unset.
struct CardSkelSpec {
  // The kind's name ("&" in front makes it derived); each of name and
  // class_name that is missing takes the other's value.
  std::optional<std::string> name{};
  std::optional<std::string> class_name{};
  std::optional<Suit> suit{};
  std::optional<int> number{};
  // Together they choose the class; the class sets the card's own type and
  // sub-type.
  std::optional<CardType> type{};
  std::optional<CardSubtype> sub_type{};
  // The name of the registered card skill that carries the effect.
  std::optional<std::string> skill{};
  std::optional<std::vector<std::string>> special_skills{};
  bool is_damage_card = false;
  std::optional<int> damage_type{};
  bool multiple_targets = false;
  bool stackable_delayed = false;
  bool is_passive = false;
  Value extra_data{};
  CardTextHook dynamic_desc{};
  CardTextHook dynamic_name{};
  std::optional<std::string> ui_name{};
  // Equipment only.
  EquipSkillSpec equip_skill{};
  DynamicEquipSkillsHook dynamic_equip_skills{};
  EquipInstallHook on_install{};
  EquipInstallHook on_uninstall{};
  // Weapons only; 1 when unset.
  std::optional<int> attack_range{};
  DynamicAttackRangeHook dynamic_attack_range{};
};

class CardSkeleton {
 public:
  explicit CardSkeleton(CardSkelSpec spec) : spec(std::move(spec)) {}

  // The kind's prototype: the class that type and sub-type choose, built
  // from its spec record, whose missing name or class_name first takes the other's
  // value. Raises qd::Error for a spec without a name or with a
  // skill that is not a card skill; a named skill that nobody registered
  // gives "default_card_skill" ("default_equip_skill" for equipment). Logs
  // "unknown card type or sub_type!" and answers null when no class fits,
  // and "Equip %s does not exist!" for an equip skill nobody registered.
  std::shared_ptr<Card> createCardPrototype();

  CardSkelSpec spec;
};

// Wraps a spec record; nothing is checked or built until the engine asks.
std::unique_ptr<CardSkeleton> CreateCard(CardSkelSpec spec);

}  // namespace qd
