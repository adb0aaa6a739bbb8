// The room's requests for texts of a choice box, for one card of another
// player, and whether a skill is invoked: defaults, forced answers,
// fallbacks and the check of every reply against its offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

class AskChoiceTest : public RoomSceneTest {
 protected:
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // The payloads of the command that reached the connection.
  static std::vector<Value> asked(QdTest& t, int seatId, std::string_view command) {
    std::vector<Value> out;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) out.push_back(*decodeCbor(r.data));
    return out;
  }
};

using AskChoice = AskChoiceTest;
using AskPickCards = AskChoiceTest;

TEST_F(AskChoice, ChoiceByCancelable) {
  struct Case {
    std::optional<bool> cancelable;
    Value reply;  // nil: time-out
    Value offered;
    Texts results;  // any of these
  };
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
    QdTest t(options<>(3));
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    std::string got;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.askToChoice(
          seat(room, 0), {.choices = {"x", "y"}, .skill_name = "s", .cancelable = c.cancelable});
    });
    const std::vector<Value> payloads = asked(t, 1, "AskForChoices");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].asList().size(), 8u);
    EXPECT_EQ(payloads[0].asList()[0], c.offered);
    EXPECT_EQ(payloads[0].asList()[2], Value::list({1, 1}));
    EXPECT_EQ(payloads[0].asList()[7], Value(true));
    EXPECT_TRUE(std::find(c.results.begin(), c.results.end(), got) != c.results.end()) << got;
  }
}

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
    forced = room.askToChoices(seat(room, 0), params);
    EXPECT_TRUE(asked(t, 1, "AskForChoices").empty());
    params.cancelable.reset();
    declined = room.askToChoices(seat(room, 0), params);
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
    EXPECT_THROW(room.askToChoices(seat(room, 0), params), Error);
    params.max_num = 2;
    params.all_choices = Texts{"a", "b"};
    EXPECT_THROW(room.askToChoices(seat(room, 0), params), Error);
  });
}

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
    EXPECT_EQ(payloads[0].asList()[4], Value("trigger"));
    EXPECT_EQ(got, reply == Value::list({labels[1]}) ? labels[1] : labels[0]);
  }
}

TEST_F(AskChoice, SkillInvokeAnyNonEmptyReplyIsYes) {
  for (const auto& [reply, yes] : std::vector<std::pair<Value, bool>>{
           {Value("x"), true}, {Value(""), false}, {Value(), false}}) {
    SCOPED_TRACE(reply.toDebugString());
    QdTest t(options<>(3));
    if (!reply.isNil()) QdTest::setNextReplies(t.connection(1), {reply});
    bool got = !yes;
    play(t, [&](Room& room) {
      linkSeats(room);
      got = room.askToSkillInvoke(seat(room, 0), {.skill_name = "s", .prompt = "#p"});
    });
    EXPECT_EQ(got, yes);
    const std::vector<Value> payloads = asked(t, 1, "AskForSkillInvoke");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], Value::list({"s", "#p"}));
  }
}

// Seat 2 holds 1 2 3 in hand and 6 equipped; seat 3 holds nothing.
TEST_F(AskPickCards, ChooseCardAnswersAndFallbacks) {
  struct Case {
    int target;
    Value reply;  // nil: time-out
    std::vector<int> results;
  };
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
    int got = 0;
    int64_t targetId = 0;
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 1));
      place(room, CardArea::PlayerEquip, {6}, &seat(room, 1));
      place(room, CardArea::PlayerHand, {10}, &seat(room, 0));
      Player& target = seat(room, static_cast<size_t>(c.target));
      targetId = target.id;
      got = room.askToChooseCard(seat(room, 0),
                                 {.target = &target, .flag = Value("he"), .skill_name = "s"});
    });
    EXPECT_TRUE(std::find(c.results.begin(), c.results.end(), got) != c.results.end()) << got;
    const std::vector<Value> payloads = asked(t, 1, "AskForCardChosen");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0],
              Value::list({Value(targetId), Value("he"),
                           Value("#AskForChooseCard:" + std::to_string(targetId) + "::s")}));
  }
}

}  // namespace
}  // namespace qd::testing
