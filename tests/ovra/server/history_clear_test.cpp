// Tests of the clearing at a scope's end: what names the scope goes, with
// one notification each; what names another scope stays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using HistoryClear = RoomSceneTest;

TEST_F(HistoryClear, TurnEndClearsWhatNamesTheTurn) {
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    room.setPlayerMark(p, "x-turn", 1, CardViewer::everyone());
    // A plain text match: "-noclear" after the scope does not protect.
    room.setPlayerMark(p, "y-turn-noclear", 2, CardViewer::everyone());
    room.setPlayerMark(p, "z-round", 3, CardViewer::everyone());
    room.setBanner("b-turn", 1);
    room.setBanner("c-round", 1);
    room.tag.set("t-turn", 1);
    room.tag.set("t-round", 1);
    // The room's one tag table: what content sets through the actions is
    // what the scope's end clears.
    static_cast<RoomActions&>(room).board().setTag("u-turn", 1);
    Card* card = engine.getCardById(1);
    ASSERT_NE(card, nullptr);
    room.board().setCardMark(*card, "m-turn", Value(1));
    room.board().setCardMark(*card, "n-round", Value(1));
    p.addCardUseHistory("slash");
    const size_t banners = received(t.connection(2), "SetBanner").size();

    room.flow().clearHistory(HistoryScope::Turn);

    EXPECT_EQ(p.getMark("x-turn"), Value(0));
    EXPECT_EQ(p.getMark("y-turn-noclear"), Value(0));
    EXPECT_EQ(p.getMark("z-round"), Value(3));
    EXPECT_TRUE(room.getBanner("b-turn").isNil());
    EXPECT_EQ(room.getBanner("c-round"), Value(1));
    EXPECT_FALSE(room.tag.contains("t-turn"));
    EXPECT_TRUE(room.tag.contains("t-round"));
    EXPECT_TRUE(static_cast<RoomActions&>(room).queries().getTag("u-turn").isNil());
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
    room.setPlayerMark(p, "a-phase", 1, CardViewer::everyone());
    room.setPlayerMark(p, "b-turn", 1, CardViewer::everyone());
    room.setPlayerMark(p, "c-round", 1, CardViewer::everyone());
    room.flow().clearHistory(HistoryScope::Phase);
    EXPECT_EQ(p.getMark("a-phase"), Value(0));
    EXPECT_EQ(p.getMark("b-turn"), Value(1));
    room.flow().clearHistory(HistoryScope::Round);
    EXPECT_EQ(p.getMark("b-turn"), Value(1));
    EXPECT_EQ(p.getMark("c-round"), Value(0));
    // Nothing left to clear: no mark notification at all.
    const size_t marks = received(t.connection(1), "SetPlayerMark").size();
    room.flow().clearHistory(HistoryScope::Round);
    EXPECT_EQ(received(t.connection(1), "SetPlayerMark").size(), marks);
    // Nobody counted anything in these scopes: no history reset went out.
    for (const char* command :
         {"SetCardUseHistory", "SetSkillUseHistory", "SetSkillBranchUseHistory"})
      EXPECT_EQ(received(t.connection(1), command).size(), 0u) << command;
    EXPECT_NE(errorOf([&] { room.flow().clearHistory(HistoryScope::Game); }), "");
  });
}

// Shows a slash as a jink while its holder bears the mark "@f-turn".
class MarkedFilter : public FilterSkill {
 public:
  MarkedFilter() : FilterSkill("marked_filter") {}
  bool cardFilter(const Card& card, const Player* player, bool) const override {
    const Value mark = player ? player->getMark("@f-turn") : Value();
    return card.trueName == "slash" && mark.isInt() && mark.asInt() > 0;
  }
  std::shared_ptr<Card> viewAs(const Player*, const Card& card) const override {
    return rulesetEngine().cloneCard("jink", card.suit, card.number);
  }
};

TEST_F(HistoryClear, TurnEndLiftsTurnInvalidationsAndRefiltersHands) {
  SkillSkeleton skel("wusheng");
  Skill* wusheng = skel.createSkill();
  MarkedFilter filter;
  QdTest t(options(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    room.addStatusSkill(&filter);
    place(room, CardArea::PlayerHand, {1}, &p);
    room.setPlayerMark(p, "@f-turn", 1, CardViewer::everyone());
    p.filterHandcards();
    ASSERT_EQ(engine.getCardById(1)->name, "jink");
    room.board().invalidateSkill(p, "wusheng", "x", "-turn");
    room.board().invalidateSkill(p, "wusheng", "y", "");
    room.board().validateSkill(p, "wusheng", "y", "");
    EXPECT_FALSE(wusheng->isEffectable(&p));

    room.flow().clearHistory(HistoryScope::Turn);

    EXPECT_TRUE(wusheng->isEffectable(&p));
    // The mark the filter read is gone, so is the filtered face.
    EXPECT_EQ(engine.getCardById(1)->name, "slash");
    EXPECT_EQ(room.filtered_cards.count(1), 0u);
  });
}

}  // namespace
}  // namespace qd::testing
