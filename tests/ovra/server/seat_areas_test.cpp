// Player areas that rules change: sealed and restored areas and equipment
// slots, added and removed slots, the rest count, bots summoned for a
// player up to the room's limit, the pattern search of the piles and the
// room's printed cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/trigger_data.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/events/misc.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using SeatAreas = RoomSceneTest;

// A view, so each place that puts it into a list of Texts first makes a std::string of it.
constexpr std::string_view W = Player::WeaponSlot;

// Records the slots of each qd.AreaAborted and qd.AreaResumed.
class AreaRecorder : public TriggerSkill {
 public:
  explicit AreaRecorder(const TriggerEventClass& event) : TriggerSkill("area_recorder", event, 1) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    // The skill answers for the target's own seat alone, so one firing leaves one entry in seen
    // however many seats it is offered to.
    return target == &seat;
  }
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value& data) const override {
    // A firing whose data is some other record gives null here and leaves no entry.
    if (const AreaAbortResumeData* record = recordOf<AreaAbortResumeData>(data))
      seen.push_back(record->slots);
    return false;
  }
  // Mutable because effect is const, yet has to append.
  mutable std::vector<Texts> seen;
};

Texts logArgs(const FakeServerPlayer& c, std::string_view type) {
  // A log without a text argument yields "?" instead of being dropped, so the length of the result
  // is the number of logs of that type.
  Texts out;
  for (const Value& v : logsOf(c, type)) out.push_back(v.get("arg").textOr("?"));
  return out;
}

// Seat 1 has two weapon slots and one armour slot, with cards 6 and 7 as its equipment. Each
// mention of a slot name seals one more slot of that name and discards the card in it, so one
// mention costs card 6 and two cost 6 and 7. The hand and judge areas can be sealed once, whatever
// the list repeats.
TEST_F(SeatAreas, SealingTakesOneSlotAndItsCardPerMark) {
  struct Case {
    const char* name;
    Texts slots;
    Texts sealed;
    // In ascending order, because the pile is sorted before the comparison; the order of
    // discarding is not tested.
    Ids discarded;
  };
  const std::string w(W);
  const Case kCases[] = {
      {"one weapon slot: the first weapon", {w}, {w}, {6}},
      {"twice in one list: both", {w, w}, {w, w}, {6, 7}},
      {"no third slot to seal", {w, w, w}, {w, w}, {6, 7}},
      {"hand and judge areas, once each",
       {"HandSlot", "JudgeSlot", "HandSlot"},
       {"HandSlot", "JudgeSlot"},
       {1, 2, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options<>(2));
    AreaRecorder recorder(AreaAborted());
    play(t, [&](Room& room) {
      linkSeats(room);
      room.logic->addTriggerSkill(&recorder);
      Player& p = *room.cardPlayers()[0];
      p.setEquipSlots({w, w, std::string(Player::ArmorSlot)});
      place(room, CardArea::PlayerEquip, {6, 7}, &p);
      place(room, CardArea::PlayerHand, {1, 2}, &p);
      place(room, CardArea::PlayerJudge, {5}, &p);
      room.seats().abortPlayerArea(p, c.slots);
      EXPECT_EQ(p.sealedSlots(), c.sealed);
      Ids discarded = room.cards().discard_pile();
      std::sort(discarded.begin(), discarded.end());
      EXPECT_EQ(discarded, c.discarded);
      // One move for every card, one log per sealed slot, one timing point.
      EXPECT_EQ(received(t.connection(2), "MoveCards").size(), 1U);
      EXPECT_EQ(logArgs(t.connection(2), "#AbortArea"), c.sealed);
      EXPECT_EQ(recorder.seen, std::vector<Texts>{c.sealed});
      EXPECT_EQ(last(t.connection(2), "PropertyUpdate").at(1), Value("sealedSlots"));

      // What is sealed already, or no slot at all, marks nothing: nothing
      // is sent.
      const size_t before = t.connection(2).notifications().size();
      const Texts again = {"HandSlot", "JudgeSlot", "TreasureSlot", "NoSuchSlot"};
      // The weapon rows try a slot the seat does not have. The hand and judge row repeats its two
      // sealed areas and adds two names absent from the seat's slots.
      room.seats().abortPlayerArea(p, c.slots.front() == w ? Texts{"TreasureSlot"} : again);
      // The one-weapon row has to be left out: a second weapon slot is still open there, and
      // sealing again would take it along with card 7.
      if (c.sealed.size() == 2) room.seats().abortPlayerArea(p, c.sealed);
      EXPECT_EQ(t.connection(2).notifications().size(), before);
      EXPECT_EQ(recorder.seen.size(), 1U);
    });
  }
}

// Resuming works by name and not by count: one mention of the weapon slot lifts both of its marks
// and leaves the hand's. Two logs are written, but the timing point fires once with both slots in
// its record.
TEST_F(SeatAreas, ResumingASlotSealedTwiceResumesBoth) {
  QdTest t(options<>(2));
  AreaRecorder recorder(AreaResumed());
  play(t, [&](Room& room) {
    linkSeats(room);
    room.logic->addTriggerSkill(&recorder);
    Player& p = *room.cardPlayers()[0];
    p.setSealedSlots({std::string(W), "HandSlot", std::string(W)});
    room.seats().resumePlayerArea(p, Texts{std::string(W)});
    EXPECT_EQ(p.sealedSlots(), Texts{"HandSlot"});
    EXPECT_EQ(logArgs(t.connection(2), "#ResumeArea"), (Texts{std::string(W), std::string(W)}));
    EXPECT_EQ(recorder.seen, (std::vector<Texts>{{std::string(W), std::string(W)}}));
    // Nothing sealed of that name: nothing sent.
    const size_t before = t.connection(2).notifications().size();
    room.seats().resumePlayerArea(p, Texts{std::string(W), "JudgeSlot"});
    EXPECT_EQ(t.connection(2).notifications().size(), before);
  });
}

TEST_F(SeatAreas, SlotListsAndRest) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    const std::string w(W), a(Player::ArmorSlot), d(Player::DefensiveRideSlot),
        o(Player::OffensiveRideSlot), tr(Player::TreasureSlot);
    p.setEquipSlots({w, a, d, o});
    room.seats().addPlayerEquipSlots(p, Texts{w, tr});
    // The copy joins the first of its kind; a new kind goes last.
    EXPECT_EQ(p.equipSlots(), (Texts{w, w, a, d, o, tr}));
    EXPECT_EQ(logArgs(t.connection(2), "#AddNewArea"), (Texts{w, tr}));
    EXPECT_EQ(last(t.connection(2), "PropertyUpdate"),
              Value::list({1, "equipSlots", Value::list({w, w, a, d, o, tr})}));
    place(room, CardArea::PlayerEquip, {6}, &p);
    // One mention removes one slot, so of the two weapon slots one stays, and the treasure slot
    // goes. A name the seat does not have is passed over.
    room.seats().removePlayerEquipSlots(p, Texts{w, tr, "NoSuchSlot"});
    EXPECT_EQ(p.equipSlots(), (Texts{w, a, d, o}));
    EXPECT_EQ(p.getEquipments(), Ids{6}) << "cards stay where they are";
    // The whole list is replaced, and duplicates in the new one are kept.
    room.seats().setPlayerEquipSlots(p, Texts{a, a});
    EXPECT_EQ(p.equipSlots(), (Texts{a, a}));
    // Both logs date from the earlier addition of a weapon and a treasure slot; removing and
    // setting have added none.
    EXPECT_EQ(logsOf(t.connection(2), "#AddNewArea").size(), 2U) << "only adding logs";
    room.seats().setPlayerRest(p, 2);
    EXPECT_EQ(p.rest(), 2);
    EXPECT_EQ(last(t.connection(2), "PropertyUpdate"), Value::list({1, "rest", 2}));
  });
}

TEST_F(SeatAreas, PileSearchDrawsAmongTheMatches) {
  struct Case {
    const char* name;
    Ids drawPile, discardPile;
    std::string pattern;
    int num;
    std::string_view from;
    // Left empty in the "one of two" row, where either match may come back and the size alone is
    // checked.
    Ids sorted;
  };
  const Case kCases[] = {
      {"fewer matches than asked", {2, 1, 3, 10}, {}, "slash", 3, "drawPile", {1, 10}},
      {"one of two", {1, 10}, {}, "slash", 1, "drawPile", {}},
      {"the discard pile", {1}, {10, 2}, "slash", 3, "discardPile", {10}},
      {"both piles", {1, 2}, {10, 3}, "slash,peach", 5, "allPiles", {1, 3, 10}},
      {"no match", {2, 3}, {}, "slash", 2, "drawPile", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::DrawPile, c.drawPile);
      place(room, CardArea::DiscardPile, c.discardPile);
      // A search that finds fewer matches than asked returns them all: slash with num 3 over 2, 1,
      // 3, 10 gives 1 and 10. The result is sorted because its order is random.
      Ids found = room.queries().getCardsFromPileByRule(c.pattern, c.num, c.from);
      std::sort(found.begin(), found.end());
      if (c.num == 1) {
        ASSERT_EQ(found.size(), 1U);
      } else {
        EXPECT_EQ(found, c.sorted);
      }
      // The cards stay where they were.
      EXPECT_EQ(room.cards().draw_pile(), c.drawPile);
    });
  }
  // An empty pile draws nothing from the generator.
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    room.randomseed(7);
    EXPECT_TRUE(room.queries().getCardsFromPileByRule("slash", 2).empty());
    // The first number after seeding with 7 and searching must equal the first number after
    // seeding with 7 alone. Had the search used up a number, the two would come from different
    // places in the sequence.
    const int64_t next = room.random(1000);
    room.randomseed(7);
    EXPECT_EQ(room.random(1000), next);
  });
}

// Ten seats grow to eleven and then twelve, and the third summons returns null. Each bot joins the
// side of its summoner.
TEST_F(SeatAreas, SummonedBotsFollowTheSummonerUpToTwelveSeats) {
  QdTest t(options<>(10));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& lord = *room.cardPlayers()[0];
    Player& rebel = *room.cardPlayers()[1];
    lord.setRole("lord");
    lord.setRoleShown(true);
    rebel.setRole("rebel");
    ServerPlayer* first = room.seats().summonPlayer(lord, rebel, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(room.cardPlayers().size(), 11U);
    EXPECT_EQ(first->role(), "loyalist") << "a lord's bot is a loyalist";
    EXPECT_EQ(first->role_shown(), true);
    // The bot sits between the lord and the rebel, who were neighbours before.
    EXPECT_EQ(first->next(), &rebel);
    // The lord's connection drives the bot from the start.
    EXPECT_EQ(first->initialController(), &t.connection(1));
    const std::vector<Value> logs = logsOf(t.connection(3), "#SummonPlayer");
    ASSERT_EQ(logs.size(), 1U);
    EXPECT_EQ(logs[0].get("from"), Value(first->id()));
    EXPECT_EQ(logs[0].get("to"), Value::list({2}));
    EXPECT_EQ(logs[0].get("arg"), Value("p1"));

    Player* second = room.seats().summonPlayer(rebel, lord);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), "rebel");
    // An unset flag and false both count as not shown, as with the rebel who summoned this bot.
    EXPECT_EQ(second->role_shown().value_or(false), false);
    EXPECT_EQ(room.cardPlayers().size(), 12U);
    // A full room: nothing, and nothing sent.
    const size_t before = t.connection(1).notifications().size();
    EXPECT_EQ(room.seats().summonPlayer(lord, rebel), nullptr);
    EXPECT_EQ(room.cardPlayers().size(), 12U);
    EXPECT_EQ(t.connection(1).notifications().size(), before);
  });
}

TEST_F(SeatAreas, PrintedCardsReachEveryClient) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    const Card& card = room.printCard("slash", Suit::Diamond, 1);
    // The id is negative, so it cannot clash with the positive ids the tests place in piles and
    // hands.
    EXPECT_EQ(card.id, -2);
    for (int id : {1, 2, 3})
      EXPECT_EQ(received(t.connection(id), "PrintCard"),
                std::vector<Value>{Value::list({"slash", int64_t{4}, 1})})
          << id;
  });
}

}  // namespace
}  // namespace qd::testing
