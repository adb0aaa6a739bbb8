// The standard deck as start-up installs it: the package, its skill list
// and metadata, the card kinds and their attributes, every card of the
// deck, the ids of a card package installed next, the two default card
// skills, and the skills' self-tests, one case each.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/self_test.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/skill_skeleton.h"
#include "packages/standard_cards/metadata.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
using StdDeck = CardScene;

// Holds the installed engine against tables written out by hand, in which order matters as much as
// content: kinds and skills are compared by position, and card ids follow from counting through
// kDeck from 1. Later tests install small fixture packages on top of the started engine, or play a
// use in a scripted room, to check the two default skills. The last part looks up registered
// self-tests by name and runs each as a separate case.
const Package& deckPackage(const Engine& engine) {
  const auto* pkg = dynamic_cast<const Package*>(engine.packages.at("standard_cards"));
  EXPECT_NE(pkg, nullptr);
  return *pkg;
}

TEST_F(StdDeck, PackageSkillsAndMetadata) {
  const Package& pkg = deckPackage(engine());
  EXPECT_EQ(pkg.type, PackageType::CardPack);
  // These totals match the tables below: 32 rows in kKinds, and 108 faces in kDeck.
  EXPECT_EQ(pkg.card_skels.size(), 32u);
  EXPECT_EQ(pkg.card_specs.size(), 108u);
  Names skills;
  for (const SkillSkeleton* s : pkg.skill_skels) skills.push_back(s->name);
  // The order is compared as well. There is one skill for each kind, in the order of kKinds,
  // followed by three that belong to no single kind. A new skill therefore has to be entered here
  // at the place where the package loads it.
  const Names expected = {"slash_skill",
                          "jink_skill",
                          "peach_skill",
                          "dismantlement_skill",
                          "snatch_skill",
                          "duel_skill",
                          "collateral_skill",
                          "ex_nihilo_skill",
                          "nullification_skill",
                          "savage_assault_skill",
                          "archery_attack_skill",
                          "god_salvation_skill",
                          "amazing_grace_skill",
                          "lightning_skill",
                          "indulgence_skill",
                          "#crossbow_skill",
                          "#qinggang_sword_skill",
                          "#ice_sword_skill",
                          "#double_swords_skill",
                          "#blade_skill",
                          "spear_skill&",
                          "#axe_skill",
                          "#halberd_skill",
                          "#kylin_bow_skill",
                          "#eight_diagram_skill",
                          "#nioh_shield_skill",
                          "#dilu_skill",
                          "#jueying_skill",
                          "#zhuahuangfeidian_skill",
                          "#chitu_skill",
                          "#dayuan_skill",
                          "#zixing_skill",
                          "default_card_skill",
                          "default_equip_skill",
                          "armor_invalidity"};
  EXPECT_EQ(skills, expected);
  // Every equipment skill resolves, so start-up reports nothing critical.
  EXPECT_TRUE(host_.logsAt(LogLevel::Critical).empty());

  const Value meta = standard_cards::metadata();
  EXPECT_EQ(meta.get("name"), Value("standard_cards"));
  EXPECT_EQ(meta.get("author"), Value("official"));
  EXPECT_EQ(meta.get("description"), Value(""));
  // Each list must be present and empty; a missing key would not compare equal to an empty list.
  for (const char* list : {"program", "designer", "cv", "illustrator"})
    EXPECT_EQ(meta.get("collaborators").get(list), Value::list()) << list;
  EXPECT_EQ(meta.get("dependencies"), Value::list());
  EXPECT_EQ(meta.get("extra_files"), Value::list());
}

TEST_F(StdDeck, KindsInDeclarationOrderWithTheirAttributes) {
  using enum CardType;
  using enum CardSubtype;
  // skill is what playing the card runs, and equip is what the card gives while worn. That is why
  // the equipment rows share default_equip_skill in the first and differ in the second.
  struct Kind {
    const char* name;
    CardType type;
    CardSubtype sub;
    const char* skill;
    bool damage, passive, multiple;
    std::optional<int> damageType, range;
    const char* equip;
  };
  // none serves two columns: no damage type set, and not a weapon. Lightning has a damage type
  // although its damage flag is false, so the two columns cannot be derived from each other.
  const std::optional<int> none, normal = 1, thunder = 2;
  const Kind kKinds[] = {
      {"slash", TypeBasic, SubtypeNone, "slash_skill", true, false, false, normal, none, ""},
      {"jink", TypeBasic, SubtypeNone, "jink_skill", false, true, false, none, none, ""},
      {"peach", TypeBasic, SubtypeNone, "peach_skill", false, false, false, none, none, ""},
      {"dismantlement", TypeTrick, SubtypeNone, "dismantlement_skill", false, false, false, none,
       none, ""},
      {"snatch", TypeTrick, SubtypeNone, "snatch_skill", false, false, false, none, none, ""},
      {"duel", TypeTrick, SubtypeNone, "duel_skill", true, false, false, normal, none, ""},
      {"collateral", TypeTrick, SubtypeNone, "collateral_skill", false, false, false, none, none,
       ""},
      {"ex_nihilo", TypeTrick, SubtypeNone, "ex_nihilo_skill", false, false, false, none, none, ""},
      {"nullification", TypeTrick, SubtypeNone, "nullification_skill", false, true, false, none,
       none, ""},
      {"savage_assault", TypeTrick, SubtypeNone, "savage_assault_skill", true, false, true, normal,
       none, ""},
      {"archery_attack", TypeTrick, SubtypeNone, "archery_attack_skill", true, false, true, normal,
       none, ""},
      {"god_salvation", TypeTrick, SubtypeNone, "god_salvation_skill", false, false, true, none,
       none, ""},
      {"amazing_grace", TypeTrick, SubtypeNone, "amazing_grace_skill", false, false, true, none,
       none, ""},
      {"lightning", TypeTrick, SubtypeDelayedTrick, "lightning_skill", false, false, false, thunder,
       none, ""},
      {"indulgence", TypeTrick, SubtypeDelayedTrick, "indulgence_skill", false, false, false, none,
       none, ""},
      {"crossbow", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 1,
       "#crossbow_skill"},
      {"qinggang_sword", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none,
       2, "#qinggang_sword_skill"},
      {"ice_sword", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 2,
       "#ice_sword_skill"},
      {"double_swords", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none,
       2, "#double_swords_skill"},
      {"blade", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 3,
       "#blade_skill"},
      {"spear", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 3,
       "spear_skill&"},
      {"axe", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 3,
       "#axe_skill"},
      {"halberd", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 4,
       "#halberd_skill"},
      {"kylin_bow", TypeEquip, SubtypeWeapon, "default_equip_skill", false, false, false, none, 5,
       "#kylin_bow_skill"},
      {"eight_diagram", TypeEquip, SubtypeArmor, "default_equip_skill", false, false, false, none,
       none, "#eight_diagram_skill"},
      {"nioh_shield", TypeEquip, SubtypeArmor, "default_equip_skill", false, false, false, none,
       none, "#nioh_shield_skill"},
      {"dilu", TypeEquip, SubtypeDefensiveRide, "default_equip_skill", false, false, false, none,
       none, "#dilu_skill"},
      {"jueying", TypeEquip, SubtypeDefensiveRide, "default_equip_skill", false, false, false, none,
       none, "#jueying_skill"},
      {"zhuahuangfeidian", TypeEquip, SubtypeDefensiveRide, "default_equip_skill", false, false,
       false, none, none, "#zhuahuangfeidian_skill"},
      {"chitu", TypeEquip, SubtypeOffensiveRide, "default_equip_skill", false, false, false, none,
       none, "#chitu_skill"},
      {"dayuan", TypeEquip, SubtypeOffensiveRide, "default_equip_skill", false, false, false, none,
       none, "#dayuan_skill"},
      {"zixing", TypeEquip, SubtypeOffensiveRide, "default_equip_skill", false, false, false, none,
       none, "#zixing_skill"},
  };
  const Package& pkg = deckPackage(engine());
  // Must hold before the loop, which walks card_skels and kKinds with one index.
  ASSERT_EQ(pkg.card_skels.size(), std::size(kKinds));
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const Kind& k = kKinds[i];
    SCOPED_TRACE(k.name);
    // The declared name is checked by position, the card itself is then fetched by name, so a
    // swapped pair of kinds fails here even when both are registered.
    EXPECT_EQ(pkg.card_skels[i]->spec.name, std::optional<std::string>(k.name));
    const Card* card = engine().getCardKind(k.name);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->type, k.type);
    EXPECT_EQ(card->sub_type, k.sub);
    ASSERT_NE(card->skill, nullptr);
    EXPECT_EQ(card->skill->name, k.skill);
    EXPECT_EQ(card->is_damage_card, k.damage);
    EXPECT_EQ(card->is_passive, k.passive);
    EXPECT_EQ(card->multiple_targets, k.multiple);
    EXPECT_EQ(card->damage_type, k.damageType);
    // A failed cast yields none, so this also shows that armour, rides, tricks and basic cards are
    // not Weapon objects. For a weapon it compares the range, such as 5 for kylin_bow.
    const auto* weapon = dynamic_cast<const Weapon*>(card);
    EXPECT_EQ(weapon ? std::optional<int>(weapon->attack_range) : none, k.range);
    // Anything that is not equipment, or carries no equip skill, compares as the empty string
    // given in its row.
    const auto* equip = dynamic_cast<const EquipCard*>(card);
    EXPECT_EQ(equip && equip->equip_skill ? equip->equip_skill->name : std::string(), k.equip);
  }
}

// Suit letter and number per card, "S7" for the spade 7, in id order.
struct DeckRow {
  const char* kind;
  const char* cards;
};
// Row order and the order within a row fix the ids: the 30 slashes take 1 to 30, so jink starts at
// 31 and peach at 46. Adding or moving a face shifts every later id, and with it the plain numbers
// that tests use, such as 74 for a nullification, 90 for a crossbow or 96 for the spear.
constexpr DeckRow kDeck[] = {
    {"slash",
     "S7 S8 S8 S9 S9 S10 S10 C2 C3 C4 C5 C6 C7 C8 C8 C9 C9 C10 C10 C11 C11 H10 H10 H11 D6 D7 D8 "
     "D9 D10 D13"},
    {"jink", "H2 H2 H13 D2 D2 D3 D4 D5 D6 D7 D8 D9 D10 D11 D11"},
    {"peach", "H3 H4 H6 H7 H8 H9 H12 D12"},
    {"dismantlement", "S3 S4 S12 C3 C4 H12"},
    {"snatch", "S3 S4 S11 D3 D4"},
    {"duel", "S1 C1 D1"},
    {"collateral", "C12 C13"},
    {"ex_nihilo", "H7 H8 H9 H11"},
    {"nullification", "S11 C12 C13 D12"},
    {"savage_assault", "S7 S13 C7"},
    {"archery_attack", "H1"},
    {"god_salvation", "H1"},
    {"amazing_grace", "H3 H4"},
    {"lightning", "S1 H12"},
    {"indulgence", "S6 C6 H6"},
    {"crossbow", "C1 D1"},
    {"qinggang_sword", "S6"},
    {"ice_sword", "S2"},
    {"double_swords", "S2"},
    {"blade", "S5"},
    {"spear", "S12"},
    {"axe", "D5"},
    {"halberd", "D12"},
    {"kylin_bow", "H5"},
    {"eight_diagram", "S2 C2"},
    {"nioh_shield", "C2"},
    {"dilu", "C5"},
    {"jueying", "S5"},
    {"zhuahuangfeidian", "H13"},
    {"chitu", "H5"},
    {"dayuan", "S13"},
    {"zixing", "D13"},
};

Suit suitOf(char letter) {
  switch (letter) {
    case 'S':
      return Suit::Spade;
    case 'C':
      return Suit::Club;
    case 'H':
      return Suit::Heart;
    // Takes D and any other letter, so a mistyped suit in kDeck is read as a diamond and shows up
    // as a mismatch unless the card is one.
    default:
      return Suit::Diamond;
  }
}

TEST_F(StdDeck, EveryCardByIdKindSuitAndNumber) {
  // Raised before each lookup, so ids start at 1 and the final value is the number of faces read.
  int id = 0;
  std::map<std::string, int> perKind;
  std::map<Suit, int> perSuit;
  std::map<std::pair<Suit, int>, int> perFace;
  for (const DeckRow& row : kDeck) {
    // Splits on whitespace. The slash row is two literals joined by the compiler, and the space
    // that ends the first keeps D8 and D9 apart.
    std::istringstream cards(row.cards);
    std::string face;
    while (cards >> face) {
      ++id;
      SCOPED_TRACE(id);
      const Suit suit = suitOf(face[0]);
      // All that follows the suit letter is the number, so S10 gives 10.
      const int number = std::stoi(face.substr(1));
      const Card* card = engine().getCardById(id);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->name, row.kind);
      EXPECT_EQ(card->suit, suit);
      EXPECT_EQ(card->number, number);
      // The tallies use what the engine's card says, not the row, so the totals below are a second
      // check that does not lean on kDeck.
      ++perKind[card->name];
      ++perSuit[card->suit];
      ++perFace[{card->suit, card->number}];
    }
  }
  EXPECT_EQ(id, 108);

  struct Spot {
    int id;
    const char* kind;
    Suit suit;
    int number;
  };
  // Fixed ids, independent of the running count. Several sit on a boundary, such as 30 for the
  // last slash and 31 for the first jink, where a face too many or too few in an earlier row would
  // show.
  const Spot kSpots[] = {{1, "slash", Suit::Spade, 7},        {30, "slash", Suit::Diamond, 13},
                         {31, "jink", Suit::Heart, 2},        {46, "peach", Suit::Heart, 3},
                         {85, "lightning", Suit::Spade, 1},   {93, "ice_sword", Suit::Spade, 2},
                         {102, "nioh_shield", Suit::Club, 2}, {108, "zixing", Suit::Diamond, 13}};
  for (const Spot& s : kSpots) {
    const Card* card = engine().getCardById(s.id);
    ASSERT_NE(card, nullptr) << s.id;
    EXPECT_EQ(card->name, s.kind) << s.id;
    EXPECT_EQ(card->suit, s.suit) << s.id;
    EXPECT_EQ(card->number, s.number) << s.id;
  }

  const std::map<std::string, int> kCounts = {{"slash", 30},
                                              {"jink", 15},
                                              {"peach", 8},
                                              {"dismantlement", 6},
                                              {"snatch", 5},
                                              {"duel", 3},
                                              {"collateral", 2},
                                              {"ex_nihilo", 4},
                                              {"nullification", 4},
                                              {"savage_assault", 3},
                                              {"archery_attack", 1},
                                              {"god_salvation", 1},
                                              {"amazing_grace", 2},
                                              {"lightning", 2},
                                              {"indulgence", 3},
                                              {"crossbow", 2},
                                              {"qinggang_sword", 1},
                                              {"ice_sword", 1},
                                              {"double_swords", 1},
                                              {"blade", 1},
                                              {"spear", 1},
                                              {"axe", 1},
                                              {"halberd", 1},
                                              {"kylin_bow", 1},
                                              {"eight_diagram", 2},
                                              {"nioh_shield", 1},
                                              {"dilu", 1},
                                              {"jueying", 1},
                                              {"zhuahuangfeidian", 1},
                                              {"chitu", 1},
                                              {"dayuan", 1},
                                              {"zixing", 1}};
  // Comparing whole maps also catches a kind that is missing from the list or was not expected at
  // all.
  EXPECT_EQ(perKind, kCounts);
  for (Suit suit : {Suit::Spade, Suit::Club, Suit::Heart, Suit::Diamond})
    EXPECT_EQ(perSuit[suit], 27) << static_cast<int>(suit);
  for (Suit suit : {Suit::Spade, Suit::Club, Suit::Heart, Suit::Diamond}) {
    for (int number = 1; number <= 13; ++number) {
      // Each face comes twice, except that the 2 of spades and clubs and the 12 of hearts and
      // diamonds come three times. That gives every suit 13 * 2 + 1 = 27 cards, and the deck 4 *
      // 27 = 108. The spade 2, for one, is an ice_sword, a double_swords and an eight_diagram.
      const bool thrice = number == 2
                              ? suit == Suit::Spade || suit == Suit::Club
                              : number == 12 && (suit == Suit::Heart || suit == Suit::Diamond);
      // The extra parentheses are needed: without them the preprocessor would take the comma
      // inside the braces as a separator between macro arguments.
      EXPECT_EQ((perFace[{suit, number}]), thrice ? 3 : 2)
          << static_cast<int>(suit) << " " << number;
    }
  }
}

// The card package installed next (maneuvering) starts at 109; one
// installed after start-up goes on from the last id.
TEST_F(StdDeck, ACardPackageInstalledNextStartsAfterTheLastId) {
  ASSERT_NE(engine().getCardById(109), nullptr);
  ASSERT_NE(engine().getCardById(109)->package, nullptr);
  EXPECT_EQ(engine().getCardById(109)->package->name, "maneuvering");
  // Ids run from 1 without gaps, so the size of the whole card list plus one is the next free id.
  // Reading it from the engine keeps the test valid when more packages are installed at start-up.
  const int next = static_cast<int>(engine().allCards().size()) + 1;
  auto pkg = std::make_unique<Package>("fixture_cards", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> kinds;
  kinds.push_back(CreateCard({.name = "fixture_stone", .type = CardType::TypeBasic}));
  // The kind is loaded before the specs that name it, and everything before install, which is what
  // hands out the ids.
  pkg->loadCardSkels(std::move(kinds));
  pkg->addCardSpec("fixture_stone", Suit::Club, 4);
  // A spec may name a kind that another package declares: slash comes from the standard deck, yet
  // this card takes its id in the fixture's own sequence.
  pkg->addCardSpec("slash", Suit::Heart, 9);
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
  // Only after install, because the lambda above uses pkg and the move leaves it null. The fixture
  // keeps the package alive beyond this test body, as the engine's cards point to their package.
  fixtures_.push_back(std::move(pkg));
  const Card* stone = engine().getCardById(next);
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->name, "fixture_stone");
  // A kind without a card skill of its own gets the default one.
  ASSERT_NE(stone->skill, nullptr);
  EXPECT_EQ(stone->skill->name, "default_card_skill");
  ASSERT_NE(engine().getCardById(next + 1), nullptr);
  EXPECT_EQ(engine().getCardById(next + 1)->name, "slash");
  // Two specs make exactly two cards, and nothing lies beyond the second.
  EXPECT_EQ(engine().getCardById(next + 2), nullptr);
}

TEST_F(StdDeck, DefaultCardSkillAimsAUseWithoutTargetsAtItsUser) {
  auto pkg = std::make_unique<Package>("fixture_cards", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> kinds;
  // Given no skill, so the kind falls back on default_card_skill, the one under test.
  kinds.push_back(CreateCard({.name = "fixture_stone", .type = CardType::TypeBasic}));
  pkg->loadCardSkels(std::move(kinds));
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
  fixtures_.push_back(std::move(pkg));
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    CardUseData use{.from = &seat(room, 1),
                    .card = engine().cloneCard("fixture_stone", std::nullopt, std::nullopt)};
    // The use is passed without any target, and the user it is given is read back from the same
    // object, so useCard must work on the caller's data.
    room.uses().useCard(use);
    ASSERT_EQ(use.tos.size(), 1u);
    EXPECT_EQ(use.tos[0], &seat(room, 1));
  });
}

TEST_F(StdDeck, EquipmentNeedsAFreeUnsealedSlotOfItsSubType) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    // A crossbow, the spear and an eight_diagram: two cards that compete for the weapon slot and
    // one that goes elsewhere.
    give(room, a, {90, 96, 100});
    const Card& crossbow = *engine().getCardById(90);
    const Card& spear = *engine().getCardById(96);
    const Card& armour = *engine().getCardById(100);
    const CardSkill& skill = *spear.getSkill(&a);
    // Blank until a card is selected; after that the prompt carries the card's name.
    EXPECT_EQ(skill.prompt(a, {}, {}, Value()), " ");
    const int spearId[] = {96};
    EXPECT_EQ(skill.prompt(a, spearId, {}, Value()), "#default_equip_skill:::spear");

    // The slot rule passes anybody with a free slot, but nobody is chosen as
    // a target: the card goes to its user.
    Player& b = seat(room, 2);
    EXPECT_TRUE(skill.modTargetFilter(a, b, {}, spear, Value()));
    EXPECT_FALSE(skill.targetFilter(a, b, {}, spearId, spear, Value()));
    EXPECT_FALSE(skill.targetFilter(a, a, {}, spearId, spear, Value()));
    // Fixed targets take the place of a choice, which is how the card can reach its user although
    // targetFilter refuses him as well.
    ASSERT_TRUE(spear.getFixedTargets(a, Value()).has_value());
    EXPECT_EQ(*spear.getFixedTargets(a, Value()), std::vector<Player*>{&a});

    CardUseData use{.from = &a, .card = ScriptedRoom::realCard(90)};
    use.addTarget(a);
    ASSERT_TRUE(a.canUse(crossbow));
    room.uses().useCard(use);
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), std::vector<int>{90});
    // A weapon in the slot does not bar another: it would be replaced.
    EXPECT_TRUE(a.canUse(spear));
    // An occupied slot and a sealed one are told apart: the spear was usable over the crossbow a
    // moment ago and is barred once the slot is sealed. The seal covers the weapon slot alone, so
    // the armour stays usable.
    a.setSealedSlots({std::string(Player::WeaponSlot)});
    EXPECT_FALSE(a.canUse(spear));
    EXPECT_TRUE(a.canUse(armour));
  });
}

// Each self-test of the deck's skills as a case of its own.
class StdDeckSelfTest : public CardScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(StdDeckSelfTest, Passes) {
  const SelfTest* found = nullptr;
  // There is no early exit, so if two self-tests shared a name the later one would be run.
  for (const SelfTest& test : selfTests().tests())
    if (test.name == GetParam()) found = &test;
  // A name that is not registered fails the case here, and also keeps the null pointer from
  // reaching the span below.
  ASSERT_NE(found, nullptr) << GetParam();
  std::ostringstream out;
  // A span of length one runs just the test that was found. Its output goes to a string and is
  // shown only when something failed.
  const SelfTestSummary summary = runSelfTests(std::span<const SelfTest>(found, 1), out);
  EXPECT_EQ(summary.failed, 0) << out.str();
}

// The names are listed by hand, so a new self-test runs here only once it is added. Each must
// equal its registered name exactly.
INSTANTIATE_TEST_SUITE_P(StdDeck, StdDeckSelfTest,
                         ::testing::Values("default_equip_skill", "slash_skill", "jink_skill",
                                           "peach_skill", "snatch_skill", "ex_nihilo_skill",
                                           "nullification_skill"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // GoogleTest takes this string as part of the case name, where only
                           // letters, digits and underscores are fit. A skill such as #axe_skill
                           // or spear_skill& would need its sign stripped here first.
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace qd::testing
