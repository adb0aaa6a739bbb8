// The maneuvering package as start-up installs it: its skills and kinds in
// order, every card of its deck against a table of its own, the damage
// natures it registers, a room that leaves it out, and the start-up error
// of a kind whose card skill is no card skill.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ovra/core/card_skeleton.h"
#include "ovra/core/skill_skeleton.h"
#include "tests/packages/maneuvering/maneuvering_scene.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
using ManeuveringDeck = CardScene;

// The engine's table holds packages by a base pointer, so the cast recovers the concrete Package
// whose skeleton and card lists the tests read. The reference is to the engine's own object, not a
// copy.
const Package& maneuveringPackage(const Engine& engine) {
  const auto* pkg = dynamic_cast<const Package*>(engine.packages.at("maneuvering"));
  EXPECT_NE(pkg, nullptr);
  return *pkg;
}

TEST_F(ManeuveringDeck, SkillsAndKindsInDeclarationOrder) {
  const Package& pkg = maneuveringPackage(engine());
  EXPECT_EQ(pkg.type, PackageType::CardPack);
  Names skills;
  for (const SkillSkeleton* s : pkg.skill_skels) skills.push_back(s->name);
  // The vectors are compared whole, so a skill added, dropped or moved fails here, not only a
  // renamed one.
  EXPECT_EQ(skills, (Names{"thunder__slash_skill", "fire__slash_skill", "analeptic_skill",
                           "iron_chain_skill", "fire_attack_skill", "supply_shortage_skill",
                           "#guding_blade_skill", "#fan_skill", "#vine_skill", "#silver_lion_skill",
                           "#hualiu_skill", "recast"}));
  // A problem that start-up logs without stopping could leave the list above intact, hence the
  // look at the log.
  EXPECT_TRUE(host_.logsAt(LogLevel::Critical).empty());
  // The analeptic's two further effects act in every game.
  Names global;
  // This list belongs to the engine, not to one package, so the prefix picks out the analeptic's
  // entries.
  for (const TriggerSkill* skill : engine().global_trigger)
    if (skill->name.starts_with("#analeptic")) global.push_back(skill->name);
  EXPECT_EQ(global, (Names{"#analeptic_skill_2_trig", "#analeptic_skill_3_trig"}));

  using enum CardType;
  using enum CardSubtype;
  // One expected row per kind. An empty damageType also means that the kind is no damage card, an
  // empty range that it is no weapon, and an empty equip that it carries no equip skill.
  struct Kind {
    const char* name;
    CardType type;
    CardSubtype sub;
    const char* skill;
    const char* trueName;
    std::optional<int> damageType, range;
    const char* equip;
  };
  // Written as plain numbers, so the table does not follow a change of kThunderDamage or
  // kFireDamage.
  const std::optional<int> none, thunder = 2, fire = 3;
  // Both elemental slashes keep the trueName "slash", while the other kinds use their own name.
  // All equipment shares one card skill and differs in the equip column.
  const Kind kKinds[] = {
      {"thunder__slash", TypeBasic, SubtypeNone, "thunder__slash_skill", "slash", thunder, none,
       ""},
      {"fire__slash", TypeBasic, SubtypeNone, "fire__slash_skill", "slash", fire, none, ""},
      {"analeptic", TypeBasic, SubtypeNone, "analeptic_skill", "analeptic", none, none, ""},
      {"iron_chain", TypeTrick, SubtypeNone, "iron_chain_skill", "iron_chain", none, none, ""},
      {"fire_attack", TypeTrick, SubtypeNone, "fire_attack_skill", "fire_attack", fire, none, ""},
      {"supply_shortage", TypeTrick, SubtypeDelayedTrick, "supply_shortage_skill",
       "supply_shortage", none, none, ""},
      {"guding_blade", TypeEquip, SubtypeWeapon, "default_equip_skill", "guding_blade", none, 2,
       "#guding_blade_skill"},
      {"fan", TypeEquip, SubtypeWeapon, "default_equip_skill", "fan", none, 4, "#fan_skill"},
      {"vine", TypeEquip, SubtypeArmor, "default_equip_skill", "vine", none, none, "#vine_skill"},
      {"silver_lion", TypeEquip, SubtypeArmor, "default_equip_skill", "silver_lion", none, none,
       "#silver_lion_skill"},
      {"hualiu", TypeEquip, SubtypeDefensiveRide, "default_equip_skill", "hualiu", none, none,
       "#hualiu_skill"},
  };
  // Fatal on a mismatch, because the loop indexes card_skels by the table's position.
  ASSERT_EQ(pkg.card_skels.size(), std::size(kKinds));
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const Kind& k = kKinds[i];
    SCOPED_TRACE(k.name);
    EXPECT_EQ(pkg.card_skels[i]->spec.name, std::optional<std::string>(k.name));
    // The skeleton at position i proves the declaration order; the lookup by name fetches the
    // finished card that the remaining checks read.
    const Card* card = engine().getCardKind(k.name);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->type, k.type);
    EXPECT_EQ(card->sub_type, k.sub);
    EXPECT_EQ(card->trueName, k.trueName);
    ASSERT_NE(card->skill, nullptr);
    EXPECT_EQ(card->skill->name, k.skill);
    EXPECT_EQ(card->is_damage_card, k.damageType.has_value());
    EXPECT_EQ(card->damage_type, k.damageType);
    EXPECT_FALSE(card->is_passive);
    // The string_view makes this a comparison of characters; two const char pointers would compare
    // addresses.
    EXPECT_EQ(card->multiple_targets, std::string_view(k.name) == "iron_chain");
    EXPECT_EQ(card->special_skills.has_value(), std::string_view(k.name) == "iron_chain");
    const auto* weapon = dynamic_cast<const Weapon*>(card);
    // A card that is no Weapon yields none, so the vine would fail here if it were built as one,
    // and the fan must give exactly 4.
    EXPECT_EQ(weapon ? std::optional<int>(weapon->attack_range) : none, k.range);
    const auto* equip = dynamic_cast<const EquipCard*>(card);
    EXPECT_EQ(equip && equip->equip_skill ? equip->equip_skill->name : std::string(), k.equip);
  }
  EXPECT_EQ(*engine().getCardKind("iron_chain")->special_skills, Names{"recast"});
}

// Suit letter and number per card, "C5" for the club 5, in id order from
// 109.
struct DeckRow {
  const char* kind;
  const char* cards;
};
// The order of rows and faces decides the ids: the nine faces of the first row take 109 to 117, so
// fire__slash starts at 118. The last three kinds are not among the package's own card skeletons;
// its deck only adds cards of them.
constexpr DeckRow kDeck[] = {
    {"thunder__slash", "C5 C6 C7 C8 S4 S5 S6 S7 S8"},
    {"fire__slash", "H4 H7 H10 D4 D5"},
    {"analeptic", "S3 S9 C3 C9 D9"},
    {"iron_chain", "S11 S12 C10 C11 C12 C13"},
    {"fire_attack", "H2 H3 D12"},
    {"supply_shortage", "S10 C4"},
    {"guding_blade", "S1"},
    {"fan", "D1"},
    {"vine", "S2 C2"},
    {"silver_lion", "C1"},
    {"hualiu", "D13"},
    {"jink", "H8 H9 H11 H12 D6 D7 D8 D10 D11"},
    {"peach", "H5 H6 D2 D3"},
    {"nullification", "H1 H13 S13"},
};

// 'D' has no case of its own: every letter other than S, C and H is read as a diamond.
Suit suitOf(char letter) {
  switch (letter) {
    case 'S':
      return Suit::Spade;
    case 'C':
      return Suit::Club;
    case 'H':
      return Suit::Heart;
    default:
      return Suit::Diamond;
  }
}

TEST_F(ManeuveringDeck, EveryCardFrom109To160) {
  // Starts one below the deck's first id, since the loop increments before each lookup.
  int id = 108;
  std::map<std::pair<Suit, int>, int> perFace;
  for (const DeckRow& row : kDeck) {
    std::istringstream cards(row.cards);
    std::string face;
    while (cards >> face) {
      ++id;
      SCOPED_TRACE(id);
      const Card* card = engine().getCardById(id);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->name, row.kind);
      EXPECT_EQ(card->suit, suitOf(face[0]));
      // Everything after the suit letter is the number, so "H10" gives 10 and not 1.
      EXPECT_EQ(card->number, std::stoi(face.substr(1)));
      ASSERT_NE(card->package, nullptr);
      EXPECT_EQ(card->package->name, "maneuvering");
      // Counted from the engine's card rather than from the table, so the tally describes the deck
      // as built.
      ++perFace[{card->suit, card->number}];
    }
  }
  // 52 faces counted on from 108 end at 160; a face missing from the table shows up here. The next
  // two lines check the neighbours on either side of the range.
  EXPECT_EQ(id, 160);
  EXPECT_EQ(engine().getCardById(161), nullptr);
  EXPECT_EQ(engine().getCardById(108)->package->name, "standard_cards");
  EXPECT_EQ(maneuveringPackage(engine()).card_specs.size(), 52u);
  // The 52 cards are one of each suit and number.
  EXPECT_EQ(perFace.size(), 52u);
  for (const auto& [face, n] : perFace) EXPECT_EQ(n, 1);

  struct Spot {
    int id;
    const char* kind;
    Suit suit;
    int number;
  };
  // Fixed ids that do not depend on the running count above. They include both ends of the deck
  // and the first card of several rows, such as 139 after the 30 cards of the six rows before it.
  const Spot kSpots[] = {
      {109, "thunder__slash", Suit::Club, 5}, {118, "fire__slash", Suit::Heart, 4},
      {139, "guding_blade", Suit::Spade, 1},  {144, "hualiu", Suit::Diamond, 13},
      {145, "jink", Suit::Heart, 8},          {160, "nullification", Suit::Spade, 13}};
  for (const Spot& s : kSpots) {
    const Card* card = engine().getCardById(s.id);
    ASSERT_NE(card, nullptr) << s.id;
    EXPECT_EQ(card->name, s.kind) << s.id;
    EXPECT_EQ(card->suit, s.suit) << s.id;
    EXPECT_EQ(card->number, s.number) << s.id;
  }
}

TEST_F(ManeuveringDeck, NaturesThunderAndFireChain) {
  const auto natures = engine().getDamageNatures();
  ASSERT_EQ(natures.size(), 3u);
  struct Case {
    int nature;
    const char* name;
    bool chains;
  };
  for (const Case& c :
       {Case{1, "normal_damage", false}, Case{kThunderDamage, "thunder_damage", true},
        Case{kFireDamage, "fire_damage", true}}) {
    SCOPED_TRACE(c.name);
    const DamageNatureId id{int64_t{c.nature}};
    EXPECT_EQ(engine().getDamageNatureName(id), c.name);
    // Compared with a filled optional, so an empty answer for the normal nature does not pass as
    // false.
    EXPECT_EQ(engine().canChain(id), std::optional<bool>(c.chains));
  }
}

TEST_F(ManeuveringDeck, ARoomThatDisablesItHasNoneOfItsCards) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    // The scene's draw pile holds the whole deck.
    EXPECT_EQ(room.cards().draw_pile().size() + 0, 160u);
    // The engine call below names no room, yet its count must fall from 160 to 108, so it has to
    // run inside the scene, after this assignment.
    room.disabled_packs = {"maneuvering"};
    const std::vector<int> ids = engine().getAllCardIds();
    // Fatal, so that back() is never called on an empty list.
    ASSERT_EQ(ids.size(), 108u);
    EXPECT_EQ(ids.back(), 108);
  });
}

// A fixture card package in place of the test folder: one kind whose card
// skill is the recast skill, which is active, not a card skill.
PackageList cardWithActiveSkill() {
  auto pkg = std::make_unique<Package>("fixture_cards", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> kinds;
  // The skill is given only by name, and "recast" is declared by the maneuvering package, not by
  // this fixture.
  kinds.push_back(
      CreateCard({.name = "fixture_stone", .type = CardType::TypeBasic, .skill = "recast"}));
  pkg->loadCardSkels(std::move(kinds));
  PackageList list;
  list.push_back(std::move(pkg));
  return list;
}

// A plain TEST without the scene fixture, because it runs a start-up of its own that is expected
// to throw.
TEST(ManeuveringStartUp, AKindWhoseCardSkillIsNoCardSkillStopsStartUp) {
  PackageRegistry registry = builtinPackageRegistry();
  // Added to the built-in registry so that "recast" exists and the error concerns its type, not a
  // missing skill. The function itself is passed, not a finished list.
  registry.add("test", &cardWithActiveSkill);
  MemoryHostServices host{"/game"};
  // Stays empty if start-up succeeds, so the comparison at the end fails in that case too.
  std::string error;
  try {
    auto instance = startup(withRuleset({.host = &host, .packages = &registry}));
  } catch (const Error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "the skill recast of card fixture_stone is not a card skill");
}

}  // namespace
}  // namespace qd::testing
