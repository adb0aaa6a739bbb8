// Tests of pindians: comparisons and ties, number changes on the copies,
// several targets, cards given in advance, winners set by skills, a broken
// finish, and forged replies to the card request.
#include "ovra/core/events/pindian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovra/core/skill_type/active_skill.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using Strings = std::vector<std::string>;
using PindianHook = RecordHook<PindianData>;
using SingleHook = RecordHook<SinglePindianData>;

// The request skill the pindian's card request names, in the shape the
// standard package gives it: exactly one card of the own hand.
class ChooseOneHandCard : public ActiveSkill {
 public:
  // The count limits state the same bound as the two overrides below, one card and no targets, so
  // a reply with two cards breaks the limit even when both cards are in the hand.
  ChooseOneHandCard() : ActiveSkill("choose_cards_skill") {
    min_card_num = 1;
    max_card_num = 1;
    max_target_num = 0;
  }
  // A card passes while nothing is selected yet and it lies in the player's hand. The hand check
  // is what turns down an equipped card or a card of another seat; the empty selection is what
  // turns down a second card.
  bool cardFilter(const Player& p, int id, std::span<const int> selected,
                  std::span<const int64_t>) const override {
    const auto hand = p.getCardIds(PlayerCardArea::Hand);
    return selected.empty() && std::find(hand.begin(), hand.end(), id) != hand.end();
  }
  // The reply is complete at exactly one card, so an empty choice is not accepted either.
  bool feasible(const Player&, std::span<const int64_t>,
                std::span<const int> cards) const override {
    return cards.size() == 1;
  }
};

// Ends qd.PindianFinished early: the pindian breaks.
class FinishBreaker : public TriggerSkill {
 public:
  FinishBreaker() : TriggerSkill("breaker", PindianFinished(), 1) {}
  // Matching on the seat's id rather than on the target lets the skill fire for seat 1 whomever
  // the point is about.
  bool triggerable(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    return seat.id() == 1;
  }
  // Returning true is what ends the point early.
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override { return true; }
};

// Plays pindians on a real room and reads the outcome from two sides: the shared record, which
// holds the copies and winners, and the packets and requests each connection received.
class PindianEvents : public CardMoveTest {
 protected:
  // The skill has to be known to the engine before a room runs, because the card request refers to
  // it by name.
  PindianEvents() { engine.addSkill(&chooser_); }

  // Seat 1 against the other seats given, each holding the hand given.
  RecordRef<PindianData> pindianFor(Room& r, const std::vector<int>& targets,
                                    PindianDataSpec spec = {}) {
    // The initiator, targets and reason are filled in here, so a spec passed by a test serves for
    // the other fields, such as a card given in advance.
    spec.from = r.cardPlayers()[0];
    // Seats count from 1 and the player list from 0: target 2 is the player at index 1.
    for (int t : targets) spec.tos.push_back(r.cardPlayers()[static_cast<size_t>(t - 1)]);
    spec.reason = "test";
    // The same record goes into the pindian and back to the test. What the events write to it can
    // therefore be read after the pindian has ended.
    auto data = makeRecord<PindianData>(std::move(spec));
    r.moves().pindian(data);
    return data;
  }
  // Each result becomes "target seat:outcome", for example "2:pindiannotwin", in the order the
  // connection received the logs. Comparing the list thus checks both the outcomes and the order
  // of the targets.
  static Strings resultLogs(const FakeServerPlayer& connection) {
    Strings out;
    for (const Value& log : packetsOf(connection, "GameLog"))
      if (log.get("type").asText() == "#ShowPindianResult")
        out.push_back(fmt::format("{}:{}", log.get("to").at(0).asInt(), log.get("arg").asText()));
    return out;
  }
  // A payload that does not decode is kept as an empty Value, so that index i here still belongs
  // to index i of connection.requests().
  static std::vector<Value> requestsOf(const FakeServerPlayer& connection) {
    std::vector<Value> out;
    for (const auto& r : connection.requests()) {
      std::optional<Value> v = decodeCbor(r.data);
      out.push_back(v ? *v : Value());
    }
    return out;
  }
  // A missing winner is a tie and becomes 0, which no seat uses. The target must already have an
  // entry in results.
  static int64_t winnerOf(const PindianData& d, const Player* to) {
    const Player* w = d.results.at(to).winner;
    return w ? w->id() : 0;
  }

 private:
  ChooseOneHandCard chooser_;
};

// Cards 2 and 8 carry the same number, so nobody wins. Seat 1 holds two cards and no reply is
// scripted: card 2, the first in hand, is played and card 1 stays.
TEST_F(PindianEvents, TieAndRequestShape) {
  QdTest t(options(2));
  std::vector<int64_t> confirmedWinners;
  // A tie is noted as 0 instead of being skipped, so the list also tells how often the point
  // fired.
  SingleHook confirmed("confirmed", PindianResultConfirmed(), [&](SinglePindianData& s) {
    confirmedWinners.push_back(s.winner ? s.winner->id() : 0);
  });
  // Declared outside play, since the checks after the room has ended still read the record.
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    hook(r, confirmed);
    place(r, CardArea::PlayerHand, {2, 1}, r.cardPlayers()[0]);
    place(r, CardArea::PlayerHand, {8}, r.cardPlayers()[1]);
    data = pindianFor(r, {2});
    EXPECT_EQ(r.cards().getCardArea(2), CardArea::DiscardPile);
    EXPECT_EQ(r.cards().getCardArea(8), CardArea::DiscardPile);
    EXPECT_EQ(r.cards().getCardArea(1), CardArea::PlayerHand);
  });
  EXPECT_EQ(winnerOf(*data, data->tos[0]), 0);
  // This is a list with the single entry 0, not an empty list: the point fired once, and without a
  // winner.
  EXPECT_EQ(confirmedWinners, std::vector<int64_t>{0});
  // A tie is logged like a loss of the initiator; there is no outcome text of its own for it.
  EXPECT_EQ(resultLogs(t.connection(1)), Strings{"2:pindiannotwin"});
  // The copies hold the real cards as their sub-cards.
  EXPECT_EQ(data->fromCard->subcards, std::vector<int>{2});
  // The copy has id 0 and not that of card 2, so the real card is reached through the sub-cards.
  EXPECT_EQ(data->fromCard->id, 0);
  const std::vector<Value> asks = requestsOf(t.connection(1));
  // Asserted rather than expected, because the lines below index the first request.
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(t.connection(1).requests()[0].command, "AskForUseActiveSkill");
  // The reason stands twice in the request: at the end of the prompt and in the extra data.
  EXPECT_EQ(asks[0], Value::list({"choose_cards_skill", "#askForPindian:::test", false,
                                  Value::map({{"num", 1},
                                              {"min_num", 1},
                                              {"include_equip", false},
                                              {"pattern", "."},
                                              {"reason", "test"}})}));
  // One batch of both cards into processing, then one to the discard pile.
  EXPECT_EQ(movedIds(t.connection(1)), (Ids{2, 8, 2, 8}));
}

// The record is built by hand here because pindianFor would set the reason to "test".
TEST_F(PindianEvents, EmptyReasonAndExpandedChoice) {
  QdTest t(options(2));
  // The default reply names card 3, the second in the target's hand. Were it ignored, card 2 would
  // be played and the check on the sub-cards would fail.
  const Value expanded = Value::map({{"num", 1}, {"min_num", 1}, {"defaultReply", 3}});
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    Player* b = r.cardPlayers()[1];
    place(r, CardArea::PlayerHand, {1}, r.cardPlayers()[0]);
    place(r, CardArea::PlayerHand, {2, 3}, b);
    auto spec = PindianDataSpec{.from = r.cardPlayers()[0], .tos = {b}};
    // The entry is keyed by the player asked, so it shapes the request to seat 2 and leaves the
    // one to seat 1 alone.
    spec.expandCards[b] = expanded;
    data = makeRecord<PindianData>(std::move(spec));
    r.moves().pindian(data);
  });
  EXPECT_EQ(data->results.at(data->tos[0]).toCard->subcards, std::vector<int>{3});
  const std::vector<Value> asks = requestsOf(t.connection(2));
  ASSERT_EQ(asks.size(), 1u);
  // The map given replaces the usual extra data as a whole: neither the pattern nor the reason is
  // added to it. The prompt keeps its three colons with nothing behind them.
  EXPECT_EQ(asks[0], Value::list({"choose_cards_skill", "#askForPindian:::", false, expanded}));
  for (const Value& log : packetsOf(t.connection(1), "GameLog"))
    EXPECT_NE(log.get("type").asText(), "#StartPindianReason");
}

TEST_F(PindianEvents, NumberChangesClampOnTheCopies) {
  QdTest t(options(3));
  // The hook is built before the room exists, so it reaches the room through this pointer, which
  // is set at the start of play.
  ScriptedSkillRoom* room = nullptr;
  // Card 4 has number 11: 11 + 3 = 14 is cut to 13. Card 2 has number 2: 2 - 5 = -3 is raised to
  // 1. Seat 3 takes no part in the pindian, so its change finds no card.
  PindianHook changer("changer", PindianCardsDisplayed(), [&](PindianData& d) {
    room->moves().changePindianNumber(d, *room->cardPlayers()[0], 3, "up");
    room->moves().changePindianNumber(d, *room->cardPlayers()[1], -5, "down");
    room->moves().changePindianNumber(d, *room->cardPlayers()[2], 1, "none");
  });
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    room = &r;
    hook(r, changer);
    place(r, CardArea::PlayerHand, {4}, r.cardPlayers()[0]);
    place(r, CardArea::PlayerHand, {2}, r.cardPlayers()[1]);
    data = pindianFor(r, {2});
  });
  EXPECT_EQ(data->fromCard->number, 13);
  EXPECT_EQ(data->results.at(data->tos[0]).toCard->number, 1);
  // The engine's own cards keep 11 and 2; a change that reached them would leak into later uses of
  // the same cards.
  EXPECT_EQ(engine.getCardById(4)->number, 11);
  EXPECT_EQ(engine.getCardById(2)->number, 2);
  // The values are old and new number after clamping, so the first log says 11 to 13, not 14. The
  // seat without a card is logged too, with both numbers empty.
  std::vector<Value> changes;
  for (const Value& log : packetsOf(t.connection(1), "GameLog"))
    if (log.get("type").asText() == "#ChangePindianNumber")
      changes.push_back(Value::list({log.get("arg"), log.get("arg2"), log.get("arg3")}));
  EXPECT_EQ(changes, (std::vector<Value>{Value::list({"up", 11, 13}), Value::list({"down", 2, 1}),
                                         Value::list({"none", "", ""})}));
}

// The targets are given as seats 3, 2, 4, out of seat order, to show that the order of the call is
// kept. Seat 1 plays a 5 against 2, 8 and 5: a win, a loss and a tie.
TEST_F(PindianEvents, ThreeTargetsInOrder) {
  QdTest t(options(4));
  ScriptedSkillRoom* room = nullptr;
  std::string text;
  int64_t eventId = 0;
  // The event's text and id are taken while the pindian is the current event, as they can't be
  // asked for in this way once it has ended.
  PindianHook namer("namer", StartPindian(), [&](PindianData&) {
    text = room->logic->getCurrentEvent()->toString();
    eventId = room->logic->getCurrentEvent()->id();
  });
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    room = &r;
    hook(r, namer);
    place(r, CardArea::PlayerHand, {7}, r.cardPlayers()[0]);   // 5
    place(r, CardArea::PlayerHand, {10}, r.cardPlayers()[1]);  // 8
    place(r, CardArea::PlayerHand, {2}, r.cardPlayers()[2]);   // 2
    place(r, CardArea::PlayerHand, {11}, r.cardPlayers()[3]);  // 5
    const auto players = r.cardPlayers();
    // This goes through the player's own method instead of the room's moves, and returns the same
    // kind of record.
    data = dynamic_cast<ServerPlayer&>(*players[0])
               .pindian({players[2], players[1], players[3]}, "test");
    EXPECT_EQ(text, fmt::format("<Pindian test: {} => [{}, {}, {}] #{}>", players[0]->toString(),
                                players[2]->toString(), players[1]->toString(),
                                players[3]->toString(), eventId));
  });
  EXPECT_EQ(resultLogs(t.connection(1)),
            (Strings{"3:pindianwin", "2:pindiannotwin", "4:pindiannotwin"}));
  // The index follows the order of the call: tos[0] is seat 3, tos[1] seat 2 and tos[2] seat 4.
  EXPECT_EQ(winnerOf(*data, data->tos[0]), 1);
  EXPECT_EQ(winnerOf(*data, data->tos[1]), 2);
  EXPECT_EQ(winnerOf(*data, data->tos[2]), 0);
}

TEST_F(PindianEvents, GivenCardInProcessingIsNotMovedAndItsOwnerNotAsked) {
  QdTest t(options(2));
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    place(r, CardArea::Processing, {1});
    place(r, CardArea::PlayerHand, {3}, r.cardPlayers()[0]);
    place(r, CardArea::PlayerHand, {2}, r.cardPlayers()[1]);
    // Card 1 already lies in processing and is handed over as the initiator's card. Seat 1 keeps
    // card 3, which it would have played had it been asked.
    data = pindianFor(r, {2}, {.fromCard = engine.getCardById(1)});
    EXPECT_EQ(r.cards().getCardArea(3), CardArea::PlayerHand);
  });
  EXPECT_TRUE(t.connection(1).requests().empty());
  EXPECT_EQ(t.connection(2).requests().size(), 1u);
  // Card 2 alone moves into processing; then 1 and 2 go to the discard pile together. A needless
  // move of card 1 would show up as a further 1 at the front.
  EXPECT_EQ(movedIds(t.connection(1)), (Ids{2, 1, 2}));
  EXPECT_EQ(winnerOf(*data, data->tos[0]), 1);
}

TEST_F(PindianEvents, SkillWinnerSurvivesATieOnly) {
  QdTest t(options(3));
  // The hook names each target the winner before the numbers are compared. Seat 2 ties at 3 to 3
  // and keeps that winner; seat 3 loses with 2 against 3, so the comparison overwrites it with
  // seat 1.
  PindianHook setter("setter", PindianCardsDisplayed(), [](PindianData& d) {
    for (Player* to : d.tos) d.results[to].winner = to;
  });
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    hook(r, setter);
    place(r, CardArea::PlayerHand, {3}, r.cardPlayers()[0]);   // 3
    place(r, CardArea::PlayerHand, {13}, r.cardPlayers()[1]);  // 3
    place(r, CardArea::PlayerHand, {2}, r.cardPlayers()[2]);   // 2
    data = pindianFor(r, {2, 3});
  });
  EXPECT_EQ(winnerOf(*data, data->tos[0]), 2);
  EXPECT_EQ(winnerOf(*data, data->tos[1]), 1);
}

// Ending the last point must not leave the cards in processing or drop the result: 11 beats 2, and
// both cards still reach the discard pile.
TEST_F(PindianEvents, BrokenFinishKeepsWinnersAndDiscards) {
  QdTest t(options(2));
  FinishBreaker breaker;
  RecordRef<PindianData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    hook(r, breaker);
    place(r, CardArea::PlayerHand, {4}, r.cardPlayers()[0]);
    place(r, CardArea::PlayerHand, {2}, r.cardPlayers()[1]);
    data = pindianFor(r, {2});
    EXPECT_EQ(r.cards().getCardArea(4), CardArea::DiscardPile);
    EXPECT_EQ(r.cards().getCardArea(2), CardArea::DiscardPile);
  });
  EXPECT_EQ(winnerOf(*data, data->tos[0]), 1);
}

TEST_F(PindianEvents, ForgedRepliesPlayTheFirstHandCard) {
  // `cards` is what seat 2 replies, `played` the card that must be used, and `warnings` how many
  // refusals the host logs.
  struct Case {
    std::string_view name;
    Ids cards;
    int played;
    size_t warnings;
  };
  // Seat 2 holds 2 and 3 and wears 6. The reply with card 3 is valid and is played as it stands.
  // The other three are refused as a whole and card 2 is played instead; two cards are not trimmed
  // to one.
  const Case kCases[] = {
      {"his own second hand card", {3}, 3, 0},
      {"the initiator's card", {1}, 2, 1},
      {"an equipment", {6}, 2, 1},
      {"two cards", {2, 3}, 2, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    RecordRef<PindianData> data;
    play(t, [&](ScriptedSkillRoom& r) {
      Player* b = r.cardPlayers()[1];
      place(r, CardArea::PlayerHand, {1}, r.cardPlayers()[0]);
      place(r, CardArea::PlayerHand, {2, 3}, b);
      place(r, CardArea::PlayerEquip, {6}, b);
      // The reply is queued before the pindian starts, because the request is answered while
      // pindian runs.
      QdTest::setNextReplies(*r.toSeat(b),
                             {QdTest::ReplyChooseCards({c.cards.begin(), c.cards.end()})});
      data = pindianFor(r, {2});
      EXPECT_EQ(r.cards().getCardArea(1), CardArea::DiscardPile);
      EXPECT_EQ(r.cards().getCardArea(c.played), CardArea::DiscardPile);
      // The hand card that was not played must stay: 3 if 2 was played, otherwise 2.
      EXPECT_EQ(r.cards().getCardArea(c.played == 2 ? 3 : 2), CardArea::PlayerHand);
      EXPECT_EQ(r.cards().getCardArea(6), CardArea::PlayerEquip);
    });
    EXPECT_EQ(data->results.at(data->tos[0]).toCard->subcards, std::vector<int>{c.played});
    size_t warnings = 0;
    // The text names the command and the seat, so unrelated warnings of the host do not count.
    for (const std::string& line : t.host().logsAt(LogLevel::Warning))
      if (line.find("Invalid reply to AskForUseActiveSkill from seat 2") != std::string::npos)
        ++warnings;
    EXPECT_EQ(warnings, c.warnings);
  }
}

}  // namespace
}  // namespace qd::testing
