// Tests of the room's board upkeep: the processing area's clean-up, skill
// invalidation and validation, and the search for a card that may move on
// the board with the request to choose its two players.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/mark_enum.h"
#include "tests/ovra/core/request_type/handler_fixture.h"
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
    room.moves().cleanProcessingArea(Ids{1, 3}, "s");
    EXPECT_EQ(room.cards().processing_area(), (Ids{2, 4}));
    // Card 3 keeps its place in the discard pile and 1 is added behind it; cards 2 and 4 were not
    // named and stay where they were.
    EXPECT_EQ(room.cards().discard_pile(), (Ids{3, 1}));
    // A swap of two empty areas leaves the others' cards where they are.
    room.moves().swapAllCards(*room.cardPlayers()[0], *room.cardPlayers()[0], *room.cardPlayers()[1], "s",
                      "e");
    EXPECT_EQ(room.cards().processing_area(), (Ids{2, 4}));
    // Without ids the whole area goes, in one move.
    const size_t before = received(t.connection(1), "MoveCards").size();
    room.moves().cleanProcessingArea({}, "s");
    EXPECT_EQ(room.cards().processing_area(), Ids{});
    EXPECT_EQ(room.cards().getCardArea(2), CardArea::DiscardPile);
    EXPECT_EQ(room.cards().getCardArea(4), CardArea::DiscardPile);
    // Cards 2 and 4 share one message: the count grows by one, not by two.
    EXPECT_EQ(received(t.connection(1), "MoveCards").size(), before + 1);
    // Nothing left: no move at all.
    room.moves().cleanProcessingArea({}, "s");
    // Card 1 lies in the discard pile by now, so naming it leaves nothing to move, just as the
    // empty area does.
    room.moves().cleanProcessingArea(Ids{1}, "s");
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
    // The mark maps a skill's name to a list of sources, and a repeated source is entered again:
    // after these two calls "wusheng" holds "zhenlie" twice.
    room.board().invalidateSkill(p, "wusheng", "zhenlie", "");
    room.board().invalidateSkill(p, "wusheng", "zhenlie", "");
    // A second skill's entry keeps the map filled when "wusheng" is lifted, so the removal of one
    // key and the emptying of the map can be checked apart.
    room.board().invalidateSkill(p, "paoxiao", "other", "");
    room.board().validateSkill(p, "wusheng", "zhenlie", "");
    EXPECT_FALSE(wusheng->isEffectable(&p)) << "invalidated twice, validated once";
    EXPECT_EQ(p.getMark("InvalidSkills").get("wusheng"), Value::list({Value("zhenlie")}));
    room.board().validateSkill(p, "wusheng", "zhenlie", "");
    EXPECT_TRUE(wusheng->isEffectable(&p));
    // Lifting the last source drops the skill's key from the map rather than leaving an empty list
    // behind.
    EXPECT_FALSE(p.getMark("InvalidSkills").asMap().contains("wusheng"));
    room.board().validateSkill(p, "paoxiao", "other", "");
    // The emptied map stays the mark's value, and every client hears it.
    const Value mark = p.getMark("InvalidSkills");
    ASSERT_TRUE(mark.isMap());
    EXPECT_TRUE(mark.asMap().empty());
    for (int id : {1, 2, 3}) {
      // The message is a list with the mark's name at index 1 and its value at 2; the value must
      // be an empty map, not nil.
      const Value sent = last(t.connection(id), "SetPlayerMark");
      ASSERT_TRUE(sent.isList()) << id;
      EXPECT_EQ(sent.asList()[1], Value("InvalidSkills"));
      EXPECT_TRUE(sent.asList()[2].isMap() && sent.asList()[2].asMap().empty());
    }
    // Lifting what nobody set sends nothing.
    const size_t marks = received(t.connection(1), "SetPlayerMark").size();
    // The first call finds an emptied mark, the second a suffixed mark that was not set before;
    // neither changes anything, so neither is announced.
    room.board().validateSkill(p, "wusheng", "zhenlie", "");
    room.board().validateSkill(p, "wusheng", "zhenlie", "-turn");
    EXPECT_EQ(received(t.connection(1), "SetPlayerMark").size(), marks);
    // A suffixed mark holds its own list.
    room.board().invalidateSkill(p, "wusheng", "x", "-turn");
    EXPECT_FALSE(wusheng->isEffectable(&p));
    // The suffix is part of the mark's name. The unsuffixed mark is empty here, so this list alone
    // is what disables the skill.
    EXPECT_EQ(p.getMark(fmt::format("{}-turn", MarkEnum::InvalidSkills)).get("wusheng"),
              Value::list({Value("x")}));
    room.board().validateSkill(p, "wusheng", "x", "-turn");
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
    // The pair is holder first, then receiver. A and C could both take the weapon, and A wins by
    // sitting in the earlier seat.
    EXPECT_EQ(room.canMoveCardInBoard(), (std::vector<Player*>{&b, &a}));
    EXPECT_EQ(room.canMoveCardInBoard("j"), std::vector<Player*>{}) << "only the judge area";
    const Ids excluded{6};
    // Card 6 is the only one on the board, so excluding it leaves no pair.
    EXPECT_EQ(room.canMoveCardInBoard("e", std::nullopt, excluded), std::vector<Player*>{});
    // The fourth argument limits the receivers: with C alone allowed, the pair becomes B and C.
    Player* onlyC[] = {&c};
    EXPECT_EQ(room.canMoveCardInBoard("ej", std::nullopt, {}, onlyC),
              (std::vector<Player*>{&b, &c}));
    // The second argument limits the holders, and A has nothing on the board to give.
    Player* onlyA[] = {&a};
    EXPECT_EQ(room.canMoveCardInBoard("e", onlyA), std::vector<Player*>{});
    EXPECT_NE(errorOf([&] { (void)room.canMoveCardInBoard("x"); }), "");
  });
}

// The request's auxiliary skill: any two players.
class BoardMoveRequest : public RoomSceneTest {
 protected:
  // The scripted skill takes no cards. Its filter closes once two players are selected, and the
  // choice is complete at exactly two.
  BoardMoveRequest() {
    pair.max_card_num = 0;
    pair.max_target_num = 2;
    pair.players = [](const Player&, const Player&, std::span<const int64_t> selected,
                      std::span<const int>) { return selected.size() < 2; };
    pair.ok = [](const Player&, std::span<const int64_t> targets, std::span<const int>) {
      return targets.size() == 2;
    };
    engine.addSkill(&pair);
  }
  // B holds the weapon 6; nobody else holds anything on the board.
  void arm(Room& room) {
    linkSeats(room);
    place(room, CardArea::PlayerEquip, {6}, room.cardPlayers()[1]);
  }
  // The name equals the skill name that the request carries at index 0 of its data.
  ScriptedActive pair{"choose_players_to_move_card_in_board"};
};

TEST_F(BoardMoveRequest, ChoosesTwoPlayersOrFallsBackToTheFirstPair) {
  struct Case {
    const char* what;
    bool cancelable;
    std::optional<Value> reply;
    bool armed;
    size_t requests;
    std::vector<int64_t> result;
  };
  // `froms` holds player 3 alone, who has nothing on the board, yet the armed cases still ask:
  // whether anything can move is judged over all players, and so is the fallback pair {2, 1}. An
  // accepted answer comes back in the order chosen, {3, 2}.
  const Case kCases[] = {
      {"forced with nothing movable: not asked", false, std::nullopt, false, 0, {}},
      {"forced, refused: the first pair of all", false, Value("__cancel"), true, 1, {2, 1}},
      {"forced, a foreign skill: the first pair",
       false,
       QdTest::ReplyUseSkill("other", {2, 3}),
       true,
       1,
       {2, 1}},
      {"cancelable, refused: none", true, Value("__cancel"), true, 1, {}},
      {"cancelable with nothing movable is still asked", true, Value("__cancel"), false, 1, {}},
      {"answered",
       false,
       QdTest::ReplyUseSkill("choose_players_to_move_card_in_board", {3, 2}),
       true,
       1,
       {3, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    // Queued before the play, since the request is answered while the game runs. The case without
    // a reply expects no request at all.
    if (c.reply) QdTest::setNextReplies(t.connection(1), {*c.reply});
    std::vector<int64_t> got;
    play(t, [&](Room& room) {
      if (c.armed)
        arm(room);
      else
        linkSeats(room);
      Player* onlyC[] = {room.cardPlayers()[2]};
      // Card 9 is not placed on the board, so excluding it leaves the weapon movable and only
      // shows up in the request's data.
      AskToChooseToMoveCardInBoardParams params{
          .skill_name = "s", .cancelable = c.cancelable, .flag = "e", .exclude_ids = {9}};
      // `tos` is left unset and goes out as all three players, while `froms` goes out as given,
      // {3}.
      params.froms.emplace(onlyC, onlyC + 1);
      // Ids are kept rather than Player pointers, as the result is compared after the play has
      // ended.
      for (Player* p : room.asks().askToChooseToMoveCardInBoard(*room.cardPlayers()[0], params))
        got.push_back(p->id());
    });
    EXPECT_EQ(got, c.result);
    const auto& requests = t.connection(1).requests();
    ASSERT_EQ(requests.size(), c.requests);
    if (requests.empty()) continue;
    const std::optional<Value> data = decodeCbor(requests[0].data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->at(0), Value("choose_players_to_move_card_in_board"));
    EXPECT_EQ(data->at(1), Value("#AskToChooseToMoveCardInBoard:::s"));
    EXPECT_EQ(data->at(2), Value(c.cancelable));
    EXPECT_EQ(data->at(3), Value::map({{"flag", "e"},
                                       {"skillName", "s"},
                                       {"excludeIds", Value::list({9})},
                                       {"froms", Value::list({3})},
                                       {"tos", Value::list({1, 2, 3})}}));
  }
}

TEST_F(BoardMoveRequest, AFlagOutsideTheBoardAreasRaises) {
  QdTest t(options(2));
  play(t, [&](Room& room) {
    // With weapon 6 in place there is something to move, so the error comes from the flag and not
    // from an empty board.
    arm(room);
    AskToChooseToMoveCardInBoardParams params{.flag = "h"};
    EXPECT_NE(errorOf([&] {
                (void)room.asks().askToChooseToMoveCardInBoard(*room.cardPlayers()[0], params);
              }),
              "");
    // The flag is rejected before anything is sent to the player.
    EXPECT_TRUE(t.connection(1).requests().empty());
  });
}

}  // namespace
}  // namespace qd::testing
