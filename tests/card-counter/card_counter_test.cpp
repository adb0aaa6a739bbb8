// The card counter: the viewer's draw-pile order across card moves, cards
// remembered from a popup or a revealing request, and the snapshot's rows,
// counts, known hands and draw-pile edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/card-counter/counter_fixture.h"

namespace qd::testing {
namespace {

using Order = std::vector<int>;

// The rows' keys of a snapshot, in order.
std::vector<std::string> rowKeys(const Value& snapshot) {
  std::vector<std::string> keys;
  for (const Value& row : snapshot.get("rows").asList()) keys.push_back(row.get("key").asText());
  return keys;
}

// The result refers into the snapshot passed in, so that snapshot must outlive it. A row whose key
// is missing or no text compares as an empty string instead of failing.
const Value& rowOf(const Value& snapshot, std::string_view key) {
  for (const Value& row : snapshot.get("rows").asList())
    if (row.get("key").textOr("") == key) return row;
  // A missing row yields this static nil value, so the returned reference stays valid after the
  // call.
  static const Value kNone;
  return kNone;
}

// Each case gets a fresh client whose pile of four has the order 7, 8, 9, unknown, sends one batch
// of moves, and compares the resulting order entry by entry. The front of the vector is the top of
// the pile and -1 stands for a card the viewer can't name.
TEST(CardCounter, DrawPileOrderFollowsEachBatch) {
  struct Case {
    const char* name;
    std::vector<Row> batch;
    Order expected;
  };
  const CardArea pile = CardArea::DrawPile, hand = CardArea::PlayerHand;
  // An unlisted card that leaves by a draw must have been the top one, so 7 goes and 8, 9, -1
  // remain. Without the draw reason it may have left from any place, so the three remaining
  // entries all turn to -1. Positions count from 1: position 2 puts card 3 between 7 and 8.
  // Position 6 fits no place in a pile of five, so nothing about the order survives. In the last
  // case the draw takes 7 before 3 goes on top; handled in list order, the draw would have taken 3
  // itself.
  const std::vector<Case> cases = {
      {"a draw of an unlisted card takes the top",
       {{.ids = {4}, .to = 1, .fromArea = pile, .toArea = hand, .reason = ReasonDraw}},
       {8, 9, -1}},
      {"a draw of an unknown card takes the top",
       {{.ids = {-1}, .to = 2, .fromArea = pile, .toArea = hand, .reason = ReasonDraw}},
       {8, 9, -1}},
      {"another reason loses the order",
       {{.ids = {4}, .to = 1, .fromArea = pile, .toArea = hand}},
       {-1, -1, -1}},
      {"a listed card leaves its place",
       {{.ids = {9}, .to = 1, .fromArea = pile, .toArea = hand}},
       {7, 8, -1}},
      {"the xinghun lift takes the top",
       {{.ids = {4}, .fromArea = pile, .toArea = CardArea::Processing, .skill = "xinghun"}},
       {8, 9, -1}},
      {"xinghun to elsewhere loses the order",
       {{.ids = {4}, .to = 1, .fromArea = pile, .toArea = hand, .skill = "xinghun"}},
       {-1, -1, -1}},
      {"a known card put without position goes on top",
       {{.ids = {3}, .from = 1, .fromArea = hand, .toArea = pile}},
       {3, 7, 8, 9, -1}},
      {"position -1 is the bottom",
       {{.ids = {3}, .from = 1, .fromArea = hand, .toArea = pile, .position = -1}},
       {7, 8, 9, -1, 3}},
      {"a given position",
       {{.ids = {3}, .from = 1, .fromArea = hand, .toArea = pile, .position = 2}},
       {7, 3, 8, 9, -1}},
      {"a position beyond the end loses the order",
       {{.ids = {3}, .from = 1, .fromArea = hand, .toArea = pile, .position = 6}},
       {-1, -1, -1, -1, -1}},
      {"an unseen card is put as unknown",
       {{.ids = {-1}, .from = 2, .fromArea = hand, .toArea = pile}},
       {-1, 7, 8, 9, -1}},
      {"removals go before insertions",
       {{.ids = {3}, .from = 1, .fromArea = hand, .toArea = pile},
        {.ids = {-1}, .to = 2, .fromArea = pile, .toArea = hand, .reason = ReasonDraw}},
       {3, 8, 9, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterClient f;
    // Card 3 is visible to the viewer and the card of player 2 is hidden, so the put cases have
    // both a known and an unknown card to move.
    f.setHand(1, {3});
    f.setHand(2, {-1});
    f.send("SyncDrawPile", CounterClient::hiddenPile(4));
    // Set after the sync and with the pile's own length of four. An order of another length would
    // be replaced by unknowns at the next move, which is what the following test checks.
    f.tracker().draw_pile_order = {7, 8, 9, -1};
    f.moves(c.batch);
    EXPECT_EQ(f.tracker().draw_pile_order, c.expected);
    // The order must keep one entry per card of the pile, even after its contents are lost.
    EXPECT_EQ(f.c().cards().draw_pile().size(), c.expected.size());
  }
}

// A recorded order that doesn't match the pile can't be lined up with it, so its ids are dropped.
// Two entries against 13 cards, then one draw, leave 12 unknowns, with no trace of 7 or 8.
TEST(CardCounter, AnOrderOfTheWrongLengthBecomesUnknownAtTheRightLength) {
  CounterClient f;
  f.tracker().draw_pile_order = {7, 8};  // the pile holds 13
  f.moves({{.ids = {-1},
            .to = 2,
            .fromArea = CardArea::DrawPile,
            .toArea = CardArea::PlayerHand,
            .reason = ReasonDraw}});
  EXPECT_EQ(f.tracker().draw_pile_order, Order(12, -1));
  // Another player's draw pile order is the tracker's own business.
  f.tracker(2).draw_pile_order = {5};
  // The second draw takes the pile from 12 to 11. Self's order shrinks by one, and the single
  // entry stored with player 2 has no influence on it.
  f.moves({{.ids = {-1},
            .to = 2,
            .fromArea = CardArea::DrawPile,
            .toArea = CardArea::PlayerHand,
            .reason = ReasonDraw}});
  EXPECT_EQ(f.tracker().draw_pile_order, Order(11, -1));
}

// Remembering does two separate things: it marks the cards as known where they are, and it writes
// them into the order at the given edge. The second needs valid ids, all in the draw pile, the
// edge "top" or "bottom", and a whole count no smaller than the number of ids and not too large.
TEST(CardCounter, RememberSeedsTheOrderOnlyFromAValidEdge) {
  struct Case {
    const char* name;
    Value ids;
    Value edge;
    Value count;
    Order before;
    Order expected;
  };
  // The order takes its length from the count passed in, here 30, and not from the fixture's pile
  // of 13.
  Order top30(30, -1);
  top30[0] = 5;
  top30[1] = 9;
  // In the bottom case the lengths agree at 4, so the old order is kept: 5 leaves its second
  // place, which turns to -1, and goes to the end, while 7 stays on top. The count 2.0 is accepted
  // as 2 and gives 5, -1, but 2.5 is refused. The refused cases start from an empty order, so an
  // entry written by mistake would show.
  const std::vector<Case> cases = {
      {"top, order of another length", ids({5, 9}), Value("top"), Value(30), {1, 2}, top30},
      {"bottom, order kept", ids({5}), Value("bottom"), Value(4), {7, 5, -1, -1}, {7, -1, -1, 5}},
      {"a whole real count", ids({5}), Value("top"), Value(2.0), {}, {5, -1}},
      {"one id outside the pile", ids({5, 3}), Value("top"), Value(30), {}, {}},
      {"an entry that is no id", Value::list({5, "x"}), Value("top"), Value(30), {}, {}},
      {"an id twice", ids({5, 5}), Value("top"), Value(30), {}, {}},
      {"no edge", ids({5}), Value("middle"), Value(30), {}, {}},
      {"a count below the ids", ids({5, 9}), Value("top"), Value(1), {}, {}},
      {"a count too large", ids({5}), Value("top"), Value(10001), {}, {}},
      {"a count not whole", ids({5}), Value("top"), Value(2.5), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterClient f;
    f.setHand(1, {3});
    f.tracker().draw_pile_order = c.before;
    // True even where the edge or count is refused, since the result doesn't tell whether the
    // order was seeded.
    EXPECT_TRUE(f.remember(c.ids, c.edge, c.count));
    EXPECT_EQ(f.tracker().draw_pile_order, c.expected);
    // The marks hold whatever the edge.
    const std::vector<int>& known = f.tracker().draw_pile.known_cards;
    // Card 5 is among the ids of every case, so this one check fits them all.
    EXPECT_NE(std::find(known.begin(), known.end(), 5), known.end());
  }
  CounterClient f;
  f.setHand(1, {3});
  // Card 3 is in Self's hand and is marked there, not in the pile. One such id is enough to leave
  // the order unseeded.
  EXPECT_TRUE(f.remember(ids({3, 5}), Value("top"), Value(30)));
  EXPECT_TRUE(f.tracker().knows(3, &f.player(1), CardArea::PlayerHand));
  EXPECT_TRUE(f.tracker().draw_pile_order.empty());
  // Without a client object.
  EXPECT_FALSE(counter::remember(ids({5}), Value("top"), Value(30)));
}

// A request counts as revealing when both prompt and skill match and its pile lists distinct cards
// that are not discarded. Two ids pass, none and five don't. With a hand card in the list the
// request is still remembered, but the order isn't seeded.
TEST(CardCounter, OnlyTheRevealingRequestIsRemembered) {
  // Builds the request as a list of four, with the skill name and the card ids in the map at the
  // end. The defaults are the matching prompt and skill, so a case names just what it changes.
  const auto request = [](Value pile, const char* prompt = "#guangu-use",
                          const char* skill = "guangu") {
    return Value::list({"userealcard_skill", prompt, true,
                        Value::map({{"skillName", skill}, {"expand_pile", pile}})});
  };
  struct Case {
    const char* name;
    Value data;
    bool remembered;
    Order expected;
  };
  // The request carries no count, so the order gets the length of the current pile.
  Order top(12, -1);  // one of the 13 was discarded
  top[0] = 5;
  top[1] = 9;
  const std::vector<Case> cases = {
      {"draw-pile cards", request(ids({5, 9})), true, top},
      {"a hand card among them", request(ids({5, 3})), true, {}},
      {"another prompt", request(ids({5, 9}), "#other"), false, {}},
      {"another skill", request(ids({5, 9}), "#guangu-use", "other"), false, {}},
      {"five cards", request(ids({5, 9, 4, 6, 8})), false, {}},
      {"no cards", request(Value::list()), false, {}},
      {"an id twice", request(ids({5, 5})), false, {}},
      {"a discarded card", request(ids({5, 10})), false, {}},
      {"a count, not ids", request(Value(2)), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterClient f;
    f.setHand(1, {3});
    f.moves({{.ids = {10}, .fromArea = CardArea::DrawPile, .toArea = CardArea::DiscardPile}});
    // The move above has already touched the order. Clearing it lets an empty result mean that the
    // request wrote nothing.
    f.tracker().draw_pile_order.clear();
    // This test calls the counter directly, so it has to enter the client's scope itself, as the
    // fixture's helpers do.
    ClientEntryScope scope(f.native);
    EXPECT_EQ(counter::rememberRevealedRequest(f.c(), c.data), c.remembered);
    EXPECT_EQ(f.tracker().draw_pile_order, c.expected);
  }
}

TEST(CardCounter, WaitsForTheGameAndItsCards) {
  // The game has started but no pile was prepared. A known hand alone must not make the snapshot
  // ready.
  CounterClient f(CounterClient::Pile::NotYet);
  f.setHand(1, {3});
  EXPECT_EQ(
      f.current(),
      Value::map({{"ready", false}, {"rows", Value::list()}, {"message", "等待本局牌堆同步"}}));
  EXPECT_EQ(counter::snapshot(nullptr, f.world.engine, nullptr).get("message"),
            Value("等待牌局数据"));
}

// The known cards are counted by card, not by source: card 1 is both marked in the tracker and
// visible through the buddy, yet adds one. The hand count covers Self's 3 and 6, so hand and
// discard together give 3 while known is 4.
TEST(CardCounter, SnapshotCountsWhatTheViewerKnows) {
  CounterClient f;
  f.setHand(1, {3, 6});
  f.moves({{.ids = {13}, .fromArea = CardArea::DrawPile, .toArea = CardArea::DiscardPile}});
  f.setHand(2, {1, -1});
  f.tracker().setCardKnown(1, &f.player(2), CardArea::PlayerHand);
  // Written straight into the tracker's list, since an uncertain card must be listed for its owner
  // but stay out of the known count.
  f.tracker().getKnownCardsByArea(CardArea::PlayerHand, &f.player(2))->uncertain_cards = {4};
  f.send("AddBuddy", Value::list({1, 2}));  // Self also sees 2's hand now

  const Value s = f.current("slash");
  ASSERT_TRUE(s.get("ready").truthy()) << s.toDebugString();
  EXPECT_EQ(s.get("message"), Value("未见含牌堆及未知手牌；数字按实体原始牌面统计"));
  EXPECT_EQ(s.get("viewer"), Value(1));
  const int64_t total = s.get("total").asInt();
  EXPECT_EQ(total, static_cast<int64_t>(counter::findCounterSlot(f.c())->pool->size()));
  // Known: 3 and 6 in hand, 13 discarded, 1 known in 2's hand; 4 is only
  // maybe there.
  EXPECT_EQ(s.get("known"), Value(4));
  EXPECT_EQ(s.get("hand"), Value(2));
  EXPECT_EQ(s.get("discard"), Value(1));
  EXPECT_EQ(s.get("unseen"), Value(total - 4));

  // Fixed names first, then by kind and name.
  const std::vector<std::string> keys = rowKeys(s);
  // Stops the test here if there are fewer rows, because the range of 11 below would run past the
  // end.
  ASSERT_GE(keys.size(), 11u);
  const std::vector<std::string> expected = {
      "slash",      "fire__slash", "jink",  "peach",    "nullification", "ex__lightning",
      "indulgence", "snatch",      "blade", "crossbow", "eight_diagram"};
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 11), expected);

  // Only the asked row has distributions: slash spade 7 (known, in 2's
  // hand) and club 8 (unseen).
  const Value& slash = rowOf(s, "slash");
  EXPECT_EQ(slash.get("total"), Value(2));
  EXPECT_EQ(slash.get("known"), Value(1));
  // The suits count the unseen cards: the known spade 7 leaves the first entry at 0, and the
  // unseen club 8 gives 1 in the second.
  EXPECT_EQ(slash.get("suits"), Value::list({0, 1, 0, 0, 0}));
  // The total covers both cards, known or not. The table has 5 suits of 14 places, 70 in all,
  // indexed by suit times 14 plus number: spade 7 is 0 + 7 = 7 and club 8 is 14 + 8 = 22.
  const Value& points = slash.get("details").get("total").get("points");
  ASSERT_EQ(points.size(), 70u);
  EXPECT_EQ(points.at(7), Value(1));   // spade 7
  EXPECT_EQ(points.at(22), Value(1));  // club 8
  for (const Value& row : s.get("rows").asList()) {
    if (row.get("key") == Value("slash")) continue;
    EXPECT_EQ(row.get("details"), Value::map()) << row.get("key").toDebugString();
    EXPECT_TRUE(row.get("suits").isNil());
  }

  // 2's hand: the tracker's card 1, also seen, listed once; then 4, maybe.
  const Value& hands = s.get("knowledge").get("hands");
  // Self's own 3 and 6 are not listed among the hands, so the two entries are both from player 2.
  ASSERT_EQ(hands.size(), 2u) << hands.toDebugString();
  EXPECT_EQ(hands.at(0).get("id"), Value(1));
  EXPECT_EQ(hands.at(0).get("owner"), Value("p2"));
  EXPECT_EQ(hands.at(0).get("ownerId"), Value(2));
  EXPECT_EQ(hands.at(0).get("token"), Value("2:1"));
  EXPECT_EQ(hands.at(0).get("uncertain"), Value(false));
  EXPECT_EQ(hands.at(1).get("id"), Value(4));
  EXPECT_EQ(hands.at(1).get("uncertain"), Value(true));
}

// A seat record that may carry its name as a field of its own, as a player
// class other than the client's may.
class NamedRecord final : public Player, public ClientPlayerBase {
 public:
  NamedRecord(NativeClientPlayer& native, Value field, Value snakeField)
      : ClientPlayerBase(native), field_(std::move(field)), snakeField_(std::move(snakeField)) {}
  // Answers the two name keys from the test's values, nil included, and leaves other keys to the
  // base class.
  Value property(std::string_view key) const override {
    if (key == "screenName") return field_;
    if (key == "screen_name") return snakeField_;
    return Player::property(key);
  }
  using Player::serialize;

 private:
  Value field_, snakeField_;
};

TEST(CardCounter, PlayerLabelTakesTheFirstNameItFinds) {
  struct Case {
    const char* name;
    std::string nativeName;
    Value field, snakeField;
    int seat;
    std::string label;
  };
  // An empty string and a value that is no text, such as 7, both pass the choice on. With no
  // usable name the seat decides, and seat 0 gives the plain word without a number.
  const Case kCases[] = {
      {"the native name first", "Zhou", "field", "snake", 2, "Zhou"},
      {"then the record's field", "", "field", "snake", 2, "field"},
      {"an empty field passes to the other", "", "", "snake", 2, "snake"},
      {"a field that is no text passes", "", 7, Value{}, 2, "第 2 位玩家"},
      {"then the seat", "", Value{}, Value{}, 3, "第 3 位玩家"},
      {"no seat yet", "", Value{}, Value{}, 0, "玩家"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // The id 5 differs from every seat used, so a label built from the id instead of the seat
    // would fail.
    FakePlayer native(5, k.nativeName, "a");
    NamedRecord record(native, k.field, k.snakeField);
    record.setSeat(k.seat);
    EXPECT_EQ(counter::playerLabel(record), k.label);
  }
  // The client's own players: the name the room gave, else the seat.
  CounterClient f;
  // Takes away the name "p3" that the fixture gave, so the label falls back to seat 3.
  dynamic_cast<ClientPlayer&>(f.player(3)).native().setScreenName("");
  EXPECT_EQ(counter::playerLabel(f.player(2)), "p2");
  EXPECT_EQ(counter::playerLabel(f.player(3)), "第 3 位玩家");
}

// The top is read from the front and the bottom from the back, each up to the first -1. For 2, 3,
// -1, 4, 5 the bottom therefore starts with 5 and then 4.
TEST(CardCounter, DrawPileEdgesStopAtTheFirstUnknown) {
  struct Case {
    Order order;
    std::vector<int> top, bottom;
  };
  const Case cases[] = {
      {{12, -1, 10}, {12}, {10}},
      {{-1, -1}, {}, {}},
      {{2, 3, -1, 4, 5}, {2, 3}, {5, 4}},
  };
  for (const Case& c : cases) {
    CounterClient f;
    // These orders are shorter than the pile of 13. The snapshot reads them as they stand, as no
    // move comes in between to reset them.
    f.tracker().draw_pile_order = c.order;
    const Value s = f.current();
    const auto idsOf = [](const Value& entries) {
      std::vector<int> out;
      int position = 0;
      for (const Value& e : entries.asList()) {
        // Positions start at 1 at each edge, so the last card of the pile has position 1 in the
        // bottom list.
        EXPECT_EQ(e.get("position"), Value(++position));
        out.push_back(static_cast<int>(e.get("id").asInt()));
      }
      return out;
    };
    EXPECT_EQ(idsOf(s.get("knowledge").get("top")), c.top);
    EXPECT_EQ(idsOf(s.get("knowledge").get("bottom")), c.bottom);
  }
}

// A card outside the game's set joins the total once it has been seen, and must not drop out again
// when it is hidden later.
TEST(CardCounter, ACardSeenOnceStaysCountedAndTurnsUnseenAgain) {
  CounterClient f;
  // The printed card gets the id -2 and lies in the void. It isn't part of the total taken on the
  // next line, which is why the discard raises that by one.
  f.send("PrintCard", Value::list({"slash", static_cast<int>(Suit::Heart), 9}));
  const int64_t before = f.current().get("total").asInt();
  f.moves({{.ids = {-2}, .fromArea = CardArea::Void, .toArea = CardArea::DiscardPile}});
  Value s = f.current("slash");
  EXPECT_EQ(s.get("total"), Value(before + 1));
  EXPECT_EQ(rowOf(s, "slash").get("discard"), Value(1));
  // Into the draw pile, where the viewer neither sees nor tracks it.
  f.moves({{.ids = {-2}, .fromArea = CardArea::DiscardPile, .toArea = CardArea::DrawPile}});
  s = f.current("slash");
  EXPECT_EQ(s.get("total"), Value(before + 1));
  // The card moves from discard to unseen while the total holds, so known falls back to 0.
  EXPECT_EQ(rowOf(s, "slash").get("unseen"), Value(3));  // 1, 10 and the printed one
  EXPECT_EQ(rowOf(s, "slash").get("known"), Value(0));
}

}  // namespace
}  // namespace qd::testing
