// Tests of skill skeletons: the order and names of their effects, what each
// effect creator installs, the skill's use limits per scope and branch, and
// what gaining and losing the skill does to the other players, the room and
// the skill's piles.
#include "ovra/core/skill_skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/config.h"
#include "framework/host/self_test.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/extension.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_creators.h"
#include "ovra/init.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/core/seat_ring.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// Keeps the order of the vector, so a comparison checks the places of the skills as well as their
// names.
Names namesOf(const std::vector<Skill*>& skills) {
  Names out;
  for (const Skill* s : skills) out.push_back(s->name);
  return out;
}

// Skeletons built and kept by the test, in the engine of RoomTest.
class SkeletonTest : public RoomTest {
 protected:
  // Each skeleton sits behind its own unique_ptr, so the returned reference stays valid when the
  // vector grows. It also survives install(), which hands over the pointers and not the objects.
  EffectSkeleton& skeleton(SkillSpec spec) {
    skeletons_.push_back(CreateSkill(std::move(spec)));
    return *skeletons_.back();
  }
  // Installs the skeletons made so far as one package, so players can hold
  // their skills.
  void install() {
    // The number of packages kept so far goes into the name, so a second install in one test gets
    // a different one: skeleton_test_0, then skeleton_test_1.
    auto pkg = std::make_unique<Package>("skeleton_test_" + std::to_string(packages_.size()));
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    for (auto& s : skeletons_) skels.push_back(std::move(s));
    // Moving from the pointers leaves nulls behind. Without the clear, a later install would pass
    // those nulls on to its package.
    skeletons_.clear();
    pkg->loadSkillSkels(std::move(skels));
    pkg->install(engine);
    // The engine goes on referring to the skeletons by address, so the package that took them is
    // kept until the fixture goes away.
    packages_.push_back(std::move(pkg));
  }

 private:
  // Holds the skeletons not yet handed to a package; those a test never installs stay here until
  // it ends.
  std::vector<std::unique_ptr<EffectSkeleton>> skeletons_;
  std::vector<std::unique_ptr<Package>> packages_;
};

// ---- building ----

using SkeletonBuild = SkeletonTest;

// The first effect in the final order takes the skill's bare name, and the others are called #
// plus the skill, their position and their kind. Here the trigger is added first, but the active
// effect moves ahead of it, so the trigger becomes #ordered_2_trig.
TEST_F(SkeletonBuild, EffectsTakeTheirPlaceByPriorityAndAreNamedByPosition) {
  engine.loadTranslationTable({{"ordered", "Ordered"}, {"second", "Second"}}, configLanguage());

  EffectSkeleton& a = skeleton({.name = "ordered"});
  a.addEffect(GamePrepared(), TriggerSpec{});
  a.addEffect("active", ActiveSpec{});
  a.addEffect("distance", DistanceSpec{.correct_func = [](auto&&...) { return 1; }});
  Skill* main = a.createSkill();
  EXPECT_NE(dynamic_cast<ActiveSkill*>(main), nullptr) << "the active effect leads";
  EXPECT_EQ(namesOf(a.effects), (Names{"ordered", "#ordered_2_trig", "#ordered_3_distance"}));
  // The two name lists differ in their first entry: effect_names has #ordered_main_skill where the
  // skill object itself is called ordered.
  EXPECT_EQ(a.effect_names,
            (Names{"#ordered_main_skill", "#ordered_2_trig", "#ordered_3_distance"}));
  EXPECT_EQ(namesOf(main->related_skills), (Names{"#ordered_2_trig", "#ordered_3_distance"}));
  EXPECT_EQ(a.effects[1]->main_skill, main);
  EXPECT_EQ(a.effects[2]->main_skill, main);
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(a.effects[1]->visible);
  // The table loaded above has no entry for the effect's own name, so this text must come from the
  // entry of the skill.
  EXPECT_EQ(engine.translate("#ordered_2_trig"), "Ordered") << "an effect reads as its skill";

  // A status effect first: the first trigger displaces it, the second
  // trigger goes last.
  EffectSkeleton& b = skeleton({.name = "second"});
  b.addEffect("distance", DistanceSpec{.correct_func = [](auto&&...) { return 1; }});
  b.addEffect(GamePrepared(), TriggerSpec{.priority = 7});
  b.addEffect(GamePrepared(), TriggerSpec{.priority = 8});
  b.createSkill();
  // The numbers follow the final places and not the order of adding: the distance effect was added
  // first, but ends second and is numbered 2.
  EXPECT_EQ(namesOf(b.effects), (Names{"second", "#second_2_distance", "#second_3_trig"}));
  auto* first = dynamic_cast<TriggerSkill*>(b.effects[0]);
  auto* last = dynamic_cast<TriggerSkill*>(b.effects[2]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // Both triggers listen to the same event, so their priorities are what tells them apart: 7 took
  // the front and 8 went to the end.
  EXPECT_EQ(first->events.at(0).priority, 7);
  EXPECT_EQ(last->events.at(0).priority, 8);
}

// The player is given the main skill by name and nothing else. The trigger effect is then found on
// that player too, because it hangs on the main skill as a related skill.
TEST_F(SkeletonBuild, InstallingRegistersEveryEffectAndPlayersHoldThemThroughTheSkill) {
  EffectSkeleton& s = skeleton({.name = "installed"});
  s.addEffect("active", ActiveSpec{});
  s.addEffect(GamePrepared(), TriggerSpec{});
  s.addAuxActiveSkill("installed_aux", ActiveSpec{});
  install();
  ASSERT_TRUE(engine.skills.count("installed"));
  ASSERT_TRUE(engine.skills.count("#installed_2_trig"));
  ASSERT_TRUE(engine.skills.count("installed_aux"));
  const Skill* main = engine.skills.at("installed");
  EXPECT_EQ(engine.skills.at("#installed_2_trig")->package, main->package);
  EXPECT_EQ(engine.skills.at("installed_aux")->package, main->package);
  // The addresses are compared: the engine holds the very skeleton built above, not a copy, so the
  // test's reference still speaks for the installed skill.
  EXPECT_EQ(engine.skill_skels.at("installed"), &s);

  player(1).addSkill("installed");
  EXPECT_TRUE(player(1).hasSkill("#installed_2_trig"));
}

// addEffect returns the skeleton when it accepts an effect and null when it refuses one, so a call
// chained after a refused effect would go through a null pointer. A refusal raises nothing: it
// leaves the effect list as it was and writes a critical log line.
TEST_F(SkeletonBuild, OneActiveOrViewAsEffectPerSkill) {
  EffectSkeleton& s = skeleton({.name = "greedy"});
  EXPECT_EQ(s.addEffect("active", ActiveSpec{}), &s);
  EXPECT_EQ(s.addEffect("viewas", ViewAsSpec{}), nullptr);
  EXPECT_EQ(s.effect_spec_list.size(), 1u);
  const Names critical = host.logsAt(LogLevel::Critical);
  EXPECT_NE(std::find(critical.begin(), critical.end(),
                      "You can only add 1 'active'/'viewas' effect in one skill [Skill: greedy]"),
            critical.end());
  // After a main-only effect everything else goes last, even a trigger.
  s.addEffect(GamePrepared(), TriggerSpec{});
  s.createSkill();
  EXPECT_EQ(namesOf(s.effects), (Names{"greedy", "#greedy_2_trig"}));
}

// With no effects declared, createSkill still gives a skill that carries the common keys, such as
// mute and relate_to_place. That skill is not counted as an effect, so both effect lists stay
// empty.
TEST_F(SkeletonBuild, WithoutEffectsAPlainSkillCarriesTheCommonKeys) {
  EffectSkeleton& s = skeleton({.name = "plain", .mute = true, .relate_to_place = "m"});
  Skill* main = s.createSkill();
  EXPECT_EQ(main->name, "plain");
  EXPECT_EQ(dynamic_cast<UsableSkill*>(main), nullptr);
  EXPECT_TRUE(main->mute);
  EXPECT_EQ(main->relate_to_place, "m");
  EXPECT_EQ(main->getSkeleton(), &s);
  EXPECT_TRUE(s.effects.empty());
  EXPECT_TRUE(s.effect_names.empty());
}

// errorOf gives an empty text when nothing is thrown, so comparing with "" checks that an Error
// was raised. An exception of another type would pass through it and fail the test.
TEST_F(SkeletonBuild, BadDeclarationsRaise) {
  EXPECT_NE(errorOf([] { CreateSkill({}); }), "") << "a skill needs a name";

  // An unknown kind passes as the first effect, but fails when created or
  // when another effect is placed against it.
  EffectSkeleton& unknown = skeleton({.name = "unknown"});
  unknown.addEffect("no_such_kind", ActiveSpec{});
  // Looking for the kind in the message checks that the error tells the author of a skill which
  // effect is wrong, and not merely that something failed.
  EXPECT_NE(errorOf([&] { unknown.createSkill(); }).find("no_such_kind"), std::string::npos);
  EXPECT_NE(errorOf([&] { unknown.addEffect("active", ActiveSpec{}); }), "");

  // A status kind without any of its required functions.
  EffectSkeleton& distance = skeleton({.name = "far"});
  distance.addEffect("distance", DistanceSpec{});
  EXPECT_NE(errorOf([&] { distance.createSkill(); }).find("distance"), std::string::npos);
  EffectSkeleton& maxcards = skeleton({.name = "hoard"});
  maxcards.addEffect("maxcards", MaxCardsSpec{});
  EXPECT_NE(errorOf([&] { maxcards.createSkill(); }), "");

  // A record of another kind than the key.
  EffectSkeleton& mismatch = skeleton({.name = "mismatch"});
  // The mismatch goes unnoticed when the effect is added, because the key and the record are first
  // matched when the skill is created.
  mismatch.addEffect("active", ViewAsSpec{});
  EXPECT_NE(errorOf([&] { mismatch.createSkill(); }), "");
}

// The Limited and Wake tags stand for a game limit of 1 where the spec gives none. A limit in the
// spec wins, so l2 has 2, and a skill with neither a tag nor a number has no limit at all.
TEST_F(SkeletonBuild, LimitedAndWakeSkillsHaveOneUseAGameUnlessTheyGiveTheirOwn) {
  struct Case {
    const char* what;
    SkillSpec spec;
    std::optional<int> game;
  };
  const Case kCases[] = {
      {"limited", {.name = "l", .tags = {"Limited"}}, 1},
      {"wake", {.name = "w", .tags = {"Wake"}}, 1},
      {"limited with its own", {.name = "l2", .tags = {"Limited"}, .max_game_use_time = 2}, 2},
      {"plain", {.name = "p"}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The table is const, so the spec is copied here, and skeleton() then moves from that copy.
    EffectSkeleton& s = skeleton(c.spec);
    EXPECT_EQ(s.getMaxUseTime(player(1), HistoryScope::Game), c.game);
  }
}

// The two answers of fixTargets differ in meaning. An empty list says that the targets are settled
// and there are none; nullopt says that they are still to be chosen. Giving a target_filter is
// what switches from the first to the second.
TEST_F(SkeletonBuild, AnActiveEffectWithoutTargetFilterFixesNoTargets) {
  EffectSkeleton& none = skeleton({.name = "self_only"});
  none.addEffect("active", ActiveSpec{});
  auto* a = dynamic_cast<ActiveSkill*>(none.createSkill());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->fixTargets(player(1), {}, nullptr, Value()), std::vector<int64_t>{});

  EffectSkeleton& chosen = skeleton({.name = "chooser"});
  chosen.addEffect("active", ActiveSpec{.target_filter = [](auto&&...) { return true; }});
  auto* b = dynamic_cast<ActiveSkill*>(chosen.createSkill());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->fixTargets(player(1), {}, nullptr, Value()), std::nullopt)
      << "a chosen target list stays open";
  EXPECT_TRUE(b->targetFilter(player(1), player(2), {}, {}, nullptr, Value()));
}

TEST_F(SkeletonBuild, ActiveUseChecksEffectivenessThenLimitsThenTheRecord) {
  // The limit is 1 a turn, so a single recorded use is enough to close the skill. The counter
  // tells a refusal by the limit from one by can_use, which here would answer true each time.
  EffectSkeleton& s = skeleton({.name = "once_a_turn", .max_turn_use_time = 1});
  int asked = 0;
  s.addEffect("active",
              ActiveSpec{.can_use =
                             [&](const Skill&, const Player&) {
                               ++asked;
                               return true;
                             }},
              {.check_skill_limit = true});
  auto* a = dynamic_cast<ActiveSkill*>(s.createSkill());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->canUse(player(1), nullptr, Value()));
  // Uses are recorded under the skill's name, so this text has to match the name in the spec for
  // the limit to see it.
  player(1).addSkillUseHistory("once_a_turn");
  EXPECT_FALSE(a->canUse(player(1), nullptr, Value()));
  EXPECT_EQ(asked, 1) << "a failed limit check does not ask the record";
}

TEST_F(SkeletonBuild, CardAndStatusEffectsAnswerFromTheirDeclarationOrTheirClass) {
  // A turn limit of 0 would forbid even the first use if it were consulted. canUse below still
  // answers true although check_skill_limit is set, which shows that a card effect takes no notice
  // of either.
  EffectSkeleton& card = skeleton({.name = "card_like", .max_turn_use_time = 0});
  card.addEffect(
      "cardskill",
      CardSkillSpec{.distance_limit = 2,
                    .mod_target_filter = [](const Skill&, const Player&, const Player& to,
                                            std::span<const int64_t>, const Card&,
                                            const Value&) { return to.id() == 3; }},
      {.check_skill_limit = true});
  auto* c = dynamic_cast<CardSkill*>(card.createSkill());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->cardSkill);
  EXPECT_EQ(c->distance_limit, 2);
  const auto slash = engine.cloneCard("slash", std::nullopt, std::nullopt);
  // The declared filter accepts id 3 alone, so player 3 passes and player 2 fails; a default
  // answer could not tell the two apart.
  EXPECT_TRUE(c->modTargetFilter(player(1), player(3), {}, *slash, Value()));
  EXPECT_FALSE(c->modTargetFilter(player(1), player(2), {}, *slash, Value()));
  EXPECT_TRUE(c->canUse(player(1), *slash, Value())) << "a card effect reads no attribute";

  EffectSkeleton& status = skeleton({.name = "statuses"});
  status.addEffect("maxcards", MaxCardsSpec{.global = true, .fixed_func = [](auto&&...) {
                                              return std::optional<int>(7);
                                            }});
  // An empty record is accepted for this kind, unlike distance and maxcards, which raise when none
  // of their functions is given. The skill then answers as its class does and prohibits nothing.
  status.addEffect("prohibit", ProhibitSpec{});
  status.addEffect("invalidity", InvaliditySpec{.recheck_invalidity = true});
  status.createSkill();
  // Status effects keep the order in which they were added. The size is asserted first because the
  // lines below index the list.
  ASSERT_EQ(status.effects.size(), 3u);
  auto* max = dynamic_cast<MaxCardsSkill*>(status.effects[0]);
  auto* prohibit = dynamic_cast<ProhibitSkill*>(status.effects[1]);
  auto* invalidity = dynamic_cast<InvaliditySkill*>(status.effects[2]);
  // Stops the test before the lines below go through a pointer that a failed cast left null.
  ASSERT_TRUE(max && prohibit && invalidity);
  EXPECT_TRUE(max->isGlobal());
  EXPECT_EQ(max->getFixed(player(1)), 7);
  EXPECT_EQ(max->getCorrect(player(1)), 0) << "an absent key keeps the class's answer";
  EXPECT_FALSE(prohibit->isGlobal());
  EXPECT_FALSE(prohibit->prohibitUse(player(1), *slash));
  EXPECT_TRUE(invalidity->recheck_invalidity);
}

// An explicit mute_card decides. Without one, the card is muted when the pattern is a single name
// or absent, and not muted for a list or the dot. So slash is muted, slash,jink is not, and slash
// with mute_card false is not.
TEST_F(SkeletonBuild, AViewAsSkillMutesTheCardItMakesByItsPattern) {
  struct Case {
    std::optional<std::string> pattern;
    std::optional<bool> mute_card;
    bool muted;
  };
  const Case kCases[] = {
      {"slash", std::nullopt, true}, {"slash,jink", std::nullopt, false},
      {".", std::nullopt, false},    {std::nullopt, std::nullopt, true},
      {"slash", false, false},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern.value_or("(none)"));
    // The counter gives each case its own skill name, view_0 to view_4, as all these skeletons
    // live side by side in one fixture.
    EffectSkeleton& s = skeleton({.name = "view_" + std::to_string(n++)});
    s.addEffect("viewas", ViewAsSpec{.pattern = c.pattern, .mute_card = c.mute_card});
    auto* v = dynamic_cast<ViewAsSkill*>(s.createSkill());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->muteCard(), c.muted);
  }
}

TEST_F(SkeletonBuild, AViewAsSkillsSecondChoiceAndItsEnabledTests) {
  EffectSkeleton& s = skeleton({.name = "chooser_of_cards", .max_turn_use_time = 1});
  int asked = 0;
  // The record asks for 1 to 2 cards, offers three names for the second choice, one of which names
  // no card, and puts the enabled test behind the turn limit. It gives no feasible function, so
  // the class's own rule is what gets tested.
  s.addEffect("viewas",
              ViewAsSpec{.min_card_num = 1,
                         .max_card_num = 2,
                         .target_filter = [](auto&&...) { return true; },
                         .enabled_at_play =
                             [&](const Skill&, const Player&) {
                               ++asked;
                               return true;
                             },
                         .sub_cards = SubCardSource(Names{"slash", "no_such_card", "jink"}),
                         .sub_prompt = SkillPrompt(std::string("#pick"))},
              {.check_skill_limit = true});
  auto* v = dynamic_cast<ViewAsSkill*>(s.createSkill());
  ASSERT_NE(v, nullptr);
  // The result is optional, and is asserted to hold a value before it is read. The cards come in
  // the order of the names, less the one that matches no card.
  const auto subCards = v->subCards(player(1), {}, Value());
  ASSERT_TRUE(subCards.has_value());
  Names offered;
  for (const auto& card : *subCards) offered.push_back(card->name);
  EXPECT_EQ(offered, (Names{"slash", "jink"})) << "unknown names are skipped";
  ASSERT_TRUE(v->sub_prompt.has_value());
  EXPECT_EQ(std::get<std::string>(*v->sub_prompt), "#pick");
  EXPECT_FALSE(v->immediate_sub);
  // Without a feasible of its own: the card count within the bounds.
  EXPECT_FALSE(v->feasible(player(1), {}, {}, nullptr));
  // Two cards lie within the bounds of 1 and 2, so the choice is feasible, while the empty choice
  // above falls short of the minimum.
  const int two[] = {1, 2};
  EXPECT_TRUE(v->feasible(player(1), {}, two, nullptr));
  // As with active effects, a target_filter leaves the targets open even once enough cards are
  // chosen.
  EXPECT_EQ(v->fixTargets(player(1), two, nullptr, Value()), std::nullopt);

  EXPECT_TRUE(v->enabledAtPlay(player(1)));
  // This one use fills the turn limit of 1, so the next enabledAtPlay is refused before it reaches
  // the function that counts.
  player(1).addSkillUseHistory("chooser_of_cards");
  EXPECT_FALSE(v->enabledAtPlay(player(1)));
  EXPECT_EQ(asked, 1) << "the limit check comes first";
}

TEST_F(SkeletonBuild, AuxiliarySkillsKeepTheirNamesAndTheSkillsTranslation) {
  engine.loadTranslationTable(Engine::TranslationEntries{{"helper", "Helper"}}, configLanguage());
  EffectSkeleton& s = skeleton({.name = "helper"});
  s.addEffect("active", ActiveSpec{});
  // Auxiliary skills keep the name given here. They get no # and no position, unlike the effects
  // of the skill.
  s.addAuxActiveSkill("helper_choose", ActiveSpec{.card_num = 1});
  s.addAuxActiveSkill("helper_give", ActiveSpec{});
  Skill* main = s.createSkill();
  // Auxiliary skills come from a call of their own, and createSkill neither returns them nor
  // relates them to the main skill. Code that needs both has to make both calls.
  const std::vector<Skill*> aux = s.createAuxSkills();
  EXPECT_EQ(namesOf(aux), (Names{"helper_choose", "helper_give"}));
  for (const Skill* a : aux) {
    EXPECT_EQ(engine.translate(a->name), "Helper");
    EXPECT_EQ(a->getSkeleton(), &s);
  }
  EXPECT_TRUE(main->related_skills.empty()) << "auxiliary skills are no effects";
  EXPECT_EQ(s.effects.size(), 1u);
}

TEST_F(SkeletonBuild, StrategiesAndTestsAreKeptInOrder) {
  EffectSkeleton& s = skeleton({.name = "kept"});
  // An empty std::any is dropped, so two of the three calls leave an entry, and each call returns
  // the skeleton for the next. The strategies are wrapped as std::string because any_cast must
  // name the exact stored type; a bare literal would be kept as a const char pointer.
  s.addAI(std::any())->addAI(std::string("first"))->addAI(std::string("second"));
  ASSERT_EQ(s.ai_strategies.size(), 2u) << "nothing registers nothing";
  EXPECT_EQ(s.ai_strategies[0].skill_name, "kept");
  EXPECT_EQ(std::any_cast<std::string>(s.ai_strategies[1].strategy), "second");
}

TEST_F(SkeletonBuild, SelfTestsRunAsTheirSkillInARoomWithAFurtherSeat) {
  // The registry is shared by the whole program, so it is emptied at the start and again at the
  // end. The counts and indexes below rely on the first, and the second keeps bodies that refer to
  // this test's locals from running later.
  selfTests().clear();
  EffectSkeleton& s = skeleton({.name = "tested"});
  std::vector<std::string> seen;
  s.addTest([&](RoomActions& r, Player& self) {
    seen.push_back(std::to_string(self.id()) + " of " +
                   std::to_string(r.queries().getAlivePlayers().size()));
  });
  s.addTest([](RoomActions&, Player&) { throw Error("the second fails"); });
  // Installing is what files the tests in the registry, so it has to come before they are read.
  install();
  const auto tests = selfTests().tests();
  ASSERT_EQ(tests.size(), 2u);
  // The first test takes the bare skill name and later ones get a number, so both can be told
  // apart in a report.
  EXPECT_EQ(tests[0].name, "tested");
  EXPECT_EQ(tests[1].name, "tested #2");

  // An empty runner stands for a program whose ruleset has not started. The body must then raise
  // an error and not pass without having run.
  installSkillSelfTestRunner({});
  EXPECT_NE(errorOf([&] { tests[0].body(); }), "") << "no runner, no room";
  withRuleset({});  // the ruleset's start-up installs the runner
  std::ostringstream report;
  const SelfTestSummary summary = runSelfTests(tests, report);
  // The body ran as player 1 in a room with two living players, so a skill that needs somebody
  // else to act on finds one.
  EXPECT_EQ(seen, (Names{"1 of 2"}));
  // The error thrown by the second body is counted as one failure and does not end the run.
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.failed, 1);

  // A body asks the engine that runs it for the skeleton, so one filed by
  // an engine that is gone finds nothing rather than a stale skeleton.
  EffectSkeleton& loose = skeleton({.name = "not_installed"});
  loose.addTest([](RoomActions&, Player&) {});
  // Files the test without installing the skill, so the registry knows the name and the engine
  // does not. It becomes the third entry, read as index 2 below.
  registerSelfTests(loose);
  ASSERT_EQ(selfTests().tests().size(), 3u);
  EXPECT_NE(errorOf([] { selfTests().tests()[2].body(); }).find("not_installed"),
            std::string::npos);
  selfTests().clear();
}

// Prepared replies answer the self-test seat's requests in order, then the
// request's default applies; outside a self-test room there is nobody to
// prepare them for.
TEST_F(SkeletonBuild, SelfTestRepliesAnswerTheSeatInOrder) {
  selfTests().clear();
  EffectSkeleton& s = skeleton({.name = "scripted"});
  std::vector<bool> invoked;
  s.addTest([&](RoomActions& r, Player& self) {
    // Two replies are prepared for three requests, so the last request shows the default. The
    // answers expected below are true, false, false.
    prepareSelfTestReplies(self, {Value("1"), Value("")});
    for (int i = 0; i < 3; ++i)
      invoked.push_back(r.asks().askToSkillInvoke(self, {.skill_name = "scripted"}));
  });
  install();
  withRuleset({});  // installs the runner and its replies
  // Takes away the replies but leaves the runner in place, so the order matters: withRuleset
  // installs both. The body now fails on its first line, before any request, and invoked stays
  // empty.
  installSelfTestReplies({});
  std::ostringstream report;
  EXPECT_EQ(runSelfTests(selfTests().tests(), report).failed, 1) << "nobody prepares replies";
  EXPECT_TRUE(invoked.empty());
  // Puts the replies back. As the failed run recorded nothing, the three answers checked below all
  // come from the second run.
  withRuleset({});
  const SelfTestSummary summary = runSelfTests(selfTests().tests(), report);
  EXPECT_EQ(summary.passed, 1) << report.str();
  EXPECT_EQ(invoked, (std::vector<bool>{true, false, false}));
  selfTests().clear();
}

// ---- trigger creator, in a server room ----

class SkeletonTrigger : public SkeletonTest {
 protected:
  // Builds the effect's skill, then runs the scene in a server room of two
  // seated players whose first player's turn it is.
  void inRoom(const std::function<void(Room&, Player&)>& scene) {
    // The skills are built before this call and outlive it; the room exists just for the scene.
    // The factory makes the card game's own Room, which the cast below needs, since a reference
    // cast to a wrong type throws.
    QdTest t({.seats = 2,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      // Seating gives the players their seats and neighbours and recomputes who is alive, so it
      // comes before the scene makes use of the room.
      seatInRing(room);
      room.setCurrent(room.cardPlayers()[0]);
      scene(room, *room.cardPlayers()[0]);
    });
  }
  // Asks the skill directly whether it would trigger, with the seat as both the event's target and
  // the acting player. No event is run, so nothing takes effect, and a skill that is no trigger
  // skill makes the cast throw.
  static bool triggerable(Room& room, const Skill& skill, Player& seat) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &seat, data);
    return dynamic_cast<const TriggerSkill&>(skill).triggerable(firing, &seat, seat, data);
  }
  // The same question for the refresh side, which has its own condition: a skill may answer yes
  // here and no to triggerable.
  static bool canRefresh(Room& room, const Skill& skill, Player& seat) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &seat, data);
    return dynamic_cast<const TriggerSkill&>(skill).canRefresh(firing, &seat, seat, data);
  }
};

using SkeletonBuildTrigger = SkeletonTrigger;

TEST_F(SkeletonBuildTrigger, ConditionsOfTriggerEffects) {
  // Refresh only: refreshes, never triggers.
  EffectSkeleton& refresher = skeleton({.name = "refresher"});
  int refreshed = 0;
  // Giving refresh functions but no can_trigger makes the effect one that only refreshes. Compare
  // the next skill, which gives neither and does trigger.
  refresher.addEffect(GamePrepared(),
                      TriggerSpec{.global = true,
                                  .can_refresh = [](const Skill&, TriggerCall&) { return true; },
                                  .on_refresh = [&](const Skill&, TriggerCall&) { ++refreshed; }});
  Skill* refresh = refresher.createSkill();

  // A skill limit without can_trigger limits nothing; with it, it does.
  EffectSkeleton& unchecked = skeleton({.name = "unchecked", .max_turn_use_time = 1});
  unchecked.addEffect(GamePrepared(), TriggerSpec{.global = true}, {.check_skill_limit = true});
  Skill* free = unchecked.createSkill();
  EffectSkeleton& checked = skeleton({.name = "checked", .max_turn_use_time = 1});
  checked.addEffect(
      GamePrepared(),
      TriggerSpec{.global = true, .can_trigger = [](const Skill&, TriggerCall&) { return true; }},
      {.check_skill_limit = true});
  Skill* limited = checked.createSkill();

  // A wake effect needs its condition and its wake condition, or the mark.
  bool wakes = false;
  EffectSkeleton& waker = skeleton({.name = "waker", .tags = {"Wake"}});
  // can_wake holds wakes by reference, so the scene can change the answer between two questions
  // without building the skill again.
  waker.addEffect(GamePrepared(),
                  TriggerSpec{.can_trigger = [](const Skill&, TriggerCall&) { return true; },
                              .can_wake = [&](const Skill&, TriggerCall&) { return wakes; }});
  Skill* wake = waker.createSkill();

  inRoom([&](Room& room, Player& me) {
    EXPECT_FALSE(triggerable(room, *refresh, me));
    EXPECT_TRUE(canRefresh(room, *refresh, me));

    // Three uses are far over the limit of 1, and the unchecked skill still triggers because it
    // declares no can_trigger. The checked skill is refused after a single use, although its
    // can_trigger would say yes.
    me.addSkillUseHistory("unchecked", 3);
    me.addSkillUseHistory("checked", 1);
    EXPECT_TRUE(triggerable(room, *free, me));
    EXPECT_FALSE(triggerable(room, *limited, me));

    EXPECT_FALSE(triggerable(room, *wake, me));
    wakes = true;
    EXPECT_TRUE(triggerable(room, *wake, me));
    wakes = false;
    // The mark holds a list of skill names. With waker in it the effect may trigger even though
    // its wake condition is false again.
    me.setMark(MarkEnum::StraightToWake, Value::list({"waker"}));
    EXPECT_TRUE(triggerable(room, *wake, me));
  });
  EXPECT_EQ(refreshed, 0) << "asking whether it refreshes runs nothing";
}

// ---- use limits ----

using SkeletonLimits = SkeletonTest;

// Without a scope argument these methods speak of the turn. The remaining uses go 2, 0, 0 as the
// recorded uses go 0, 2, 3, so using a skill beyond its limit does not give a negative count.
TEST_F(SkeletonLimits, ScopeLimits) {
  Player& me = player(1);
  EffectSkeleton& twice = skeleton({.name = "twice", .max_turn_use_time = 2});
  EXPECT_TRUE(twice.withinTimesLimit(me));
  EXPECT_EQ(twice.getRemainUseTime(me), 2);
  me.addSkillUseHistory("twice", 2);
  EXPECT_FALSE(twice.withinTimesLimit(me));
  EXPECT_EQ(twice.getRemainUseTime(me), 0);
  me.addSkillUseHistory("twice");
  EXPECT_EQ(twice.getRemainUseTime(me), 0) << "never below 0";
  EXPECT_EQ(twice.getRemainUseTime(me, HistoryScope::Game), std::nullopt) << "no game limit";
  EXPECT_TRUE(twice.withinTimesLimit(me, HistoryScope::Game));

  EffectSkeleton& limited = skeleton({.name = "limited", .tags = {"Limited"}});
  // One use fills the game limit of 1 that the Limited tag brings. The use counts for the turn as
  // well, which is why the turn is reset below.
  me.addSkillUseHistory("limited");
  EXPECT_FALSE(limited.withinTimesLimit(me, HistoryScope::Game));
  // Clears the turn's count alone; the use still counts for the game. withinSkillLimits therefore
  // stays false, as it takes the game limit into account where withinTimesLimit asks about one
  // scope.
  me.setSkillUseHistory("limited", 0, HistoryScope::Turn);  // a later turn
  EXPECT_TRUE(limited.withinTimesLimit(me)) << "the turn has no limit";
  EXPECT_FALSE(limited.withinSkillLimits(me));

  // A computed limit that gives none limits nothing.
  EffectSkeleton& computed = skeleton(
      {.name = "computed",
       .max_phase_use_time = [](const EffectSkeleton&, const Player& p) -> std::optional<int> {
         // No value and 0 are opposites here: player 1 may use the skill without limit, while
         // player 2 is refused before the first use.
         if (p.id() == 1) return std::nullopt;
         return 0;
       }});
  EXPECT_EQ(computed.getMaxUseTime(me, HistoryScope::Phase), std::nullopt);
  EXPECT_TRUE(computed.withinTimesLimit(me, HistoryScope::Phase));
  EXPECT_FALSE(computed.withinTimesLimit(player(2), HistoryScope::Phase));
}

TEST_F(SkeletonLimits, BranchLimits) {
  // Each of the two branches allows one use a turn. No other scope is named, so the table says
  // nothing about phases or the whole game.
  const BranchLimitTable perTurn = {{"red", {{HistoryScope::Turn, 1}}},
                                    {"black", {{HistoryScope::Turn, 1}}}};
  struct Case {
    const char* what;
    // Without a value the skill has no turn limit of its own, and its branches alone decide.
    std::optional<SkeletonLimit> turnLimit;
    int red, black, uses;
    bool turn, phase, skill;
  };
  // A turn is open while the skill's own limit has room and at least one named branch does too.
  // Two uses against a limit of 2 close it although black is free; two uses against a limit of 3
  // close it as well, because red and black both stand at 1.
  const Case kCases[] = {
      {"nothing used", std::nullopt, 0, 0, 0, true, true, true},
      {"one branch used, the other has room", std::nullopt, 1, 0, 1, true, true, true},
      {"both used", std::nullopt, 1, 1, 2, false, true, false},
      {"a turn limit and a branch with room", 2, 1, 0, 1, true, true, true},
      {"the turn limit reached, a branch with room", 2, 1, 0, 2, false, true, false},
      {"the branches used up under a turn limit", 3, 1, 1, 2, false, true, false},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The cases share player 1, whose history is kept by skill name. A fresh name for each case
    // starts its counts at 0.
    const std::string name = "branchy_" + std::to_string(n++);
    EffectSkeleton& s = skeleton(
        {.name = name, .max_turn_use_time = c.turnLimit, .max_branches_use_time = perTurn});
    Player& me = player(1);
    // Uses of the skill and uses of a branch are entered separately, so a case can set them apart,
    // such as two uses with only one of them on a branch.
    if (c.uses) me.addSkillUseHistory(name, c.uses);
    if (c.red) me.addSkillBranchUseHistory(name, "red", c.red);
    if (c.black) me.addSkillBranchUseHistory(name, "black", c.black);
    EXPECT_EQ(s.withinTimesLimit(me), c.turn);
    EXPECT_EQ(s.withinTimesLimit(me, HistoryScope::Phase), c.phase) << "no branch limits a phase";
    EXPECT_EQ(s.withinSkillLimits(me), c.skill);
    // Red allows one use, so it has room exactly while its count is 0, whatever the skill's own
    // limit says.
    EXPECT_EQ(s.withinBranchTimesLimit(me, "red"), c.red < 1);
    EXPECT_TRUE(s.withinBranchTimesLimit(me, "green")) << "an unnamed branch has no limit";
    EXPECT_EQ(s.getBranchMaxUseTime(me, "red"), 1);
    EXPECT_EQ(s.getBranchMaxUseTime(me, "red", HistoryScope::Game), std::nullopt);
    EXPECT_EQ(s.getBranchMaxUseTime(me, "green"), std::nullopt);
  }

  // A computed table: for the first player only.
  EffectSkeleton& computed = skeleton(
      {.name = "computed_branches",
       .max_branches_use_time = [perTurn](const EffectSkeleton&,
                                          const Player& p) -> std::optional<BranchLimitTable> {
         // No table means no branch limits, so the use that closes red for player 1 leaves it open
         // for player 2.
         if (p.id() != 1) return std::nullopt;
         return perTurn;
       }});
  // Both players get the same history, which leaves the computed table as the only difference
  // between them.
  for (int64_t id : {1, 2}) {
    player(id).addSkillUseHistory("computed_branches");
    player(id).addSkillBranchUseHistory("computed_branches", "red");
  }
  EXPECT_FALSE(computed.withinBranchTimesLimit(player(1), "red"));
  EXPECT_TRUE(computed.withinBranchTimesLimit(player(2), "red"));
  EXPECT_EQ(computed.getBranchMaxUseTime(player(2), "red"), std::nullopt);
}

// ---- gaining and losing ----

// Records what gaining and losing a skill asks of the room.
class RecordingRoom : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // Reads the alive flag of each player at the time of the call and ignores the argument. It goes
  // through room_ unchecked, so a recorder has to be made with a room, as the tests below do.
  PlayerList getAlivePlayers(bool) const override {
    PlayerList out;
    for (Player* p : room_->cardPlayers())
      if (p->isAlive()) out.push_back(p);
    return out;
  }
  // Builds on the list above and leaves the player out by address, so the order stays that of the
  // room.
  PlayerList getOtherPlayers(const Player& player, bool, bool) const override {
    PlayerList out;
    for (Player* p : getAlivePlayers(true))
      if (p != &player) out.push_back(p);
    return out;
  }
  // Writes each change down as player and skill name; a minus before the name marks a loss, as in
  // 1:-borrowed&. It changes no player, and it checks on each call that the skeleton asks for no
  // log, no triggers and no source skill.
  void handleAddLoseSkills(Player& player, std::span<const std::string> names,
                           const AddLoseSkillsOptions& options) override {
    for (const std::string& n : names) changes.push_back(std::to_string(player.id()) + ":" + n);
    EXPECT_FALSE(options.sendlog);
    EXPECT_TRUE(options.no_trigger);
    EXPECT_EQ(options.source_skill, nullptr);
  }
  bool hasRoomSkill(std::string_view name) const override {
    return std::find(hooked.begin(), hooked.end(), name) != hooked.end();
  }
  // Appends without looking for duplicates, so a skeleton that fails to ask hasRoomSkill first
  // would show up as a repeated name.
  void addRoomSkill(std::string_view name) override { hooked.emplace_back(name); }
  // Keeps each call as one batch, so a test can count calls apart from the moves inside them. No
  // card leaves its pile.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> batch) override {
    moves.push_back(std::move(batch));
    return true;
  }

  Names changes;
  Names hooked;
  std::vector<std::vector<CardsMoveInfo>> moves;
};

using SkeletonAcquire = SkeletonTest;

TEST_F(SkeletonAcquire, TheAttachedSkillFollowsItsOwners) {
  skeleton({.name = "lender", .attached_skill_name = "borrowed&"});
  skeleton({.name = "borrowed&"});
  // Players gain and lose skills by name here, so both skeletons have to be known to the engine
  // first.
  install();
  const auto& lender = dynamic_cast<const EffectSkeleton&>(*engine.skill_skels.at("lender"));

  RecordingRoom gain(room.get());
  // Player 1 gains the lender, and the others, 2 and 3, receive the attached skill; the owner gets
  // none from its own.
  lender.onAcquire(gain, player(1), false);
  EXPECT_EQ(gain.changes, (Names{"2:borrowed&", "3:borrowed&"}));

  struct Case {
    const char* what;
    std::vector<int64_t> owners;  // after the loss
    Names changes;
  };
  // What happens depends on who still owns the lender after the loss. With player 2 as the one
  // owner left, nobody lends to 2 any more, while 1 and 3 still borrow from 2. With 2 and 3 left,
  // each player still has another owner to borrow from.
  const Case kCases[] = {
      {"the last owner: everybody loses it", {}, {"1:-borrowed&", "2:-borrowed&", "3:-borrowed&"}},
      {"one owner left loses what it received", {2}, {"2:-borrowed&"}},
      {"two owners left: nothing changes", {2, 3}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Clears the owners left by the previous case before setting those of this one; the players
    // stay the same throughout the loop.
    for (int64_t id = 1; id <= 3; ++id) player(id).loseSkill("lender");
    for (int64_t id : c.owners) player(id).addSkill("lender");
    // A new recorder for each case, so its changes are those of this one loss.
    RecordingRoom lose(room.get());
    lender.onLose(lose, player(1), false);
    EXPECT_EQ(lose.changes, c.changes);
  }
}

TEST_F(SkeletonAcquire, AddedSkillsAreHookedOnceAndTheHooksRun) {
  EffectSkeleton& s = skeleton({.name = "hooker", .add_skills = {"rule_a", "rule_b"}});
  std::vector<std::string> calls;
  // The hook notes a source only when it is given one. Neither call below passes any, so no
  // expected line mentions it.
  s.addAcquireEffect(
      [&](const EffectSkeleton& skel, RoomActions&, Player& p, bool is_start, const Value& src) {
        calls.push_back(skel.name + " gained by " + std::to_string(p.id()) +
                        (is_start ? " at start" : "") + (src.isNil() ? "" : " from a source"));
      });
  s.addLoseEffect([&](const EffectSkeleton&, RoomActions&, Player& p, bool is_death) {
    calls.push_back("lost by " + std::to_string(p.id()) + (is_death ? " at death" : ""));
  });
  RecordingRoom r(room.get());
  // One of the two room skills is there already. The first gain therefore adds rule_b alone and
  // the second adds nothing.
  r.hooked = {"rule_a"};
  s.onAcquire(r, player(1), true);
  s.onAcquire(r, player(2), false);
  s.onLose(r, player(2), true);
  EXPECT_EQ(r.hooked, (Names{"rule_a", "rule_b"}));
  EXPECT_EQ(calls,
            (Names{"hooker gained by 1 at start", "hooker gained by 2", "lost by 2 at death"}));
  // The skill declares no derived piles, so losing it moves no cards.
  EXPECT_TRUE(r.moves.empty());
}

TEST_F(SkeletonAcquire, TheDerivedPilesGoToTheDiscardPileInOneMove) {
  EffectSkeleton& s =
      skeleton({.name = "hoarder", .derived_piles = std::vector<std::string>{"stash", "cache"}});
  RecordingRoom empty(room.get());
  // The piles are declared but hold nothing yet, and an empty move would still count as a call to
  // moveCards.
  s.onLose(empty, player(1), false);
  EXPECT_TRUE(empty.moves.empty()) << "no cards, no move";

  place(CardArea::PlayerSpecial, {1, 2}, &player(1), "stash");
  place(CardArea::PlayerSpecial, {3}, &player(1), "cache");
  // This pile belongs to the same player but is not among the skill's derived piles, so card 4
  // must be missing from the move.
  place(CardArea::PlayerSpecial, {4}, &player(1), "other");
  RecordingRoom r(room.get());
  s.onLose(r, player(1), false);
  // Both piles go in one call with one entry, their cards in the order the piles are declared: 1
  // and 2 from stash, then 3 from cache. The sizes are asserted first because the entry is read by
  // index.
  ASSERT_EQ(r.moves.size(), 1u);
  ASSERT_EQ(r.moves[0].size(), 1u);
  const CardsMoveInfo& move = r.moves[0][0];
  EXPECT_EQ(move.ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(move.from, &player(1));
  EXPECT_EQ(move.toArea, CardArea::DiscardPile);
  EXPECT_EQ(move.moveReason, ReasonPutIntoDiscardPile);
}

TEST_F(SkeletonAcquire, DynamicTexts) {
  engine.loadTranslationTable({{":switcher_yang", "Yang side"}, {":switcher_yin", "Yin side"}},
                              configLanguage());
  // A skill tagged Switch takes its description from two texts whose keys are a colon, the skill's
  // name and _yang or _yin.
  EffectSkeleton& sw = skeleton({.name = "switcher", .tags = {"Switch"}});
  EffectSkeleton& own = skeleton(
      {.name = "own_text",
       .tags = {"Switch"},
       .dynamic_name = [](const EffectSkeleton&, const Player*,
                          std::string_view) { return std::optional<std::string>("own_name"); },
       .dynamic_desc = [](const EffectSkeleton&, const Player*,
                          std::string_view) { return std::optional<std::string>("own_desc"); }});
  EffectSkeleton& none = skeleton({.name = "plain_text"});
  Player& me = player(1);
  const std::string lang = configLanguage();
  EXPECT_EQ(sw.getDynamicDescription(&me, lang), "Yang side");
  EXPECT_EQ(own.getDynamicDescription(&me, lang), "own_desc");
  // The state is a mark named __switcher_ plus the skill's name. Unset it reads as the yang side,
  // and 1 selects the yin side.
  me.setMark("__switcher_switcher", 1);
  me.setMark("__switcher_own_text", 1);
  EXPECT_EQ(sw.getDynamicDescription(&me, lang), "Yin side");
  EXPECT_EQ(own.getDynamicDescription(&me, lang), "own_desc") << "whatever the state";
  EXPECT_EQ(none.getDynamicDescription(&me, lang), std::nullopt);
  EXPECT_EQ(own.getDynamicName(&me, lang), "own_name");
  // The Switch tag supplies a description but no name; a changing name comes from a dynamic_name
  // function.
  EXPECT_EQ(sw.getDynamicName(&me, lang), std::nullopt);
}

}  // namespace
}  // namespace qd::testing
