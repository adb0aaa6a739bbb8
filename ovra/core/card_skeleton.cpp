// The card skeleton: the class choice and the readers of spec records that build a
// kind's prototype.
#include "ovra/core/card_skeleton.h"

#include <fmt/format.h>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

namespace {

// Turns a card spec into the prototype of one card kind. createCardPrototype completes the two
// names, lets chooseClass pick a class, has construct make the object, then fills it through the
// common reader and, for equipment, a second reader. Skills given by name come from the engine's
// skill table, so they must be registered before a prototype is built. A missing name or a skill
// of the wrong class raises an Error, while an unfit type or an unknown equip skill is logged.
Skill* registeredSkill(std::string_view name) {
  const auto& skills = Qd().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

enum class KindClass {
  Basic,
  Trick,
  DelayedTrick,
  Weapon,
  Armor,
  DefensiveRide,
  OffensiveRide,
  Treasure
};

// The type decides first and the sub-type refines it: a trick with a sub-type other than the
// delayed one becomes a plain trick.
std::optional<KindClass> chooseClass(std::optional<CardType> type,
                                     std::optional<CardSubtype> subtype) {
  if (type == CardType::TypeBasic) return KindClass::Basic;
  if (type == CardType::TypeTrick)
    return subtype == CardSubtype::SubtypeDelayedTrick ? KindClass::DelayedTrick : KindClass::Trick;
  // An unset type equals neither case above and gets here, so a spec with just SubtypeWeapon still
  // becomes a weapon, while TypeEquip without a sub-type chooses nothing.
  if (!subtype) return std::nullopt;
  switch (*subtype) {
    case CardSubtype::SubtypeWeapon:
      return KindClass::Weapon;
    case CardSubtype::SubtypeArmor:
      return KindClass::Armor;
    case CardSubtype::SubtypeDefensiveRide:
      return KindClass::DefensiveRide;
    case CardSubtype::SubtypeOffensiveRide:
      return KindClass::OffensiveRide;
    case CardSubtype::SubtypeTreasure:
      return KindClass::Treasure;
    default:
      return std::nullopt;
  }
}

std::shared_ptr<Card> construct(KindClass kind, const CardSkelSpec& spec, const std::string& name) {
  switch (kind) {
    case KindClass::Basic:
      return std::make_shared<BasicCard>(name, spec.suit, spec.number);
    case KindClass::Trick:
      return std::make_shared<TrickCard>(name, spec.suit, spec.number);
    case KindClass::DelayedTrick:
      return std::make_shared<DelayedTrickCard>(name, spec.suit, spec.number);
    case KindClass::Weapon:
      // An unset attack_range is passed on as it is; the Weapon constructor turns it into 1.
      return std::make_shared<Weapon>(name, spec.suit, spec.number, spec.attack_range);
    case KindClass::Armor:
      return std::make_shared<Armor>(name, spec.suit, spec.number);
    case KindClass::DefensiveRide:
      return std::make_shared<DefensiveRide>(name, spec.suit, spec.number);
    case KindClass::OffensiveRide:
      return std::make_shared<OffensiveRide>(name, spec.suit, spec.number);
    case KindClass::Treasure:
      return std::make_shared<Treasure>(name, spec.suit, spec.number);
  }
  return nullptr;
}

// Must run on a constructed card, because the default skill depends on the type that the
// constructor set.
void readCardSpecToCard(Card& card, const CardSkelSpec& spec) {
  Skill* named = spec.skill ? registeredSkill(*spec.skill) : nullptr;
  if (named) {
    // A registered skill of another class gives null here and raises, whereas a name that was not
    // found takes the default branch below.
    card.skill = dynamic_cast<CardSkill*>(named);
    if (!card.skill)
      throw Error(
          fmt::format("the skill {} of card {} is not a card skill", named->name, card.name));
  } else {
    bool equip = card.type == CardType::TypeEquip;
    card.skill = dynamic_cast<CardSkill*>(
        registeredSkill(equip ? "default_equip_skill" : "default_card_skill"));
  }
  card.special_skills = spec.special_skills;
  card.is_damage_card = spec.is_damage_card;
  card.damage_type = spec.damage_type;
  card.multiple_targets = spec.multiple_targets;
  card.stackable_delayed = spec.stackable_delayed;
  card.is_passive = spec.is_passive;
  // A copy: the prototype's data is not its spec record's.
  card.extra_data = spec.extra_data.deepCopy();
  card.dynamicDesc = spec.dynamic_desc;
  card.dynamicName = spec.dynamic_name;
  card.ui_name = spec.ui_name;
}

// The std::monostate alternative matches no branch, so such a spec leaves both skill fields unset.
void readCardSpecToEquip(EquipCard& card, const CardSkelSpec& spec) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          Skill* s = registeredSkill(v);
          if (!s) {
            hostServices().qCritical(fmt::format("Equip {} does not exist!", v));
            // Leaves just the visitor: the card is still built, without this skill, and the hooks
            // below are still set.
            return;
          }
          card.equip_skill = s;
          card.equip_skills = std::vector<Skill*>{s};
        } else if constexpr (std::is_same_v<T, Skill*>) {
          if (!v) return;
          card.equip_skill = v;
          card.equip_skills = std::vector<Skill*>{v};
        } else if constexpr (std::is_same_v<T, std::vector<Skill*>>) {
          // An empty list leaves equip_skill null but equip_skills set and empty, which
          // getEquipSkills answers as no skills.
          card.equip_skill = v.empty() ? nullptr : v.front();
          card.equip_skills = v;
        }
      },
      spec.equip_skill);
  if (spec.dynamic_equip_skills) card.dynamicEquipSkills = spec.dynamic_equip_skills;
  if (spec.on_install) card.onInstallHook = spec.on_install;
  if (spec.on_uninstall) card.onUninstallHook = spec.on_uninstall;
}

}  // namespace

std::shared_ptr<Card> CardSkeleton::createCardPrototype() {
  if (!spec.name && !spec.class_name) throw Error("a card spec needs a name or a class_name");
  // After the check at least one name is set, so these two steps fill the other: a spec with
  // class_name "a" alone gets name "a". The result stays in the spec record.
  if (!spec.name) spec.name = spec.class_name;
  if (!spec.class_name) spec.class_name = spec.name;
  const std::string& name = *spec.name;

  std::optional<KindClass> kind = chooseClass(spec.type, spec.sub_type);
  if (!kind) {
    hostServices().qCritical("unknown card type or sub_type!");
    return nullptr;
  }
  std::shared_ptr<Card> card = construct(*kind, spec, name);
  readCardSpecToCard(*card, spec);
  // The casts test the built object, not the spec, so equipment-only keys on a basic card are
  // ignored. A weapon passes both casts and gets the equipment data as well as its range hook.
  if (auto* equip = dynamic_cast<EquipCard*>(card.get())) readCardSpecToEquip(*equip, spec);
  if (auto* weapon = dynamic_cast<Weapon*>(card.get())) {
    if (spec.dynamic_attack_range) weapon->dynamicAttackRange = spec.dynamic_attack_range;
  }
  return card;
}

std::unique_ptr<CardSkeleton> CreateCard(CardSkelSpec spec) {
  return std::make_unique<CardSkeleton>(std::move(spec));
}

}  // namespace qd
