// The general-choice rules and the card-picking method of the standard
// package: the pairing test, selection, OK states, prompts and defaults,
// also on request data that makes no sense.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "ovra/core/card_skeleton.h"
#include "packages/standard/aux_rules.h"
#include "tests/ovra/core/engine_fixture.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
using Ids = std::vector<int>;

class ChooseRules : public BuiltinTest {
 protected:
  ChooseRules() {
    installGenerals("fixture_heg", {
                                       {"wei_a", "wei"},
                                       {"wei_b", "wei"},
                                       {"shu_a", "shu"},
                                       {"wu_a", "wu"},
                                       {"wei_sub_shu", "wei", "shu"},
                                       {"qun_sub_shu", "qun", "shu"},
                                       {"wild_a", "wild"},
                                       {"wild_b", "wild"},
                                   });
  }
  const ChooseGeneralSpec& rule(const char* name) { return engine().choose_general_rule.at(name); }
  const PoxiSpec& poxi() { return engine().poxi_methods.at("AskForCardsChosen"); }

  static Value names(const Names& list) {
    ValueList out;
    for (const std::string& n : list) out.emplace_back(n);
    return Value(std::move(out));
  }
  static Value ids(const Ids& list) {
    ValueList out;
    for (int id : list) out.emplace_back(id);
    return Value(std::move(out));
  }
  static std::string promptOf(const ChooseGeneralSpec& spec, const Value& extra) {
    return std::get<2>(spec.prompt)(Value::list(), extra);
  }
  static std::string promptOf(const PoxiSpec& spec, const Value& extra) {
    return std::get<2>(spec.prompt)(Value::list(), extra, {});
  }
};

TEST_F(ChooseRules, HegPairTable) {
  struct Case {
    const char *a, *b;
    bool pairs;
  };
  constexpr Case kCases[] = {
      {"wei_a", "wei_a", false},            // the same general
      {"wei_a", "no_such_general", false},  // unknown
      {"no_such_general", "wei_a", false},
      {"wild_a", "wei_a", true},    // wild first
      {"wei_a", "wild_a", false},   // wild second
      {"wild_a", "wild_b", false},  // two wilds
      {"wei_a", "wei_b", true},     // the same kingdom
      {"wei_a", "shu_a", false},
      {"wei_sub_shu", "shu_a", true},        // A's sub-kingdom is B's kingdom
      {"shu_a", "wei_sub_shu", true},        // B's sub-kingdom is A's kingdom
      {"wei_sub_shu", "qun_sub_shu", true},  // one sub-kingdom, two kingdoms
      {"qun_sub_shu", "wei_sub_shu", true},
      {"qun_sub_shu", "wu_a", false},
      // The engine's own test general is not special here.
      {"kivxusheng", "wei_a", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(standard::isHegPair(engine(), c.a, c.b), c.pairs);
  }
  // The engine's pairing accepts the test general: each for its own callers.
  const Names enabled = {"wei", "shu", "wu", "qun"};
  EXPECT_TRUE(engine().canMatchInHegemony("kivxusheng", "wei_a", enabled));
}

TEST_F(ChooseRules, HegDefaultSearchesDepthFirst) {
  const ChooseGeneralSpec& heg = rule("heg_general_choose");
  const Value n2 = Value::map({{"n", 2}});
  EXPECT_EQ(heg.default_choice(names({"wei_a", "shu_a", "wu_a", "wild_a"}), Value::map({{"n", 3}})),
            Names{});
  // No two of them pair, the wild one only as the first of a pair.
  EXPECT_EQ(heg.default_choice(names({"wei_a", "shu_a", "wu_a"}), n2), Names{});
  // A late pair, the earlier one first.
  EXPECT_EQ(heg.default_choice(names({"wu_a", "wei_a", "shu_a", "wei_b"}), n2),
            (Names{"wei_a", "wei_b"}));
  EXPECT_EQ(heg.default_choice(names({"shu_a", "wu_a", "wild_a"}), n2), (Names{"wild_a", "shu_a"}));
  // Three through sub-kingdoms, past a general that fits the first two only.
  EXPECT_EQ(heg.default_choice(names({"shu_a", "wei_sub_shu", "wei_a", "qun_sub_shu"}),
                               Value::map({{"n", 3}})),
            (Names{"shu_a", "wei_sub_shu", "qun_sub_shu"}));
  // Many sets that fail: three kingdoms of three, asked for four.
  Names many;
  for (const char* k : {"wei", "shu", "wu"}) {
    for (int i = 0; i < 3; ++i) many.push_back(std::string(k) + "_" + std::to_string(i));
  }
  std::vector<FixtureGeneral> fixtures;
  for (const std::string& name : many) fixtures.push_back({name, name.substr(0, name.find('_'))});
  installGenerals("fixture_many", fixtures);
  EXPECT_EQ(heg.default_choice(names(many), Value::map({{"n", 4}})), Names{});
  EXPECT_EQ(heg.default_choice(names(many), Value::map({{"n", 3}})),
            (Names{"wei_0", "wei_1", "wei_2"}));
  // One: any offered general.
  const Names one = heg.default_choice(names({"wu_a", "shu_a"}), Value::map({{"n", 1}}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0] == "wu_a" || one[0] == "shu_a");
}

TEST_F(ChooseRules, HegSelectionAndOk) {
  const ChooseGeneralSpec& heg = rule("heg_general_choose");
  const Value offered = names({"wei_a", "shu_a", "wei_b", "wild_a", "wu_a"});
  const Value n2 = Value::map({{"n", 2}});
  auto selectable = [&](const char* name, const Names& selected) {
    return heg.card_filter(name, selected, offered, n2);
  };
  // Nothing selected: a general that pairs with no other offered is not.
  EXPECT_TRUE(selectable("wei_a", {}));
  EXPECT_TRUE(selectable("wild_a", {}));
  EXPECT_FALSE(selectable("wu_a", {}));
  EXPECT_FALSE(selectable("no_such_general", {}));
  EXPECT_FALSE(selectable("shu_a", {}));  // pairs only as the second, behind wild_a
  // Then what every selected general pairs with.
  EXPECT_TRUE(selectable("wei_b", {"wei_a"}));
  EXPECT_FALSE(selectable("shu_a", {"wei_a"}));
  EXPECT_TRUE(selectable("shu_a", {"wild_a"}));
  // Nothing once n are selected.
  EXPECT_FALSE(selectable("wei_b", {"wei_a", "wild_a"}));

  EXPECT_TRUE(heg.feasible(Names{"wei_a", "wei_b"}, offered, n2));
  EXPECT_TRUE(heg.feasible(Names{"wild_a", "shu_a"}, offered, n2));
  EXPECT_FALSE(heg.feasible(Names{"shu_a", "wild_a"}, offered, n2));
  EXPECT_FALSE(heg.feasible(Names{"wei_a"}, offered, n2));
  EXPECT_TRUE(heg.feasible(Names{"wu_a"}, offered, Value::map({{"n", 1}})));
}

TEST_F(ChooseRules, GeneralsChosenOkAndSeededDefault) {
  const ChooseGeneralSpec& chosen = rule("askForGeneralsChosen");
  const Value offered = names({"wei_a", "shu_a", "wei_b", "wu_a", "wild_a"});
  const Value n2 = Value::map({{"n", 2}});
  EXPECT_FALSE(chosen.feasible(Names{"wei_a", "shu_a", "wu_a"}, offered, n2));
  EXPECT_TRUE(chosen.feasible(Names{"wei_a", "shu_a"}, offered, n2));
  EXPECT_TRUE(chosen.card_filter("wu_a", Names{"wei_a", "shu_a"}, offered, n2));
  EXPECT_FALSE(chosen.card_filter("no_such_general", {}, names({"no_such_general"}), n2));
  EXPECT_FALSE(chosen.card_filter("lvbu", {}, offered, n2));  // known, not offered

  auto draw = [&](int64_t seed) {
    EngineTestRoom room(seed);
    RoomInstanceGuard guard(&room);
    return chosen.default_choice(offered, n2);
  };
  const Names first = draw(7);
  EXPECT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);
  EXPECT_EQ(draw(7), first);
  // Fewer offered than n: all of them.
  EXPECT_EQ(chosen.default_choice(names({"wei_a"}), n2), Names{"wei_a"});
}

TEST_F(ChooseRules, GeneralPrompt) {
  const ChooseGeneralSpec& chosen = rule("askForGeneralsChosen");
  installAfterStartUp(instance_->engine(), [](EngineBase& e) {
    e.loadTranslationTable(
        {{"#AskForChooseGenerals", "%1: choose %2 (%2)"}, {"Fight", "Duel"}, {"yiji", "Bequest"}});
  });
  struct Case {
    Value extra;
    const char* prompt;
  };
  const Case kCases[] = {
      {Value::map({{"n", 2.7}}), "Duel: choose 2 (2)"},
      {Value::map({{"n", 1}, {"skillName", "yiji"}}), "Bequest: choose 1 (1)"},
      {Value::map({{"n", 1}, {"prompt", "#own"}}), "#own"},
      {Value::map({{"n", 1}, {"prompt", ""}}), ""},
      {Value::map({{"n", "three"}}), "Duel: choose 0 (0)"},
      {Value(), "Duel: choose 0 (0)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.prompt);
    EXPECT_EQ(promptOf(chosen, c.extra), c.prompt);
    EXPECT_EQ(promptOf(rule("heg_general_choose"), c.extra), c.prompt);
  }
}

TEST_F(ChooseRules, CardsChosenDefaultWalksThePiles) {
  const PoxiSpec& method = poxi();
  const Value piles = Value::list(
      {Value::list({"$Hand", ids({4})}), Value::list({"$Equip", ids({10, 11, 12, 13, 14})})});
  EXPECT_EQ(method.default_choice(piles, Value::map({{"min", 0}, {"max", 3}})), Ids{});
  auto draw = [&](int64_t seed) {
    EngineTestRoom room(seed);
    RoomInstanceGuard guard(&room);
    return method.default_choice(piles, Value::map({{"min", 3}, {"max", 3}}));
  };
  const Ids picked = draw(3);
  ASSERT_EQ(picked.size(), 3u);
  EXPECT_EQ(picked[0], 4);
  for (size_t i = 1; i < 3; ++i) EXPECT_TRUE(picked[i] >= 10 && picked[i] <= 14) << picked[i];
  EXPECT_NE(picked[1], picked[2]);
  EXPECT_EQ(draw(3), picked);
  // The piles run out first: what there is.
  EXPECT_EQ(method.default_choice(Value::list({Value::list({"$Hand", ids({4, 5})})}),
                                  Value::map({{"min", 9}})),
            (Ids{4, 5}));
  // Nonsense piles and counts give nothing, and never throw.
  for (const Value& bad : {Value(), Value("x"), Value::list({1, Value::list({"p", "q"})})})
    EXPECT_EQ(method.default_choice(bad, Value::map({{"min", 2}})), Ids{});
  EXPECT_EQ(method.default_choice(piles, Value::map({{"min", "2"}})), Ids{});
  EXPECT_EQ(method.post_select(Ids{14, 4}, piles, Value()), (Ids{14, 4}));
}

TEST_F(ChooseRules, CardsChosenFilterOkAndPrompt) {
  const PoxiSpec& method = poxi();
  // Three cards of a fixture kind, with the ids after the built-in deck's.
  const int id1 = static_cast<int>(engine().allCards().size()) + 1, id2 = id1 + 1, id3 = id1 + 2;
  auto cards = std::make_unique<Package>("fixture_cards", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> kinds;
  kinds.push_back(CreateCard({.name = "fix_slash", .type = CardType::TypeBasic}));
  cards->loadCardSkels(std::move(kinds));
  for (int i = 0; i < 3; ++i) cards->addCardSpec("fix_slash", Suit::Spade, 7);
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { cards->install(e); });
  fixtures_.push_back(std::move(cards));
  ASSERT_EQ(engine().getCardById(id3)->name, "fix_slash");
  // Hand: id1, id2 and one the asker cannot see (-1); equipment id3.
  const Value piles = Value::list(
      {Value::list({"$Hand", ids({id1, id2, -1})}), Value::list({"$Equip", ids({id3})})});
  const Value hidden = Value::map(
      {{std::to_string(id1), false}, {"-1", false}, {"x", false}, {std::to_string(id2), true}});
  const Value open = Value::map({{"min", 1}, {"max", 2}, {"visible_data", hidden}});
  const Value patterned =
      Value::map({{"min", 1}, {"max", 2}, {"visible_data", hidden}, {"pattern", "fix_slash"}});
  struct Case {
    int id;
    Ids selected;
    bool withoutPattern, withPattern;
  };
  const Case kCases[] = {
      {id1, {}, true, false},  // hidden
      {-1, {}, true, false},   // an unseen card
      {id2, {}, true, true},           {id3, {}, true, true},
      {99, {}, false, false},           // not offered
      {id3, {id1, id2}, false, false},  // max reached
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(method.card_filter(c.id, c.selected, piles, open), c.withoutPattern);
    EXPECT_EQ(method.card_filter(c.id, c.selected, piles, patterned), c.withPattern);
  }
  // A pattern that does not parse matches nothing.
  EXPECT_FALSE(
      method.card_filter(id2, {}, piles, Value::map({{"max", 2}, {"pattern", "^(a,^(b))"}})));

  EXPECT_FALSE(method.feasible(Ids{}, piles, open));
  EXPECT_TRUE(method.feasible(Ids{id1}, piles, open));
  EXPECT_TRUE(method.feasible(Ids{id1, id2}, piles, open));
  EXPECT_FALSE(method.feasible(Ids{id1, id2, id3}, piles, open));
  EXPECT_TRUE(method.feasible(Ids{}, piles, Value()));  // absent counts read as 0

  EXPECT_EQ(promptOf(method, Value::map({{"to", 3}, {"min", 1.9}, {"max", 2}})),
            "#AskForChooseCards:3::AskForCardsChosen:1:2");
  EXPECT_EQ(promptOf(method, Value::map({{"to", 3}, {"skillName", "fankui"}, {"max", 1}})),
            "#AskForChooseCards:3::fankui:0:1");
  EXPECT_EQ(promptOf(method, Value::map({{"to", 3}, {"prompt", ""}})), "");
}

}  // namespace
}  // namespace qd::testing
