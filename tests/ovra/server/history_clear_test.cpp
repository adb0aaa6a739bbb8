// Tests of the clearing at a scope's end: what names the scope goes, with
// one notification each; what names another scope stays.
#include <gtest/gtest.h>

#include <string>

#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using HistoryClear = RoomSceneTest;

TEST_F(HistoryClear, TurnEndClearsWhatNamesTheTurn) {
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    room.setPlayerMark(p, "x-turn", 1);
    // A plain text match: "-noclear" after the scope does not protect.
    room.setPlayerMark(p, "y-turn-noclear", 2);
    room.setPlayerMark(p, "z-round", 3);
    room.setBanner("b-turn", 1);
    room.setBanner("c-round", 1);
    room.tag.set("t-turn", 1);
    room.tag.set("t-round", 1);
    Card* card = engine.getCardById(1);
    ASSERT_NE(card, nullptr);
    room.setCardMark(*card, "m-turn", Value(1));
    room.setCardMark(*card, "n-round", Value(1));
    p.addCardUseHistory("slash");
    const size_t banners = received(t.connection(2), "SetBanner").size();

    room.clearHistory(HistoryScope::Turn);

    EXPECT_EQ(p.getMark("x-turn"), Value(0));
    EXPECT_EQ(p.getMark("y-turn-noclear"), Value(0));
    EXPECT_EQ(p.getMark("z-round"), Value(3));
    EXPECT_TRUE(room.getBanner("b-turn").isNil());
    EXPECT_EQ(room.getBanner("c-round"), Value(1));
    EXPECT_FALSE(room.tag.contains("t-turn"));
    EXPECT_TRUE(room.tag.contains("t-round"));
    EXPECT_EQ(card->getMark("m-turn"), Value(0));
    EXPECT_EQ(card->getMark("n-round"), Value(1));
    EXPECT_EQ(p.usedCardTimes("slash", HistoryScope::Turn), 0);
    EXPECT_EQ(p.usedCardTimes("slash", HistoryScope::Game), 1) << "the game keeps its count";
    // One "SetBanner" for the one banner cleared; every view hears the resets.
    EXPECT_EQ(received(t.connection(2), "SetBanner").size(), banners + 1);
    for (int id : {1, 2, 3}) {
      EXPECT_FALSE(received(t.connection(id), "SetCardUseHistory").empty()) << id;
      EXPECT_FALSE(received(t.connection(id), "SetSkillUseHistory").empty()) << id;
      EXPECT_FALSE(received(t.connection(id), "SetSkillBranchUseHistory").empty()) << id;
    }
  });
}

TEST_F(HistoryClear, EachScopeClearsOnlyItsOwnAndNoOtherScopeIsCleared) {
  QdTest t(options(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[1];
    room.setPlayerMark(p, "a-phase", 1);
    room.setPlayerMark(p, "b-turn", 1);
    room.setPlayerMark(p, "c-round", 1);
    room.clearHistory(HistoryScope::Phase);
    EXPECT_EQ(p.getMark("a-phase"), Value(0));
    EXPECT_EQ(p.getMark("b-turn"), Value(1));
    room.clearHistory(HistoryScope::Round);
    EXPECT_EQ(p.getMark("b-turn"), Value(1));
    EXPECT_EQ(p.getMark("c-round"), Value(0));
    // Nothing left to clear: no mark notification at all.
    const size_t marks = received(t.connection(1), "SetPlayerMark").size();
    room.clearHistory(HistoryScope::Round);
    EXPECT_EQ(received(t.connection(1), "SetPlayerMark").size(), marks);
    EXPECT_NE(errorOf([&] { room.clearHistory(HistoryScope::Game); }), "");
  });
}

}  // namespace
}  // namespace qd::testing
