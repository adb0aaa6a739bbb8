// The room's requests for texts of a choice box, for one card of another
// player, and whether a skill is invoked: defaults, forced answers,
// fallbacks and the check of every reply against its offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovra/core/events/misc.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "packages/standard/aux_rules.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// Fixture behind both suites, which are aliases of it. Players are reached by a zero-based index
// and connections by a one-based id, so after linkSeats the player seat(room, 0) is asked over
// connection(1). The tests queue replies before play, run the asks inside it, and then compare the
// result with the decoded requests.
class AskChoiceTest : public RoomSceneTest {
 protected:
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // The payloads of the command that reached the connection.
  static std::vector<Value> asked(QdTest& t, int seatId, std::string_view command) {
    // Payloads stay in the order they were sent, so payloads[0] is the first ask. The vector holds
    // decoded values of what has been sent so far, which lets a test call this inside play to
    // prove that a forced answer sent nothing.
    std::vector<Value> out;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) out.push_back(*decodeCbor(r.data));
    return out;
  }
};

using AskChoice = AskChoiceTest;
using AskPickCards = AskChoiceTest;

// Shows how cancelable shapes both the offer and the fallback of a single choice. With true,
// "Cancel" is added to the offered texts and is the answer on a time-out. Unset offers only x and
// y and falls back to the first text, while false may fall back to either one.
TEST_F(AskChoice, ChoiceByCancelable) {
  struct Case {
    std::optional<bool> cancelable;
    Value reply;  // nil: time-out
    Value offered;
    Texts results;  // any of these
  };
  // In the last row both texts were offered, but two texts break the limit of exactly one. The
  // reply is therefore dropped as a whole and the fallback picks x or y.
  const std::vector<Case> cases = {
      {true, Value(), Value::list({"x", "y", "Cancel"}), {"Cancel"}},
      {std::nullopt, Value(), Value::list({"x", "y"}), {"x"}},
      {false, Value(), Value::list({"x", "y"}), {"x", "y"}},
      {true, Value::list({"y"}), Value::list({"x", "y", "Cancel"}), {"y"}},
      // A text nobody offered counts as no answer.
      {std::nullopt, Value::list({"z"}), Value::list({"x", "y"}), {"x"}},
      {false, Value::list({"x", "y"}), Value::list({"x", "y"}), {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered.toDebugString() + " " + c.reply.toDebugString());
    // A new QdTest for each case keeps the request count at one and leaves no queued reply over
    // from the case before.
    QdTest t(options<>(3));
    // For a nil reply nothing is queued, so the request runs into its time-out.
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    std::string got;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.asks().askToChoice(
          seat(room, 0), {.choices = {"x", "y"}, .skill_name = "s", .cancelable = c.cancelable});
    });
    const std::vector<Value> payloads = asked(t, 1, "AskForChoices");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].asList().size(), 8u);
    EXPECT_EQ(payloads[0].asList()[0], c.offered);
    // Entry 2 of the payload is the least and greatest number of texts, which is one and one for a
    // single choice.
    EXPECT_EQ(payloads[0].asList()[2], Value::list({1, 1}));
    EXPECT_EQ(payloads[0].asList()[7], Value(true));
    EXPECT_TRUE(std::find(c.results.begin(), c.results.end(), got) != c.results.end()) << got;
  }
}

// Two calls share one params object and one queued reply. The first has two choices, needs exactly
// two and cannot be declined, so it is answered without a request and the reply stays queued for
// the second.
TEST_F(AskChoice, ChoicesForcedAnswerAndOutsideText) {
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1), {Value::list({"a", "q"})});
  Texts forced, declined;
  std::optional<bool> written;
  play(t, [&](Room& room) {
    linkSeats(room);
    AskToChoicesParams params;
    params.choices = {"a", "b"};
    params.cancelable = false;
    params.min_num = 2;
    params.max_num = 2;
    forced = room.asks().askToChoices(seat(room, 0), params);
    EXPECT_TRUE(asked(t, 1, "AskForChoices").empty());
    // Without this reset the second call would be forced again. Unset is resolved to true and
    // written back into params. The reply {a, q} is then refused because of q, and the result is
    // empty instead of keeping the valid a.
    params.cancelable.reset();
    declined = room.asks().askToChoices(seat(room, 0), params);
    written = params.cancelable;
  });
  EXPECT_EQ(forced, (Texts{"a", "b"}));
  EXPECT_EQ(asked(t, 1, "AskForChoices").size(), 1u);
  EXPECT_EQ(declined, Texts{});
  EXPECT_EQ(written, std::optional<bool>(true));
}

TEST_F(AskChoice, ChoicesLimitErrorsRaise) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    AskToChoicesParams params;
    params.choices = {"a", "b", "c"};
    params.min_num = 2;
    params.max_num = 1;
    EXPECT_THROW(room.asks().askToChoices(seat(room, 0), params), Error);
    // The range must be valid again here, or the limits would raise once more and hide the check
    // under test. That check is on all_choices, which has a and b but lacks the offered c.
    params.max_num = 2;
    params.all_choices = Texts{"a", "b"};
    EXPECT_THROW(room.asks().askToChoices(seat(room, 0), params), Error);
  });
}

// The trigger chooser hands its labels to the choice box unchanged. A label from the offer is
// returned as it is, and "nope" falls back to the first label, as a choice with cancelable unset
// does.
TEST_F(AskChoice, TriggerPickAsksThroughTheChoiceBox) {
  const Texts labels = {"#skill_muti_trigger:::a:1", "#skill_muti_trigger:::b:1"};
  for (const Value& reply : {Value::list({labels[1]}), Value::list({"nope"})}) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {reply});
    std::string got;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.triggerChooser().askToChoice(seat(room, 0), labels, "trigger", "#choose-trigger");
    });
    const std::vector<Value> payloads = asked(t, 1, "AskForChoices");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].asList()[0], Value::list({labels[0], labels[1]}));
    // Entry 4 of the payload is the skill name, here the third argument of the call.
    EXPECT_EQ(payloads[0].asList()[4], Value("trigger"));
    EXPECT_EQ(got, reply == Value::list({labels[1]}) ? labels[1] : labels[0]);
  }
}

TEST_F(AskChoice, SkillInvokeAnyNonEmptyReplyIsYes) {
  // The text of the reply does not matter, only whether it is empty: "x" is a yes, while "" and a
  // time-out are both a no.
  for (const auto& [reply, yes] : std::vector<std::pair<Value, bool>>{
           {Value("x"), true}, {Value(""), false}, {Value(), false}}) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    if (!reply.isNil()) QdTest::setNextReplies(t.connection(1), {reply});
    // Starts as the opposite of the expected answer, so the test fails if the call never assigns
    // it.
    bool got = !yes;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.asks().askToSkillInvoke(seat(room, 0), {.skill_name = "s", .prompt = "#p"});
    });
    EXPECT_EQ(got, yes);
    const std::vector<Value> payloads = asked(t, 1, "AskForSkillInvoke");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], Value::list({"s", "#p"}));
  }
}

// Unlike the choice box, an unset cancelable means declinable here, and "Cancel" is not added to
// the offered list. A time-out or an unknown text such as z still gives the first option when the
// box is declinable, and either option when it is not.
TEST_F(AskChoice, OptionByCancelable) {
  struct Case {
    std::optional<bool> cancelable;
    Value reply;    // nil: time-out
    Texts results;  // any of these
  };
  const std::vector<Case> cases = {
      {std::nullopt, Value(), {"x"}},
      {false, Value(), {"x", "y"}},
      {true, Value::list({"y"}), {"y"}},
      // Not offered, yet a declinable box accepts it.
      {std::nullopt, Value::list({"Cancel"}), {"Cancel"}},
      {false, Value::list({"Cancel"}), {"x", "y"}},
      {true, Value::list({"z"}), {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.toDebugString());
    QdTest t(options<>(3));
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    std::string got;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.asks().askToOption(
          seat(room, 0), {.options = {"x", "y"}, .skill_name = "s", .cancelable = c.cancelable});
    });
    const std::vector<Value> payloads = asked(t, 1, "AskForOptions");
    ASSERT_EQ(payloads.size(), 1u);
    // The entries are the offered texts, the full list, the limits, whether the box may be
    // declined, the skill name, the prompt and the single flag. The full list was not set, so it
    // equals the offered one.
    EXPECT_EQ(payloads[0],
              Value::list({Value::list({"x", "y"}), Value::list({"x", "y"}), Value::list({1, 1}),
                           c.cancelable.value_or(true), "s", "", true}));
    EXPECT_TRUE(std::find(c.results.begin(), c.results.end(), got) != c.results.end()) << got;
  }
}

// Four calls reuse one params object, so the order matters. The first is forced and sends nothing,
// the next two use up the two queued replies, and the last raises before a request goes out, which
// leaves two payloads.
TEST_F(AskChoice, OptionsForcedAnswerDefaultsAndOutsideText) {
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1), {Value::list({"b", "Cancel"}), Value::list({"q"})});
  Texts forced, answered, outside;
  // Declared outside play because the call fills in cancelable and all_options, and both are read
  // after the run.
  AskToOptionsParams params;
  play(t, [&](Room& room) {
    linkSeats(room);
    params.options = {"a", "b"};
    params.min_num = 2;
    params.max_num = 2;
    // Unset counts as not declinable here.
    forced = room.asks().askToOptions(seat(room, 0), params);
    EXPECT_TRUE(asked(t, 1, "AskForOptions").empty());
    // The forced path leaves cancelable unset. The next call, which does send a box, is the one
    // that turns it into true.
    EXPECT_FALSE(params.cancelable);
    // A range of one to two out of two options leaves a real decision, so the box is now sent.
    params.min_num = 1;
    answered = room.asks().askToOptions(seat(room, 0), params);
    outside = room.asks().askToOptions(seat(room, 0), params);
    // A greatest number of 0 lies below the least number of 1, which raises.
    params.max_num = 0;
    EXPECT_THROW(room.asks().askToOptions(seat(room, 0), params), Error);
  });
  EXPECT_EQ(forced, (Texts{"a", "b"}));
  // "Cancel" was not offered but counts as a valid text in a declinable box, and the two texts fit
  // the limit of two. The later reply {q} gives an empty result.
  EXPECT_EQ(answered, (Texts{"b", "Cancel"}));
  EXPECT_EQ(outside, Texts{});
  EXPECT_EQ(params.cancelable, std::optional<bool>(true));
  EXPECT_EQ(params.all_options, (Texts{"a", "b"}));
  // Without single set the payload ends at the prompt.
  const std::vector<Value> payloads = asked(t, 1, "AskForOptions");
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0], Value::list({Value::list({"a", "b"}), Value::list({"a", "b"}),
                                      Value::list({1, 2}), true, "", ""}));
}

// Seats 1 to 3 with the lists [a, b], [c, d] and [e].
TEST_F(AskChoice, JointChoiceAndOptionEachPlayerHisOwnList) {
  // Lists are matched to players by position, so there must be one for each player. The last has a
  // single text, which makes the fallback of seat 3 certain to be "e".
  const std::vector<Texts> lists = {{"a", "b"}, {"c", "d"}, {"e"}};
  struct Case {
    std::string_view command;
    // Replies of seats 1 and 2 (nil: time-out); seat 3 times out.
    Value reply1, reply2;
    // Seat 1's answer, any of these.
    Texts first;
  };
  // In the third row seat 1 sends "c" from seat 2's list and seat 2 sends two texts where one is
  // allowed, so both fall back to a text of their own list. In the fourth row both replies are
  // valid and are kept.
  const std::vector<Case> cases = {
      {"AskForChoices", Value(), Value(), {"a", "b"}},
      {"AskForOptions", Value(), Value(), {"a", "b"}},
      // A text of another player's list, and one too many.
      {"AskForChoices", Value::list({"c"}), Value::list({"c", "d"}), {"a", "b"}},
      {"AskForOptions", Value::list({"b"}), Value::list({"d"}), {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.reply1.toDebugString());
    QdTest t(options<>(3));
    if (!c.reply1.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply1});
    if (!c.reply2.isNil()) QdTest::setNextReplies(t.connection(2), {c.reply2});
    PlayerMap<std::string> got;
    std::vector<Player*> players;
    play(t, [&](Room& room) {
      linkSeats(room);
      players = {&seat(room, 0), &seat(room, 1), &seat(room, 2)};
      AskToJointTextsBase base{.players = players, .skill_name = "j", .send_log = true};
      if (c.command == "AskForChoices") {
        AskToJointChoiceParams params{base};
        params.choices = lists;
        got = room.asks().askToJointChoice(seat(room, 0), params);
        // One list for three players raises. It does so before any request or log is sent, since
        // the counts below still expect one payload for each seat and three logs.
        params.choices = std::vector<Texts>{{"a"}};
        EXPECT_THROW(room.asks().askToJointChoice(seat(room, 0), params), Error);
      } else {
        AskToJointOptionParams params{base};
        params.options = lists;
        got = room.asks().askToJointOption(seat(room, 0), params);
      }
    });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(std::find(c.first.begin(), c.first.end(), *got.find(players[0])) != c.first.end())
        << *got.find(players[0]);
    EXPECT_TRUE(*got.find(players[1]) == "c" || *got.find(players[1]) == "d");
    // Only this reply of seat 2 is valid, so only here is its exact answer known. In the other
    // cases it may be c or d.
    if (c.reply2 == Value::list({"d"})) {
      EXPECT_EQ(*got.find(players[1]), "d");
    }
    EXPECT_EQ(*got.find(players[2]), "e");
    for (int id = 1; id <= 3; ++id) {
      const std::vector<Value> payloads = asked(t, id, c.command);
      ASSERT_EQ(payloads.size(), 1u) << id;
      Value own = Value::list();
      for (const std::string& text : lists[static_cast<size_t>(id - 1)])
        own.asList().push_back(Value(text));
      Value expected = Value::list({own, own, Value::list({1, 1}), false, "j", "AskForChoice"});
      // The choice payload has one more entry than the option payload, a false just before the
      // closing true. The prompt is "AskForChoice" for both commands.
      if (c.command == "AskForChoices") expected.asList().push_back(Value(false));
      expected.asList().push_back(Value(true));
      EXPECT_EQ(payloads[0], expected) << id;
    }
    // The logs are read from seat 2's connection although they tell of the others' answers too.
    // There is one for each player, in the order of the players list.
    const std::vector<Value> logs = logsOf(t.connection(2), "#Choice");
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].get("from"), Value(players[0]->id()));
    EXPECT_EQ(logs[0].get("arg"), Value(*got.find(players[0])));
    EXPECT_EQ(logs[2].get("toast"), Value(true));
  }
}

// A skill of the engine that seat 1 only pretends to hold, offered by the
// trigger pick in a multi-trigger label or by its name.
TEST_F(AskChoice, TriggerPickHidesTheFocusForAFakeSkill) {
  SkillSkeleton skeleton("pretend");
  engine.skills["pretend"] = skeleton.createSkill();
  struct Case {
    std::string_view command;
    std::string skillName;
    bool fake;
    // The MoveFocus every seat receives: seats and text.
    Value focus;
  };
  // With a fake skill among the labels the text of the focus is emptied. The choice box also moves
  // the focus to all three seats, so it no longer shows who is choosing, while the option box
  // keeps it on seat 1. Without the fake skill, or under a skill name other than "trigger", the
  // focus is the plain one.
  const std::vector<Case> cases = {
      {"AskForChoices", "trigger", true, Value::list({Value::list({1, 2, 3}), ""})},
      {"AskForOptions", "trigger", true, Value::list({Value::list({1}), ""})},
      {"AskForChoices", "trigger", false, Value::list({Value::list({1}), "trigger"})},
      {"AskForOptions", "other", true, Value::list({Value::list({1}), "other"})},
  };
  // One label naming the fake skill is enough; "plain" names no skill of this test.
  const Texts labels = {"#skill_muti_trigger:::pretend:2", "plain"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.skillName + (c.fake ? " fake" : ""));
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      linkSeats(room);
      if (c.fake) seat(room, 0).addFakeSkill("pretend");
      if (c.command == "AskForChoices") {
        AskToChoicesParams params;
        params.choices = labels;
        params.skill_name = c.skillName;
        room.asks().askToChoices(seat(room, 0), params);
      } else {
        AskToOptionsParams params;
        params.options = labels;
        params.skill_name = c.skillName;
        room.asks().askToOptions(seat(room, 0), params);
      }
    });
    ASSERT_EQ(asked(t, 1, c.command).size(), 1u);
    for (int id = 1; id <= 3; ++id) {
      // Only the latest MoveFocus counts, and only its seats and text are compared; further
      // entries are left out.
      const Value focus = last(t.connection(id), "MoveFocus");
      ASSERT_TRUE(focus.isList()) << id;
      EXPECT_EQ(Value::list({focus.at(0), focus.at(1)}), c.focus) << id;
    }
  }
}

// Effects at one timing point for their own seat, each logging its name
// when it acts; the cost asks the player unless the effect is forced.
class Logged : public TypedTriggerSkill {
 public:
  // The log is held by reference, so it must outlive the skill. Several effects may share one log,
  // and its order is then the order in which they acted.
  Logged(std::string name, std::vector<std::string>& log, bool forced)
      : TypedTriggerSkill(std::move(name), GamePrepared()), log_(log), forced_(forced) {}
  // Comparing addresses limits the effect to the seat the event is aimed at, so triggering for
  // seat 1 gives the other two nothing to act on.
  bool triggerable(TriggerCall& call) const override { return call.target == &call.player; }
  // When forced, the base cost is not called, so no AskForSkillInvoke is sent.
  bool cost(TriggerCall& call) const override { return forced_ || TypedTriggerSkill::cost(call); }
  bool effect(TriggerCall&) const override {
    log_.push_back(name);
    return false;
  }

 private:
  std::vector<std::string>& log_;
  bool forced_;
};

// Two forced effects compete at one timing point. Answering "second" gives the order second,
// first. "third" was not offered and a time-out gives no answer, so both fall back to the first
// effect.
TEST_F(AskChoice, TriggerDispatchAsksWhichSkillActsFirst) {
  for (const auto& [reply, order] :
       std::vector<std::pair<Value, Texts>>{{Value::list({"second"}), {"second", "first"}},
                                            {Value::list({"third"}), {"first", "second"}},
                                            {Value(), {"first", "second"}}}) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    if (!reply.isNil()) QdTest::setNextReplies(t.connection(1), {reply});
    Texts log;
    Logged first("first", log, true), second("second", log, true);
    play(t, [&](Room& room) {
      linkSeats(room);
      room.logic->addTriggerSkill(&first);
      room.logic->addTriggerSkill(&second);
      room.flow().trigger(GamePrepared(), &seat(room, 0));
    });
    EXPECT_EQ(log, order);
    // Once one has acted the other is alone and acts unasked.
    const std::vector<Value> payloads = asked(t, 1, "AskForChoices");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].at(0), Value::list({"first", "second"}));
    EXPECT_EQ(payloads[0].at(4), Value("trigger"));
    EXPECT_EQ(payloads[0].at(5), Value("#choose-trigger"));
  }
}

// A single unforced effect needs no choice box and goes straight to the cost, which asks whether
// the skill is invoked. The effect is logged only after a non-empty reply.
TEST_F(AskChoice, TriggerCostAsksWhetherTheSkillIsInvoked) {
  for (const auto& [reply, acts] : std::vector<std::pair<Value, bool>>{
           {Value("1"), true}, {Value(""), false}, {Value(), false}}) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    if (!reply.isNil()) QdTest::setNextReplies(t.connection(1), {reply});
    Texts log;
    Logged asking("asking", log, false);
    play(t, [&](Room& room) {
      linkSeats(room);
      room.logic->addTriggerSkill(&asking);
      room.flow().trigger(GamePrepared(), &seat(room, 0));
    });
    EXPECT_EQ(log, acts ? Texts{"asking"} : Texts{});
    EXPECT_EQ(asked(t, 1, "AskForSkillInvoke"), std::vector<Value>{Value::list({"asking", ""})});
  }
}

// Seat 2 holds 1 2 3 in hand and 6 equipped; seat 3 holds nothing.
TEST_F(AskPickCards, ChooseCardAnswersAndFallbacks) {
  struct Case {
    // A zero-based seat index, so 2 is seat 3 with no cards and 1 is seat 2.
    int target;
    Value reply;  // nil: time-out
    std::vector<int> results;
  };
  // With nothing to take the result is -1, although the request is still sent. As a reply, -1
  // means some unseen hand card and becomes 1, 2 or 3. An equipped card can be named by its id.
  const std::vector<Case> cases = {
      {2, Value(), {-1}},
      {1, Value(int64_t{-1}), {1, 2, 3}},
      {1, Value(int64_t{6}), {6}},
      // An id the target never offered: a random candidate.
      {1, Value(int64_t{10}), {1, 2, 3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.toDebugString());
    QdTest t(options<>(3));
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    // Zero is in none of the expected lists, so a call that assigned nothing would be noticed.
    int got = 0;
    int64_t targetId = 0;
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 1));
      place(room, CardArea::PlayerEquip, {6}, &seat(room, 1));
      // Card 10 lies in the chooser's own hand, so the refused id is that of a real card which the
      // target does not hold.
      place(room, CardArea::PlayerHand, {10}, &seat(room, 0));
      Player& target = seat(room, static_cast<size_t>(c.target));
      targetId = target.id();
      got = room.asks().askToChooseCard(
          seat(room, 0), {.target = &target, .flag = Value("he"), .skill_name = "s"});
    });
    EXPECT_TRUE(std::find(c.results.begin(), c.results.end(), got) != c.results.end()) << got;
    const std::vector<Value> payloads = asked(t, 1, "AskForCardChosen");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0],
              Value::list({Value(targetId), Value("he"),
                           Value("#AskForChooseCard:" + std::to_string(targetId) + "::s")}));
  }
}

// A picking method of any distinct offered ids, `min` to `max` of them, its
// default the first offered id of the first pile.
void installCountMethod(Engine& engine, const std::string& name) {
  // A method already registered under this name is kept, so repeated calls change nothing.
  if (engine.poxi_methods.contains(name)) return;
  // A missing limit reads as 0, so without "max" only an empty pick would be feasible.
  auto count = [](const Value& extra, const char* key) { return extra.get(key).intOr(0); };
  // The method itself checks only the number of picks. Refusing a repeated id such as {4, 4} or an
  // unoffered one such as {9} is left to the room.
  engine.poxi_methods[name] = PoxiSpec{
      .name = name,
      .card_filter = [](int, std::span<const int>, const Value&, const Value&) { return true; },
      .feasible =
          [count](std::span<const int> picked, const Value&, const Value& extra) {
            const auto n = static_cast<int64_t>(picked.size());
            return count(extra, "min") <= n && n <= count(extra, "max");
          },
      .default_choice =
          [](const Value& data, const Value&) {
            // The data is a list of piles, each a name followed by its ids, so this path reads the
            // first pile, its id list and then the first id.
            return std::vector<int>{static_cast<int>(data.at(0).at(1).at(0).intOr(0))};
          }};
}

std::vector<int> idsIn(const Value& list) {
  std::vector<int> out;
  for (const Value& v : list.asList()) out.push_back(static_cast<int>(v.asInt()));
  return out;
}

// Pile "a" holds 1 2 3 face down and 4; pile "b" holds 6 and 5 face down.
TEST_F(AskPickCards, PoxiSendsFaceDownCardsAsShuffledHoles) {
  installCountMethod(engine, "t_pick");
  // Answered [-1, 4, -1]; every other reply is refused or missing and
  // takes the default: a card twice, more face-down picks than offered, an
  // unoffered id, too many cards.
  const std::vector<Value> replies = {Value::list({-1, 4, -1}), Value(),
                                      Value::list({4, 4}),      Value::list({-1, -1, -1, -1, -1}),
                                      Value::list({9}),         Value::list({4, 6, -1, -1})};
  for (const Value& reply : replies) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    if (!reply.isNil()) QdTest::setNextReplies(t.connection(1), {reply});
    std::vector<int> got;
    Value realA, realB;
    play(t, [&](Room& room) {
      linkSeats(room);
      // visible_data is keyed by the card id as text. An id marked false is sent face down, while
      // 6 has no entry and is sent as itself.
      AskToPoxiParams params{
          .poxi_type = "t_pick",
          .data = Value::list({Value::list({"a", Value::list({1, 2, 3, 4})}),
                               Value::list({"b", Value::list({6, 5})})}),
          .extra_data = Value::map(
              {{"min", 1},
               {"max", 3},
               {"visible_data",
                Value::map(
                    {{"1", false}, {"2", false}, {"3", false}, {"5", false}, {"4", true}})}})};
      got = room.asks().askToPoxi(seat(room, 0), params);
      // The call rewrites params.data with the shuffled order, so the real piles have to be read
      // after it.
      realA = params.data.at(0).at(1);
      realB = params.data.at(1).at(1);
    });
    std::vector<int> a = idsIn(realA);
    // Face-down cards are shuffled only among their own places. Card 4 is visible and keeps index
    // 3, so just the first three ids are sorted before the comparison.
    EXPECT_EQ(a[3], 4);
    std::sort(a.begin(), a.begin() + 3);
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(realB, Value::list({6, 5}));  // one face-down card keeps its place
    const std::vector<Value> payloads = asked(t, 1, "AskForPoxi");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].get("data"),
              Value::list({Value::list({"a", Value::list({-1, -1, -1, 4})}),
                           Value::list({"b", Value::list({6, -1})})}));
    // The entries for 1, 2, 3 and 5 would name the hidden cards, so a single "-1" entry replaces
    // them.
    EXPECT_EQ(payloads[0].get("extra_data").get("visible_data"),
              Value::map({{"4", true}, {"-1", false}}));
    EXPECT_EQ(payloads[0].get("cancelable"), Value(true));
    if (reply != replies[0]) {
      // The default takes the first id of the shuffled pile, which may be 1, 2 or 3, so the
      // expected value is read from the real order.
      EXPECT_EQ(got, std::vector<int>{idsIn(realA)[0]});
      continue;
    }
    // Each -1 became a distinct face-down card; the shown pick stays.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], 4);
    EXPECT_NE(got[0], got[2]);
    // Card 5 is possible as well, because a -1 is not tied to a pile and may stand for a face-down
    // card of either one.
    for (int id : {got[0], got[2]}) EXPECT_TRUE(id == 1 || id == 2 || id == 3 || id == 5) << id;
  }
}

// Seat 2 holds 1 2 3 in hand and 6 equipped; the chooser sees none of the
// hand.
TEST_F(AskPickCards, ChooseCardsForcedAndFaceDownAnswers) {
  // The card chooser looks up its picking method under this name, so it must be registered before
  // the ask.
  installCountMethod(engine, "AskForCardsChosen");
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1), {Value::list({-1, 6, -1})});
  std::vector<int> forced, got;
  play(t, [&](Room& room) {
    linkSeats(room);
    place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 1));
    place(room, CardArea::PlayerEquip, {6}, &seat(room, 1));
    // Needing four out of exactly four cards leaves nothing to decide. The answer comes without a
    // request, and the queued reply is kept for the next call, which asks for three of the four.
    forced = room.asks().askToChooseCards(
        seat(room, 0), {{.target = &seat(room, 1), .flag = Value("he"), .skill_name = "s"}, 4, 4});
    EXPECT_TRUE(asked(t, 1, "AskForPoxi").empty());
    got = room.asks().askToChooseCards(
        seat(room, 0), {{.target = &seat(room, 1), .flag = Value("he"), .skill_name = "s"}, 3, 3});
  });
  EXPECT_EQ(forced, (std::vector<int>{1, 2, 3, 6}));
  ASSERT_EQ(got.size(), 3u);
  // The reply was {-1, 6, -1}, yet 6 comes first: shown cards lead the result and the drawn hand
  // cards follow. The plain poxi ask instead keeps each pick at its place.
  EXPECT_EQ(got[0], 6);
  EXPECT_NE(got[1], got[2]);
  for (int id : {got[1], got[2]}) EXPECT_TRUE(id >= 1 && id <= 3) << id;
  const std::vector<Value> payloads = asked(t, 1, "AskForPoxi");
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0].get("type"), Value("AskForCardsChosen"));
  EXPECT_EQ(payloads[0].get("data"), Value::list({Value::list({"$Hand", Value::list({-1, -1, -1})}),
                                                  Value::list({"$Equip", Value::list({6})})}));
}

// The same over the standard picking method. Seat 2 holds 1 2 3 in hand
// (unseen by the chooser), 6 equipped and 5 in the judge area.
TEST_F(AskPickCards, ChooseCardsThroughTheStandardMethod) {
  standard::registerPoxiMethods(engine);
  struct Case {
    std::string what;
    int min, max;
    std::string pattern;
    Value reply;  // nil: time-out
    // The ids returned: `fixed` in order, then `drawn` distinct hand cards.
    std::vector<int> fixed;
    size_t drawn;
  };
  // In the second row card 1 is in the hand but was offered only as -1, so the whole reply is
  // refused, 6 included, and the default supplies the least number of cards. In the fourth row a
  // face-down card cannot match the pattern, yet the default still gives a hand card.
  const std::vector<Case> cases = {
      {"a face-down and a shown card", 1, 2, "", Value::list({6, -1}), {6}, 1},
      {"a hand card named by its id is not offered", 1, 2, "", Value::list({6, 1}), {}, 1},
      {"time-out: the default takes from the first pile", 2, 2, "", Value(), {}, 2},
      {"a pattern leaves face-down cards out", 1, 1, "crossbow", Value::list({-1}), {}, 1},
      {"a pattern's match", 1, 1, "crossbow", Value::list({6}), {6}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    std::vector<int> got;
    int64_t targetId = 0;
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 1));
      place(room, CardArea::PlayerEquip, {6}, &seat(room, 1));
      place(room, CardArea::PlayerJudge, {5}, &seat(room, 1));
      targetId = seat(room, 1).id();
      AskToChooseCardsParams params{
          {.target = &seat(room, 1), .flag = Value("hej"), .skill_name = "s"}, c.min, c.max};
      params.pattern = c.pattern;
      got = room.asks().askToChooseCards(seat(room, 0), params);
    });
    // Must stop the test on a mismatch, since the iterators below rely on the result having at
    // least as many ids as fixed.
    ASSERT_EQ(got.size(), c.fixed.size() + c.drawn);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<long>(c.fixed.size())),
              c.fixed);
    std::vector<int> drawn(got.begin() + static_cast<long>(c.fixed.size()), got.end());
    std::sort(drawn.begin(), drawn.end());
    // After sorting, equal ids would be neighbours, so finding no adjacent pair proves that no
    // card was drawn twice.
    EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());
    for (int id : drawn) EXPECT_TRUE(id >= 1 && id <= 3) << id;
    const std::vector<Value> payloads = asked(t, 1, "AskForPoxi");
    ASSERT_EQ(payloads.size(), 1u);
    // The piles are the same in each case: a pattern limits what may be picked but does not thin
    // out what is sent.
    EXPECT_EQ(payloads[0].get("data"),
              Value::list({Value::list({"$Hand", Value::list({-1, -1, -1})}),
                           Value::list({"$Equip", Value::list({6})}),
                           Value::list({"$Judge", Value::list({5})})}));
    EXPECT_EQ(payloads[0].get("extra_data").get("to"), Value(targetId));
  }
}

}  // namespace
}  // namespace qd::testing
