// The initial deal: hands from fixed pools, the luck-card exchange and its
// re-asks, the hand put back, and what each seat is told of other hands.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/ovra/server/clock_scene.h"

namespace qd::testing {
namespace {

using InitialDeal = ClockTest;

// True for an empty list as well, so a caller that expects cards has to check the size of the hand
// separately.
bool within(const std::vector<int>& ids, const std::set<int>& pool) {
  return std::all_of(ids.begin(), ids.end(), [&](int id) { return pool.contains(id); });
}

// Runs the deal's executor on a record of its own.
void deal(Room& room, DrawInitialDataSpec spec = {}) {
  // The spec is taken by value and moved into a fresh record, so one table entry can be dealt from
  // without being changed. The default spec leaves luck cards enabled.
  auto data = makeRecord<DrawInitialData>(std::move(spec));
  executor::DrawInitial().create(*room.logic, {recordValue(data)}).exec();
}

// Seat 1 accepts both exchanges while seats 2 and 3 cancel at the first question. The pools are
// disjoint, so a card that reaches the wrong seat, or a redraw from outside the pool, shows up as
// a foreign id.
TEST_F(InitialDeal, LuckExchangesDealFreshHandsFromTheSamePoolAndShowOnlyOwnCards) {
  QdTest t(options<ClockRoom>(3, Value::map({{"luckTime", 2}})));
  // Each seat's pool: seat 3 is dealt two cards.
  const std::map<int64_t, std::set<int>> pools{
      {1, {1, 2, 3, 4, 5, 6}}, {2, {7, 8, 9, 10}}, {3, {12, 13}}};
  // The hook fixes both the ids a seat may draw and the number drawn. The minimum keeps the number
  // within the pool: seats 1 and 2 get 4 cards, seat 3 gets 2.
  hookAt(DrawInitialCards(), [&](Player* p, Value& data) {
    auto& record = triggerData<DrawInitialData>(data);
    const std::set<int>& pool = pools.at(p->id());
    record.fix_ids = std::vector<int>(pool.begin(), pool.end());
    record.num = static_cast<int>(std::min<size_t>(4, pool.size()));
  });
  std::map<int64_t, std::vector<int>> after;
  std::map<int64_t, bool> luckLeft;
  // The hand and the state of luckTime are copied out here because the record is only at hand
  // inside the hook. Should the hook run again for a seat, the later values replace the earlier
  // ones.
  hookAt(AfterDrawInitialCards(), [&](Player* p, Value& data) {
    auto& record = triggerData<DrawInitialData>(data);
    after[p->id()] = record.cards;
    luckLeft[p->id()] = record.luckTime.has_value();
  });
  QdTest::setNextReplies(t.connection(1), {Value("1"), Value("1")});
  QdTest::setNextReplies(t.connection(2), {Value("__cancel")});
  QdTest::setNextReplies(t.connection(3), {Value("__cancel")});
  std::map<int64_t, std::vector<int>> hands;
  play(t, [&](Room& room) {
    seatPlayers(room);
    place(room, CardArea::DrawPile, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13});
    fileHooks(room);
    deal(room);
    for (Player* p : room.cardPlayers()) hands[p->id()] = p->getCardIds(PlayerCardArea::Hand);
    // Twelve cards went in and 4 + 4 + 2 are held at the end, so 2 remain. A returned hand that
    // was lost or duplicated on the way would change this number.
    EXPECT_EQ(room.cards().draw_pile().size(), 2u);
  });

  // Asked again after each exchange, the count lowered; the others once.
  std::vector<Value> asked;
  for (const auto& r : t.connection(1).requests())
    if (r.command == "AskForSkillInvoke") asked.push_back(*decodeCbor(r.data));
  // Comparing the whole list also shows that there is no third question: after the prompts with 2
  // and 1 left, the count is used up and the last hand stands.
  EXPECT_EQ(asked, (std::vector<Value>{Value::list({"AskForLuckCard", "#AskForLuckCard:::2"}),
                                       Value::list({"AskForLuckCard", "#AskForLuckCard:::1"})}));
  EXPECT_EQ(requestsOf(t, 2, "AskForSkillInvoke"), 1u);
  EXPECT_EQ(requestsOf(t, 3, "AskForSkillInvoke"), 1u);

  for (const auto& [id, pool] : pools) {
    SCOPED_TRACE(fmt::format("seat {}", id));
    // This check is needed beside the next one, which an empty hand would pass.
    EXPECT_EQ(hands[id].size(), std::min<size_t>(4, pool.size()));
    EXPECT_TRUE(within(hands[id], pool));
    // The record names the hand held at the end, the exchange count gone.
    std::vector<int> held = hands[id];
    // Both sides are sorted because only the set of cards matters here, not the order in which
    // they lie in the hand.
    std::sort(held.begin(), held.end());
    std::sort(after[id].begin(), after[id].end());
    EXPECT_EQ(after[id], held);
    EXPECT_FALSE(luckLeft[id]);
    // Every id a seat was told is one of its own pool; the rest are -1.
    for (int moved : movedIds(t.connection(static_cast<int>(id))))
      EXPECT_TRUE(moved == -1 || pool.contains(moved)) << moved;
    // The draw pile is hidden even where it holds cards of the seat's own pool, so every entry
    // must be -1, with no exception as for the moves above.
    for (const Value& pile : received(t.connection(static_cast<int>(id)), "SyncDrawPile"))
      for (const Value& entry : pile.asList()) EXPECT_EQ(entry, Value(-1));
  }

  // Seat 1's packets: three deals and two hands put back, each whole hand
  // to the bottom of the draw pile.
  std::vector<std::vector<int>> dealt;
  std::vector<std::vector<int>> returned;
  // A packet's first element is its list of moves. Moves that neither reach nor leave seat 1 are
  // skipped; the rest are sorted by target area, and one not aimed at the hand must go to the draw
  // pile at position -1, the bottom.
  for (const Value& packet : packetsOf(t.connection(1), "MoveCards")) {
    for (const Value& move : packet.at(0).asList()) {
      if (move.get("to") != Value(1) && move.get("from") != Value(1)) continue;
      std::vector<int> ids;
      for (const Value& info : move.get("moveInfo").asList())
        ids.push_back(static_cast<int>(info.get("cardId").asInt()));
      if (move.get("toArea") == Value(static_cast<int>(CardArea::PlayerHand))) {
        dealt.push_back(ids);
      } else {
        EXPECT_EQ(move.get("toArea"), Value(static_cast<int>(CardArea::DrawPile)));
        EXPECT_EQ(move.get("drawPilePosition"), Value(-1));
        returned.push_back(ids);
      }
    }
  }
  ASSERT_EQ(dealt.size(), 3u);
  ASSERT_EQ(returned.size(), 2u);
  // The order is deal, return, deal, return, deal, so returned[i] is matched with dealt[i]. The
  // third deal is the hand that is kept and has no partner.
  for (size_t i = 0; i < returned.size(); ++i) {
    std::sort(dealt[i].begin(), dealt[i].end());
    std::sort(returned[i].begin(), returned[i].end());
    EXPECT_EQ(returned[i], dealt[i]);
  }
}

// Each case closes the offer in its own way: no setting, a setting of 0, or a spec that disables
// luck although the setting allows 3 exchanges. The last case also deals no cards.
TEST_F(InitialDeal, NoExchangeIsOfferedWithoutLuckCards) {
  struct Case {
    std::string what;
    Value settings;
    DrawInitialDataSpec spec;
    int num = 4;
  };
  const Case kCases[] = {
      {"no luckTime setting", Value::map(), {}},
      {"luckTime 0", Value::map({{"luckTime", 0}}), {}},
      {"a deal without luck", Value::map({{"luckTime", 3}}), {.disable_luck = true}},
      {"num 0 deals nothing", Value::map({{"luckTime", 0}}), {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The hooks of the previous case hold references to that case's cardsAfter, which ended with
    // its loop pass, so they must go before new ones are added.
    clearHooks();
    hookAt(DrawInitialCards(),
           [&](Player*, Value& data) { triggerData<DrawInitialData>(data).num = c.num; });
    std::vector<size_t> cardsAfter;
    hookAt(AfterDrawInitialCards(), [&](Player*, Value& data) {
      cardsAfter.push_back(triggerData<DrawInitialData>(data).cards.size());
    });
    QdTest t(options<ClockRoom>(2, c.settings));
    play(t, [&](Room& room) {
      seatPlayers(room);
      place(room, CardArea::DrawPile, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
      fileHooks(room);
      deal(room, c.spec);
      for (Player* p : room.cardPlayers())
        EXPECT_EQ(p->getCardIds(PlayerCardArea::Hand).size(), static_cast<size_t>(c.num));
    });
    EXPECT_EQ(requestsOf(t, 1, "AskForSkillInvoke"), 0u);
    // Two entries are expected, one for each seat, even when num is 0: the point after the deal is
    // still reached, with an empty list of cards.
    EXPECT_EQ(cardsAfter, (std::vector<size_t>(2, static_cast<size_t>(c.num))));
  }
}

TEST_F(InitialDeal, AHandPutBackSendsRealCardsToTheBottomAndOthersToTheVoid) {
  QdTest t(options<ClockRoom>(2));
  play(t, [&](Room& room) {
    seatPlayers(room);
    place(room, CardArea::DrawPile, {3, 4});
    const int printed = room.printCard("slash", Suit::Heart, 9).id;
    Player& p = seat(room, 0);
    place(room, CardArea::PlayerHand, {1, 2}, &p);
    // The printed id is taken out of the Void's list by hand before it is placed in the hand, so
    // that it is not listed in two areas at once. This relies on printCard having put it there,
    // since erase needs a real position.
    room.cards()
        .liveCardsByArea(CardArea::Void)
        ->erase(std::find(room.cards().liveCardsByArea(CardArea::Void)->begin(),
                          room.cards().liveCardsByArea(CardArea::Void)->end(), printed));
    place(room, CardArea::PlayerHand, {printed}, &p);
    returnInitialHand(rulesetPartsOf(room), p);
    EXPECT_TRUE(p.getCardIds(PlayerCardArea::Hand).empty());
    // The end of the list is the bottom of the pile: 3 and 4 stay on top, and 1 and 2 follow in
    // the order they had in the hand. The printed card must not appear here.
    EXPECT_EQ(room.cards().draw_pile(), (Ids{3, 4, 1, 2}));
    EXPECT_EQ(room.cards().getCardArea(printed), CardArea::Void);
    // One notice of two moves; the other seat sees three hidden cards.
    const std::vector<Value> moves = packetsOf(t.connection(2), "MoveCards");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].at(0).size(), 2u);
    EXPECT_EQ(movedIds(t.connection(2)), (Ids{-1, -1, -1}));
    // The owner is told the real ids, including the printed one, with the move to the draw pile
    // listed before the move to the Void.
    EXPECT_EQ(movedIds(t.connection(1)), (Ids{1, 2, printed}));
  });
}

}  // namespace
}  // namespace qd::testing
