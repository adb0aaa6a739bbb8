// The client's card moves: placement of masked and stale ids, the batch the
// UI gets (visibility map and merged moves), and the move logs with their
// footnotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/host/memory_host_services.h"
#include "ovra/core/known_cards.h"
#include "tests/ovra/client/client_moves_fixture.h"

namespace qd::testing {
namespace {

// The area names used in the rows below, so that a row reads as source and target at a glance.
constexpr auto kHand = CardArea::PlayerHand;
constexpr auto kEquip = CardArea::PlayerEquip;
constexpr auto kJudge = CardArea::PlayerJudge;
// A row that uses this area also needs its special field set: Row::toValue writes it as
// specialName on the move when the pile is the target, and as fromSpecialName on each card when it
// is the source.
constexpr auto kSpecial = CardArea::PlayerSpecial;
constexpr auto kDraw = CardArea::DrawPile;
constexpr auto kDiscard = CardArea::DiscardPile;
constexpr auto kProcessing = CardArea::Processing;

// Each case plays a setup batch and then the batch under test on a started client, and compares
// the whole lists of log lines and footnotes. An empty list therefore asserts that nothing was
// written, not that the case does not care.
TEST(MoveLog, TheLogTable) {
  struct Case {
    const char* name;
    std::vector<Row> setup;
    std::vector<Row> batch;
    Texts logs;
    Texts notes;
  };
  // "@id" stands for that card's log text.
  const auto c = [](int id) { return "@" + std::to_string(id); };
  // A log line reads key:from;to;cards;arg;arg2, with a sixth field for the pile and put keys. In
  // "$DiscardCards:guanyu;;@1, @2;2;" the target is empty, the count is 2 and no skill is named.
  // For a put into the draw pile the sixth field follows the position: none gives Top with the
  // cards reversed (3, 4, 5 reads 5, 4, 3), 1 or 3 gives Pile in the given order, -1 gives Bottom.
  // Hidden cards come after the named ones, as in "@6, unknown_cardx2" with count 3.
  const std::vector<Case> cases = {
      {"discard and put-into-discard by one proposer merge under the first reason",
       {{.ids = {1, 2}, .to = 2, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {1},
         .from = 2,
         .fromArea = kHand,
         .toArea = kDiscard,
         .reason = ReasonDiscard,
         .proposer = 2},
        {.ids = {2},
         .from = 2,
         .fromArea = kHand,
         .toArea = kDiscard,
         .reason = ReasonPutIntoDiscardPile,
         .proposer = 2}},
       {"$DiscardCards:guanyu;;" + c(1) + ", " + c(2) + ";2;"},
       {"1:$$DiscardCards:guanyu", "2:$$DiscardCards:guanyu"}},
      {"another's discard of one's cards",
       {{.ids = {1}, .to = 2, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {1},
         .from = 2,
         .fromArea = kHand,
         .toArea = kDiscard,
         .reason = ReasonDiscard,
         .proposer = 1,
         .skill = "jianxiong"}},
       {"$DiscardOther:guanyu;liubei(me);" + c(1) + ";1;(Jianxiong)"},
       {"1:$$DiscardCards:guanyu"}},
      {"put on top: the cards top-down",
       {{.ids = {3, 4, 5}, .to = 1, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {3, 4, 5},
         .from = 1,
         .fromArea = kHand,
         .toArea = kDraw,
         .reason = ReasonPut,
         .visible = true}},
       {"$PutCard:liubei(me);;" + c(5) + ", " + c(4) + ", " + c(3) + ";3;;Top"},
       {"3:$$PutCard:liubei(me)", "4:$$PutCard:liubei(me)", "5:$$PutCard:liubei(me)"}},
      {"put at a given position, also 1",
       {{.ids = {3, 4}, .to = 1, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {3},
         .from = 1,
         .fromArea = kHand,
         .toArea = kDraw,
         .reason = ReasonPut,
         .position = 1,
         .visible = true},
        {.ids = {4},
         .from = 1,
         .fromArea = kHand,
         .toArea = kDraw,
         .reason = ReasonPut,
         .position = 3,
         .visible = true}},
       {"$PutCard:liubei(me);;" + c(3) + ", " + c(4) + ";2;;Pile"},
       {"3:$$PutCard:liubei(me)", "4:$$PutCard:liubei(me)"}},
      {"put at the bottom without a source",
       {{.ids = {3}, .fromArea = kDraw, .toArea = kProcessing, .reason = ReasonUse}},
       {{.ids = {3},
         .fromArea = kProcessing,
         .toArea = kDraw,
         .reason = ReasonPut,
         .position = -1,
         .visible = true}},
       {"$PutCardNoFrom:;;" + c(3) + ";1;;Bottom"},
       {"3:$$PutCard:"}},
      {"two hidden draws",
       {},
       {{.ids = {-1, -1}, .to = 2, .fromArea = kDraw, .toArea = kHand}},
       {"$DrawCards:guanyu;;unknown_card;2;"},
       {}},
      {"one visible draw of three, merged with the hidden ones",
       {},
       {{.ids = {-1, -1}, .to = 2, .fromArea = kDraw, .toArea = kHand},
        {.ids = {6}, .to = 2, .fromArea = kDraw, .toArea = kHand, .visible = true}},
       {"$DrawCards:guanyu;;" + c(6) + ", unknown_cardx2;3;"},
       {}},
      {"equipment from another's equipment area, and into one's own",
       {{.ids = {6, 8}, .to = 2, .fromArea = kDraw, .toArea = kEquip},
        {.ids = {7}, .to = 1, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {6, 8}, .from = 2, .to = 3, .fromArea = kEquip, .toArea = kEquip},
        {.ids = {7}, .from = 1, .to = 1, .fromArea = kHand, .toArea = kEquip}},
       {"$LightningMove:guanyu;zhangfei;" + c(6) + ";;",
        "$LightningMove:guanyu;zhangfei;" + c(8) + ";;",
        "$InstallEquip:liubei(me);;" + c(7) + ";;"},
       {}},
      {"a judge-area move without a source writes nothing",
       {},
       {{.ids = {5}, .to = 2, .fromArea = kDraw, .toArea = kJudge}},
       {},
       {}},
      {"a judge card moving on, and one pasted",
       {{.ids = {5}, .to = 2, .fromArea = kDraw, .toArea = kJudge},
        {.ids = {12}, .to = 1, .fromArea = kDraw, .toArea = kHand}},
       {{.ids = {5}, .from = 2, .to = 3, .fromArea = kJudge, .toArea = kJudge},
        {.ids = {12}, .from = 1, .to = 2, .fromArea = kHand, .toArea = kJudge}},
       {"$LightningMove:guanyu;zhangfei;" + c(5) + ";;",
        "$PasteCard:liubei(me);guanyu;" + c(12) + ";;"},
       {}},
      {"a discarded equipment card",
       {{.ids = {6}, .to = 2, .fromArea = kDraw, .toArea = kEquip}},
       {{.ids = {6},
         .from = 2,
         .fromArea = kEquip,
         .toArea = kDiscard,
         .reason = ReasonDiscard,
         .proposer = 2}},
       {"$UninstallEquip:guanyu;;" + c(6) + ";;"},
       {"6:$$DiscardCards:guanyu"}},
      {"cards turned over from the draw pile",
       {},
       {{.ids = {1, 2},
         .fromArea = kDraw,
         .toArea = kProcessing,
         .reason = ReasonPut,
         .proposer = 1,
         .visible = true}},
       {"$TurnOverCardFromDrawPile:liubei(me);;" + c(1) + ", " + c(2) + ";2;"},
       {"1:$$TurnOverCard:liubei(me)", "2:$$TurnOverCard:liubei(me)"}},
      {"cards viewed from the draw pile, one hidden",
       {},
       {{.ids = {1, -1},
         .fromArea = kDraw,
         .toArea = kProcessing,
         .reason = ReasonJustMove,
         .proposer = 1,
         .visible = true}},
       {"$ViewCardFromDrawPile:liubei(me);;unknown_card;2;"},
       {}},
      {"cards used from the draw pile write nothing",
       {},
       {{.ids = {1},
         .fromArea = kDraw,
         .toArea = kProcessing,
         .reason = ReasonUse,
         .proposer = 1,
         .visible = true}},
       {},
       {}},
      {"a private pile and back",
       {},
       {{.ids = {1},
         .to = 2,
         .fromArea = kDraw,
         .toArea = kSpecial,
         .special = "fields",
         .visible = true}},
       {"$AddToPile:guanyu;;" + c(1) + ";1;;fields"},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new client for each case, since moved cards and the names a client has lost would
    // otherwise carry over into the next case.
    MovesClient f;
    // Takes the cards out of the draw pile to the place the tested batch moves them from.
    f.moves(k.setup);
    // The setup moves write logs of their own (a draw gives a $DrawCards line), which would
    // otherwise be compared as well.
    f.native.clearUiCommands();
    f.moves(k.batch);
    Texts logs;
    // The expected texts were built before this client existed, so the card names are filled in
    // here from its own engine. The whole number after "@" is taken, so "@12" is card 12 and not
    // card 1 followed by a 2.
    for (const std::string& line : k.logs) logs.push_back(f.withCards(line));
    // Both comparisons include the order of the entries, but each looks at one command only, so
    // the order of logs relative to footnotes is not tested.
    EXPECT_EQ(f.ui("GameLog"), logs);
    EXPECT_EQ(f.ui("SetCardFootnote"), k.notes);
  }
}

// Two discards by the same player stand on either side of an unrelated draw. They must still merge
// into one group, although their reasons and skills differ.
TEST(MoveLog, TheBatchTheUiGets) {
  MovesClient f;
  f.setHand(2, {1, 2});
  f.native.clearUiCommands();
  f.moves({{.ids = {1},
            .from = 2,
            .fromArea = kHand,
            .toArea = kDiscard,
            .reason = ReasonDiscard,
            .proposer = 2,
            .skill = "first"},
           {.ids = {-1}, .to = 3, .fromArea = kDraw, .toArea = kHand},
           {.ids = {2},
            .from = 2,
            .fromArea = kHand,
            .toArea = kDiscard,
            .reason = ReasonPutIntoDiscardPile,
            .proposer = 2,
            .skill = "second"}},
          7);
  const Value ui = f.lastUi("MoveCards");
  EXPECT_EQ(ui.get("event_id"), Value(7));
  // The visibility map has card ids as text keys. Cards 1 and 2 count as visible although their
  // rows do not set moveVisible; the hidden draw is false under the key "-1".
  EXPECT_EQ(ui.get("1"), Value(true));
  EXPECT_EQ(ui.get("2"), Value(true));
  EXPECT_EQ(ui.get("-1"), Value(false));
  const Value& merged = ui.get("merged");
  // Stops the test here on a wrong count, because the lines below read groups 0 and 1.
  ASSERT_EQ(merged.asList().size(), 2u);
  // Groups in order of their first member; reason and skill of the first.
  EXPECT_EQ(merged.at(0).get("ids"), Value::list({1, 2}));
  EXPECT_EQ(merged.at(0).get("moveReason"), Value(static_cast<int>(ReasonDiscard)));
  EXPECT_EQ(merged.at(0).get("skillName"), Value("first"));
  // The draw has another source and target, so it keeps a group of its own with its -1 entry.
  EXPECT_EQ(merged.at(1).get("ids"), Value::list({-1}));
  EXPECT_EQ(merged.at(1).get("to"), Value(3));
  // A Row with from left at 0 sends no "from" key, and the merged move must not make one up.
  EXPECT_TRUE(merged.at(1).get("from").isNil());
  // Merging is for the UI only; the client's own areas must still show each move, with the hidden
  // card counted as a -1.
  EXPECT_EQ(f.area(kHand, 3), Cards{-1});
  EXPECT_EQ(f.c().cards().discard_pile(), (Cards{1, 2}));
}

// After one move all four lists are compared whole, so a name that survives in the wrong list, or
// a count that is off by one, fails the case.
TEST(MoveLog, PlacementOfMaskedAndStaleIds) {
  struct Case {
    const char* name;
    Cards hand2, hand3;
    Row move;
    Cards after2, after3, draw, discard;
  };
  // Card 1 named in a hand: its draw-pile entry is a card this client can
  // no longer name.
  const Cards stale = {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // In the first case 13 named cards lose one unseen card, which leaves 12 entries, all -1. In the
  // second, hand 2 pays for card 1 with one of its two -1 entries. In the third, hand 3 pays with
  // a -1 and the outdated 1 in hand 2 turns into -1, so hand 2 keeps its count of two. In both of
  // the latter the draw pile stays 13 long.
  const Case cases[] = {
      // The pile names every card: the -1 drawn from it may be any of them
      // (a draw states no position), so the pile names none any more.
      {"a -1 drawn from a pile holding known ids",
       {},
       {},
       {.ids = {-1}, .to = 2, .fromArea = kDraw, .toArea = kHand},
       {-1},
       {},
       Cards(12, -1),
       {}},
      {"a visible move of a card a snapshot had as -1",
       {-1, -1},
       {},
       {.ids = {1}, .from = 2, .fromArea = kHand, .toArea = kDiscard, .visible = true},
       {-1},
       {},
       stale,
       {1}},
      {"a stale id moving from another hand",
       {1, -1},
       {-1, -1},
       {.ids = {1}, .from = 3, .fromArea = kHand, .toArea = kDiscard, .visible = true},
       {-1, -1},
       {-1},
       stale,
       {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MovesClient f;
    // An empty list sends no snapshot at all; the hand is then simply still empty from the start
    // of the game.
    if (!k.hand2.empty()) f.setHand(2, k.hand2);
    if (!k.hand3.empty()) f.setHand(3, k.hand3);
    f.moves({k.move});
    EXPECT_EQ(f.area(kHand, 2), k.after2);
    EXPECT_EQ(f.area(kHand, 3), k.after3);
    EXPECT_EQ(f.c().cards().draw_pile(), k.draw);
    EXPECT_EQ(f.c().cards().discard_pile(), k.discard);
    // The lists can be right while the place recorded for a card is not, so this is checked on its
    // own.
    EXPECT_NO_THROW(f.c().cards().checkCardPlaces());
  }
  // An empty source gives up nothing: the areas stay, a warning tells the
  // drift, and the log still runs.
  MovesClient f;
  // Drops what the setup logged, so that the single warning counted below belongs to this move.
  f.world.host.clearCaptured();
  f.moves(
      {{.ids = {-1}, .from = 3, .fromArea = kHand, .toArea = kDiscard, .reason = ReasonDiscard}});
  EXPECT_TRUE(f.area(kHand, 3).empty());
  EXPECT_TRUE(f.c().cards().discard_pile().empty());
  EXPECT_EQ(f.world.host.logsAt(LogLevel::Warning).size(), 1u);
  // The count of 1 comes from the packet, since no card actually changed its area.
  EXPECT_EQ(f.ui("GameLog"), Texts{"$DiscardCards:zhangfei;;unknown_card;1;"});
}

// Masked moves name no card: a -1 never enters a tracker's known lists, also
// where the tracked draw-pile order is all -1 holes, and an area that lost
// an unseen card keeps only what is still seen there.
TEST(MoveLog, MaskedMovesLeaveTheTrackersExact) {
  MovesClient f;
  // Counts the -1 entries among the known and the uncertain cards, over the four shared areas and
  // every area of every player in the tracker.
  const auto holesIn = [](const KnownCardTracker& t) {
    size_t n = 0;
    const auto count = [&n](const KnownCards& k) {
      n += static_cast<size_t>(std::count(k.known_cards.begin(), k.known_cards.end(), -1) +
                               std::count(k.uncertain_cards.begin(), k.uncertain_cards.end(), -1));
    };
    for (const KnownCards* k : {&t.draw_pile, &t.discard_pile, &t.processing_area, &t.void_pile})
      count(*k);
    for (const auto& [id, areas] : t.player_cards)
      for (const auto& [key, k] : areas) count(k);
    return n;
  };
  // Each round takes two from the draw pile and puts one back, so the pile goes 13, 12, 11, 10.
  // Only the first round draws from a pile with names; the later ones meet nothing but -1 entries.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    f.moves({{.ids = {-1, -1}, .to = 2, .fromArea = kDraw, .toArea = kHand}});
    // Card 5 can be shown again in every round because the next move takes it out of sight.
    f.moves({{.ids = {5}, .from = 2, .fromArea = kHand, .toArea = kDiscard, .visible = true}});
    // The discard pile holds only card 5, yet the move does not name it. The pile empties and the
    // bottom of the draw pile gains a -1.
    f.moves({{.ids = {-1}, .fromArea = kDiscard, .toArea = kDraw, .position = -1}});
    // The tracker checks below expect an empty discard pile, so they mean something only if the
    // client's own pile is empty too.
    ASSERT_TRUE(f.c().cards().discard_pile().empty());
    // Every player has a tracker, and all three must agree, not just the one of Self.
    for (int id = 1; id <= 3; ++id) {
      const KnownCardTracker& t = f.player(id).knownCards();
      SCOPED_TRACE(id);
      EXPECT_EQ(holesIn(t), 0u);
      EXPECT_TRUE(t.discard_pile.known_cards.empty());
      // Player 2 still holds cards here, one more each round, but all of them unseen, so none may
      // be listed as known.
      EXPECT_TRUE(t.getPlayerKnownCards(f.player(2), kHand).known_cards.empty());
    }
  }
}

}  // namespace
}  // namespace qd::testing
