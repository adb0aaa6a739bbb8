// The declaration of the card package "maneuvering": its skills, the damage
// natures thunder and fire, its 11 card kinds and its 52 cards, whose order
// fixes their ids after the standard deck's.
#include "packages/maneuvering/pkg/init.h"

#include <utility>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/maneuvering/i18n/tables.h"
#include "packages/maneuvering/pkg/skills/init.h"

namespace qd::maneuvering {
namespace {

using enum CardType;
using enum CardSubtype;

// Turns plain data into the maneuvering card package. Small helpers fill in what cards of one sort
// share, kinds() uses them to describe the card kinds, deck() lists the single cards by kind name,
// and declarePackage hands skills, kinds, cards and texts to the package and the engine. The parts
// are joined by strings alone, so a kind's name must be spelled the same in kinds(), deck() and
// the text tables.
CardSkelSpec basic(const char* name, const char* skill) {
  return {.name = name, .type = TypeBasic, .skill = skill};
}
CardSkelSpec trick(const char* name, const char* skill) {
  return {.name = name, .type = TypeTrick, .skill = skill};
}
// Takes the spec by value, so it can wrap basic() or trick(). The nature given here belongs to the
// kind only; the skills set the nature of the damage they deal themselves, so a change has to be
// made in both places.
CardSkelSpec damaging(CardSkelSpec spec, int nature) {
  spec.is_damage_card = true;
  spec.damage_type = nature;
  return spec;
}
// Equipment names its skill in equip_skill and leaves skill unset, unlike basic() and trick().
CardSkelSpec equip(const char* name, CardSubtype sub_type, const char* skill) {
  return {.name = name, .type = TypeEquip, .sub_type = sub_type, .equip_skill = skill};
}
CardSkelSpec weapon(const char* name, int range, const char* skill) {
  CardSkelSpec spec = equip(name, SubtypeWeapon, skill);
  spec.attack_range = range;
  return spec;
}

// In declaration order.
std::vector<CardSkelSpec> kinds() {
  // These two kinds need fields that the helpers do not set, so they are built before the list.
  CardSkelSpec ironChain = trick("iron_chain", "iron_chain_skill");
  ironChain.special_skills = std::vector<std::string>{"recast"};
  ironChain.multiple_targets = true;
  CardSkelSpec supplyShortage = trick("supply_shortage", "supply_shortage_skill");
  supplyShortage.sub_type = SubtypeDelayedTrick;
  // Skill names must match those given to CreateSkill: elementalSlashSkill appends "_skill" to the
  // kind, and the fan's skill calls itself "#fan_skill".
  return {
      damaging(basic("thunder__slash", "thunder__slash_skill"), kThunderDamage),
      damaging(basic("fire__slash", "fire__slash_skill"), kFireDamage),
      basic("analeptic", "analeptic_skill"),
      std::move(ironChain),
      damaging(trick("fire_attack", "fire_attack_skill"), kFireDamage),
      std::move(supplyShortage),
      weapon("guding_blade", 2, "#guding_blade_skill"),
      weapon("fan", 4, "#fan_skill"),
      equip("vine", SubtypeArmor, "#vine_skill"),
      equip("silver_lion", SubtypeArmor, "#silver_lion_skill"),
      equip("hualiu", SubtypeDefensiveRide, "#hualiu_skill"),
  };
}

struct Entry {
  Suit suit;
  int number;
};
// All cards of one kind; the kind is looked up by name, so it may belong to another package, as
// with jink, peach and nullification.
struct DeckRow {
  const char* kind;
  std::vector<Entry> entries;
};

// The deck in id order; each row keeps the order of its entries.
std::vector<DeckRow> deck() {
  // The rows add up to 52 cards. An entry put into an early row shifts the place of each card
  // after it: a tenth thunder slash would move the first fire slash from tenth to eleventh.
  constexpr Suit S = Suit::Spade, C = Suit::Club, H = Suit::Heart, D = Suit::Diamond;
  // clang-format off
  return {
      {"thunder__slash", {{C, 5}, {C, 6}, {C, 7}, {C, 8}, {S, 4}, {S, 5}, {S, 6}, {S, 7}, {S, 8}}},
      {"fire__slash", {{H, 4}, {H, 7}, {H, 10}, {D, 4}, {D, 5}}},
      {"analeptic", {{S, 3}, {S, 9}, {C, 3}, {C, 9}, {D, 9}}},
      {"iron_chain", {{S, 11}, {S, 12}, {C, 10}, {C, 11}, {C, 12}, {C, 13}}},
      {"fire_attack", {{H, 2}, {H, 3}, {D, 12}}},
      {"supply_shortage", {{S, 10}, {C, 4}}},
      {"guding_blade", {{S, 1}}},
      {"fan", {{D, 1}}},
      {"vine", {{S, 2}, {C, 2}}},
      {"silver_lion", {{C, 1}}},
      {"hualiu", {{D, 13}}},
      {"jink", {{H, 8}, {H, 9}, {H, 11}, {H, 12}, {D, 6}, {D, 7}, {D, 8}, {D, 10}, {D, 11}}},
      {"peach", {{H, 5}, {H, 6}, {D, 2}, {D, 3}}},
      {"nullification", {{H, 1}, {H, 13}, {S, 13}}},
  };
  // clang-format on
}

}  // namespace

std::unique_ptr<Package> declarePackage() {
  auto pkg = std::make_unique<Package>("maneuvering", PackageType::CardPack);
  pkg->loadSkillSkels(skillSkeletons());
  Engine& engine = rulesetEngineForWrite();
  // The engine is shared by the whole ruleset, so the natures and texts registered here reach
  // beyond this package.
  engine.addDamageNature(Value(int64_t{kThunderDamage}), Value("thunder_damage"));
  engine.addDamageNature(Value(int64_t{kFireDamage}), Value("fire_damage"));
  std::vector<std::unique_ptr<CardSkeleton>> cards;
  // The temporary list lives until the loop ends, and the non-const reference lets each spec be
  // moved out of it.
  for (CardSkelSpec& spec : kinds()) cards.push_back(CreateCard(std::move(spec)));
  pkg->loadCardSkels(std::move(cards));
  // One row is finished before the next begins, which gives the order that deck() promises.
  for (const DeckRow& row : deck())
    for (const Entry& e : row.entries) pkg->addCardSpec(row.kind, e.suit, e.number);
  loadTexts(engine, zhCNTexts());
  loadTexts(engine, enUSTexts(), "en_US");
  loadTexts(engine, viVNTexts(), "vi_VN");
  return pkg;
}

}  // namespace qd::maneuvering
