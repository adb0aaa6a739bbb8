// The area tricks in play: who is aimed at without a choice, the slash or
// jink each other seat owes savage assault and archery attack, god
// salvation's recovery, and amazing grace's card box.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/self_test.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/standard_cards/trick_scene.h"

namespace qd::testing {
namespace {

using AreaTricks = CardScene;

// Keeps the order of use.tos, so a comparison with a SeatIds literal checks the order of the
// targets too.
SeatIds targetIds(const CardUseData& use) {
  SeatIds out;
  for (const Player* p : use.tos) out.push_back(p->id());
  return out;
}

// Uses the trick from seat 1 with no target named.
CardUseData useFromFirst(ScriptedRoom& room, std::string_view trick, Value extra = Value::map()) {
  // The targets are left empty for useCard to fill in. The same object is passed on and then
  // returned, so callers can read the final tos and whatever the effect stored in extra_data.
  CardUseData use{.from = &seat(room, 1), .card = virtualCard(trick), .extra_data = extra};
  room.uses().useCard(use);
  return use;
}

// Forbids seat 1 to aim any card at seat 3.
class BarThirdSeat : public ProhibitSkill {
 public:
  BarThirdSeat() : ProhibitSkill("fixture_bar_third_seat") {}
  // A card may be judged with no source; from is tested before it is read, and a null one bars
  // nothing.
  bool isProhibited(const Player* from, const Player& to, const Card&) const override {
    return from && from->id() == 1 && to.id() == 3;
  }
};

// Pairs an attack trick with the name of the card that each target has to play against it. The
// tests loop over both pairs, as the two tricks differ only in this.
struct OwedCard {
  const char* trick;
  const char* owed;
};
constexpr OwedCard kOwed[] = {{"savage_assault", "slash"}, {"archery_attack", "jink"}};

// Seat 2 has a scripted answer and keeps its 4 hit points. Seats 3 and 4 have none and drop to 3,
// which gives {4, 4, 3, 3}.
TEST_F(AreaTricks, EachOtherSeatPlaysTheOwedCardOrLosesOne) {
  for (const OwedCard& c : kOwed) {
    SCOPED_TRACE(c.trick);
    QdTest t(options(4));
    play(t, [&](ScriptedRoom& room) {
      const int owed = deckIds(c.owed).front();
      give(room, seat(room, 2), {owed});
      room.replies.push_back({.who = 2, .card = owed});
      const CardUseData use = useFromFirst(room, c.trick);
      EXPECT_EQ(targetIds(use), (SeatIds{2, 3, 4}));
      EXPECT_EQ(hps(room), (SeatIds{4, 4, 3, 3}));
      // The card played in answer is spent and does not stay in hand or in processing.
      EXPECT_EQ(room.cards().getCardArea(owed), CardArea::DiscardPile);
      // One card owed: no prompt, and the owed card's name as the pattern.
      ASSERT_EQ(room.asked.size(), 3u);
      for (const ScriptedRoom::Asked& a : room.asked) {
        EXPECT_EQ(a.command, "AskForResponseCard");
        EXPECT_EQ(a.prompt, "");
        EXPECT_EQ(a.pattern, c.owed);
      }
    });
  }
}

TEST_F(AreaTricks, TheDamageComesFromTheUserUnderTheSkillName) {
  for (const OwedCard& c : kOwed) {
    SCOPED_TRACE(c.trick);
    DamageLog log;  // outlives the room that hooks it
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      // The hook has to be in place before the trick is used, or the damage would pass unlogged.
      room.logic->addTriggerSkill(&log.hook);
      useFromFirst(room, c.trick);
    });
    // For savage_assault the one expected line is "1>2 1 normal savage_assault_skill": seat 1 hits
    // seat 2 for 1 normal damage, under the trick's name with "_skill" added.
    EXPECT_EQ(log.lines, std::vector<std::string>{fmt::format("1>2 1 normal {}_skill", c.trick)});
  }
}

// Seat 2 owes two cards, plays the first and declines the second. The result is the same single
// point of damage as for playing none, and the first card is not returned.
TEST_F(AreaTricks, OneOfTwoOwedCardsStillCostsOneHp) {
  for (const OwedCard& c : kOwed) {
    SCOPED_TRACE(c.trick);
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      const std::vector<int> owed = deckIds(c.owed);
      give(room, b, {owed[0], owed[1]});
      room.replies.push_back({.who = 2, .card = owed[0]});
      // Card 0 is the scripted way to decline; the second card is still in hand afterwards.
      room.replies.push_back({.who = 2, .card = 0});
      // The effect is built by hand and sent straight to doCardEffect, which leaves out the choice
      // of targets and allows the number of owed cards to be set for this target first.
      CardEffectData effect{.from = &seat(room, 1), .card = virtualCard(c.trick), .to = &b};
      effect.tos = {&b};
      effect.setResponseTimes(2, &b);
      room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
      EXPECT_EQ(b.hp(), 3);
      EXPECT_EQ(hand(b), std::vector<int>{owed[1]});
      // Made a std::string because string literals and a const char* cannot be joined with +. The
      // prompts end in the current request and the total: ":1:2", then ":2:2".
      const std::string name = c.owed;
      EXPECT_EQ(room.prompts("AskForResponseCard"),
                (std::vector<std::string>{"#AskForResponseMultiCard:::" + name + ":1:2",
                                          "#AskForResponseMultiCard:::" + name + ":2:2"}));
    });
  }
}

TEST_F(AreaTricks, ATargetWhoFallsWhileAnsweringOwesNoMore) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    const std::vector<int> slashes = deckIds("slash");
    give(room, b, {slashes[0], slashes[1]});
    // The callback marks seat 2 dead as part of its first answer. It still holds slashes[1], so
    // the missing second request is due to the death and not to a lack of cards.
    room.replies.push_back({.who = 2, .card = slashes[0], .then = [&] { b.setDead(true); }});
    CardEffectData effect{.from = &seat(room, 1), .card = virtualCard("savage_assault"), .to = &b};
    effect.tos = {&b};
    effect.setResponseTimes(2, &b);
    room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
    EXPECT_EQ(room.asked.size(), 1u);
    // A target that falls midway is not hurt for the card it still owed.
    EXPECT_EQ(b.hp(), 4);
  });
}

// Two ways of not being asked, with different results: seat 3 is dead and loses nothing, while
// seat 4 is alive, cannot respond and takes the damage. Hence {4, 4, 4, 3}.
TEST_F(AreaTricks, DisresponsiveAndFallenTargetsAreNotAsked) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    const std::vector<int> slashes = deckIds("slash");
    give(room, seat(room, 2), {slashes[0]});
    give(room, seat(room, 4), {slashes[1]});
    // Seat 3 falls while seat 2 answers; seat 4 may not answer at all.
    room.replies.push_back({.who = 2, .card = slashes[0], .then = [&] {
                              seat(room, 3).setDead(true);
                              room.recomputeAlivePlayers();
                            }});
    CardUseData use{.from = &seat(room, 1), .card = virtualCard("savage_assault")};
    // Seat 4 holds a slash that would answer, so only this list keeps it from being asked.
    use.disresponsiveList.push_back(&seat(room, 4));
    room.uses().useCard(use);
    ASSERT_EQ(room.asked.size(), 1u);
    EXPECT_EQ(room.asked[0].players, SeatIds{2});
    EXPECT_EQ(hps(room), (SeatIds{4, 4, 4, 3}));
    // The slash is still in hand, so the damage was not avoided by a silent answer.
    EXPECT_EQ(hand(seat(room, 4)), std::vector<int>{slashes[1]});
  });
}

TEST_F(AreaTricks, UseRulesAndDefaultTargets) {
  // Declared before the QdTest so that it is destroyed after it; the room is given only a pointer.
  BarThirdSeat bar;
  struct Case {
    const char* trick;
    SeatIds targets;
  };
  // Seat 3 is barred throughout. The two attacks also leave out their user, seat 1, while god
  // salvation and amazing grace include it, so {2, 4} becomes {1, 2, 4}.
  const Case kCases[] = {{"savage_assault", {2, 4}},
                         {"archery_attack", {2, 4}},
                         {"god_salvation", {1, 2, 4}},
                         {"amazing_grace", {1, 2, 4}}};
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    room.addStatusSkill(&bar);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.trick);
      const auto card = virtualCard(c.trick);
      EXPECT_TRUE(a.canUse(*card));
      SeatIds got;
      for (const Player* p : card->getAvailableTargets(a)) got.push_back(p->id());
      EXPECT_EQ(got, c.targets);
    }
    // With nobody else left to aim at, the attacks are not usable; god
    // salvation is, with nobody wounded.
    seat(room, 4).setDead(true), seat(room, 2).setDead(seat(room, 4).dead());
    // The alive list is rebuilt after the dead flags change. With seats 2 and 4 fallen and seat 3
    // barred, the user is the only target left, which is enough for god salvation but not for the
    // attacks.
    room.recomputeAlivePlayers();
    EXPECT_FALSE(a.canUse(*virtualCard("savage_assault")));
    EXPECT_FALSE(a.canUse(*virtualCard("archery_attack")));
    EXPECT_TRUE(a.canUse(*virtualCard("god_salvation")));
  });
}

TEST_F(AreaTricks, GodSalvationHealsTheWoundedAndPassesOverTheRest) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    // The comma operator runs left to right, so seat 1 receives the 3 just set on seat 2. Both are
    // one point short of 4 and seat 3 is unhurt.
    seat(room, 2).setHp(3), seat(room, 1).setHp(seat(room, 2).hp());
    // Seat 3 could nullify, yet is asked only for the wounded targets.
    const int nullification = deckIds("nullification").front();
    give(room, seat(room, 3), {nullification});
    useFromFirst(room, "god_salvation");
    EXPECT_EQ(hps(room), (SeatIds{4, 4, 4}));
    // One prompt for each wounded target, in seat order. There is none for seat 3, whose own
    // recovery is passed over before the nullification step.
    EXPECT_EQ(room.prompts("AskForNullification"),
              (std::vector<std::string>{"#AskForNullification::1:god_salvation",
                                        "#AskForNullification::2:god_salvation"}));
    // Nobody wounded: usable, and nothing changes.
    useFromFirst(room, "god_salvation");
    EXPECT_EQ(hps(room), (SeatIds{4, 4, 4}));
  });
}

// ---- amazing grace ----

std::vector<int> topOfDrawPile(ScriptedRoom& room, size_t n) {
  // The front of the pile is its top. The result is a copy, so it still names the old top cards
  // after an effect has drawn them. The pile must hold at least n cards.
  const std::vector<int>& pile = room.cards().draw_pile();
  return {pile.begin(), pile.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The card ids of AGResult's pairs, checked against the picking players.
std::vector<int> picks(const Value& result, const SeatIds& pickers) {
  std::vector<int> ids;
  EXPECT_TRUE(result.isList());
  // EXPECT_TRUE records a failure but does not stop, so this return keeps asList from being called
  // on something that is not a list.
  if (!result.isList()) return ids;
  SeatIds who;
  for (const Value& pair : result.asList()) {
    // Each pair is the picking player's id, then the card id. Both are gathered in list order, so
    // the order of picking is checked as well.
    who.push_back(pair.at(0).asInt());
    ids.push_back(static_cast<int>(pair.at(1).asInt()));
  }
  EXPECT_EQ(who, pickers);
  return ids;
}

TEST_F(AreaTricks, AmazingGraceGivesEachTargetOneShownCard) {
  QdTest t(options(4));
  const std::vector<std::string> kBox = {"FillAG", "DisableAG", "TakeAG", "CloseAG"};
  play(t, [&](ScriptedRoom& room) {
    // Messages from setting up the game are dropped, leaving only those of the trick for the order
    // check below.
    for (int id = 1; id <= 4; ++id) t.connection(id).clearRecords();
    const std::vector<int> shown = topOfDrawPile(room, 4);
    // Seat 4 is left the one card nobody took.
    const std::vector<int> picked = {shown[0], shown[3], shown[1]};
    // The replies are out of pile order on purpose: positions 0, 3 and 1 are taken, so position 2
    // falls to seat 4. A box that ignored the replies and dealt in order would fail.
    for (int id = 1; id <= 3; ++id)
      QdTest::setNextReplies(t.connection(id), {Value(int64_t{picked[id - 1]})});
    const CardUseData use = useFromFirst(room, "amazing_grace");
    const std::vector<int> want = {shown[0], shown[3], shown[1], shown[2]};
    std::vector<int> got;
    for (int id = 1; id <= 4; ++id) {
      // Stops the scene before front() could be called on an empty hand.
      ASSERT_EQ(hand(seat(room, id)).size(), 1u) << id;
      got.push_back(hand(seat(room, id)).front());
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(picks(use.extra_data.get("AGResult"), SeatIds{1, 2, 3, 4}), want);
    // The box's cards pass through processing and its AGFilled entry is temporary; neither may be
    // left behind once the trick ends.
    EXPECT_TRUE(room.cards().processing_area().empty());
    EXPECT_TRUE(use.extra_data.get("AGFilled").isNil());
  });
  // Everybody sees one box: filled, then each pick, then closed.
  const std::vector<std::string> order = {"FillAG", "DisableAG", "TakeAG", "DisableAG",
                                          "TakeAG", "DisableAG", "TakeAG", "DisableAG",
                                          "TakeAG", "CloseAG"};
  // Four picks give four DisableAG and TakeAG pairs between the single FillAG and CloseAG, and
  // every seat receives the same sequence.
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(commandsOf(t.connection(id), kBox), order) << id;
  // The last target takes the one card left without being asked.
  EXPECT_EQ(requested(t.connection(4), "AskForAG").size(), 0u);
  EXPECT_EQ(requested(t.connection(3), "AskForAG").size(), 1u);
}

TEST_F(AreaTricks, EachEffectPassOpensABoxOfItsOwn) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    t.connection(1).clearRecords();
    // One additional effect makes two passes, and each pass shows one card for each of the two
    // seats: 2 x 2 = 4 cards from the top.
    std::vector<int> shown = topOfDrawPile(room, 4);
    CardUseData use{.from = &seat(room, 1),
                    .card = virtualCard("amazing_grace"),
                    .extra_data = Value::map(),
                    .additionalEffect = 1};
    room.uses().useCard(use);
    std::vector<int> got = hand(seat(room, 1));
    for (int id : hand(seat(room, 2))) got.push_back(id);
    EXPECT_EQ(hand(seat(room, 1)).size(), 2u);
    // Who takes which card is not scripted, so both lists are sorted and only the set of cards is
    // compared.
    std::sort(got.begin(), got.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(got, shown);
    // The second box's picks alone are left on record.
    EXPECT_EQ(use.extra_data.get("AGResult").size(), 2u);
  });
  // The first box is closed before the second is filled; the two never overlap.
  EXPECT_EQ(commandsOf(t.connection(1), {"FillAG", "CloseAG"}),
            (std::vector<std::string>{"FillAG", "CloseAG", "FillAG", "CloseAG"}));
}

TEST_F(AreaTricks, ANullifiedPickLeavesACardForTheDiscardPile) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& c = seat(room, 3);
    const int nullification = deckIds("nullification").front();
    give(room, c, {nullification});
    // Read after the nullification has been dealt, so that dealing it cannot shift the cards noted
    // here.
    const std::vector<int> shown = topOfDrawPile(room, 3);
    // The first race is over seat 1's pick.
    room.replies.push_back({.who = 3, .card = nullification});
    const CardUseData use = useFromFirst(room, "amazing_grace");
    EXPECT_TRUE(hand(seat(room, 1)).empty());
    EXPECT_EQ(hand(seat(room, 2)).size(), 1u);
    // Seat 3 spent its nullification and gained one pick, so it again holds exactly one card.
    EXPECT_EQ(hand(c).size(), 1u);
    // Seat 1 has no pair in the record, as its effect was nullified.
    const std::vector<int> picked = picks(use.extra_data.get("AGResult"), SeatIds{2, 3});
    // Three cards were shown and two picked, so the search finds exactly one left over.
    int left = 0;
    for (int id : shown)
      if (std::find(picked.begin(), picked.end(), id) == picked.end()) left = id;
    EXPECT_EQ(room.cards().getCardArea(left), CardArea::DiscardPile);
    EXPECT_TRUE(room.cards().processing_area().empty());
  });
}

TEST_F(AreaTricks, PresetCardsReplaceThePileTopAndTheDeadSeeTheBox) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    seat(room, 3).setDead(true);
    room.recomputeAlivePlayers();
    const std::vector<int>& pile = room.cards().draw_pile();
    // Taken from the bottom of the pile, so the preset cards differ from the top two that would
    // otherwise be shown. Both lists are copies, because pile refers to the live pile and changes
    // with it.
    const std::vector<int> preset = {pile[pile.size() - 1], pile[pile.size() - 2]};
    const std::vector<int> top = topOfDrawPile(room, 2);
    t.connection(3).clearRecords();
    const CardUseData use = useFromFirst(
        room, "amazing_grace",
        Value::map(
            {{"orig_cards", Value::list({Value(int64_t{preset[0]}), Value(int64_t{preset[1]})})}}));
    // Each living seat must have gained a card, as at(0) throws on an empty hand. Sorting removes
    // the question of who took which.
    std::vector<int> got = {hand(seat(room, 1)).at(0), hand(seat(room, 2)).at(0)};
    std::sort(got.begin(), got.end());
    std::vector<int> want = preset;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // An unchanged top shows that the box drew nothing from there.
    EXPECT_EQ(topOfDrawPile(room, 2), top);
    // Seat 3 is dead and no target, yet its client is sent the box once, with the cards in the
    // preset order.
    const std::vector<Value> filled = received(t.connection(3), "FillAG");
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(Card::getIdList(filled[0].at(0)), preset);
  });
}

TEST_F(AreaTricks, SelfTestsPass) {
  for (std::string_view name : {"savage_assault_skill", "archery_attack_skill",
                                "god_salvation_skill", "amazing_grace_skill"}) {
    SCOPED_TRACE(name);
    const auto& tests = selfTests().tests();
    const auto it = std::find_if(tests.begin(), tests.end(),
                                 [&](const SelfTest& test) { return test.name == name; });
    // Stops here when a name is not registered, since the iterator is dereferenced below to form a
    // span of one test.
    ASSERT_NE(it, tests.end());
    std::ostringstream out;
    EXPECT_EQ(runSelfTests(std::span<const SelfTest>(&*it, 1), out).failed, 0) << out.str();
  }
}

}  // namespace
}  // namespace qd::testing
