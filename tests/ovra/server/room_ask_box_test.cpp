// The room's card box (stacked boxes, takes, closes and the pick from a
// box), registered mini games with their updates, custom dialogs, and the
// move of one card between two boards: what each is offered, the defaults,
// and the check of every reply against its offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/server/request.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

// The tests share two mini games registered in SetUp: one with a default, a check and an update
// function, and one with none of them. The rest is scripted per test through the connections.
class AskBoxTest : public RoomSceneTest {
 protected:
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // Filters by command, so the notices that travel along with a request do not disturb the counts.
  static std::vector<Value> asked(QdTest& t, int seatId, std::string_view command) {
    return requested(t.connection(seatId), command);
  }
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }

  // Runs before each test and assigns the games by name. The update function holds this fixture,
  // so each test needs its own assignment to collect into its own list of updates.
  void SetUp() override {
    // A reply is a number no greater than the player's data; the default
    // is ten times the data.
    engine.mini_games["t_guess"] = MiniGameSpec{
        .name = "t_guess",
        .update_func =
            [this](const PlayerBase& player, const Value& data) {
              // The player's id is stored with the data, so a test can tell whose update got
              // through.
              updates.push_back(Value::list({player.id(), data}));
            },
        .default_choice = [](const PlayerBase&,
                             const Value& data) { return Value(data.intOr(0) * 10); },
        .validate =
            [](const PlayerBase&, const Value& data, const Value& reply) {
              // The type is tested first, so asInt is reached only for a number. With data 5 a
              // reply of 3 passes; with data 7 a reply of 9 does not, and the default 70 takes its
              // place.
              return reply.isInt() && reply.asInt() <= data.intOr(0);
            },
    };
    // Has neither a default nor a check, to show what an ask does without them.
    engine.mini_games["t_plain"] = MiniGameSpec{.name = "t_plain"};
  }
  // What the update function of "t_guess" was given: [player id, data].
  std::vector<Value> updates;

  // The stack of shown boxes.
  static ValueList boxes(const Room& room) {
    // Until a box is shown the tag need not hold a list; that counts as an empty stack, so tests
    // can ask for the size at any time.
    const Value& stack = room.tag.get("AGrecord");
    return stack.isList() ? stack.asList() : ValueList{};
  }
};
using AskBox = AskBoxTest;

// ---- the card box ----

TEST_F(AskBox, OneBoxFilledPlayerByPlayerClosesAtItsLastPlayer) {
  QdTest t(options<>(4));
  play(t, [&](Room& room) {
    place(room, CardArea::Processing, {1, 2, 3, 4});
    // Four calls with the same cards, one per player, must share one record. A record per call
    // would leave four boxes stacked.
    for (Player* p : room.cardPlayers()) room.asks().fillAG(*p, Value::list({1, 2, 3, 4}));
    ASSERT_EQ(boxes(room).size(), 1u);
    EXPECT_EQ(boxes(room)[0].at(0), Value::list({1, 2, 3, 4}));
    // Each close takes one player off the shared record. It survives the first three closes and
    // goes with the fourth.
    for (size_t i = 0; i < 4; ++i) {
      room.asks().closeAG(&seat(room, i));
      EXPECT_EQ(boxes(room).size(), i < 3 ? 1u : 0u) << "after close " << i + 1;
    }
  });
  for (int id = 1; id <= 4; ++id) {
    // Each player gets the box once, although it was filled four times. The second entry is null
    // because no card was frozen.
    EXPECT_EQ(received(t.connection(id), "FillAG"),
              std::vector<Value>{Value::list({Value::list({1, 2, 3, 4}), Value()})});
    EXPECT_EQ(received(t.connection(id), "CloseAG").size(), 1u);
  }
}

// Boxes form a stack: closing the newest has to restore the one beneath for those who were looking
// at it, takes included.
TEST_F(AskBox, ClosingTheNewerBoxShowsTheOlderWithItsTakes) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    place(room, CardArea::Processing, {1, 2, 3, 4, 5});
    // The older box is for two of the three players, which lets the end of the test tell its
    // audience from that of the newer box.
    Player* firstTwo[] = {&seat(room, 0), &seat(room, 1)};
    const PlayerList all = room.queries().getAllPlayers();
    room.asks().fillAG(firstTwo, Value::list({1, 2, 3}), Value::list({3}));
    // Card 2 is taken before card 1 on purpose. The replay has to follow the order of the takes,
    // not that of the ids.
    room.asks().takeAG(seat(room, 1), 2, firstTwo);
    room.asks().takeAG(seat(room, 0), 1, firstTwo);
    // A newer box over it for everybody; its take is not the older box's.
    room.asks().fillAG(all.span(), Value::list({4, 5}));
    // Given no list of players, the notice goes to everyone.
    room.asks().takeAG(seat(room, 2), 4);
    // With no player named, the newest box closes for all who see it at once.
    room.asks().closeAG();
    ASSERT_EQ(boxes(room).size(), 1u);
    // The fourth entry of a box record maps the card id, as text, to the id of the taker. Card 4
    // is missing because it belonged to the newer box.
    EXPECT_EQ(boxes(room)[0].at(3), Value::map({{"2", 2}, {"1", 1}}));
  });
  // A FillAG payload is the list of ids followed by the frozen ones, or by null if none were
  // given.
  const Value older = Value::list({Value::list({1, 2, 3}), Value::list({3})});
  const Value newer = Value::list({Value::list({4, 5}), Value()});
  for (int id = 1; id <= 2; ++id) {
    SCOPED_TRACE(id);
    // The older box arrives a second time, with the same frozen cards as at first.
    EXPECT_EQ(received(t.connection(id), "FillAG"), (std::vector<Value>{older, newer, older}));
    // The takes again in the order they were made, as numbers.
    EXPECT_EQ(received(t.connection(id), "TakeAG"),
              (std::vector<Value>{Value::list({2, 2}), Value::list({1, 1}), Value::list({3, 4}),
                                  Value::list({2, 2}), Value::list({1, 1})}));
    // The order matters to the client: the close comes first, then the older box, then its takes.
    // Takes sent before the box would have nothing to be marked on.
    EXPECT_EQ(commandsOf(t.connection(id), {"FillAG", "TakeAG", "CloseAG"}),
              (std::vector<std::string>{"FillAG", "TakeAG", "TakeAG", "FillAG", "TakeAG", "CloseAG",
                                        "FillAG", "TakeAG", "TakeAG"}));
  }
  // The third player never saw the older box.
  EXPECT_EQ(received(t.connection(3), "FillAG"), std::vector<Value>{newer});
}

TEST_F(AskBox, WithoutABoxTakesAndClosesOnlyNotify) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    place(room, CardArea::Processing, {1});
    // Nothing was filled, so there is no record to change; the calls below must still reach the
    // players they name.
    room.asks().takeAG(seat(room, 0), 1);
    room.asks().disableAG(&seat(room, 1));
    room.asks().closeAG(&seat(room, 0));
    room.asks().closeAG();
    EXPECT_EQ(boxes(room).size(), 0u);
  });
  // Player 1 is named by the first close and covered by the second, so two arrive here. Player 2
  // gets only the second, and is the only one told of the disabling.
  EXPECT_EQ(commandsOf(t.connection(1), {"TakeAG", "DisableAG", "CloseAG"}),
            (std::vector<std::string>{"TakeAG", "CloseAG", "CloseAG"}));
  EXPECT_EQ(commandsOf(t.connection(2), {"TakeAG", "DisableAG", "CloseAG"}),
            (std::vector<std::string>{"TakeAG", "DisableAG", "CloseAG"}));
}

TEST_F(AskBox, AskToAGTakesOnlyAnOpenCardOfTheBox) {
  // The box holds 1, 2 and 3; 3 is frozen and 2 taken, so 1 alone is open
  // and every refused reply ends on it.
  struct Case {
    const char* what;
    // An empty optional queues no reply at all, which is different from queuing a wrong one: the
    // first is silent, the second is logged.
    std::optional<Value> reply;
    std::optional<bool> cancelable;
    std::optional<int> expected;
    bool warned;
  };
  // An unanswered ask ends on the open card 1 unless it may be cancelled; then the result is
  // empty.
  const Case kCases[] = {
      {"a fair pick", Value(1), {}, 1, false},
      {"a frozen card", Value(3), {}, 1, true},
      {"a taken card", Value(2), {}, 1, true},
      {"a card outside the box", Value(9), {}, 1, true},
      {"no card id", Value("1"), {}, 1, true},
      {"no answer", {}, {}, 1, false},
      {"no answer, cancelable", {}, true, std::nullopt, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(2));
    if (c.reply) QdTest::setNextReplies(t.connection(1), {*c.reply});
    play(t, [&](Room& room) {
      place(room, CardArea::Processing, {1, 2, 3});
      const PlayerList all = room.queries().getAllPlayers();
      room.asks().fillAG(all.span(), Value::list({1, 2, 3}), Value::list({3}));
      // The take is recorded in the box, so card 2 counts as gone for every later ask.
      room.asks().takeAG(seat(room, 1), 2);
      // The list names all three cards, also the frozen and the taken one. That those two are
      // refused therefore follows from the box and not from this list.
      AskToAGParams params{
          .id_list = Value::list({1, 2, 3}), .cancelable = c.cancelable, .skill_name = "s"};
      EXPECT_EQ(room.asks().askToAG(seat(room, 0), params), c.expected);
    });
    const std::vector<Value> sent = asked(t, 1, "AskForAG");
    ASSERT_EQ(sent.size(), 1u);
    // A cancelable flag that was not given travels as null rather than as false.
    EXPECT_EQ(sent[0], Value::list({Value::list({1, 2, 3}),
                                    c.cancelable ? Value(*c.cancelable) : Value(), "s"}));
    EXPECT_EQ(warnings(t).size(), c.warned ? 1u : 0u);
  }
}

// The ask is skipped only if one card is left and it must be taken; two cards still need a
// request.
TEST_F(AskBox, AskToAGWithoutAChoiceAsksNobody) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    place(room, CardArea::Processing, {1, 2});
    // One card that must be taken: no request. A virtual card stands for
    // its sub-cards, and the ids are written back.
    AskToAGParams single{.id_list = Value::list({1})};
    // The result is an id all the same, so a caller need not care whether the player was asked.
    EXPECT_EQ(room.asks().askToAG(seat(room, 0), single), 1);
    std::shared_ptr<Object> virtualCard =
        engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1, 2}));
    // The list holds one entry, yet it stands for two cards once the sub-cards are counted, so
    // this is a real choice.
    AskToAGParams pair{.id_list = Value::list({Value(virtualCard)})};
    const std::optional<int> got = room.asks().askToAG(seat(room, 0), pair);
    // Nobody answers, and the test leaves open which of the two the default picks.
    EXPECT_TRUE(got == 1 || got == 2);
    EXPECT_EQ(pair.id_list, Value::list({1, 2}));
  });
  // The one request comes from the pair; the single card sent none.
  EXPECT_EQ(asked(t, 1, "AskForAG").size(), 1u);
}

// ---- one card between two boards ----

// Cards: 5 indulgence and 12 lightning (delayed tricks), 6 crossbow and 7
// blade (weapons), 8 eight_diagram (armor), 11 wooden_ox (treasure).
struct Board {
  // The cases below fill these by position: the equipment of target one and of target two, then
  // their judgement areas in the same order.
  Ids equipOne, equipTwo, judgeOne, judgeTwo;
};

// A card is offered if the other target has room for it, and the position tells who holds it now:
// 0 for target one, 1 for target two.
TEST_F(AskBox, BoardMoveOffersWhatCanMove) {
  struct Case {
    const char* what;
    Board board;
    std::optional<std::string> flag;
    int moveFrom;  // 0: either, else the seat index + 1
    Ids exclude;
    Ids cards;  // empty: nothing offered, no request
    Ids positions;
  };
  // In the sorted case weapon 6 comes first though target two holds it, then armour 8 and treasure
  // 11, although they were placed as 11 and 8. The delayed tricks 5 and 12 follow. Two weapons
  // block each other because neither side has a free slot.
  const Case kCases[] = {
      {"a weapon towards an empty slot", {{6}, {}, {}, {}}, {}, 0, {}, {6}, {0}},
      {"target two's weapon back", {{}, {6}, {}, {}}, {}, 0, {}, {6}, {1}},
      {"two weapons, no free slot", {{6}, {7}, {}, {}}, {}, 0, {}, {}, {}},
      {"by sub-type, then the judgement areas",
       {{11, 8}, {6}, {5}, {12}},
       {},
       0,
       {},
       {6, 8, 11, 5, 12},
       {1, 0, 0, 0, 1}},
      {"\"e\" leaves the judgement areas out", {{8}, {}, {5}, {}}, "e", 0, {}, {8}, {0}},
      {"\"j\" offers delayed tricks only", {{8}, {6}, {}, {12}}, "j", 0, {}, {12}, {1}},
      {"\"j\" without a delayed trick", {{8}, {6}, {}, {}}, "j", 0, {}, {}, {}},
      {"only target two's cards", {{8}, {6}, {5}, {}}, {}, 2, {}, {6}, {1}},
      {"an excluded card stays", {{8, 11}, {}, {}, {}}, {}, 0, {8}, {11}, {0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    std::optional<MoveCardInBoardResult> got;
    play(t, [&](Room& room) {
      linkSeats(room);
      Player& one = seat(room, 0);
      Player& two = seat(room, 1);
      place(room, CardArea::PlayerEquip, c.board.equipOne, &one);
      place(room, CardArea::PlayerEquip, c.board.equipTwo, &two);
      place(room, CardArea::PlayerJudge, c.board.judgeOne, &one);
      place(room, CardArea::PlayerJudge, c.board.judgeTwo, &two);
      // Seat 2 is asked about the cards of two others, so the request has to show up on connection
      // 3. With skip the board stays as placed.
      got = room.asks().askToMoveCardInBoard(
          seat(room, 2), {.target_one = &one,
                          .target_two = &two,
                          .flag = c.flag,
                          .move_from = c.moveFrom ? &seat(room, c.moveFrom - 1) : nullptr,
                          .exclude_ids = c.exclude,
                          .skip = true});
    });
    const std::vector<Value> sent = asked(t, 3, "AskForMoveCardInBoard");
    // With nothing to move the player is not asked and the result is empty, so the payload checks
    // are passed over.
    if (c.cards.empty()) {
      EXPECT_FALSE(got);
      EXPECT_EQ(sent.size(), 0u);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    // The two lists run side by side: the position at an index belongs to the card at that index.
    Value cards = Value::list(), positions = Value::list();
    for (int id : c.cards) cards.asList().push_back(id);
    for (int pos : c.positions) positions.asList().push_back(pos);
    // The ids follow the order of the targets, which is what the positions 0 and 1 refer to.
    EXPECT_EQ(sent[0], Value::map({{"cards", cards},
                                   {"cardsPosition", positions},
                                   {"playerIds", Value::list({1, 2})}}));
    ASSERT_TRUE(got);
  }
}

// A reply must name an offered card together with the side it lies on; if either is wrong, the
// room picks one of the offered cards itself.
TEST_F(AskBox, BoardMoveTakesAnOfferedCardAtItsPosition) {
  // One's armour 8 goes to two, or two's weapon 6 to one.
  struct Case {
    const char* what;
    std::optional<Value> reply;
    std::optional<int> moved;  // absent: either offered card
    bool warned;
  };
  // Weapon 6 lies with target two, so position 1 is right and 0 is not. Card 7 is a weapon too,
  // but it is in a hand and so was never offered.
  const Case kCases[] = {
      {"a fair pick", Value::map({{"cardId", 6}, {"pos", 1}}), 6, false},
      {"the wrong position", Value::map({{"cardId", 6}, {"pos", 0}}), {}, true},
      {"a card not offered", Value::map({{"cardId", 7}, {"pos", 0}}), {}, true},
      {"no record", Value::list({6, 1}), {}, true},
      {"no answer", {}, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    if (c.reply) QdTest::setNextReplies(t.connection(1), {*c.reply});
    play(t, [&](Room& room) {
      linkSeats(room);
      Player& one = seat(room, 0);
      Player& two = seat(room, 1);
      place(room, CardArea::PlayerEquip, {8}, &one);
      place(room, CardArea::PlayerEquip, {6}, &two);
      place(room, CardArea::PlayerHand, {7}, &two);
      // Skip is not set here, so the card has really moved by the time the result is read.
      const std::optional<MoveCardInBoardResult> got =
          room.asks().askToMoveCardInBoard(one, {.target_one = &one, .target_two = &two});
      ASSERT_TRUE(got && got->card);
      const int id = got->card->id;
      // If the room picks by itself the case names no card, and the next check accepts either of
      // the two.
      if (c.moved) {
        EXPECT_EQ(id, *c.moved);
      }
      ASSERT_TRUE(id == 6 || id == 8) << id;
      // The direction follows from the card: 8 can only go from one to two, and 6 only from two to
      // one.
      Player& from = id == 8 ? one : two;
      Player& to = id == 8 ? two : one;
      EXPECT_EQ(got->from, &from);
      EXPECT_EQ(got->to, &to);
      // The receiver keeps its own equipment beside the new card, while the giver had just the one
      // and ends up empty.
      EXPECT_EQ(to.getCardIds(PlayerCardArea::Equip).size(), 2u);
      EXPECT_EQ(from.getCardIds(PlayerCardArea::Equip), Ids{});
      // Card 7 was named by one of the replies and must still be in the hand.
      EXPECT_EQ(two.getCardIds(PlayerCardArea::Hand), Ids{7});
      room.cards().checkCardPlaces();
    });
    EXPECT_EQ(warnings(t).size(), c.warned ? 1u : 0u);
  }
}

TEST_F(AskBox, BoardMoveCarriesTheVirtualEquipmentAndSkipMovesNothing) {
  // Both runs make the same choice, so every difference between them comes from skip.
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip" : "move");
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      linkSeats(room);
      Player& one = seat(room, 0);
      Player& two = seat(room, 1);
      // The blade 7 serves as an armour.
      place(room, CardArea::PlayerEquip, {7}, &one);
      std::shared_ptr<Card> armour = engine.cloneCard("eight_diagram", std::nullopt, std::nullopt,
                                                      std::nullopt, Value::list({7}));
      // Card 7 has to lie in the equipment area before the virtual card that rests on it is added.
      one.addVirtualEquip(armour);
      place(room, CardArea::PlayerEquip, {6}, &two);
      QdTest::setNextReplies(t.connection(1), {Value::map({{"cardId", 7}, {"pos", 0}})});
      const std::optional<MoveCardInBoardResult> got = room.asks().askToMoveCardInBoard(
          one, {.target_one = &one, .target_two = &two, .skill_name = "s", .skip = skip});
      ASSERT_TRUE(got);
      // Compares the pointer: the result is the virtual armour itself, not the blade beneath it.
      EXPECT_EQ(got->card, armour.get());
      EXPECT_EQ(got->to, &two);
      // Two keeps weapon 6 in either run. Had 7 counted as a weapon, it could not have been
      // offered beside it.
      EXPECT_EQ(two.getCardIds(PlayerCardArea::Equip), skip ? Ids{6} : (Ids{6, 7}));
      // The virtual card changes owner together with its sub-card. This line and the next show
      // that it belongs to exactly one of the two players, whichever run it is.
      EXPECT_EQ(two.getVirtualEquip(7) == armour.get(), !skip);
      EXPECT_EQ(one.getVirtualEquip(7) == armour.get(), skip);
      room.cards().checkCardPlaces();
    });
    // The blade counts as an armour: it may join two's weapon, it comes
    // after that weapon, and one's weapon slot is free for it.
    EXPECT_EQ(asked(t, 1, "AskForMoveCardInBoard").at(0).get("cards"), Value::list({6, 7}));
    EXPECT_EQ(warnings(t), std::vector<std::string>{});
  }
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    // The flags "e" and "j" work one at a time; the two joined in one text are an error, not a
    // request for both areas.
    EXPECT_NE(errorOf([&] {
                (void)room.asks().askToMoveCardInBoard(
                    seat(room, 0),
                    {.target_one = &seat(room, 0), .target_two = &seat(room, 1), .flag = "ej"});
              }),
              "");
    // Both targets are needed. Leaving one out raises an error instead of giving an empty result.
    EXPECT_NE(errorOf([&] {
                (void)room.asks().askToMoveCardInBoard(seat(room, 0),
                                                       {.target_one = &seat(room, 0)});
              }),
              "");
  });
}

// ---- mini games ----

TEST_F(AskBox, EveryPlayerAnswersOrTakesTheGamesDefault) {
  QdTest t(options<>(3));
  // Replies are queued per connection, so each answers the request of its own player.
  QdTest::setNextReplies(t.connection(1), {Value(3)});
  QdTest::setNextReplies(t.connection(2), {Value(9)});  // above its data: refused
  std::map<int64_t, Value> results;
  play(t, [&](Room& room) {
    Player* two[] = {&seat(room, 0), &seat(room, 1)};
    // The table is keyed by player id, not by seat index: player 1 plays with 5 and player 2 with
    // 7.
    std::unique_ptr<Request> request = room.asks().askToMiniGame(
        two, {.skill_name = "s", .game_type = "t_guess", .data_table = {{1, 5}, {2, 7}}});
    ASSERT_TRUE(request);
    // Copied out because the request is gone once this function returns.
    results = request->result;
    // The data of a game lives on the player only while it is played. Everyone is checked, the
    // third player included, who took no part.
    for (Player* p : room.cardPlayers())
      EXPECT_FALSE(dynamic_cast<ServerPlayer&>(*p).mini_game_data) << p->id();
  });
  // 3 is no greater than 5 and stands. 9 is above 7, so player 2 gets the default, 7 times ten.
  EXPECT_EQ(results, (std::map<int64_t, Value>{{1, Value(3)}, {2, Value(70)}}));
  // Each payload carries the player's own data and not the whole table.
  EXPECT_EQ(asked(t, 1, "MiniGame"),
            std::vector<Value>{Value::map({{"type", "t_guess"}, {"data", 5}})});
  EXPECT_EQ(asked(t, 2, "MiniGame"),
            std::vector<Value>{Value::map({{"type", "t_guess"}, {"data", 7}})});
  EXPECT_EQ(asked(t, 3, "MiniGame").size(), 0u);
  // The warning names the game, which is how a refused reply can be traced back to its rules.
  ASSERT_EQ(warnings(t).size(), 1u);
  EXPECT_NE(warnings(t)[0].find("t_guess"), std::string::npos) << warnings(t)[0];
}

TEST_F(AskBox, WithoutAGameOrPlayersNothingIsSent) {
  QdTest t(options<>(2));
  // A single reply is queued for several asks. The first two send nothing and so must not use it
  // up.
  QdTest::setNextReplies(t.connection(1), {Value::map({{"any", Value::list({1})}})});
  play(t, [&](Room& room) {
    Player* one[] = {&seat(room, 0)};
    // An unknown game and an empty list of players both give a null pointer, so callers have to
    // test the request before they read it.
    EXPECT_EQ(room.asks().askToMiniGame(one, {.game_type = "t_unknown"}), nullptr);
    EXPECT_EQ(room.asks().askToMiniGame({}, {.game_type = "t_guess"}), nullptr);
    // A game without check passes the reply on as decoded; without default
    // a missing reply is an empty text.
    std::unique_ptr<Request> request = room.asks().askToMiniGame(one, {.game_type = "t_plain"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getResult(*room.toSeat(&seat(room, 0))),
              Value::map({{"any", Value::list({1})}}));
    // The queue is empty by now, so this ask of the same game goes unanswered.
    request = room.asks().askToMiniGame(one, {.game_type = "t_plain"});
    EXPECT_EQ(request->getResult(*room.toSeat(&seat(room, 0))), Value(std::string()));
  });
  // Both requests are from the plain game.
  EXPECT_EQ(asked(t, 1, "MiniGame").size(), 2u);
  EXPECT_EQ(asked(t, 2, "MiniGame").size(), 0u);
}

TEST_F(AskBox, UpdatesReachTheGameOnlyWhilePlayed) {
  QdTest t(options<>(2));
  // Stops the room as soon as the request reaches connection 1. The updates can then be sent while
  // the game is open, which a run straight through would not allow.
  t.setRoomBreakpoint(1, "MiniGame");
  // Delivers an update as a client would: the first field is the player's id and the second the
  // command. The guard makes this room the current one for the length of the call.
  auto update = [&](std::vector<std::string> fields) {
    ServerRoomBase& room = t.room();
    RoomInstanceGuard current(&room);
    const ServerRoomBase::Callback* callback = room.findCallback("updatemini");
    // The assertion leaves only this lambda, not the test, so the steps after it still run.
    ASSERT_NE(callback, nullptr);
    (*callback)(room, std::stoll(fields[0]), fields);
  };
  std::map<int64_t, Value> results;
  // The run ends at the breakpoint, in the middle of the ask. The results are filled in only after
  // resumeRoom, which is why they are declared outside.
  ASSERT_EQ(t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Player* one[] = {&seat(room, 0)};
    results =
        room.asks().askToMiniGame(one, {.game_type = "t_guess", .data_table = {{1, 4}}})->result;
  }),
            QdTest::RunState::Stopped);
  // What follows the command becomes the data, as a list of texts; "2" is not turned into a
  // number.
  update({"1", "updatemini", "left", "2"});
  update({"2", "updatemini", "right"});  // seat 2 plays no game
  // With nothing after the command the data is an empty list, and the update still counts.
  update({"1", "updatemini"});
  EXPECT_EQ(t.resumeRoom(), QdTest::RunState::Finished);
  update({"1", "updatemini", "late"});  // the game is over
  // Two of the four updates arrive. Seat 2 plays no game, and the late one comes after the game
  // has ended.
  EXPECT_EQ(updates, (std::vector<Value>{Value::list({1, Value::list({"left", "2"})}),
                                         Value::list({1, Value::list()})}));
  // Updates are not an answer: the request stays open and ends on the default, 4 times ten.
  EXPECT_EQ(results, (std::map<int64_t, Value>{{1, Value(40)}}));
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->failures(), std::vector<std::string>{});
}

// ---- custom dialogs ----

TEST_F(AskBox, CustomDialogSendsTheComponentAndPassesTheReply) {
  // A component can carry another one as its model, and the payload must nest it in the same way.
  auto model =
      std::make_shared<QmlComponent>(QmlComponent{.name = "M", .prop = Value::map({{"k", 1}})});
  const QmlComponent component{.uri = "U.Pages", .name = "Box", .model = model};
  const Value fair = Value::list({"a", Value::map({{"b", 2}})});
  QdTest t(options<>(2));
  // Three replies for four asks: the last ask finds none and goes unanswered.
  QdTest::setNextReplies(t.connection(1), {fair, Value("bad"), fair});
  play(t, [&](Room& room) {
    // Without a validate function the decoded reply is handed on whatever its shape.
    EXPECT_EQ(
        room.asks().askToCustomDialog(seat(room, 0), {.skill_name = "s", .component = component}),
        fair);
    // This check wants a list, so the text "bad" is refused and the fair reply passes.
    const AskToCustomDialogParams checked{.component = component,
                                          .validate = [](const Value& r) { return r.isList(); }};
    EXPECT_EQ(room.asks().askToCustomDialog(seat(room, 0), checked), Value(std::string()));
    EXPECT_EQ(room.asks().askToCustomDialog(seat(room, 0), checked), fair);
    // An unanswered ask gives the same empty text as a refused one. The caller cannot tell them
    // apart by the result; only the log does.
    EXPECT_EQ(room.asks().askToCustomDialog(seat(room, 0), checked), Value(std::string()));
  });
  const std::vector<Value> sent = asked(t, 1, "CustomDialog");
  ASSERT_EQ(sent.size(), 4u);
  // The model has no uri, so that key is left out instead of being sent empty. The skill name is
  // not part of the payload either.
  EXPECT_EQ(sent[0],
            Value::map(
                {{"component",
                  Value::map({{"uri", "U.Pages"},
                              {"name", "Box"},
                              {"model",
                               Value::map({{"name", "M"}, {"prop", Value::map({{"k", 1}})}})}})}}));
  // One warning for the refused text; the unanswered ask adds none.
  ASSERT_EQ(warnings(t).size(), 1u);
  EXPECT_NE(warnings(t)[0].find("refused"), std::string::npos) << warnings(t)[0];
}

}  // namespace
}  // namespace qd::testing
