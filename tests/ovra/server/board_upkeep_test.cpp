// Tests of the room's board upkeep: the processing area's clean-up, skill
// invalidation and validation, and the search for a card that may move on
// the board.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/mark_enum.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using BoardUpkeep = RoomSceneTest;

TEST_F(BoardUpkeep, CleanProcessingAreaDiscardsOnlyWhatIsStillThere) {
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    place(room, CardArea::Processing, {1, 2, 4});
    place(room, CardArea::DiscardPile, {3});
    // 3 already left the processing area: only 1 goes, named by the skill.
    room.cleanProcessingArea(Ids{1, 3}, "s");
    EXPECT_EQ(room.processing_area(), (Ids{2, 4}));
    EXPECT_EQ(room.discard_pile(), (Ids{3, 1}));
    // A swap of two empty areas leaves the others' cards where they are.
    room.swapAllCards(*room.cardPlayers()[0], *room.cardPlayers()[0], *room.cardPlayers()[1], "s",
                      "e");
    EXPECT_EQ(room.processing_area(), (Ids{2, 4}));
    // Without ids the whole area goes, in one move.
    const size_t before = received(t.connection(1), "MoveCards").size();
    room.cleanProcessingArea({}, "s");
    EXPECT_EQ(room.processing_area(), Ids{});
    EXPECT_EQ(room.getCardArea(2), CardArea::DiscardPile);
    EXPECT_EQ(room.getCardArea(4), CardArea::DiscardPile);
    EXPECT_EQ(received(t.connection(1), "MoveCards").size(), before + 1);
    // Nothing left: no move at all.
    room.cleanProcessingArea({}, "s");
    room.cleanProcessingArea(Ids{1}, "s");
    EXPECT_EQ(received(t.connection(1), "MoveCards").size(), before + 1);
  });
}

TEST_F(BoardUpkeep, InvalidationCountsEachTimeOfOneSource) {
  SkillSkeleton skel("wusheng");
  Skill* wusheng = skel.createSkill();
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    room.invalidateSkill(p, "wusheng", "zhenlie", "");
    room.invalidateSkill(p, "wusheng", "zhenlie", "");
    room.invalidateSkill(p, "paoxiao", "other", "");
    room.validateSkill(p, "wusheng", "zhenlie", "");
    EXPECT_FALSE(wusheng->isEffectable(&p)) << "invalidated twice, validated once";
    EXPECT_EQ(p.getMark("InvalidSkills").get("wusheng"), Value::list({Value("zhenlie")}));
    room.validateSkill(p, "wusheng", "zhenlie", "");
    EXPECT_TRUE(wusheng->isEffectable(&p));
    EXPECT_FALSE(p.getMark("InvalidSkills").asMap().contains("wusheng"));
    room.validateSkill(p, "paoxiao", "other", "");
    // The emptied map stays the mark's value, and every client hears it.
    const Value mark = p.getMark("InvalidSkills");
    ASSERT_TRUE(mark.isMap());
    EXPECT_TRUE(mark.asMap().empty());
    for (int id : {1, 2, 3}) {
      const Value sent = last(t.connection(id), "SetPlayerMark");
      ASSERT_TRUE(sent.isList()) << id;
      EXPECT_EQ(sent.asList()[1], Value("InvalidSkills"));
      EXPECT_TRUE(sent.asList()[2].isMap() && sent.asList()[2].asMap().empty());
    }
    // Lifting what nobody set sends nothing.
    const size_t marks = received(t.connection(1), "SetPlayerMark").size();
    room.validateSkill(p, "wusheng", "zhenlie", "");
    room.validateSkill(p, "wusheng", "zhenlie", "-turn");
    EXPECT_EQ(received(t.connection(1), "SetPlayerMark").size(), marks);
    // A suffixed mark holds its own list.
    room.invalidateSkill(p, "wusheng", "x", "-turn");
    EXPECT_FALSE(wusheng->isEffectable(&p));
    EXPECT_EQ(p.getMark(fmt::format("{}-turn", MarkEnum::InvalidSkills)).get("wusheng"),
              Value::list({Value("x")}));
    room.validateSkill(p, "wusheng", "x", "-turn");
    EXPECT_TRUE(wusheng->isEffectable(&p));
  });
}

TEST_F(BoardUpkeep, CanMoveCardInBoardFindsTheFirstPair) {
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    Player& c = *room.cardPlayers()[2];
    EXPECT_EQ(room.canMoveCardInBoard(), std::vector<Player*>{}) << "an empty board";
    // B holds a weapon: the first target other than B that has no weapon.
    place(room, CardArea::PlayerEquip, {6}, &b);
    EXPECT_EQ(room.canMoveCardInBoard(), (std::vector<Player*>{&b, &a}));
    EXPECT_EQ(room.canMoveCardInBoard("j"), std::vector<Player*>{}) << "only the judge area";
    const Ids excluded{6};
    EXPECT_EQ(room.canMoveCardInBoard("e", std::nullopt, excluded), std::vector<Player*>{});
    Player* onlyC[] = {&c};
    EXPECT_EQ(room.canMoveCardInBoard("ej", std::nullopt, {}, onlyC),
              (std::vector<Player*>{&b, &c}));
    Player* onlyA[] = {&a};
    EXPECT_EQ(room.canMoveCardInBoard("e", onlyA), std::vector<Player*>{});
    EXPECT_NE(errorOf([&] { (void)room.canMoveCardInBoard("x"); }), "");
  });
}

}  // namespace
}  // namespace qd::testing
