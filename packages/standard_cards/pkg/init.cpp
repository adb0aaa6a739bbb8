// The declaration of the card package "standard_cards": its skills, the 32
// card kinds and the 108 cards of the standard deck, whose order fixes the
// card ids from 1.
#include "packages/standard_cards/pkg/init.h"

#include <utility>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard_cards/i18n/tables.h"
#include "packages/standard_cards/pkg/skills/init.h"

namespace qd::standard_cards {
namespace {

using enum CardType;
using enum CardSubtype;

// Turns two tables into a card package. Small builders make a spec for each kind, and wrappers
// such as damaging() add flags to it; kinds() collects the specs and deck() lists the suits and
// numbers of the physical cards. declarePackage() then loads the skills, the kinds and the deck
// entries in that order, and adds the texts to the engine. The stages are tied together by strings
// alone: a kind names its skill, and a deck row names its kind, so a renamed string must change
// everywhere it is used.
CardSkelSpec basic(const char* name, const char* skill) {
  return {.name = name, .type = TypeBasic, .skill = skill};
}
// Leaves sub_type at its default, which suits the tricks that resolve at once. The two delayed
// tricks have theirs set afterwards in kinds().
CardSkelSpec trick(const char* name, const char* skill) {
  return {.name = name, .type = TypeTrick, .skill = skill};
}
// Takes the spec by value and gives it back changed, as the other wrappers do, so calls can be
// nested: multiple(damaging(trick(...))) sets both flags on one spec. The order of nesting makes
// no difference, since each wrapper writes different fields.
CardSkelSpec damaging(CardSkelSpec spec) {
  spec.is_damage_card = true;
  spec.damage_type = static_cast<int>(kNormalDamage);
  return spec;
}
// Marks jink and nullification, the cards used in answer to another card. They are also the two
// non-equipment kinds with no "#..._skill" prompt in the text table.
CardSkelSpec passive(CardSkelSpec spec) {
  spec.is_passive = true;
  return spec;
}
// Marks the four tricks whose texts aim at all players or all others. Collateral is left out
// although its text involves a second player, and so is slash, which can gain targets through the
// halberd.
CardSkelSpec multiple(CardSkelSpec spec) {
  spec.multiple_targets = true;
  return spec;
}
// The skill goes into equip_skill, not into skill as for basic cards and tricks, so skill keeps
// its default on equipment.
CardSkelSpec equip(const char* name, CardSubtype sub_type, const char* skill) {
  return {.name = name, .type = TypeEquip, .sub_type = sub_type, .equip_skill = skill};
}
// Adds the one value that other equipment lacks. The range is also written out in the card's
// Chinese description, so the two must be kept equal.
CardSkelSpec weapon(const char* name, int range, const char* skill) {
  CardSkelSpec spec = equip(name, SubtypeWeapon, skill);
  spec.attack_range = range;
  return spec;
}

// In declaration order.
std::vector<CardSkelSpec> kinds() {
  // Built outside the list because its extra fields have no wrapper. It does not pass through
  // damaging(), which would also set is_damage_card and normal damage.
  CardSkelSpec lightning = trick("lightning", "lightning_skill");
  lightning.sub_type = SubtypeDelayedTrick;
  // Thunder damage, yet no damage card: its judgement deals the damage.
  lightning.damage_type = kThunderDamage;
  // Needs only the delayed sub type: its effect is a skipped play phase, so no damage field is
  // set.
  CardSkelSpec indulgence = trick("indulgence", "indulgence_skill");
  indulgence.sub_type = SubtypeDelayedTrick;
  // The second string must equal the name under which the skill is created: "#axe_skill" here is
  // the name given in axe.cpp. The position of a kind in this list does not decide card ids; those
  // follow deck().
  return {
      damaging(basic("slash", "slash_skill")),
      passive(basic("jink", "jink_skill")),
      basic("peach", "peach_skill"),
      trick("dismantlement", "dismantlement_skill"),
      trick("snatch", "snatch_skill"),
      damaging(trick("duel", "duel_skill")),
      trick("collateral", "collateral_skill"),
      trick("ex_nihilo", "ex_nihilo_skill"),
      passive(trick("nullification", "nullification_skill")),
      multiple(damaging(trick("savage_assault", "savage_assault_skill"))),
      multiple(damaging(trick("archery_attack", "archery_attack_skill"))),
      multiple(trick("god_salvation", "god_salvation_skill")),
      multiple(trick("amazing_grace", "amazing_grace_skill")),
      std::move(lightning),
      std::move(indulgence),
      weapon("crossbow", 1, "#crossbow_skill"),
      weapon("qinggang_sword", 2, "#qinggang_sword_skill"),
      weapon("ice_sword", 2, "#ice_sword_skill"),
      weapon("double_swords", 2, "#double_swords_skill"),
      weapon("blade", 3, "#blade_skill"),
      weapon("spear", 3, "spear_skill&"),
      weapon("axe", 3, "#axe_skill"),
      weapon("halberd", 4, "#halberd_skill"),
      weapon("kylin_bow", 5, "#kylin_bow_skill"),
      equip("eight_diagram", SubtypeArmor, "#eight_diagram_skill"),
      equip("nioh_shield", SubtypeArmor, "#nioh_shield_skill"),
      equip("dilu", SubtypeDefensiveRide, "#dilu_skill"),
      equip("jueying", SubtypeDefensiveRide, "#jueying_skill"),
      equip("zhuahuangfeidian", SubtypeDefensiveRide, "#zhuahuangfeidian_skill"),
      equip("chitu", SubtypeOffensiveRide, "#chitu_skill"),
      equip("dayuan", SubtypeOffensiveRide, "#dayuan_skill"),
      equip("zixing", SubtypeOffensiveRide, "#zixing_skill"),
  };
}

// One physical card. Equal entries are separate cards: {S, 8} stands twice in the slash row and
// yields two cards.
struct Entry {
  Suit suit;
  int number;
};
// All cards of one kind. The kind must be a name listed in kinds().
struct DeckRow {
  const char* kind;
  std::vector<Entry> entries;
};

// The deck in id order; each row keeps the order of its entries.
std::vector<DeckRow> deck() {
  // Short names that keep the rows readable. Ids run on from row to row: the 30 slashes take 1 to
  // 30, the 15 jinks 31 to 45, and the first peach, the three of hearts, is 46. An entry added to
  // the slash row would thus shift the id of every card after it, so append at the end if existing
  // ids must hold.
  constexpr Suit S = Suit::Spade, C = Suit::Club, H = Suit::Heart, D = Suit::Diamond;
  // clang-format off
  return {
      {"slash",
       {{S, 7},  {S, 8},  {S, 8},  {S, 9},  {S, 9}, {S, 10}, {S, 10}, {C, 2},  {C, 3},  {C, 4},
        {C, 5},  {C, 6},  {C, 7},  {C, 8},  {C, 8}, {C, 9},  {C, 9},  {C, 10}, {C, 10}, {C, 11},
        {C, 11}, {H, 10}, {H, 10}, {H, 11}, {D, 6}, {D, 7},  {D, 8},  {D, 9},  {D, 10}, {D, 13}}},
      {"jink", {{H, 2}, {H, 2}, {H, 13}, {D, 2}, {D, 2}, {D, 3}, {D, 4}, {D, 5}, {D, 6}, {D, 7},
                {D, 8}, {D, 9}, {D, 10}, {D, 11}, {D, 11}}},
      {"peach", {{H, 3}, {H, 4}, {H, 6}, {H, 7}, {H, 8}, {H, 9}, {H, 12}, {D, 12}}},
      {"dismantlement", {{S, 3}, {S, 4}, {S, 12}, {C, 3}, {C, 4}, {H, 12}}},
      {"snatch", {{S, 3}, {S, 4}, {S, 11}, {D, 3}, {D, 4}}},
      {"duel", {{S, 1}, {C, 1}, {D, 1}}},
      {"collateral", {{C, 12}, {C, 13}}},
      {"ex_nihilo", {{H, 7}, {H, 8}, {H, 9}, {H, 11}}},
      {"nullification", {{S, 11}, {C, 12}, {C, 13}, {D, 12}}},
      {"savage_assault", {{S, 7}, {S, 13}, {C, 7}}},
      {"archery_attack", {{H, 1}}},
      {"god_salvation", {{H, 1}}},
      {"amazing_grace", {{H, 3}, {H, 4}}},
      {"lightning", {{S, 1}, {H, 12}}},
      {"indulgence", {{S, 6}, {C, 6}, {H, 6}}},
      {"crossbow", {{C, 1}, {D, 1}}},
      {"qinggang_sword", {{S, 6}}},
      {"ice_sword", {{S, 2}}},
      {"double_swords", {{S, 2}}},
      {"blade", {{S, 5}}},
      {"spear", {{S, 12}}},
      {"axe", {{D, 5}}},
      {"halberd", {{D, 12}}},
      {"kylin_bow", {{H, 5}}},
      {"eight_diagram", {{S, 2}, {C, 2}}},
      {"nioh_shield", {{C, 2}}},
      {"dilu", {{C, 5}}},
      {"jueying", {{S, 5}}},
      {"zhuahuangfeidian", {{H, 13}}},
      {"chitu", {{H, 5}}},
      {"dayuan", {{S, 13}}},
      {"zixing", {{D, 13}}},
  };
  // clang-format on
}

}  // namespace

// Besides returning the package, a call also writes to the shared engine through loadDeckTexts(),
// so it is more than a plain factory. The caller owns the result.
std::unique_ptr<Package> declarePackage() {
  auto pkg = std::make_unique<Package>("standard_cards", PackageType::CardPack);
  pkg->loadSkillSkels(skillSkeletons());
  std::vector<std::unique_ptr<CardSkeleton>> cards;
  // The temporary vector lives until the loop ends and its elements are not const, so each spec
  // can be moved out instead of copied.
  for (CardSkelSpec& spec : kinds()) cards.push_back(CreateCard(std::move(spec)));
  // The skeletons are held by unique_ptr, so the list has to be moved; cards must not be used
  // after this line.
  pkg->loadCardSkels(std::move(cards));
  // Flattens the table row by row, and within a row from left to right; this order gives the ids.
  for (const DeckRow& row : deck())
    for (const Entry& e : row.entries) pkg->addCardSpec(row.kind, e.suit, e.number);
  loadDeckTexts(rulesetEngineForWrite());
  return pkg;
}

}  // namespace qd::standard_cards
