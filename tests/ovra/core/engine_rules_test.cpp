// The ruleset engine's rules: duplicate names, the packages each game mode
// disables, damage natures, kingdoms and the hegemony rules, the
// interaction spec defaults, random general picks, the card filter chain
// and dynamic descriptions.
#include "framework/core/game_mode.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/engine_fixture.h"

namespace qd::testing {
namespace {

using EngineRules = EngineTest;

TEST_F(EngineRules, DuplicateNames) {
  // Errors: they stop start-up.
  generalPackage("first", {{"caocao", "wei"}});
  struct ErrorCase {
    const char* what;
    std::function<void()> act;
    const char* error;
  };
  // These packages are only filled here; the clash arises when an ErrorCase runs install inside
  // errorOf. The first package is already installed, so its names are taken.
  Package& again = package("first");
  Package& twin = package("twin");
  General::create(twin, "caocao", "wei", 4);
  Package& modes = package("modes");
  // Both modes go into the package without complaint. Its installation registers the first m1 and
  // fails on the second, hence the single entry in game_modes below.
  modes.addGameMode(std::make_unique<GameMode>("m1", 2, 8));
  modes.addGameMode(std::make_unique<GameMode>("m1", 2, 8));
  const ErrorCase kErrors[] = {
      {"package", [&] { install(again); }, "Duplicate package first detected"},
      {"general", [&] { install(twin); },
       "Duplicate general caocao detected[package exist first, new package twin ]"},
      {"game mode", [&] { install(modes); }, "Duplicate game_mode m1 detected"},
  };
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.act), c.error);
  }
  EXPECT_EQ(engine.generals.at("caocao")->package->name, "first");
  EXPECT_EQ(engine.game_modes.size(), 1u);

  // Warnings: the later spec replaces the earlier.
  auto never = [](auto&&...) { return false; };
  // Round 0 registers each name silently and round 1 repeats it, so the six specs give one warning
  // each. The tag differs by round, and finding "1" afterwards shows that the second spec was
  // kept.
  for (int round = 0; round < 2; ++round) {
    std::string tag = std::to_string(round);
    engine.addPoxiMethod({.name = "poxi", .card_filter = never, .feasible = never});
    engine.addQmlMark({.name = "mark", .qml = Value(tag)});
    engine.addMiniGame({.name = "mini", .qml_path = tag});
    engine.addCardTip({.name = "ctip"});
    engine.addTargetTip({.name = "ttip"});
    engine.addChooseGeneralRule({.name = "rule", .card_filter = never, .feasible = never});
  }
  EXPECT_EQ(
      host.logsAt(LogLevel::Critical),
      (Names{"Warning: duplicated poxi_method poxi", "Warning: duplicated qml mark type mark",
             "Warning: duplicated mini game type mini", "Warning: duplicated card tip type ctip",
             "Warning: duplicated target tip type ttip",
             "Warning: duplicated choose_general_rule rule"}));
  EXPECT_EQ(std::get<Value>(engine.qml_marks.at("mark").qml), Value("1"));
  EXPECT_EQ(std::get<std::string>(engine.mini_games.at("mini").qml_path), "1");
}

// A spec must bring card_filter and feasible, and a refused one leaves no entry behind. The engine
// fills in default_choice and post_select when they are left out; the default post_select returns
// the selection in its own order, here 3, 1.
TEST_F(EngineRules, SpecsGetTheirDefaultsAndNeedTheirFunctions) {
  auto yes = [](auto&&...) { return true; };
  engine.addPoxiMethod({.name = "p", .card_filter = yes, .feasible = yes});
  const PoxiSpec& poxi = engine.poxi_methods.at("p");
  const int selected[] = {3, 1};
  EXPECT_TRUE(poxi.default_choice({}, {}).empty());
  EXPECT_EQ(poxi.post_select(selected, {}, {}), (std::vector<int>{3, 1}));
  engine.addChooseGeneralRule({.name = "g", .card_filter = yes, .feasible = yes});
  EXPECT_TRUE(engine.choose_general_rule.at("g").default_choice({}, {}).empty());

  EXPECT_THROW(engine.addPoxiMethod({.name = "x", .card_filter = yes}), Error);
  EXPECT_THROW(engine.addChooseGeneralRule({.name = "x", .feasible = yes}), Error);
  EXPECT_THROW(engine.addCardTip({}), Error);
  EXPECT_FALSE(engine.poxi_methods.count("x"));

  EXPECT_THROW(engine.addGameEvent("GameEvent.Nothing", {}, {}), Error);
  engine.addGameEvent("GameEvent.Custom", {}, [](GameEvent&) {});
  ASSERT_EQ(engine._custom_events.size(), 1u);
  EXPECT_EQ(engine._custom_events[0].name, "GameEvent.Custom");
}

// Which packages each mode disables: the mode's lists or functions, then
// the package's own mode lists; in installation order.
TEST_F(EngineRules, DisabledPackagesPerMode) {
  Package& a = package("a");
  Package& b = package("b");
  b.game_modes_blacklist = Names{"list_mode"};
  Package& c = package("c");
  // A package whitelist shuts the package out of each mode it doesn't name: c is disabled in
  // list_mode although that mode's own whitelist has it.
  c.game_modes_whitelist = Names{"fn_mode", "open_mode"};
  Package& d = package("d");
  auto add = [&](std::string name, auto configure) {
    auto mode = std::make_unique<GameMode>(std::move(name), 2, 8);
    configure(*mode);
    d.addGameMode(std::move(mode));
  };
  add("list_mode", [](GameMode& m) {
    m.whitelist = Names{"a", "b", "c", "d"};
    m.blacklist = Names{"a"};  // a listed package may still be black
  });
  add("fn_mode", [](GameMode& m) {
    // A mode's list can be a function instead, asked about a package. Here d fails the whitelist
    // and b meets the blacklist, so fn_mode disables b and d.
    m.whitelist = [](const GameMode&, const Package& p) { return p.name != "d"; };
    m.blacklist = [](const GameMode&, const Package& p) { return p.name == "b"; };
  });
  add("open_mode", [](GameMode&) {});
  add("late_mode", [](GameMode& m) { m.whitelist = Names{"d"}; });
  add("fn_white_mode", [](GameMode& m) {
    m.whitelist = [](const GameMode&, const Package& p) { return p.name == "d"; };
  });
  for (Package* p : {&a, &b, &c, &d}) install(*p);
  // Merged into a list whitelist only.
  engine.addWhiteListPack("late_mode", Names{"b", "d", "b"});
  // A whitelist function can't take further names, so this changes nothing: a stays disabled in
  // fn_white_mode. The unknown mode is accepted without an error and adds no entry to the result.
  engine.addWhiteListPack("fn_white_mode", "a");
  engine.addWhiteListPack("unknown_mode", "a");

  engine.postLoad();
  const std::map<std::string, Names, std::less<>> expected = {
      {"list_mode", {"a", "b", "c"}},
      {"fn_mode", {"b", "d"}},
      {"open_mode", {}},
      {"late_mode", {"a", "c"}},
      {"fn_white_mode", {"a", "b", "c"}},
  };
  EXPECT_EQ(engine.game_mode_disabled, expected);
  // The mode's own d stays first and only b is new. The separate map keeps just the added names, b
  // then d, without the repeated b.
  EXPECT_EQ(std::get<Names>(*engine.game_modes.at("late_mode")->whitelist), (Names{"d", "b"}));
  EXPECT_EQ(engine.gamemode_whitelist_map.at("late_mode"), (Names{"b", "d"}));
  EXPECT_EQ(engine.getBoardGame("late_mode").name, "sennovra");
  EXPECT_EQ(engine.gameModeCount(), 5u);
}

// A nature's key is a string or a whole number: 2.5 is refused, while 3.0 is taken as the integer
// 3 and found again under int64_t 3.
TEST_F(EngineRules, DamageNatures) {
  EXPECT_EQ(errorOf([&] { engine.addDamageNature(Value(true), "x"); }),
            "Must use string or number as nature!");
  EXPECT_EQ(errorOf([&] { engine.addDamageNature(Value(2.5), "x"); }),
            "Must use string or number as nature!");
  EXPECT_EQ(errorOf([&] { engine.addDamageNature(Value(2), Value(3)); }),
            "Must use string as this damage nature's name!");
  engine.addDamageNature(Value(2), "fire_damage");
  engine.addDamageNature(Value(3.0), "thunder_damage", false);
  engine.addDamageNature(Value("ice"), "ice_damage");
  // The third argument tells whether the nature can chain and counts as true when left out, as for
  // ice. This call turns the answer for 2 to false.
  engine.addDamageNature(Value(2), "fire_damage", false);  // replaces

  EXPECT_EQ(engine.getDamageNatureName(int64_t{3}), "thunder_damage");
  EXPECT_EQ(engine.canChain(int64_t{2}), false);
  EXPECT_EQ(engine.canChain(std::string("ice")), true);
  // Unknown keys don't throw. The name comes back empty, while canChain gives nullopt, which keeps
  // an unknown nature apart from one that can't chain.
  EXPECT_EQ(engine.getDamageNatureName(int64_t{9}), "");
  EXPECT_EQ(engine.canChain(int64_t{9}), std::nullopt);
  EXPECT_EQ(engine.getDamageNature(std::string("fire")), std::nullopt);
  // Three different keys were added here, as the second call for 2 replaced the first; the fourth
  // nature was in the engine before the test.
  EXPECT_EQ(engine.getDamageNatures().size(), 4u);
}

class EngineRulesKingdoms : public EngineRules {
 protected:
  EngineRulesKingdoms() {
    Package& pkg = package("heg");
    auto add = [&](const char* name, const char* kingdom, const char* sub = nullptr) {
      General& g = General::create(pkg, name, kingdom, 4);
      if (sub) g.subkingdom = sub;
    };
    add("weiA", "wei");
    add("weiB", "wei");
    add("shuA", "shu");
    add("weishu", "wei", "shu");
    add("shuwei", "shu", "wei");
    add("wuqun", "wu", "qun");
    add("wildA", "wild");
    add("wildB", "wild");
    add("godA", "god");
    add(kTestGeneral.data(), "qun");
    install(pkg);
    // Repeats are dropped and the second call appends, which gives wei, jin, shu, wu. No general
    // is from jin, so getKingdomMap leaves it out while kingdom_map still holds it.
    engine.appendKingdomMap("god", {"wei", "jin", "shu", "wei"});
    engine.appendKingdomMap("god", {"wu"});
  }
};

TEST_F(EngineRulesKingdoms, MapsAndChoices) {
  EXPECT_EQ(engine.kingdom_map.at("god"), (Names{"wei", "jin", "shu", "wu"}));
  // Only kingdoms some general has.
  EXPECT_EQ(engine.getKingdomMap("god"), (Names{"wei", "shu", "wu"}));
  EXPECT_TRUE(engine.getKingdomMap("wei").empty());
  EXPECT_EQ(engine.getKingdomsNeedToChoose("godA"), (Names{"wei", "shu", "wu"}));
  EXPECT_EQ(engine.getKingdomsNeedToChoose("weishu"), (Names{"wei", "shu"}));
  EXPECT_TRUE(engine.getKingdomsNeedToChoose("weiA").empty());
  EXPECT_THROW(engine.getKingdomsNeedToChoose("zhangfei"), Error);
}

// The result holds the kingdoms both generals share, sub-kingdoms included: weishu with shuA gives
// shu. A wild main general takes over the deputy's kingdoms, so wildA with wuqun gives wu and qun.
// A missing or unknown deputy gives an empty list, but an unknown main general throws.
TEST_F(EngineRulesKingdoms, KingdomOfAHegemonyPair) {
  const Names all = {"wei", "shu", "wu", "qun"};
  const Names noShu = {"wei", "wu", "qun"};
  struct Case {
    const char* main;
    std::optional<std::string_view> deputy;
    const Names* enabled;
    Names expected;
  };
  const Case kCases[] = {
      {"weiA", "weiB", nullptr, {"wei"}},
      {"weiA", "shuA", nullptr, {}},
      {"weiA", std::nullopt, nullptr, {}},
      {"weiA", "nobody", nullptr, {}},
      {"weishu", "shuwei", nullptr, {"wei", "shu"}},
      {"weishu", "shuA", nullptr, {"shu"}},
      {"wildA", "wuqun", nullptr, {"wu", "qun"}},
      {"wildA", "wuqun", &all, {"wu", "qun"}},
      {"wildA", "shuwei", &noShu, {}},  // one kingdom not enabled empties all
      {"weishu", "shuwei", &noShu, {}},
      {"weiA", "weiB", &noShu, {"wei"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.main) + " " + std::string(c.deputy.value_or("-")));
    // A case with a null list sets no limit on kingdoms. It stays nullopt here, which is not the
    // same as an empty span, where no kingdom would be enabled.
    std::optional<std::span<const std::string>> enabled;
    if (c.enabled) enabled = std::span<const std::string>(*c.enabled);
    EXPECT_EQ(engine.getKingdomInHegemony(c.main, c.deputy, enabled), c.expected);
  }
  EXPECT_THROW(engine.getKingdomInHegemony("nobody", "weiA"), Error);
}

// Two different generals match through a common kingdom, which must be enabled: weiA and weiB fail
// with noWei. Order matters for wild ones, since wildA can lead shuA while weiA can't lead wildB.
// An unknown deputy gives false, not an error.
TEST_F(EngineRulesKingdoms, HegemonyPairing) {
  const Names all = {"wei", "shu", "wu", "qun"};
  const Names noWei = {"shu", "wu", "qun"};
  const std::string test(kTestGeneral);
  struct Case {
    std::string main, deputy;
    const Names& enabled;
    bool expected;
  };
  const Case kCases[] = {
      {"weiA", "weiB", all, true},    {"weiA", "weiA", all, false},  // with itself
      {"weiA", "weiB", noWei, false}, {"weiA", "shuA", all, false},
      {"weiA", "shuwei", all, true},  // the deputy's sub-kingdom
      {"weishu", "shuA", all, true},  // the main general's sub-kingdom
      {"weiA", "wildB", all, false},  // a wild deputy never
      {test, "wildB", all, false},    // not even for the test general
      {"wildA", "shuA", noWei, true}, {"wildA", "wildB", all, false},
      {test, "weiA", all, true},  // the test general pairs with anybody
      {"shuA", test, all, true},      {"weiA", "nobody", all, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.main + " " + c.deputy);
    EXPECT_EQ(engine.canMatchInHegemony(c.main, c.deputy, c.enabled), c.expected);
  }
}

class EngineRulesRandom : public EngineRules {
 protected:
  // Leaves four generals to draw under the default rules: a, b, c and d. sp__a shares its true
  // name with a and comes after it, e is hidden, and t1 and t2 are in the test package.
  EngineRulesRandom() {
    generalPackage(
        "pool",
        {{"a", "wei"}, {"b", "wei"}, {"sp__a", "qun"}, {"c", "shu"}, {"d", "wu"}, {"e", "qun"}});
    general("e").hidden = true;
    generalPackage(std::string(kTestPackage), {{"t1", "qun"}, {"t2", "qun"}});
  }
  Names draw(int num, bool includeSameName = false) {
    return namesOf(engine.getGeneralsRandomly(num, std::nullopt, {}, {}, includeSameName));
  }
};

TEST_F(EngineRulesRandom, SeededPicksReproduce) {
  // Runs the whole closure twice, so the closure must seed its generator itself for the names to
  // agree.
  auto twice = [&](auto seedAndDraw) {
    Names first = seedAndDraw();
    EXPECT_EQ(seedAndDraw(), first);
    return first;
  };
  Names global = twice([&] {
    seedGlobalRandom(42);
    return draw(3);
  });
  // A server room draws from its own generator, the process-wide one untouched.
  Names inRoom = twice([&] {
    EngineTestRoom server(7);
    RoomInstanceGuard guard(&server);
    // Puts the process-wide generator in a known state. A fresh Rand(1) has the same state, so
    // equality after the draw shows that nothing was taken from it.
    seedGlobalRandom(1);
    Names picked = draw(3);
    EXPECT_EQ(globalRandom().state(), Rand(1).state());
    return picked;
  });
  // A client room (no server room current) uses the process-wide generator.
  EngineTestRoom client(7);
  // This room has a generator too, seeded with 7, yet the draw must equal the one made with seed
  // 42 above: being the client's current room doesn't bring its generator into use.
  ClientInstanceGuard guard(&client);
  seedGlobalRandom(42);
  EXPECT_EQ(draw(3), global);
  EXPECT_EQ(global.size(), 3u);
  EXPECT_EQ(inRoom.size(), 3u);
}

TEST_F(EngineRulesRandom, EligibilityAndTooFew) {
  // With exactly four eligible generals the set is the same for each seed and only the order may
  // vary, hence the sort.
  for (int seed = 1; seed <= 20; ++seed) {
    seedGlobalRandom(seed);
    Names picked = draw(4);
    ASSERT_EQ(picked.size(), 4u);
    std::sort(picked.begin(), picked.end());
    // Never the test package or the hidden one; of one true name the first.
    EXPECT_EQ(picked, (Names{"a", "b", "c", "d"}));
  }
  // Asking for more than are eligible gives an empty list, not a short one. Allowing the same true
  // name admits sp__a, so five can be drawn but six can't.
  EXPECT_TRUE(draw(5).empty());
  EXPECT_EQ(draw(5, /*includeSameName=*/true).size(), 5u);
  EXPECT_TRUE(draw(6, true).empty());

  const Names except = {"a", "c"};
  auto noWu = [](const General& g) { return g.kingdom == "wu"; };
  std::vector<General*> pool = {&general("d"), &general("sp__a"), &general("c"), &general("b"),
                                &general("t1")};
  // The filter removes what it returns true for, so d goes; c goes by except and t1 by its test
  // package. Excluding a leaves sp__a in, as except compares full names. With b and sp__a left,
  // two can be drawn and three can't.
  Names picked = namesOf(engine.getGeneralsRandomly(2, pool, except, noWu));
  std::sort(picked.begin(), picked.end());
  EXPECT_EQ(picked, (Names{"b", "sp__a"}));
  EXPECT_TRUE(engine.getGeneralsRandomly(3, pool, except, noWu).empty());
}

// Turns a card of one name into another kind, and records what it saw.
class RenamingFilter : public FilterSkill {
 public:
  RenamingFilter(std::string name, std::string from, std::string to)
      : FilterSkill(std::move(name)), from_(std::move(from)), to_(std::move(to)) {}
  bool cardFilter(const Card& card, const Player*, bool) const override {
    return card.name == from_;
  }
  // Keeps suit and number and changes the kind of card. The id and the skill names that the test
  // below finds on the result aren't set here.
  std::shared_ptr<Card> viewAs(const Player*, const Card& card) const override {
    return rulesetEngine().cloneCard(to_, card.suit, card.number);
  }

 private:
  std::string from_, to_;
};

TEST_F(EngineRules, FilterChainActsOnEachOthersResults) {
  for (const char* name : {"slash", "jink", "peach"})
    engine.addCard(std::make_shared<BasicCard>(name, Suit::Spade, 3));
  RenamingFilter toJink("to_jink", "slash", "jink");
  RenamingFilter toPeach("#to_peach", "jink", "peach");
  SkillSkeleton peachSkel("peach_maker");
  toPeach.skeleton = &peachSkel;
  RenamingFilter unused("unused", "analeptic", "slash");
  room.status[StatusSkillKind::Filter] = {&unused, &toJink, &toPeach};
  RoomInstanceGuard guard(&room);
  const Player* player = &room.player(0);

  // Card 1 is a slash: unused doesn't match it, toJink makes it a jink, and toPeach, which sees
  // that result and not the slash, makes it a peach.
  engine.filterCard(1, player);
  const Card* seen = engine.getCardById(1);
  ASSERT_NE(seen, engine.getCardById(1, true));
  EXPECT_EQ(seen->name, "peach");
  EXPECT_EQ(seen->id, 1);
  // The skill names come from the last filter alone, without to_jink. toPeach has a skeleton, so
  // the skeleton's name joins the list and is the one skillName reports.
  EXPECT_EQ(seen->skillNames(), (Names{"#to_peach", "peach_maker"}));
  EXPECT_EQ(seen->skillName(), "peach_maker");

  // A card no filter accepts, and a call without a player, drop the version.
  room.filtered_cards[3] = engine.cloneCard("slash", Suit::Spade, 3);
  engine.filterCard(3, player);
  EXPECT_EQ(engine.getCardById(3), engine.cards[2]);
  engine.filterCard(1);
  EXPECT_EQ(engine.getCardById(1), engine.cards[0]);

  // Only the first filter applies to a jink.
  engine.filterCard(2, player);
  EXPECT_EQ(engine.getCardById(2)->skillNames(), (Names{"#to_peach", "peach_maker"}));
  engine.filterCard(2, player);
  // With no filter skills left, filtering again drops the peach version and the real jink shows
  // through. Clearing the skills alone isn't relied on; filterCard has to run once more.
  room.status.clear();
  engine.filterCard(2, player);
  EXPECT_EQ(engine.getCardById(2), engine.cards[1]);
}

// A skill whose skeleton or effect describes itself for one player.
class DescribedSkeleton : public SkillSkeleton {
 public:
  using SkillSkeleton::SkillSkeleton;
  std::optional<std::string> getDynamicDescription(const Player*, std::string_view) const override {
    return text;
  }
  std::optional<std::string> text;
};

class DescribedSkill : public Skill {
 public:
  using Skill::Skill;
  std::optional<std::string> getDynamicDescription(const Player*, std::string_view) const override {
    return text;
  }
  std::optional<std::string> text;
};

// A dynamic answer is a key and its arguments, separated by colons. For fate_dyn:two:half the
// engine looks up :fate_dyn, translates two and half, and puts them in for {1} and {2}. The
// filling isn't repeated: the {2} inside half's text stays, as do {3}, {x} and {}, which match no
// argument.
TEST_F(EngineRules, DescriptionsFillTheirArguments) {
  DescribedSkeleton skel("fate");
  DescribedSkill skill("fate");
  skill.skeleton = &skel;
  engine.addSkill(&skill);
  engine.loadTranslationTable({{":fate", "static"},
                               {":fate_dyn", "Draw {1}, then {2} and {1}; {3}{x}{}"},
                               {"two", "2 cards"},
                               {"half", "50% {2}"}});
  // The ruleset player comes later; the hooks here never look at it.
  PlayerBase seat;
  const auto* player = reinterpret_cast<const Player*>(&seat);

  struct Case {
    std::optional<std::string> skeleton, skill;
    const Player* who;
    std::string expected;
  };
  const Case kCases[] = {
      {"fate_dyn:two:half", std::nullopt, player,
       "Draw 2 cards, then 50% {2} and 2 cards; {3}{x}{}"},
      {"", "fate_dyn:x", player, "Draw x, then {2} and x; {3}{x}{}"},
      {"no_such:a:b", std::nullopt, player, "no_such:a:b"},
      {std::nullopt, std::nullopt, player, "static"},
      {"fate_dyn:two", std::nullopt, nullptr, "static"},
  };
  // The skill is registered once and only its answers change, so each description must reflect the
  // answers at the time of the call. A key without a translation comes back whole, as no_such:a:b
  // does. Without a player the static text is used even if a dynamic answer is set.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    skel.text = c.skeleton;
    skill.text = c.skill;
    EXPECT_EQ(engine.getDescription("fate", std::nullopt, c.who), c.expected);
  }
  EXPECT_EQ(engine.getDescription("unknown", std::nullopt, player), ":unknown");
}

TEST_F(EngineRules, TestMeEquipsTheTestGeneral) {
  // Fails because no test general is installed yet. The skill name isn't the cause, since trial,
  // which the test doesn't register either, is accepted once the general exists.
  EXPECT_THROW(engine.testMe("x"), Error);
  generalPackage(std::string(kTestPackage), {{std::string(kTestGeneral), "qun"}});
  engine.testMe("trial");
  EXPECT_EQ(general(kTestGeneral).other_skills, Names{"trial"});
}

}  // namespace
}  // namespace qd::testing
