// Handing out cards step by step, choosing generals under a rule, the
// dealing dialog for several players at once, and the kingdom choice: the
// allowances and forced hand-outs, the defaults, and the check of every
// reply against what its seat was offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/host_services.h"
#include "ovra/core/skill_skeleton.h"
#include "packages/standard/aux_rules.h"
#include "packages/standard/aux_skills_dir/init.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// The command under which each step of a hand-out reaches the giver, so counting these requests
// counts the steps.
constexpr std::string_view kYijiAsk = "AskForUseActiveSkill";

// Linear membership test; an empty span gives false.
bool holds(std::span<const int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The card world with the standard choose-general rules, the distribution
// skill, and generals of several kingdoms: "dual" of wei and shu,
// "godling" of a kingdom mapped to wei and shu, "ex__liubei" of liubei's
// true name, and d0 … d9 to deal.
class AskGeneralTest : public RoomSceneTest {
 protected:
  // Builds the world before any game starts: rules and the distribution skill first, then the
  // extra package, which is filled completely before it is installed and post-loaded. A general
  // added to the package after that point would come too late for those two calls.
  AskGeneralTest() {
    standard::registerChooseGeneralRules(engine);
    distribution_ = standard::distribution_select_skill::declare();
    engine.addSkill(distribution_->createSkill());
    extras_ = std::make_unique<Package>("extras");
    General::create(*extras_, "dual", "wei", 4).subkingdom = "shu";
    General::create(*extras_, "godling", "god", 4);
    General::create(*extras_, "ex__liubei", "shu", 4);
    General::create(*extras_, "caocao", "wei", 4);
    General::create(*extras_, "xuchu", "wei", 4);
    General::create(*extras_, "lvbu", "qun", 5);
    General::create(*extras_, "sunquan", "wu", 4);
    // The kingdoms repeat every five cards, so d0, d4, d5 and d9 are wei, d1 and d6 shu, d2 and d7
    // wu, d3 and d8 qun. The dealing tests depend on this, for example when d6 is answered with
    // wu.
    const char* kingdoms[] = {"wei", "shu", "wu", "qun", "wei"};
    for (int i = 0; i < 10; ++i)
      General::create(*extras_, "d" + std::to_string(i), kingdoms[i % 5], 4);
    extras_->install(engine);
    engine.postLoadAdded();
    // Makes a general of kingdom god choose between wei and shu; the kingdom test relies on the
    // order, since the offer lists wei first.
    engine.appendKingdomMap("god", {"wei", "shu"});
  }

  // Counts from zero, while ids and connections count from one: seat(room, 0) belongs to
  // t.connection(1).
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  static std::vector<Value> asked(QdTest& t, int seatId, std::string_view command) {
    return requested(t.connection(seatId), command);
  }
  // Seat 1 holds 1 2 3 in hand; seats 2 and 3 are guanyu and anjiang.
  void deal(Room& room) {
    // Later tests count on this layout: three known cards give the dealing limits, and the two
    // generals give the receivers' names that show up in card marks.
    linkSeats(room);
    place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 0));
    seat(room, 1).setGeneral("guanyu");
    seat(room, 2).setGeneral("anjiang");
  }
  // Builds a dialog answer of two texts: the generals joined by commas and the extra choice as a
  // key and a value. For instance, reply("d6", "kingdom,wu") becomes the list ["d6",
  // "kingdom,wu"], and "kingdom," leaves the kingdom open.
  static Value reply(std::string_view names, std::string_view extra) {
    return Value::list({std::string(names), std::string(extra)});
  }

  // Both owners are fixture members, so the skeleton and the package with its generals live
  // through the whole test body.
  std::unique_ptr<EffectSkeleton> distribution_;
  std::unique_ptr<Package> extras_;
};

using AskYiji = AskGeneralTest;
using AskHeroes = AskGeneralTest;

// Each case ends after a single request, because its reply is refused or missing. What is still
// owed is then handed out by the server, so the plan shows the forced rule rather than the
// player's wish.
TEST_F(AskYiji, AllowancesAndTheForcedHandOut) {
  struct Case {
    std::string what;
    // Receiver ids in the order they are passed in; the second and third cases are unsorted on
    // purpose.
    std::vector<int64_t> targets;
    int min_num;
    // Either one number for every receiver, a map from seat id to number, or an empty value for no
    // limit.
    Value single_max;
    std::vector<Value> replies;
    // The two numbers at the end are what is still owed and what may still be given. In the first
    // case two owed cards and three cards in hand both shrink to 1:1, as the one receiver may take
    // only one.
    std::string prompt;
    // The expected residued_list with seat ids as text keys. A receiver without a limit of his own
    // is listed with 9999, such as seat 3 in the second case.
    Value allowances;
    // Receiver id to cards in the order given; a receiver who gets nothing still has an empty
    // entry.
    YijiPlan plan;
  };
  // In the second case cards 1, 2 and 3 are all owed. Seat 2 may take two, so he takes 1 and 2,
  // written from the last as {2, 1}, and seat 3 gets the remaining 3.
  const std::vector<Case> cases = {
      // Three cards, at least two, but seat 2 may get one: both limits are
      // cut to one, and a step that gives him two is refused.
      {"cut to the allowance sum",
       {2},
       2,
       Value(1),
       {QdTest::ReplyUseSkill("distribution_select_skill", {2}, {1, 2})},
       "#AskForDistribution:::1:1",
       Value::map({{"2", 1}}),
       {{2, {1}}}},
      // Unsorted receivers: seat 2 comes first in action order and gets his
      // allowance of the first remaining cards, appended from the last. The
      // map is copied whole, the giver's entry too.
      {"forced in action order",
       {3, 2},
       3,
       Value::map({{2, 2}, {1, 5}}),
       {},
       "#AskForDistribution:::3:3",
       Value::map({{"2", 2}, {"1", 5}, {"3", 9999}}),
       {{2, {2, 1}}, {3, {3}}}},
      {"nothing owed",
       {3, 2},
       0,
       Value(),
       {},
       "#AskForDistribution:::0:3",
       Value::map({{"2", 9999}, {"3", 9999}}),
       {{2, {}}, {3, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), c.replies);
    YijiPlan plan;
    // Declared outside the game callback because the call writes into it: the receivers are sorted
    // and unset fields are filled in, which is checked afterwards.
    AskToYijiParams params;
    std::vector<int64_t> sortedIds;
    std::vector<std::vector<int>> hands;
    play(t, [&](Room& room) {
      deal(room);
      // These are pointers to the room's players, looked up by id; the ids are copied out again
      // inside the callback so that nothing after the game has to follow the pointers.
      for (int64_t id : c.targets) params.targets.push_back(&player(room, id));
      params.min_num = c.min_num;
      params.single_max = c.single_max;
      plan = room.asks().askToYiji(seat(room, 0), params);
      for (const Player* p : params.targets) sortedIds.push_back(p->id());
      // One hand per seat in action order, so the hand of the player with id n sits at index n -
      // 1, the index used below.
      for (Player* p : room.cardPlayers()) hands.push_back(p->getCardIds(PlayerCardArea::Hand));
      // The marks that show the giver where his cards would go must be gone once the hand-out is
      // over, also when no step succeeded.
      for (int id : {1, 2, 3})
        EXPECT_EQ(engine.getCardById(id)->getMark("@DistributionTo"), Value(0));
    });
    EXPECT_EQ(plan, c.plan);
    std::vector<int64_t> expectedOrder = c.targets;
    std::sort(expectedOrder.begin(), expectedOrder.end());
    EXPECT_EQ(sortedIds, expectedOrder) << "sorted in place";
    // Without skip the plan is also carried out, so each planned card must be found in its
    // receiver's hand.
    for (const auto& [id, given] : c.plan)
      for (int card : given) EXPECT_TRUE(holds(hands[static_cast<size_t>(id - 1)], card)) << card;
    EXPECT_EQ(params.skill_name, "distribution_select_skill");
    // The unset maximum is filled with the number of cards, 3. That holds in the first case too,
    // where the prompt shows the limit cut to one: the cut is not written back here.
    EXPECT_EQ(params.max_num, std::optional<int>(3));
    const std::vector<Value> steps = asked(t, 1, kYijiAsk);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].at(1), Value(c.prompt));
    // Index 2 is the cancel flag. The params leave cancelable at its default, and of the three
    // cases only the one with min_num 0 may be declined.
    EXPECT_EQ(steps[0].at(2), Value(c.min_num == 0)) << "declinable only while nothing is owed";
    const Value extra = steps[0].at(3);
    EXPECT_EQ(extra.get("cards"), Value::list({1, 2, 3}));
    // The receivers travel as ids in sorted order, whatever order the caller used.
    Value ids = Value::list();
    for (int64_t id : expectedOrder) ids.asList().push_back(Value(id));
    EXPECT_EQ(extra.get("targets"), ids);
    EXPECT_EQ(extra.get("residued_list"), c.allowances);
  }
}

// With no targets given, all three seats are receivers, the giver included, which is why the
// expected plan has an entry for seat 1.
TEST_F(AskYiji, DeclinedFirstStepMovesNothing) {
  // Declining also ends a hand-out of nothing after one request.
  for (bool withCards : {true, false}) {
    SCOPED_TRACE(withCards);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {Value("__cancel")});
    YijiPlan plan;
    AskToYijiParams params{.min_num = 2, .cancelable = true};
    // An engaged but empty list means no cards at all, unlike an unset one, which stands for the
    // giver's hand.
    if (!withCards) params.cards = std::vector<int>{};
    std::vector<int> hand;
    play(t, [&](Room& room) {
      deal(room);
      plan = room.asks().askToYiji(seat(room, 0), params);
      hand = seat(room, 0).getCardIds(PlayerCardArea::Hand);
    });
    EXPECT_EQ(asked(t, 1, kYijiAsk).size(), 1u);
    EXPECT_EQ(plan, (YijiPlan{{1, {}}, {2, {}}, {3, {}}}));
    EXPECT_EQ(hand, (std::vector<int>{1, 2, 3}));
    // The flag keeps its value here as no step was taken; the next test shows it turning false
    // after a first hand-out that leaves cards owed.
    EXPECT_TRUE(params.cancelable);
  }
}

// Two cards are owed out of three. The first step gives card 1 to seat 2, the second card 2 to
// seat 3, and the third request gets no answer, which ends the hand-out with card 3 kept.
TEST_F(AskYiji, LaterStepsDeclinableOnlyOnceNothingIsOwed) {
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1),
                         {QdTest::ReplyUseSkill("distribution_select_skill", {2}, {1}),
                          QdTest::ReplyUseSkill("distribution_select_skill", {3}, {2})});
  YijiPlan plan;
  AskToYijiParams params{.min_num = 2, .cancelable = true};
  play(t, [&](Room& room) {
    deal(room);
    params.targets = {&seat(room, 1), &seat(room, 2)};
    plan = room.asks().askToYiji(seat(room, 0), params);
  });
  EXPECT_EQ(plan, (YijiPlan{{2, {1}}, {3, {2}}}));
  // The call changes the caller's own params: having started, the giver may no longer back out
  // while a card is owed.
  EXPECT_FALSE(params.cancelable);
  const std::vector<Value> steps = asked(t, 1, kYijiAsk);
  ASSERT_EQ(steps.size(), 3u);
  // Owed and available fall together by one per step, 2:3, 1:2, 0:1. The first step may be
  // declined because cancelable was set, the last because nothing is owed any more.
  const std::pair<std::string, bool> expected[] = {{"#AskForDistribution:::2:3", true},
                                                   {"#AskForDistribution:::1:2", false},
                                                   {"#AskForDistribution:::0:1", true}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].at(1), Value(expected[i].first)) << i;
    EXPECT_EQ(steps[i].at(2), Value(expected[i].second)) << i;
  }
  // Cards already assigned are no longer offered, so only card 3 is left.
  EXPECT_EQ(steps[2].at(3).get("cards"), Value::list({3}));
  // The receivers' names travel as card marks, then the marks are cleared.
  // (Only the giver sees his hand, and with it the marks.)
  std::vector<Value> marks;
  // Keeps the order of arrival, which the checks on the first two entries need: one mark is set
  // after each accepted step.
  for (const Value& m : received(t.connection(1), "SetCardMark"))
    if (m.at(1) == Value("@DistributionTo")) marks.push_back(m);
  // Two marks set and two cleared make four; the check also guards the fixed indexes below.
  ASSERT_GE(marks.size(), 4u);
  EXPECT_EQ(marks[0], Value::list({1, "@DistributionTo", "guanyu"}));
  // Seat 3, whose general is anjiang, is named by its seat number, while seat 2 goes by the name
  // of its general.
  EXPECT_EQ(marks[1], Value::list({2, "@DistributionTo", "seat#3"}));
  // The search starts behind the two set marks and leaves open in which order the marks are
  // cleared.
  for (int id : {1, 2})
    EXPECT_TRUE(std::find(marks.begin() + 2, marks.end(),
                          Value::list({id, "@DistributionTo", 0})) != marks.end())
        << id;
}

// With skip the plan is worked out as usual, here by force since seat 1 does not answer, but the
// cards stay where they are. Seat 2 is owed one card and gets the first, card 1, on paper only.
TEST_F(AskYiji, SkipOnlyPlans) {
  QdTest t(options<>(3));
  YijiPlan plan;
  std::vector<int> hand;
  play(t, [&](Room& room) {
    deal(room);
    AskToYijiParams params{.targets = {&seat(room, 1)}, .min_num = 1, .skip = true};
    plan = room.asks().askToYiji(seat(room, 0), params);
    hand = seat(room, 0).getCardIds(PlayerCardArea::Hand);
  });
  EXPECT_EQ(plan, (YijiPlan{{2, {1}}}));
  EXPECT_EQ(hand, (std::vector<int>{1, 2, 3}));
}

TEST_F(AskHeroes, ChooseGeneralOffers) {
  struct Case {
    std::string what;
    AskToChooseGeneralParams params;
    std::vector<Value> replies;
    // Zero where the call can decide without the player: the rule is unknown, or there are exactly
    // n generals to pick from.
    size_t requests;
    // Empty: n names of the offer drawn at random.
    Names result;
  };
  const Names offer = {"liubei", "guanyu", "zhangfei"};
  // A refused reply is not asked again; it is replaced by a draw from the offer. The pair of cases
  // with ex__liubei shows that a general sharing a true name with an offered one counts only while
  // converting is allowed.
  const std::vector<Case> cases = {
      {"unknown rule", {.generals = offer, .rule = "nope"}, {}, 0, {}},
      {"exactly n", {.generals = {"liubei", "guanyu"}, .n = 2}, {}, 0, {"liubei", "guanyu"}},
      {"answered", {.generals = offer}, {Value::list({"guanyu"})}, 1, {"guanyu"}},
      {"a same-name general",
       {.generals = offer},
       {Value::list({"ex__liubei"})},
       1,
       {"ex__liubei"}},
      {"not offered", {.generals = offer}, {Value::list({"caocao"})}, 1, {}},
      {"two names for one", {.generals = offer}, {Value::list({"liubei", "guanyu"})}, 1, {}},
      {"a name twice", {.generals = offer, .n = 2}, {Value::list({"liubei", "liubei"})}, 1, {}},
      {"converting forbidden",
       {.generals = offer, .no_convert = true},
       {Value::list({"ex__liubei"})},
       1,
       {}},
      {"not a list", {.generals = offer}, {Value("guanyu")}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(2, Value::map({{"generalTimeout", 20}})));
    QdTest::setNextReplies(t.connection(1), c.replies);
    Names got;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.asks().askToChooseGeneral(seat(room, 0), c.params);
    });
    const auto& requests = t.connection(1).requests();
    ASSERT_EQ(requests.size(), c.requests);
    // An empty expected result usually stands for a random draw. The unknown rule is singled out
    // by name because its result really is empty.
    if (!c.result.empty() || c.what == "unknown rule") {
      EXPECT_EQ(got, c.result);
    } else {
      ASSERT_EQ(got.size(), static_cast<size_t>(c.params.n));
      for (const std::string& g : got)
        EXPECT_TRUE(std::find(offer.begin(), offer.end(), g) != offer.end()) << g;
      // A draw of two must give two different names, as after the reply that lists liubei twice.
      EXPECT_TRUE(got.size() < 2 || got[0] != got[1]);
    }
    // The payload checks below read the first request, which does not exist for cases settled
    // without one.
    if (c.requests == 0) continue;
    EXPECT_EQ(requests[0].command, "AskForGeneral");
    // The limit comes from the generalTimeout setting passed to the game above.
    EXPECT_EQ(requests[0].timeout, 20);
    const Value payload = *decodeCbor(requests[0].data);
    ASSERT_EQ(payload.size(), 7u);
    EXPECT_EQ(payload.at(1), Value(c.params.n));
    // No case that reaches this point names a rule, so this is the default one.
    EXPECT_EQ(payload.at(4), Value("askForGeneralsChosen"));
    EXPECT_EQ(payload.at(6).get("n"), Value(c.params.n));
  }
}

// Ten generals go to three seats, three each in the given order: d0 d1 dual, d3 d4 d5, d6 d7 d8.
// The tenth, d9, is offered to nobody but must still end up in the pile.
TEST_F(AskHeroes, DealingSharesGivenGeneralsAndChecksReplies) {
  QdTest t(options<>(3));
  // Seat 1 takes dual and leaves the kingdom open; seat 2 names two
  // generals where one is asked; seat 3 forges a kingdom.
  QdTest::setNextReplies(t.connection(1), {reply("dual", "kingdom,")});
  QdTest::setNextReplies(t.connection(2), {reply("d3,d4", "kingdom,")});
  // General d6 is of shu, so wu is not a kingdom this seat could pick with it.
  QdTest::setNextReplies(t.connection(3), {reply("d6", "kingdom,wu")});
  Names given = {"d0", "d1", "dual", "d3", "d4", "d5", "d6", "d7", "d8", "d9"};
  InitialGeneralChoice choice;
  Names pile;
  std::vector<std::string> generals, kingdoms;
  Player* first = nullptr;
  play(t, [&](Room& room) {
    linkSeats(room);
    first = &seat(room, 0);
    // One general already in the pile shows that dealing from a given list leaves the pile's own
    // content alone.
    room.general_pile = {"caocao"};
    AskToChooseIniticalGeneralParams params{.generals = given};
    for (Player* p : room.cardPlayers()) params.targets.push_back(p);
    choice = room.asks().askToChooseIniticalGeneral(seat(room, 0), params);
    pile = room.general_pile;
    for (Player* p : room.cardPlayers()) {
      generals.push_back(p->general());
      kingdoms.push_back(p->kingdom());
    }
  });
  // Both malformed replies were refused and the game went on past them.
  EXPECT_EQ(t.host().logsAt(LogLevel::Critical), std::vector<std::string>{});
  std::vector<std::string> warnings = t.host().logsAt(LogLevel::Warning);
  // The order in which the two refusals are logged is not part of the check, so the warning about
  // seat 2 is moved to the front before the texts are compared.
  std::sort(warnings.begin(), warnings.end(), [](const std::string& a, const std::string& b) {
    return a.find("seat 2") != std::string::npos && b.find("seat 2") == std::string::npos;
  });
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("seat 2: 2 generals chosen, not 1"), std::string::npos);
  EXPECT_NE(warnings[1].find("seat 3: kingdom wu"), std::string::npos);
  for (int s = 1; s <= 3; ++s) {
    const std::vector<Value> offers = asked(t, s, "CustomDialog");
    ASSERT_EQ(offers.size(), 1u);
    const Value prop = offers[0].get("component").get("model").get("prop");
    Value offered = Value::list();
    // Seat s starts at index (s - 1) * 3; seat 2, for instance, gets the entries 3, 4 and 5.
    for (int i = 0; i < 3; ++i) offered.asList().push_back(Value(given[(s - 1) * 3 + i]));
    EXPECT_EQ(prop.get("generals"), offered) << s;
    EXPECT_EQ(prop.get("choiceNum"), Value(1));
    EXPECT_EQ(t.connection(s).requests()[0].command, "CustomDialog");
  }
  EXPECT_EQ(generals[0], "dual");
  // Leaving the kingdom open lets the server settle it, and either of dual's two kingdoms is
  // accepted.
  EXPECT_TRUE(kingdoms[0] == "wei" || kingdoms[0] == "shu") << kingdoms[0];
  // The refused replies took their seats' defaults.
  EXPECT_TRUE(generals[1] == "d3" || generals[1] == "d4" || generals[1] == "d5") << generals[1];
  EXPECT_TRUE(generals[2] == "d6" || generals[2] == "d7" || generals[2] == "d8") << generals[2];
  // The forged wu is dropped together with the general chosen in the same reply, and the seat gets
  // the kingdom of its default general.
  EXPECT_EQ(kingdoms[2], rulesetEngine().getGeneral(generals[2])->kingdom);
  // Both entries must exist before they are dereferenced below. The player pointer serves only as
  // a key here, as the test does not read through it after the game.
  ASSERT_TRUE(choice.generals.find(first) && choice.extra.find(first));
  EXPECT_EQ(*choice.generals.find(first), Names{"dual"});
  // The recorded extra choice holds the kingdom that was settled, not the open value sent in the
  // reply.
  EXPECT_EQ(*choice.extra.find(first),
            (std::pair<std::string, std::string>{"kingdom", kingdoms[0]}));
  // Everything dealt and not chosen, the tenth included, is back.
  Names expected = {"caocao"};
  // Seven of the ten given generals were not taken, which with caocao makes a pile of eight.
  for (const std::string& g : given)
    if (std::find(generals.begin(), generals.end(), g) == generals.end()) expected.push_back(g);
  // Both lists are sorted because only the content of the pile matters, not the order in which
  // generals return to it.
  std::sort(pile.begin(), pile.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(pile, expected);
  // The kingdom chosen goes to its player's own views alone.
  auto lastKingdom = [&](int s) {
    Value out;
    // Each update carries the player's id, the property and its value. The loop keeps the last
    // one, as a kingdom may be sent more than once to the same client.
    for (const Value& v : received(t.connection(s), "PropertyUpdate"))
      if (v.at(0) == Value(1) && v.at(1) == Value("kingdom")) out = v.at(2);
    return out;
  };
  EXPECT_EQ(lastKingdom(1), Value(kingdoms[0]));
  // Seat 2 knows only wei, the first kingdom of dual, whichever one seat 1 ended up with.
  EXPECT_EQ(lastKingdom(2), Value("wei"));
}

// The first four of the pile, lvbu xuchu sunquan caocao, go to seat 1 and the next four to seat 2,
// and each offer is then sorted by kingdom. The last two, d2 and d4, are drawn without being
// offered.
TEST_F(AskHeroes, DealingDrawsFromThePileInHegemonyOrder) {
  QdTest t(options<>(2, Value::map({{"generalTimeout", 12}})));
  // Seat 1 answers nothing; seat 2 names an enabled general of a true name
  // it was offered.
  QdTest::setNextReplies(t.connection(2), {reply("ex__liubei,d1", "kingdom,shu")});
  Names pile;
  std::vector<std::pair<std::string, std::string>> heroes;
  play(t, [&](Room& room) {
    linkSeats(room);
    room.general_pile = {"lvbu", "xuchu",  "sunquan", "caocao", "godling",
                         "d1",   "liubei", "d3",      "d2",     "d4"};
    AskToChooseIniticalGeneralParams params{.needDeputy = true,
                                            .num = 4,
                                            .isHeg = true,
                                            .enabledKingdoms = {"wei", "shu", "wu", "qun"},
                                            .returnPile = false};
    for (Player* p : room.cardPlayers()) params.targets.push_back(p);
    room.asks().askToChooseIniticalGeneral(seat(room, 0), params);
    // The caller left lordNum unset, and the call writes the value it used back into the params.
    EXPECT_EQ(params.lordNum, 3);
    pile = room.general_pile;
    for (Player* p : room.cardPlayers()) heroes.emplace_back(p->general(), p->deputyGeneral());
  });
  // Sixteen asked for, all ten drawn, four offered to each, wei first, then
  // shu, wu, qun and the other kingdoms; without returnPile nothing goes
  // back.
  EXPECT_TRUE(pile.empty());
  const Value first = asked(t, 1, "CustomDialog")[0].get("component").get("model").get("prop");
  // Within one kingdom the drawn order is kept: xuchu was drawn before caocao, so he stays first.
  EXPECT_EQ(first.get("generals"), Value::list({"xuchu", "caocao", "sunquan", "lvbu"}));
  const Value second = asked(t, 2, "CustomDialog")[0].get("component").get("model").get("prop");
  // Here godling goes last, since god is not among the enabled kingdoms.
  EXPECT_EQ(second.get("generals"), Value::list({"d1", "liubei", "d3", "godling"}));
  // A deputy is needed, so two generals are asked for instead of one.
  EXPECT_EQ(first.get("choiceNum"), Value(2));
  EXPECT_EQ(first.get("hegemony"), Value(true));
  EXPECT_EQ(t.connection(1).requests()[0].timeout, 12);
  // Unanswered: the first general that pairs, with its first match.
  EXPECT_EQ(heroes[0], (std::pair<std::string, std::string>{"xuchu", "caocao"}));
  EXPECT_EQ(heroes[1], (std::pair<std::string, std::string>{"ex__liubei", "d1"}));
}

// The contradiction is found before any dialog goes out, so a wrong call leaves the clients
// untouched.
TEST_F(AskHeroes, DealingRefusesADeputyWithoutALord) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    AskToChooseIniticalGeneralParams params{.targets = {&seat(room, 0)}, .lordDeputy = "guanyu"};
    EXPECT_EQ(errorOf([&] { room.asks().askToChooseIniticalGeneral(seat(room, 0), params); }),
              "can't assign lordDeputy but left lordGeneral empty");
  });
  EXPECT_TRUE(t.connection(1).requests().empty());
}

TEST_F(AskHeroes, KingdomsOnlyForThoseWhoMayChoose) {
  {
    // Nobody may choose: nothing is sent.
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      linkSeats(room);
      for (Player* p : room.cardPlayers()) p->setGeneral("guanyu");
      room.asks().askToChooseKingdom();
    });
    for (int s = 1; s <= 3; ++s) EXPECT_TRUE(t.connection(s).requests().empty()) << s;
  }
  QdTest t(options<>(3));
  // A forged kingdom takes the first offered one.
  QdTest::setNextReplies(t.connection(1), {Value::list({"wu"})});
  QdTest::setNextReplies(t.connection(3), {Value::list({"shu"})});
  std::vector<std::string> kingdoms;
  play(t, [&](Room& room) {
    linkSeats(room);
    // The three seats cover the three situations: a general of two kingdoms, one of a single
    // kingdom who is not asked, and one whose kingdom is mapped to others.
    seat(room, 0).setGeneral("dual");
    seat(room, 0).setKingdom("wei");
    seat(room, 1).setGeneral("guanyu");
    seat(room, 1).setKingdom("shu");
    seat(room, 2).setGeneral("godling");
    seat(room, 2).setKingdom("god");
    room.asks().askToChooseKingdom();
    for (Player* p : room.cardPlayers()) kingdoms.push_back(p->kingdom());
  });
  EXPECT_EQ(kingdoms, (Names{"wei", "shu", "shu"}));
  EXPECT_TRUE(t.connection(2).requests().empty());
  const std::vector<Value> offers = asked(t, 1, "AskForChoices");
  ASSERT_EQ(offers.size(), 1u);
  // The first two lists are the choices open now and the full set; they are equal because nothing
  // is ruled out for dual.
  EXPECT_EQ(offers[0], Value::list({Value::list({"wei", "shu"}), Value::list({"wei", "shu"}),
                                    Value::list({1, 1}), false, "AskForKingdom",
                                    "#ChooseInitialKingdom", false, true}));
  // Seat 3's kingdom reaches his own views alone.
  auto kingdomUpdates = [&](int s) {
    size_t n = 0;
    for (const Value& v : received(t.connection(s), "PropertyUpdate"))
      if (v.at(0) == Value(3) && v.at(1) == Value("kingdom")) ++n;
    return n;
  };
  // Exactly one update, so the choice is not sent twice to its own player.
  EXPECT_EQ(kingdomUpdates(3), 1u);
  EXPECT_EQ(kingdomUpdates(2), 0u);
}

}  // namespace
}  // namespace qd::testing
