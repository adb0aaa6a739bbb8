// The room's requests to arrange cards in rows, to put looked-at cards back
// on the draw pile and to exchange cards between piles: the defaults, the
// draw-pile places, and the check that no reply moves a card that was not
// offered or leaves an offered one out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

// The arrange, draw-pile and exchange requests go out under this one command, so the same filter
// counts the requests of every test below.
constexpr std::string_view kArrange = "AskForArrangeCards";

// Each test scripts the replies of a connection, runs the room's ask inside play, and afterwards
// reads what was sent and what was logged. Where no reply is scripted, the ask falls back on its
// default.
class AskArrangeTest : public RoomSceneTest {
 protected:
  // Counts from zero, while connections are looked up by player id from 1: seat(room, 0) is asked
  // through t.connection(1).
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // The payloads of the arrangement requests that reached the seat.
  static std::vector<Value> asked(QdTest& t, int seatId) {
    // Keeps the order in which the requests were sent, so index 0 belongs to the first ask of a
    // test.
    std::vector<Value> out;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == kArrange) out.push_back(*decodeCbor(r.data));
    return out;
  }
  // A refused reply leaves one warning and a fair one leaves none, so the number of entries tells
  // how many replies were turned down.
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }
};
using AskArrange = AskArrangeTest;

// No reply is scripted, so what comes back is built from the card map and the two limits alone.
TEST_F(AskArrange, UnansweredRowsRebuildToTheirBounds) {
  struct Case {
    const char* what;
    Value cardMap;
    std::vector<int> minLimit, maxLimit;
    CardRows expected;
  };
  // First case, traced: row 2 needs two cards and takes 3 and 4 from the end of the flat list. Row
  // 1 then holds 1 and 2 but has room for one, so 2 is pushed behind them, giving {1} and {3, 4,
  // 2}. In the second case row 1 has room for three, so 2 stays where it is.
  const Case kCases[] = {
      {"the second row takes its minimum, then row 1's excess",
       Value::list({1, 2, 3, 4}),
       {0, 2},
       {1, 3},
       {{1}, {3, 4, 2}}},
      {"row 1 within its capacity keeps the rest",
       Value::list({1, 2, 3, 4}),
       {0, 2},
       {3, 3},
       {{1, 2}, {3, 4}}},
      {"rows that hold their minimums come back as sent",
       Value::list({Value::list({1, 2}), Value::list({3})}),
       {0, 1},
       {2, 2},
       {{1, 2}, {3}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new game for each case keeps the request count below at one per case.
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      AskToArrangeCardsParams params{
          .card_map = c.cardMap, .max_limit = c.maxLimit, .min_limit = c.minLimit};
      EXPECT_EQ(room.asks().askToArrangeCards(seat(room, 0), params), c.expected);
    });
    // The request does go out; the default steps in after the ask, not instead of it.
    ASSERT_EQ(asked(t, 1).size(), 1u);
  }
}

TEST_F(AskArrange, PayloadNamesDefaultsAndCancel) {
  QdTest t(options<>(2));
  // The card map mixes lists of ids with texts. Two id rows meet three minimums, so a third, empty
  // row is expected in the payload.
  AskToArrangeCardsParams named{
      .card_map = Value::list({Value::list({1, 2}), Value::list({3}), "pileA", "pileB"}),
      .min_limit = std::vector<int>{0, 0, 0},
      .skill_name = "sk"};
  // A flat list of ids stands for one row. Neither limits nor names are given, so the ask has to
  // fill them in.
  AskToArrangeCardsParams plain{
      .card_map = Value::list({4, 5}), .pattern = "slash", .skill_name = "sk"};
  play(t, [&](Room& room) {
    room.asks().askToArrangeCards(seat(room, 0), named);
    room.asks().askToArrangeCards(seat(room, 0), plain);
  });
  // Read after play has ended; sent[0] belongs to the named call and sent[1] to the plain one.
  const std::vector<Value> sent = asked(t, 1);
  ASSERT_EQ(sent.size(), 2u);
  // Texts of the map name the rows; an empty row is appended per minimum.
  EXPECT_EQ(sent[0].get("names"), Value::list({"pileA", "pileB"}));
  EXPECT_EQ(sent[0].get("cards"),
            Value::list({Value::list({1, 2}), Value::list({3}), Value::list()}));
  // Without a max_limit the capacities are the lengths of the rows as given, 2 and 1. The appended
  // third row gets no entry, although limits has one for it.
  EXPECT_EQ(sent[0].get("capacities"), Value::list({2, 1}));
  EXPECT_EQ(sent[0].get("limits"), Value::list({0, 0, 0}));
  EXPECT_EQ(sent[0].get("size"), Value(7));
  // Neither a pattern nor a cancelable flag was given, and the request then may not be cancelled.
  EXPECT_EQ(sent[0].get("cancelable"), Value(false));
  // One plain row: the skill's name and "toObtain"; a pattern makes it
  // cancelable; the caller's record holds the defaults.
  EXPECT_EQ(sent[1].get("names"), Value::list({"sk", "toObtain"}));
  // Two cards in two rows: each row may hold both, so any split of them fits.
  EXPECT_EQ(sent[1].get("capacities"), Value::list({2, 2}));
  EXPECT_EQ(sent[1].get("cancelable"), Value(true));
  // The ask writes its defaults into the params it is handed, which is why plain is not const. A
  // caller that reuses the record finds these values already set.
  EXPECT_EQ(plain.min_limit, (std::vector<int>{0, 0}));
  EXPECT_EQ(plain.names, (std::vector<std::string>{"sk", "toObtain"}));
}

TEST_F(AskArrange, GuanxingUnansweredPlacesAndSkip) {
  // Five cards that may only go beneath: all at the bottom, in order.
  {
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      place(room, CardArea::DrawPile, {1, 2, 3, 4, 5, 6, 7});
      // Only the top is limited, to nothing. The bottom has no limit of its own and so takes all
      // five cards.
      AskToGuanxingParams params{.cards = {1, 2, 3, 4, 5}, .top_limit = std::pair{0, 0}};
      const GuanxingResult got = room.asks().askToGuanxing(seat(room, 0), params);
      EXPECT_EQ(got.top, std::vector<int>{});
      EXPECT_EQ(got.bottom, (std::vector<int>{1, 2, 3, 4, 5}));
      // The front of the list is the top of the pile. Cards 1 to 5 leave the front and join behind
      // 6 and 7 in the order they were looked at.
      EXPECT_EQ(room.cards().draw_pile(), (std::vector<int>{6, 7, 1, 2, 3, 4, 5}));
      room.cards().checkCardPlaces();
    });
    ASSERT_EQ(asked(t, 1).size(), 1u);
    // A top that can hold nothing is not offered as a row, so its name is dropped from the payload
    // as well.
    EXPECT_EQ(asked(t, 1)[0].get("names"), Value::list({"Bottom"}));
  }
  // Three with the defaults: back on top in their order, the first drawn next.
  {
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      place(room, CardArea::DrawPile, {1, 2, 3, 4});
      // With no limits on either side the default keeps every card on top.
      AskToGuanxingParams params{.cards = {1, 2, 3}};
      const GuanxingResult got = room.asks().askToGuanxing(seat(room, 0), params);
      EXPECT_EQ(got.top, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(got.bottom, std::vector<int>{});
      EXPECT_EQ(room.cards().draw_pile(), (std::vector<int>{1, 2, 3, 4}));
      // Drawing one card proves which end of the list is the top: card 1 comes off first.
      EXPECT_EQ(room.drawCards(seat(room, 0), 1), std::vector<int>{1});
      room.cards().checkCardPlaces();
    });
    const Value sent = asked(t, 1)[0];
    EXPECT_EQ(sent.get("names"), Value::list({"Top", "Bottom"}));
    EXPECT_EQ(sent.get("is_free"), Value(true));
    EXPECT_EQ(sent.get("size"), Value(3));
  }
  // Skip: the player's split comes back and nothing moves.
  {
    QdTest t(options<>(2));
    // The first list of a reply is the top and the second the bottom. Replies must be queued
    // before the ask runs.
    QdTest::setNextReplies(t.connection(1), {Value::list({Value::list({3}), Value::list({1, 2})})});
    play(t, [&](Room& room) {
      place(room, CardArea::DrawPile, {1, 2, 3, 4});
      AskToGuanxingParams params{.cards = {1, 2, 3}, .skip = true};
      const GuanxingResult got = room.asks().askToGuanxing(seat(room, 0), params);
      EXPECT_EQ(got.top, std::vector<int>{3});
      EXPECT_EQ(got.bottom, (std::vector<int>{1, 2}));
      // Without skip this split would have put 3 in front and 1 and 2 at the back. With it the
      // caller gets the split and does any moving itself.
      EXPECT_EQ(room.cards().draw_pile(), (std::vector<int>{1, 2, 3, 4}));
    });
  }
}

// Limits and names are checked before the request is sent, so a wrong call leaves neither a
// request nor a changed pile.
TEST_F(AskArrange, GuanxingLimitErrorsBeforeAnythingMoves) {
  using Limit = std::optional<std::pair<int, int>>;
  // A pair holds the minimum and the maximum for one side; an empty optional means that the side
  // was given no limit.
  struct Case {
    Limit top, bottom;
    std::vector<std::string> names;
    const char* error;
  };
  const std::vector<std::string> kNames{"Top", "Bottom"};
  // The two cases of too little space fail for opposite reasons with three cards. Limits of 2 to 3
  // on both sides demand at least four cards, while 0 to 1 on both sides have room for two at
  // most. Both end in the same text.
  const Case kCases[] = {
      {std::pair{-1, 2}, {}, kNames, "limits error: The lower limit should be greater than 0"},
      {{}, std::pair{0, -1}, kNames, "limits error: The lower limit should be greater than 0"},
      {std::pair{3, 2},
       {},
       kNames,
       "limits error: The lower limit should be less than the upper limit"},
      {std::pair{2, 3}, std::pair{2, 3}, kNames, "limits Error: No enough space"},
      {std::pair{0, 1}, std::pair{0, 1}, kNames, "limits Error: No enough space"},
      {{}, {}, {}, "area_names error: Should have elements"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      place(room, CardArea::DrawPile, {1, 2, 3});
      AskToGuanxingParams params{
          .cards = {1, 2, 3}, .top_limit = c.top, .bottom_limit = c.bottom, .area_names = c.names};
      try {
        room.asks().askToGuanxing(seat(room, 0), params);
        // Records the failure without leaving the block, so the pile is still checked below.
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
      EXPECT_EQ(room.cards().draw_pile(), (std::vector<int>{1, 2, 3}));
    });
    // The count is read per case from a new game, so a request from one case cannot hide in
    // another.
    EXPECT_EQ(asked(t, 1).size(), 0u);
  }
}

// A reply is accepted as a whole or not at all: one wrong card or row brings back the default
// split, not a repaired version of the reply.
TEST_F(AskArrange, ForgedGuanxingRepliesTakeTheDefault) {
  struct Case {
    const char* what;
    Value reply;
    const char* reason;
  };
  // The reason is a piece of the expected warning, which shows that the reply was refused by the
  // check meant for it and not by another one.
  const Case kCases[] = {
      {"a hand card added", Value::list({Value::list({1, 2, 10}), Value::list({3})}), "not those"},
      {"a card left out", Value::list({Value::list({1}), Value::list({2})}), "not those"},
      {"a card twice", Value::list({Value::list({1, 1}), Value::list({2, 3})}), "not those"},
      {"a third row", Value::list({Value::list({1}), Value::list({2}), Value::list({3})}), "rows"},
      {"over the top's capacity", Value::list({Value::list({1, 2, 3}), Value::list()}),
       "more than"},
      {"under the bottom's minimum", Value::list({Value::list({1, 2}), Value::list({3})}),
       "fewer than"},
      {"no rows of ids", Value::list({"1", Value::list({2, 3})}), "not a list"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(2));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    play(t, [&](Room& room) {
      place(room, CardArea::DrawPile, {1, 2, 3, 4});
      place(room, CardArea::PlayerHand, {10}, &seat(room, 0));
      // The top takes up to two cards and the bottom up to three. The reply {1, 2, 3} on top
      // therefore names the right cards and fails on capacity alone.
      AskToGuanxingParams params{
          .cards = {1, 2, 3}, .top_limit = std::pair{0, 2}, .bottom_limit = std::pair{0, 3}};
      // Only this case needs a minimum: its reply leaves one card at the bottom where two are now
      // required.
      if (std::string_view(c.reason) == "fewer than") params.bottom_limit = std::pair{2, 3};
      const GuanxingResult got = room.asks().askToGuanxing(seat(room, 0), params);
      // The default split: the top as full as the bottom's minimum allows.
      const auto split = static_cast<size_t>(std::min(2, 3 - params.bottom_limit->first));
      EXPECT_EQ(got.top, std::vector<int>(params.cards.begin(), params.cards.begin() + split));
      EXPECT_EQ(got.bottom.size() + got.top.size(), 3u);
      // Card 10 was named in one of the replies but never offered, so it has to be in the hand
      // still.
      EXPECT_EQ(seat(room, 0).getCardIds(PlayerCardArea::Hand), std::vector<int>{10});
      EXPECT_EQ(room.cards().processing_area(), std::vector<int>{});
      // Three looked-at cards and the untouched card 4: none is lost or doubled by the refusal.
      EXPECT_EQ(room.cards().draw_pile().size(), 4u);
      room.cards().checkCardPlaces();
    });
    ASSERT_EQ(warnings(t).size(), 1u);
    EXPECT_NE(warnings(t)[0].find(c.reason), std::string::npos) << warnings(t)[0];
  }
  // A fair reply is taken as it came.
  QdTest t(options<>(2));
  QdTest::setNextReplies(t.connection(1), {Value::list({Value::list({3}), Value::list({2, 1})})});
  play(t, [&](Room& room) {
    place(room, CardArea::DrawPile, {1, 2, 3, 4});
    AskToGuanxingParams params{.cards = {1, 2, 3}};
    const GuanxingResult got = room.asks().askToGuanxing(seat(room, 0), params);
    EXPECT_EQ(got.top, std::vector<int>{3});
    EXPECT_EQ(got.bottom, (std::vector<int>{2, 1}));
    // The chosen top goes in front of the untouched card 4 and the bottom behind it, in the order
    // of the reply: 2 before 1.
    EXPECT_EQ(room.cards().draw_pile(), (std::vector<int>{3, 4, 2, 1}));
  });
  EXPECT_EQ(warnings(t), std::vector<std::string>{});
}

TEST_F(AskArrange, OnlyPatternCardsLeaveTheFirstRow) {
  // Card 1 is a slash, card 2 a jink; the jink may not leave row 1.
  QdTest t(options<>(2));
  // The replies are used up in order, one per ask. The first moves the jink to row 2, the second
  // moves the slash.
  QdTest::setNextReplies(t.connection(1), {Value::list({Value::list({1}), Value::list({2})}),
                                           Value::list({Value::list({2}), Value::list({1})})});
  play(t, [&](Room& room) {
    // Both rounds make the same call; only the queued reply differs, so the pattern check alone
    // decides the result.
    for (int i = 0; i < 2; ++i) {
      AskToArrangeCardsParams params{.card_map = Value::list({Value::list({1, 2}), Value::list()}),
                                     .max_limit = std::vector<int>{2, 2},
                                     .pattern = "slash",
                                     .default_choice = CardRows{{1, 2}, {}}};
      EXPECT_EQ(room.asks().askToArrangeCards(seat(room, 0), params),
                i == 0 ? (CardRows{{1, 2}, {}}) : (CardRows{{2}, {1}}));
    }
  });
  // The one warning belongs to the first round, and it names the card that broke the rule.
  ASSERT_EQ(warnings(t).size(), 1u);
  EXPECT_NE(warnings(t)[0].find("card 2 may not leave"), std::string::npos) << warnings(t)[0];
}

TEST_F(AskArrange, PoxiMethodDecidesWhetherTheRowsMayStand) {
  // The method takes a first row of exactly one card; it is given the rows
  // as offered.
  Value seen;
  // The method holds a reference to the local variable seen, so its entry has to be erased before
  // this test ends.
  engine.poxi_methods["t_one_left"] = PoxiSpec{
      .name = "t_one_left",
      .card_filter = [](int, std::span<const int>, const Value&, const Value&) { return true; },
      .feasible =
          [&seen](std::span<const int> first, const Value& data, const Value&) {
            seen = data;
            return first.size() == 1;
          }};
  QdTest t(options<>(2));
  QdTest::setNextReplies(t.connection(1), {Value::list({Value::list({1, 2}), Value::list({3})}),
                                           Value::list({Value::list({2}), Value::list({1, 3})})});
  play(t, [&](Room& room) {
    // The first reply puts two cards in the first row, which the method turns down, so the default
    // choice comes back. The second leaves one card there and stands. Both rows may hold three, so
    // no capacity gets in the way.
    for (const CardRows& expected : {CardRows{{3}, {1, 2}}, CardRows{{2}, {1, 3}}}) {
      AskToArrangeCardsParams params{
          .card_map = Value::list({Value::list({1, 2, 3}), Value::list()}),
          .max_limit = std::vector<int>{3, 3},
          .poxi_type = "t_one_left",
          .default_choice = CardRows{{3}, {1, 2}}};
      EXPECT_EQ(room.asks().askToArrangeCards(seat(room, 0), params), expected);
    }
  });
  engine.poxi_methods.erase("t_one_left");
  // These are the rows of the card map, not those of either reply.
  EXPECT_EQ(seen, Value::list({Value::list({1, 2, 3}), Value::list()}));
  ASSERT_EQ(warnings(t).size(), 1u);
  EXPECT_NE(warnings(t)[0].find("not feasible for t_one_left"), std::string::npos)
      << warnings(t)[0];
}

TEST_F(AskArrange, ExchangeKeepsPileSizesAndNames) {
  QdTest t(options<>(2));
  // Over a pile's size, then a fair swap.
  QdTest::setNextReplies(t.connection(1), {Value::list({Value::list({1, 2, 3}), Value::list()}),
                                           Value::list({Value::list({3, 2}), Value::list({1})})});
  // Each pile must keep its size. The first reply puts three cards in a pile of two, so the piles
  // come back as they were. The second swaps 1 and 3, and its order inside the rows is kept.
  play(t, [&](Room& room) {
    const AskToExchangeParams params{.piles = {{1, 2}, {3}}, .piles_name = {"mine", "yours"}};
    EXPECT_EQ(room.asks().askToExchange(seat(room, 0), params), (CardRows{{1, 2}, {3}}));
    EXPECT_EQ(room.asks().askToExchange(seat(room, 0), params), (CardRows{{3, 2}, {1}}));
  });
  const std::vector<Value> sent = asked(t, 1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].get("names"), Value::list({"mine", "yours"}));
  // The capacities come from the piles themselves; the caller passes no limits.
  EXPECT_EQ(sent[0].get("capacities"), Value::list({2, 1}));
  ASSERT_EQ(warnings(t).size(), 1u);
}

}  // namespace
}  // namespace qd::testing
