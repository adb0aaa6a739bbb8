// Tests of "MoveCards" as each view gets it: hidden entries as -1 with their
// source only, the seats' trackers fed from the same sight, the host option
// that turns masking off, and the marks a view learns with a card.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/events/movecard.h"
#include "ovra/core/known_cards.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using CardMoveMasking = CardMoveTest;

// Sets the host's masking option for a scope.
class MaskOption {
 public:
  // The old value is saved in the initializer, before the body overwrites the shared option.
  explicit MaskOption(bool on) : before_(hostOptions().mask_hidden_cards) {
    hostOptions().mask_hidden_cards = on;
  }
  // Restoring in the destructor also covers a test that returns early on a failed assertion, so
  // the setting cannot reach later tests.
  ~MaskOption() { hostOptions().mask_hidden_cards = before_; }

 private:
  bool before_;
};

bool sameKnowledge(const KnownCards& a, const KnownCards& b) {
  return a.known_cards == b.known_cards && a.uncertain_cards == b.uncertain_cards;
}

bool sameTracker(const KnownCardTracker& a, const KnownCardTracker& b) {
  // With equal sizes, finding each key of `a` in `b` proves that both have the same keys, so no
  // second pass from `b` is needed. The areas of each player are compared the same way.
  if (a.player_cards.size() != b.player_cards.size()) return false;
  for (const auto& [id, areas] : a.player_cards) {
    auto other = b.player_cards.find(id);
    if (other == b.player_cards.end() || areas.size() != other->second.size()) return false;
    for (const auto& [key, known] : areas) {
      auto o = other->second.find(key);
      if (o == other->second.end() || !sameKnowledge(known, o->second)) return false;
    }
  }
  // The shared piles count as well as the players' areas, and so does the order of the draw pile,
  // which two trackers could disagree on while knowing the same cards.
  return sameKnowledge(a.draw_pile, b.draw_pile) && sameKnowledge(a.discard_pile, b.discard_pile) &&
         sameKnowledge(a.processing_area, b.processing_area) &&
         sameKnowledge(a.void_pile, b.void_pile) && a.draw_pile_order == b.draw_pile_order;
}

using Placer = std::function<void(CardArea, const Ids&, Player*)>;

// Seats A 1, B 2, C 3, and the outside observer O (21) of B, who may not
// see B's cards.
struct Scene {
  // A scene returns its move instead of making it, so the test can copy the trackers and clear the
  // packets between placing and moving.
  std::string name;
  // Places the cards, then gives the move.
  std::function<CardsMoveInfo(const Placer&, Room&)> setUp;
  // What A, B, C and O see of the moved ids.
  Ids a, b, c, o;
};

// Five scenes run with masking on and off, each in a fresh room. Every scene moves cards that B
// may see, so B's list is also the full list of ids.
TEST_F(CardMoveMasking, EachViewGetsTheIdsItMaySee) {
  // Turns the seat numbers 1 to 3 of the scenes into indexes 0 to 2.
  auto seat = [](Room& room, int id) { return room.cardPlayers()[static_cast<size_t>(id - 1)]; };
  const std::vector<Scene> scenes = {
      {"B draws two",
       [&](const Placer& put, Room& room) {
         put(CardArea::DrawPile, {1, 2, 3}, nullptr);
         return CardsMoveInfo{.ids = {1, 2},
                              .to = seat(room, 2),
                              .toArea = CardArea::PlayerHand,
                              .moveReason = ReasonDraw};
       },
       {-1, -1},
       {1, 2},
       {-1, -1},
       {-1, -1}},
      {"B gives a card face down to C",
       [&](const Placer& put, Room& room) {
         // Face down hides the card from bystanders only: the giver knows it already and the
         // receiver gets it, so B and C see 4 while A and the observer see -1.
         put(CardArea::PlayerHand, {4}, seat(room, 2));
         return CardsMoveInfo{.ids = {4},
                              .from = seat(room, 2),
                              .to = seat(room, 3),
                              .toArea = CardArea::PlayerHand,
                              .moveReason = ReasonGive,
                              .moveVisible = false};
       },
       {-1},
       {4},
       {4},
       {-1}},
      {"B discards",
       [&](const Placer& put, Room& room) {
         put(CardArea::PlayerHand, {5}, seat(room, 2));
         return CardsMoveInfo{.ids = {5},
                              .from = seat(room, 2),
                              .toArea = CardArea::DiscardPile,
                              .moveReason = ReasonDiscard};
       },
       {5},
       {5},
       {5},
       {5}},
      {"B hides a card in $x",
       [&](const Placer& put, Room& room) {
         // This scene and the next differ in the pile's name alone: with the leading "$" only the
         // owner sees the card, without it all four views do.
         put(CardArea::PlayerHand, {6}, seat(room, 2));
         return CardsMoveInfo{.ids = {6},
                              .from = seat(room, 2),
                              .to = seat(room, 2),
                              .toArea = CardArea::PlayerSpecial,
                              .specialName = "$x"};
       },
       {-1},
       {6},
       {-1},
       {-1}},
      {"B puts a card into x",
       [&](const Placer& put, Room& room) {
         put(CardArea::PlayerHand, {7}, seat(room, 2));
         return CardsMoveInfo{.ids = {7},
                              .from = seat(room, 2),
                              .to = seat(room, 2),
                              .toArea = CardArea::PlayerSpecial,
                              .specialName = "x"};
       },
       {7},
       {7},
       {7},
       {7}},
  };
  for (bool masked : {true, false}) {
    MaskOption option(masked);
    for (const Scene& s : scenes) {
      SCOPED_TRACE(s.name + (masked ? ", masked" : ", unmasked"));
      QdTest t(options(3));
      FakeServerPlayer& watcher = t.nativeRoom().createObserver(21);
      std::vector<MoveCardsData> batch;
      // Keeps the moves as the after-point shows them, with their real ids, to feed the copied
      // trackers later.
      MoveHook keep("keep", AfterCardsMove(), [&](CardsMoveBatch& b) { batch = b.moves; });
      std::vector<bool> trackersAgree;
      play(t, [&](ScriptedSkillRoom& room) {
        room.addObserver(21);
        // Tied to B before the move, the observer shows that watching a player does not bring the
        // sight of that player's hidden cards.
        room.observers.back().watchedId = 2;
        hook(room, keep);
        const Placer put = [&](CardArea area, const Ids& ids, Player* owner) {
          place(room, area, ids, owner);
        };
        const CardsMoveInfo move = s.setUp(put, room);
        std::vector<KnownCardTracker> judgedAlone;
        // Copied after the cards are placed and before they move, so both trackers start from the
        // same knowledge and differ by this one batch at most.
        for (Player* p : room.cardPlayers()) judgedAlone.push_back(p->knownCards());
        // Clears what the set-up sent, so the ids read below belong to the tested move.
        for (FakeServerPlayer* c : {&t.connection(1), &t.connection(2), &t.connection(3), &watcher})
          c->clearRecords();
        EXPECT_EQ(room.moves().moveCards({move}), true);
        for (size_t i = 0; i < judgedAlone.size(); ++i) {
          // The copy gets the unmasked batch and judges by itself what its player may see. It must
          // end up like the live tracker, with masking on or off.
          judgedAlone[i].applyMoveDatas(batch);
          trackersAgree.push_back(sameTracker(judgedAlone[i], room.cardPlayers()[i]->knownCards()));
        }
      });
      // Without masking each view, the observer included, gets the full ids, which B's list
      // supplies.
      const Ids all = masked ? Ids{} : s.b;
      EXPECT_EQ(movedIds(t.connection(1)), masked ? s.a : all);
      EXPECT_EQ(movedIds(t.connection(2)), masked ? s.b : all);
      EXPECT_EQ(movedIds(t.connection(3)), masked ? s.c : all);
      EXPECT_EQ(movedIds(watcher), masked ? s.o : all);
      EXPECT_EQ(trackersAgree, (std::vector<bool>{true, true, true}));
      // A hidden entry keeps its source and nothing of the card's face.
      for (const Value& packet : packetsOf(t.connection(1), "MoveCards")) {
        // A move made through the executor carries a positive number here; a direct notification
        // carries 0, as the last test checks.
        EXPECT_EQ(packet.at(1).isInt() && packet.at(1).asInt() > 0, true);
        for (const Value& m : packet.at(0).asList())
          for (const Value& info : m.get("moveInfo").asList()) {
            const bool hidden = info.get("cardId") == Value(-1);
            // The face must be left out altogether for a hidden card, since sending it beside the
            // -1 would give the card away.
            EXPECT_EQ(info.asMap().contains("beforeCard"), !hidden);
            // The snapshot is a virtual card of the moved card's face.
            if (!hidden) {
              const int id = static_cast<int>(info.get("cardId").asInt());
              EXPECT_EQ(info.get("beforeCard").get(2), Value(engine.getCardById(id)->name));
            }
            EXPECT_TRUE(info.get("fromArea").isInt());
          }
      }
    }
  }
}

TEST_F(CardMoveMasking, AViewThatComesToSeeAMarkedCardLearnsItsMarks) {
  QdTest t(options(3));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::DrawPile, {1, 2});
    room.board().setCardMark(*engine.getCardById(1), "@m", Value(2));
    // Setting the mark may itself send packets, so the records are cleared after it and before the
    // move.
    for (int id : {1, 2, 3}) t.connection(id).clearRecords();
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {1, 2}, .to = &b, .toArea = CardArea::PlayerHand}}),
              true);
  });
  std::vector<std::string> order;
  for (const auto& p : t.connection(2).notifications())
    if (p.command == "MoveCards" || p.command == "SetCardMark") order.push_back(p.command);
  // The move has to come first: a mark sent ahead of it would name a card the view has not yet
  // been shown.
  EXPECT_EQ(order, (std::vector<std::string>{"MoveCards", "SetCardMark"}));
  // Card 2 has no mark, so the two cards that arrive bring a single mark packet.
  EXPECT_EQ(packetsOf(t.connection(2), "SetCardMark"),
            std::vector<Value>{Value::list({1, "@m", 2})});
  // To the other seats the drawn cards are hidden, and a mark packet would tell them that card 1
  // was among them.
  EXPECT_TRUE(packetsOf(t.connection(1), "SetCardMark").empty());
  EXPECT_TRUE(packetsOf(t.connection(3), "SetCardMark").empty());
}

TEST_F(CardMoveMasking, NotifyMoveCardsMasksTheInitialDealToo) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::DrawPile, {1, 2});
    // As a deal does: the cards are placed, then the moves are told.
    MoveCardsData deal{.to = &a, .toArea = CardArea::PlayerHand};
    // The entries are filled in by hand, source area included, because this path skips the
    // executor that would build them from ids.
    for (int id : {1, 2}) deal.moveInfo.push_back({.cardId = id, .fromArea = CardArea::DrawPile});
    for (const MoveInfo& info : deal.moveInfo) ASSERT_TRUE(room.cards().applyMoveInfo(deal, info));
    // Sends the moves without moving anything or running the move points; the cards already lie in
    // the hand. Masking must therefore hold here by itself: seat 1 reads 1 and 2, seat 2 reads -1
    // twice.
    room.notifyMoveCards({}, {&deal, 1});
  });
  EXPECT_EQ(movedIds(t.connection(1)), (Ids{1, 2}));
  EXPECT_EQ(movedIds(t.connection(2)), (Ids{-1, -1}));
  EXPECT_EQ(packetsOf(t.connection(2), "MoveCards").back().at(1), Value(0));
}

}  // namespace
}  // namespace qd::testing
