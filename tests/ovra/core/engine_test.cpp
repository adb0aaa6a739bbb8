// The ruleset engine's registry: construction, the post-load pass (ids of
// card packages, card-name order, logs, post-load functions), card lookup
// and copies, the general queries, and the fields kept per room.
#include "ovra/core/engine.h"

#include "ovra/core/skill_type/skill_rules.h"
#include "tests/ovra/core/engine_fixture.h"

namespace qd::testing {
namespace {

using EngineRegistry = EngineTest;

// The fixture has already built one engine. Every accessor must reach that object, and the
// constructor of a second must throw without taking over the registration, hence the same address
// check before and after the attempt.
TEST_F(EngineRegistry, ConstructionHoldsTheBuiltinsAndRefusesASecondEngine) {
  EXPECT_EQ(&Qd(), &engine);
  EXPECT_EQ(&rulesetEngine(), &engine);
  EXPECT_EQ(rulesetRegistry(), &engine);
  EXPECT_EQ(errorOf([] { Engine second; }), "Engine has been initialized");
  EXPECT_EQ(&Qd(), &engine);

  // The priorities are copied into a plain map so that one comparison covers keys and values
  // together: a skill type added, dropped or given another priority fails here.
  std::map<std::string, int> priorities;
  for (const auto& [key, type] : engine.skill_keys) priorities[key] = type.priority;
  EXPECT_EQ(priorities, (std::map<std::string, int>{{"active", 5},
                                                    {"atkrange", 1},
                                                    {"cardskill", 5},
                                                    {"distance", 1},
                                                    {"filter", 1},
                                                    {"invalidity", 1},
                                                    {"maxcards", 1},
                                                    {"prohibit", 1},
                                                    {"targetmod", 1},
                                                    {"viewas", 5},
                                                    {"visibility", 1}}));
  engine.addSkillType("custom", {}, 3);
  // Adding a key that exists replaces its entry rather than being ignored: "active" starts at 5
  // and reads 2 afterwards.
  engine.addSkillType("active", {}, 2);
  EXPECT_EQ(engine.skill_keys.at("custom").priority, 3);
  EXPECT_EQ(engine.skill_keys.at("active").priority, 2);

  EXPECT_EQ(engine.getDamageNatureName(kNormalDamage), "normal_damage");
  EXPECT_EQ(engine.canChain(kNormalDamage), false);
}

// The skills answer by the card game's rules while a ruleset engine lives,
// by the framework's neutral ones before and after.
TEST(EngineSkillRules, TheEngineInstallsTheRulesetsSkillRulesForItsLife) {
  // No fixture is used here, so no engine lives yet. The skill carries the Wake tag alone; whether
  // it also counts as Compulsory is decided by the rules in force at each hasTag call, so the same
  // object answers false, true, then false.
  SkillSkeleton skeleton("awaken");
  skeleton.setTags({std::string(skillTagName(Skill::Wake))});
  const Skill& skill = *skeleton.createSkill();
  EXPECT_FALSE(skill.hasTag(Skill::Compulsory));
  {
    // The inner block bounds the engine's life: its destructor has to take the ruleset's rules out
    // again before the checks that follow the block.
    Engine engine;
    EXPECT_EQ(&skillRules(), &rulesetSkillRules());
    EXPECT_TRUE(skill.hasTag(Skill::Compulsory));
  }
  EXPECT_NE(&skillRules(), &rulesetSkillRules());
  EXPECT_FALSE(skill.hasTag(Skill::Compulsory));
}

// A general package carrying card specs between two card packages: ids run
// from 1 without gaps through the card packages in installation order,
// direct cards before spec cards; the general package's cards keep id 0.
class EngineRegistryPostLoad : public EngineRegistry {
 protected:
  // The constructor installs the packages but leaves postLoad to each test, because the pass runs
  // only once and tests still add functions or a further package before it.
  EngineRegistryPostLoad() {
    Package& basics = package("basics", PackageType::CardPack);
    std::vector<std::unique_ptr<CardSkeleton>> kinds;
    kinds.push_back(cardKind("jink", CardType::TypeBasic));
    kinds.push_back(cardKind("slash", CardType::TypeBasic));
    kinds.push_back(cardKind("nullification", CardType::TypeTrick));
    kinds.push_back(cardKind("indulgence", CardType::TypeTrick, CardSubtype::SubtypeDelayedTrick));
    kinds.push_back(cardKind("crossbow", CardType::TypeEquip, CardSubtype::SubtypeWeapon));
    kinds.push_back(CreateCard({.name = "bogus"}));  // no class fits: skipped
    basics.loadCardSkels(std::move(kinds));
    // Ids follow the order of these specs, not that of the kinds above: jink's kind is loaded
    // first, yet slash becomes card 1 and jink card 2.
    basics.addCardSpec("slash", Suit::Spade, 7);
    basics.addCardSpec("jink", Suit::Heart, 2, Value::map({{"tag", "x"}}));
    install(basics);

    Package& heroes = package("heroes");
    General::create(heroes, "liubei", "shu", 4);
    // Both specs name kinds that belong to "basics". A spec may use a kind of another package, and
    // the card made from it still belongs to the package holding the spec.
    heroes.addCardSpec("slash", Suit::Club, 3);
    heroes.addCardSpec("crossbow", Suit::Diamond, 1);
    install(heroes);

    Package& more = package("more", PackageType::CardPack);
    std::vector<std::unique_ptr<CardSkeleton>> extra;
    extra.push_back(cardKind("horse", CardType::TypeEquip, CardSubtype::SubtypeDefensiveRide));
    extra.push_back(cardKind("lightning", CardType::TypeTrick, CardSubtype::SubtypeDelayedTrick));
    extra.push_back(cardKind("eight_diagram", CardType::TypeEquip, CardSubtype::SubtypeArmor));
    extra.push_back(cardKind("dismantlement", CardType::TypeTrick));
    extra.push_back(cardKind("fire__slash", CardType::TypeBasic));
    more.loadCardSkels(std::move(extra));
    // Added directly: stands before its package's spec-record cards.
    more.addCard(std::make_shared<BasicCard>("peach", Suit::Heart, 9));
    more.addCardSpec("fire__slash", Suit::Diamond, 4);
    // A second slash with its own suit and number is a separate real card (id 5), while the kind
    // "slash" stays the one from "basics".
    more.addCardSpec("slash", Suit::Spade, 8);
    install(more);
  }

  // The name must be that of an installed package, since at() throws on an unknown key. The cast
  // goes from the stored pointer type to Package, which gives access to the card list.
  Package& pkg(std::string_view name) {
    return *dynamic_cast<Package*>(engine.packages.at(std::string(name)));
  }
};

TEST_F(EngineRegistryPostLoad, GivesIdsToCardPackagesOnly) {
  int calls = 0;
  // The counter checks order as well as number: the first function must see 0 and the second 1, so
  // a swapped, repeated or dropped call fails either inside a function or at the total of 2.
  engine.addPostLoadFunc([&] {
    EXPECT_EQ(calls++, 0);
    EXPECT_EQ(host.logsAt(LogLevel::Info).size(), 3u);  // after the counts
  });
  engine.addPostLoadFunc([&] { EXPECT_EQ(calls++, 1); });
  engine.postLoad();
  EXPECT_EQ(calls, 2);

  struct Expect {
    int id;
    const char* name;
    Suit suit;
    int number;
    const char* package;
  };
  const Expect kCards[] = {
      {1, "slash", Suit::Spade, 7, "basics"}, {2, "jink", Suit::Heart, 2, "basics"},
      {3, "peach", Suit::Heart, 9, "more"},   {4, "fire__slash", Suit::Diamond, 4, "more"},
      {5, "slash", Suit::Spade, 8, "more"},
  };
  // This must be an ASSERT: the loop indexes engine.cards by id - 1, which would run past the end
  // if fewer than five cards had been made.
  ASSERT_EQ(engine.cards.size(), std::size(kCards));
  for (const Expect& e : kCards) {
    SCOPED_TRACE(e.id);
    const Card* c = engine.getCardById(e.id);
    ASSERT_NE(c, nullptr);
    // Ids and positions are tied together: the card with id n sits at index n - 1, so id 4 is
    // engine.cards[3].
    EXPECT_EQ(c, engine.cards[e.id - 1]);
    EXPECT_EQ(c->id, e.id);
    EXPECT_EQ(c->name, e.name);
    EXPECT_EQ(c->suit, e.suit);
    EXPECT_EQ(c->number, e.number);
    EXPECT_EQ(c->package->name, e.package);
  }
  EXPECT_EQ(engine.getCardById(2)->extra_data.get("tag"), Value("x"));
  // The last id given is 5. The two cards of "heroes" use up no ids, so 6 finds nothing.
  EXPECT_EQ(engine.getCardById(6), nullptr);
  EXPECT_EQ(engine.allCards().size(), 5u);

  // The general package's specs do become cards owned by it, but they stay outside engine.cards
  // and keep id 0.
  const Package& heroes = pkg("heroes");
  ASSERT_EQ(heroes.cards.size(), 2u);
  for (const auto& c : heroes.cards) {
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->package, &heroes);
  }
  EXPECT_EQ(heroes.cards[1]->name, "crossbow");

  // Names are grouped basic, trick, delayed trick, weapon, armor, ride, whatever the loading
  // order. Within the basics fire__slash stands next to slash, although it came from the later
  // package, and both precede jink, which was loaded first.
  EXPECT_EQ(engine.all_card_names,
            (Names{"slash", "fire__slash", "jink", "peach", "nullification", "dismantlement",
                   "indulgence", "lightning", "crossbow", "eight_diagram", "horse"}));
  // Kinds come from skeletons, carry their package, and a directly added
  // card of a new name becomes its kind.
  EXPECT_EQ(engine.getCardKind("horse")->package->name, "more");
  EXPECT_EQ(engine.getCardKind("peach"), engine.getCardById(3));
  EXPECT_FALSE(engine.hasCardKind("bogus"));

  // The 11 card types are the five usable kinds of "basics", the five of "more" and peach, which
  // has no skeleton. The heroes' cards add none, as their kinds are counted already.
  EXPECT_EQ(host.logsAt(LogLevel::Info),
            (Names{"[SennOvra] Loaded 1 generals.", "[SennOvra] Loaded 0 skills.",
                   "[SennOvra] Loaded 11 card types."}));
  // The single critical line comes from the "bogus" kind in the constructor; comparing the whole
  // list also shows that nothing else was logged at that level.
  EXPECT_EQ(host.logsAt(LogLevel::Critical), Names{"unknown card type or sub_type!"});

  // A repeated pass must throw before it touches the registry, or the cards would be numbered
  // twice; the count therefore stays at 5.
  EXPECT_EQ(errorOf([&] { engine.postLoad(); }), "The post-load pass has run already");
  EXPECT_EQ(engine.cards.size(), 5u);
}

// Adding and installing the spec raise nothing. The name is looked up only when the pass makes the
// card, so that is where the error appears, even for a package whose cards get no ids.
TEST_F(EngineRegistryPostLoad, ASpecNamingNoKindStopsThePass) {
  Package& odd = package("odd");
  odd.addCardSpec("nothing");
  install(odd);
  EXPECT_EQ(errorOf([&] { engine.postLoad(); }),
            "Attempt to clone a card that not added to engine: name=nothing");
}

TEST_F(EngineRegistry, TwoSkeletonsOfOneNameKeepTheLaterKindAndCountTwice) {
  Package& a = package("a", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> first;
  first.push_back(cardKind("slash", CardType::TypeBasic));
  a.loadCardSkels(std::move(first));
  install(a);
  Package& b = package("b", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> second;
  second.push_back(cardKind("slash", CardType::TypeBasic));
  b.loadCardSkels(std::move(second));
  install(b);
  engine.postLoad();
  // The kind of the later package replaces the earlier one in lookups, but the name list is not
  // reduced to distinct names, so a caller can meet "slash" twice.
  EXPECT_EQ(engine.getCardKind("slash")->package->name, "b");
  EXPECT_EQ(engine.all_card_names, (Names{"slash", "slash"}));
}

// Kinds and cards given to the engine directly, for the lookup tests.
class EngineRegistryCards : public EngineRegistry {
 protected:
  // Ids follow the order of the add calls: "deck" gets 1, 2, 3 and 8, "extra" gets 4 to 7, and the
  // loose peach gets 9. The guard ends with the constructor, so a test that needs a current room
  // sets its own.
  EngineRegistryCards() {
    RoomInstanceGuard guard(&room);
    Package& deck = package("deck", PackageType::CardPack);
    Package& extra = package("extra", PackageType::CardPack);
    // Package and engine share one card object. The package call passes a copy of the pointer, so
    // the second call can move it.
    auto add = [this](Package& pkg, std::shared_ptr<Card> c) {
      pkg.addCard(c);
      engine.addCard(std::move(c));
    };
    add(deck, std::make_shared<BasicCard>("slash", Suit::Spade, 1));
    add(deck, std::make_shared<BasicCard>("jink", Suit::Heart, 13));
    add(deck, std::make_shared<TrickCard>("nullification", Suit::Club, 12));
    add(extra, std::make_shared<BasicCard>("fire__slash", Suit::Heart, 4));
    add(extra, std::make_shared<DelayedTrickCard>("lightning", Suit::Spade, 1));
    add(extra, std::make_shared<Armor>("vine", Suit::Club, 2));
    add(extra, std::make_shared<BasicCard>("&shadow", Suit::Spade, 5));  // derived
    add(deck, std::make_shared<BasicCard>("slash", Suit::Diamond, 6));
    // Without a package: not among the deck's ids.
    auto loose = std::make_shared<BasicCard>("peach", Suit::Heart, 3);
    engine.addCard(loose);
  }
};

TEST_F(EngineRegistryCards, LookupByIdPrintedAndFiltered) {
  RoomInstanceGuard guard(&room);
  auto printed = engine.cloneCard("jink", Suit::Club, 3);
  // A clone starts with id 0, so the test sets the id itself to match the key it uses in the
  // room's table.
  printed->id = -2;
  room.printed_cards[-2] = printed;
  auto asJink = engine.cloneCard("jink", Suit::Spade, 1);
  asJink->id = 1;
  room.filtered_cards[1] = asJink;

  struct Case {
    std::optional<int> id;
    bool ignoreFilter;
    const Card* expected;
  };
  // Positive ids go through the room's filter first, then to the real cards: 1 gives the filtered
  // jink unless the filter is ignored, 2 has no filter entry and gives the real card, and 10 is
  // one past the end. Negative ids are found only among the printed cards, so -2 hits while -1 and
  // -3 give null.
  const Case kCases[] = {
      {std::nullopt, false, nullptr}, {0, false, nullptr},         {-1, false, nullptr},
      {-2, false, printed.get()},     {-3, false, nullptr},        {1, false, asJink.get()},
      {1, true, engine.cards[0]},     {2, false, engine.cards[1]}, {9, false, engine.cards[8]},
      {10, false, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id ? std::to_string(*c.id) : "none");
    EXPECT_EQ(engine.getCardById(c.id, c.ignoreFilter), c.expected);
  }
  // Another room sees neither.
  EngineTestRoom other;
  // This guard makes the other room current while the first guard is still in scope, so the
  // lookups below no longer see the first room's tables.
  RoomInstanceGuard inOther(&other);
  EXPECT_EQ(engine.getCardById(1), engine.cards[0]);
  EXPECT_EQ(engine.getCardById(-2), nullptr);
}

TEST_F(EngineRegistryCards, CloneCopiesTheKindAndFollowsSubcards) {
  RoomInstanceGuard guard(&room);
  EXPECT_EQ(errorOf([&] { engine.cloneCard("wine", std::nullopt, std::nullopt); }),
            "Attempt to clone a card that not added to engine: name=wine");

  auto plain = engine.cloneCard("jink", Suit::Diamond, 5);
  // Id 0 marks the copy as not being one of the registered cards, while package and class still
  // come from the kind.
  EXPECT_EQ(plain->id, 0);
  EXPECT_EQ(plain->color, Color::Red);
  EXPECT_EQ(plain->package->name, "deck");
  EXPECT_EQ(plain->className(), "BasicCard");

  // One sub-card: face from it; the skill name is the current one too.
  auto converted = engine.cloneCard("slash", std::nullopt, std::nullopt, "spear", Value(2));
  EXPECT_EQ(converted->skillNames(), Names{"spear"});
  EXPECT_EQ(converted->skillName(), "spear");
  EXPECT_EQ(converted->subcards, std::vector<int>{2});
  EXPECT_EQ(converted->suit, Suit::Heart);
  // Sub-card 2 is the jink of hearts with number 13; with no suit or number passed in, the slash
  // takes both from it.
  EXPECT_EQ(converted->number, 13);
  EXPECT_EQ(converted->color, Color::Red);

  // A given suit and number replace the sub-cards' face; the colour stays.
  auto overridden = engine.cloneCard("slash", Suit::Spade, 9, std::nullopt, Value::list({2, 4}));
  EXPECT_EQ(overridden->suit, Suit::Spade);
  EXPECT_EQ(overridden->number, 9);
  // Sub-cards 2 and 4 are both hearts, so the colour is red even though the suit given is a black
  // one.
  EXPECT_EQ(overridden->color, Color::Red);
  EXPECT_TRUE(overridden->skillNames().empty());
}

TEST_F(EngineRegistryCards, IdsAndNamesLeaveOutDisabledPackages) {
  RoomInstanceGuard guard(&room);
  // Card 9 is missing because the loose peach has no package, and ids are collected through
  // packages.
  EXPECT_EQ(engine.getAllCardIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  const int except[] = {2, 8};
  EXPECT_EQ(engine.getAllCardIds(except), (std::vector<int>{1, 3, 4, 5, 6, 7}));

  struct Case {
    std::string_view type;
    bool trueName, derived;
    Names expected;
  };
  const Case kCases[] = {
      {"tb", false, false, {"slash", "jink", "fire__slash", "peach", "nullification"}},
      {"bt", true, false, {"slash", "jink", "peach", "nullification"}},
      {"edb",
       false,
       true,
       {"slash", "jink", "fire__slash", "shadow", "peach", "lightning", "vine"}},
      {"", false, false, {}},
  };
  // The letters only select types; their order has no effect, since "tb" and "bt" both list basics
  // before tricks. With trueName, fire__slash folds into slash, and derived adds "&shadow" without
  // its prefix. The second slash never repeats the name.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(engine.getAllCardNames(c.type, c.trueName, c.derived), c.expected);
  }

  room.disabled_packs = {"extra"};
  EXPECT_EQ(engine.getAllCardIds(), (std::vector<int>{1, 2, 3, 8}));
  // With "extra" disabled its names disappear, but peach stays: a card without a package cannot be
  // switched off this way, although getAllCardIds leaves it out.
  EXPECT_EQ(engine.getAllCardNames("bdte"), (Names{"slash", "jink", "peach", "nullification"}));
}

TEST_F(EngineRegistry, FieldsWrittenInOneRoomStayInIt) {
  // The fixture's room exists but no guard has made it current, so the setter has nowhere to store
  // the value and throws.
  EXPECT_EQ(errorOf([&] { engine.setCurrentResponsePattern("jink"); }),
            "currentResponsePattern needs a current room");
  EngineTestRoom a, b;
  {
    RoomInstanceGuard inA(&a);
    engine.setCurrentResponsePattern("jink");
    engine.setCurrentResponseReason("slash_skill");
    // The key alone matters, so a null card will do: it makes this room's table non-empty, and
    // room b must still find its own empty.
    engine.printed_cards()[-2] = nullptr;
  }
  {
    RoomInstanceGuard inB(&b);
    EXPECT_EQ(engine.currentResponsePattern(), std::nullopt);
    EXPECT_EQ(engine.currentResponseReason(), std::nullopt);
    EXPECT_TRUE(engine.printed_cards().empty());
    engine.setCurrentResponsePattern("nullification");
  }
  RoomInstanceGuard inA(&a);
  EXPECT_EQ(engine.currentResponsePattern(), "jink");
  // Reading the rooms' own members shows that the engine's setters write into the room rather than
  // keep a copy of their own.
  EXPECT_EQ(a.currentResponseReason, "slash_skill");
  EXPECT_EQ(b.currentResponsePattern, "nullification");
  {
    // A client room is current when no server room is.
    RoomInstanceGuard none(nullptr);
    // The null guard above is needed: with room a still current, the read below would give "jink"
    // instead of room b's pattern.
    ClientInstanceGuard client(&b);
    EXPECT_EQ(engine.currentResponsePattern(), "nullification");
  }
}

TEST_F(EngineRegistry, GeneralsGroupsAndUsability) {
  Package& first = package("first");
  General::create(first, "caocao", "wei", 4);
  General::create(first, "sp__caocao", "qun", 4);
  General::create(first, "nobody", "unknown", 3);
  General::create(first, "ghost", "god", 3).hidden = true;
  install(first);
  Package& second = package("second");
  General::create(second, "ex__caocao", "wei", 4);
  General::create(second, "liubei", "shu", 4);
  install(second);

  // Kingdoms are kept once each in order of first appearance. "unknown" is left out, whereas "god"
  // is listed even though its only general is hidden.
  EXPECT_EQ(engine.kingdoms, (Names{"wei", "qun", "god", "shu"}));
  // Generals are grouped under the part of the name after the "__" prefix, across packages;
  // getSameGenerals then leaves out the general asked about.
  EXPECT_EQ(engine.same_generals.at("caocao"), (Names{"caocao", "sp__caocao", "ex__caocao"}));
  EXPECT_EQ(engine.getSameGenerals("sp__caocao"), (Names{"caocao", "ex__caocao"}));
  EXPECT_TRUE(engine.getSameGenerals("zhangfei").empty());
  EXPECT_FALSE(engine.canUseGeneral("ghost"));
  EXPECT_FALSE(engine.canUseGeneral("zhangfei"));

  General* except[] = {&general("nobody")};
  EXPECT_EQ(namesOf(engine.getAllGenerals(except)),
            (Names{"caocao", "sp__caocao", "ex__caocao", "liubei"}));

  RoomInstanceGuard guard(&room);
  room.disabled_packs = {"second"};
  room.disabled_generals = {"caocao"};
  // Each switch removes one of the two namesakes: the package takes ex__caocao, the general's own
  // entry takes caocao, and nothing is left.
  EXPECT_EQ(engine.getSameGenerals("sp__caocao"), Names{});
  EXPECT_EQ(namesOf(engine.getAllGenerals()), (Names{"sp__caocao", "nobody"}));
}

TEST_F(EngineRegistry, LordsInRegistrationOrder) {
  Package& skills = package("skills");
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  skels.push_back(skeleton("rule", {"Lord"}));
  skels.push_back(skeleton("plain"));
  skills.loadSkillSkels(std::move(skels));
  // The skills have to be installed before the heroes are built, because one general below takes
  // its skill object from engine.skills.
  install(skills);

  Package& heroes = package("heroes");
  General::create(heroes, "zz", "wei", 4).addSkill("rule");
  General::create(heroes, "aa", "wei", 4).addSkill("plain");
  General& byObject = General::create(heroes, "mm", "wei", 4);
  byObject.addSkill(engine.skills.at("rule"));
  // A skill name registered nowhere must be passed over by setLords rather than stop it.
  General::create(heroes, "bb", "wei", 4).addSkill("missing");
  install(heroes);
  engine.setLords();
  // The second call checks that the list is not filled twice. The names are deliberately out of
  // alphabetical order, so a sorted result, mm before zz, would fail too.
  engine.setLords();
  EXPECT_EQ(engine.lords, (Names{"zz", "mm"}));
}

}  // namespace
}  // namespace qd::testing
