// The delayed tricks in play: placing them, their judgements in the
// holder's judge phase, indulgence's skipped play phase, lightning's strike
// and its walk round the table, and nullifications of either.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/server/event_class.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/events/registry.h"
#include "tests/packages/standard_cards/trick_scene.h"

namespace qd::testing {
namespace {

using DelayedTricks = CardScene;

// The holder's judge phase as the game clock runs it: his delayed tricks
// last placed first, each still there moved to the processing area, its
// effect on him without a user, and on_nullified after a cancel.
void judgePhase(ScriptedRoom& room, Player& holder) {
  // A copy of the area taken before the first effect, since the effects move cards in and out of
  // it. A lightning that comes back to its holder is therefore not judged a second time in this
  // phase.
  const std::vector<int> ids = holder.getCardIds(PlayerCardArea::Judge);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    const int id = *it;
    // An earlier trick's effect may have taken this one away or passed it on, so its place and
    // owner are looked up afresh.
    if (room.cards().getCardArea(id) != CardArea::PlayerJudge ||
        room.queries().getCardOwner(id) != &holder)
      continue;
    std::shared_ptr<Card> card = ScriptedRoom::realCard(id);
    // A card laid as another trick lies here under its own id. The virtual card whose only subcard
    // is that id takes its place, so a peach placed as a lightning acts as a lightning and not as
    // a peach.
    for (const std::shared_ptr<Card>& v : holder.virtual_equips())
      if (v->subcards == std::vector<int>{id}) card = v;
    // The card leaves the judge area before its effect runs, so the holder no longer has it there
    // when the effect looks for somewhere to put it, and he may receive it again.
    const int one[] = {id};
    room.moveCardTo(one, CardArea::Processing, nullptr,
                    {.reason = ReasonPut, .skillName = "phase_judge"});
    // No user is set, which is why the damage logged for a lightning below starts with 0.
    CardEffectData e{.card = card, .to = &holder};
    e.tos = {&holder};
    // The record is kept in a handle because doCardEffect reports a cancel on it, and the flag is
    // read afterwards. What follows a cancel is the skill's choice: an indulgence is discarded, a
    // lightning moves on.
    auto effect = makeRecord<CardEffectRecord>(std::move(e));
    room.uses().doCardEffect(effect);
    if (effect->isCancellOut) card->getSkill()->onNullified(room, *effect);
  }
}

// Runs the body inside a turn of the player over the phases, at the first.
struct ScriptedTurn {
  // The class borrows the real turn's executor, but run() swaps its main function for the body.
  // The body thus runs within a turn event, where a skipped phase can be recorded, while the
  // phases themselves are not played.
  EventClass klass{"GameEvent.FixtureTurn", &executor::Turn()};
  void run(ScriptedRoom& room, const RecordRef<TurnData>& data, const std::function<void()>& body) {
    data->phase_index = 1;
    klass.main_func = [&](GameEvent&) {
      body();
      return Value();
    };
    klass.create(*room.logic, {recordValue(data)}).exec();
    // The function holds the body by reference, so it is dropped before run() returns and the body
    // goes out of scope.
    klass.main_func = nullptr;
  }
};

// The skipped phases of the turn.
std::vector<Phase> skipped(const TurnData& turn) {
  std::vector<Phase> out;
  // An entry whose flag was never set counts as not skipped. The phases come out in the order of
  // the turn's table.
  for (const auto& entry : turn.phase_table)
    if (entry->skipped.value_or(false)) out.push_back(entry->phase);
  return out;
}

// The deck card onto the top of the draw pile, for the next judgement.
void putOnTop(ScriptedRoom& room, int id) {
  // The card passes through the last seat's hand and from there to the front of the pile, wherever
  // it lay before. Each call puts its card above the earlier ones, so the card wanted first must
  // be put last.
  const int one[] = {id};
  room.obtainCard(*room.cardPlayers().back(), one);
  room.moveCardTo(one, CardArea::DrawPile);
  ASSERT_EQ(room.cards().draw_pile().front(), id);
}

int firstOf(std::string_view name, std::optional<Suit> suit, std::optional<int> number) {
  const std::vector<int> ids = deckIds(name, suit, number);
  EXPECT_FALSE(ids.empty()) << name;
  // The failure is already recorded when nothing matches, and 0 lets the caller go on without
  // reading an empty list.
  return ids.empty() ? 0 : ids.front();
}

// A real delayed trick of the user's hand used on the target.
void place(ScriptedRoom& room, Player& user, int id, Player& target) {
  // The card is dealt first because the use takes it from the user's hand. The trick reaches the
  // judge area through the whole use, with its checks and triggers, and not by a bare move.
  give(room, user, {id});
  CardUseData use{.from = &user, .card = ScriptedRoom::realCard(id)};
  use.addTarget(target);
  room.uses().useCard(use);
}

TEST_F(DelayedTricks, IndulgenceSkipsPlayUnlessAHeartIsJudged) {
  struct Case {
    const char* what;
    Suit judged;
    bool nullified;
    std::vector<Phase> skipped;
  };
  const Case kCases[] = {
      {"heart", Suit::Heart, false, {}},
      {"club", Suit::Club, false, {Phase::Play}},
      {"nullified", Suit::Club, true, {}},
  };
  // A fixed spade 6, so the trick itself can never be the heart or club slash put up for
  // judgement.
  const int indulgence = firstOf("indulgence", Suit::Spade, 6);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      place(room, seat(room, 1), indulgence, b);
      ASSERT_EQ(b.getCardIds(PlayerCardArea::Judge), std::vector<int>{indulgence});
      const int judged = firstOf("slash", c.judged, std::nullopt);
      putOnTop(room, judged);
      if (c.nullified) {
        const int nullification = firstOf("nullification", std::nullopt, std::nullopt);
        give(room, seat(room, 3), {nullification});
        // Queued only after the trick has been placed. A reply goes to the first request that asks
        // its player, so one queued earlier could be taken while the trick is still being used.
        room.replies.push_back({.who = 3, .card = nullification});
      }
      const Phase phases[] = {Phase::Judge, Phase::Draw, Phase::Play, Phase::Discard};
      auto turn = std::make_shared<TurnData>(&b, "game_rule", phases);
      // The judge phase runs inside the turn, so that a failed judgement finds a phase table to
      // mark. With the club the table shows Play as skipped; with the heart, or after the
      // nullification, it shows nothing.
      ScriptedTurn().run(room, turn, [&] { judgePhase(room, b); });
      EXPECT_EQ(skipped(*turn), c.skipped);
      EXPECT_EQ(room.cards().getCardArea(indulgence), CardArea::DiscardPile);
      // A nullified indulgence is never judged.
      EXPECT_EQ(room.cards().getCardArea(judged),
                c.nullified ? CardArea::DrawPile : CardArea::DiscardPile);
    });
  }
}

TEST_F(DelayedTricks, IndulgenceAimsAtOthersWhoMayReceiveIt) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    const std::vector<int> ids = deckIds("indulgence");
    Player& a = seat(room, 1);
    seat(room, 3).setSealedSlots({std::string(Player::JudgeSlot)});
    place(room, seat(room, 2), ids[0], seat(room, 4));
    // The temporary handle ends with this statement, but it owns nothing: the card belongs to the
    // engine, so the reference stays good.
    const Card& card = *ScriptedRoom::realCard(ids[1]);
    // Seat 2 is at distance 1, seat 4 at 1 but holds one, seat 3 at 2 is
    // sealed: only seat 2, never the user.
    SeatIds got;
    for (int64_t id = 1; id <= 4; ++id)
      if (card.getSkill(&a)->targetFilter(a, seat(room, id), {}, {}, card, Value()))
        got.push_back(id);
    EXPECT_EQ(got, SeatIds{2});
    // With the seal gone seat 3 is accepted at distance 2, so it was the seal and not the distance
    // that kept him out.
    seat(room, 3).setSealedSlots({});
    EXPECT_TRUE(card.getSkill(&a)->targetFilter(a, seat(room, 3), {}, {}, card, Value()));
  });
}

// The target is legal when the use begins and goes bad before the trick takes effect. The trick
// must then end in the discard pile, neither in the judge area nor left in processing.
TEST_F(DelayedTricks, ATrickThatCannotBePlacedIsDiscarded) {
  struct Case {
    const char* what;
    std::function<void(ScriptedRoom&, Player&)> before;
  };
  const int second = deckIds("indulgence").at(1);
  const Case kCases[] = {
      {"target died",
       [](ScriptedRoom& room, Player& b) {
         // Setting the flag does not refresh the room's list of living players, so the list is
         // rebuilt as well.
         b.setDead(true);
         room.recomputeAlivePlayers();
       }},
      {"judge area sealed",
       [](ScriptedRoom&, Player& b) { b.setSealedSlots({std::string(Player::JudgeSlot)}); }},
      {"one already there",
       [second](ScriptedRoom& room, Player& b) {
         // The second indulgence is moved in directly; using it would fire the same hook again.
         const int one[] = {second};
         room.moveCardTo(one, CardArea::PlayerJudge, &b);
       }},
  };
  const int indulgence = deckIds("indulgence").at(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The hook must exist before the room that holds its address, but the step needs the room and
    // the target. This empty function joins them: the hook calls it, and the scene fills it in
    // before placing the trick.
    std::function<void()> before;
    RecordHook<CardUseRecord> hook{"fixture_before_placement", BeforeCardUseEffect(),
                                   [&](CardUseRecord&) { before(); }};
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      before = [&] { c.before(room, b); };
      room.logic->addTriggerSkill(&hook);
      place(room, seat(room, 1), indulgence, b);
      EXPECT_EQ(room.cards().getCardArea(indulgence), CardArea::DiscardPile);
    });
  }
}

TEST_F(DelayedTricks, LightningStrikesOnASpadeTwoToNineElsePassesOn) {
  struct Case {
    const char* what;
    Suit suit;
    int number;
    bool thunderKnown;
    std::vector<std::string> damage;
    CardArea ends;
  };
  // The numbers sit on both edges of the range: 2 and 9 strike, the ace and 10 do not. The club 5
  // has a striking number and fails on its suit alone. A strike logs 3 damage; a miss logs nothing
  // and leaves the trick in a judge area.
  const Case kCases[] = {
      {"spade 5", Suit::Spade, 5, false, {"0>1 3 normal lightning_skill"}, CardArea::DiscardPile},
      {"spade 2", Suit::Spade, 2, false, {"0>1 3 normal lightning_skill"}, CardArea::DiscardPile},
      {"spade 9", Suit::Spade, 9, false, {"0>1 3 normal lightning_skill"}, CardArea::DiscardPile},
      {"spade A", Suit::Spade, 1, false, {}, CardArea::PlayerJudge},
      {"spade 10", Suit::Spade, 10, false, {}, CardArea::PlayerJudge},
      {"spade K", Suit::Spade, 13, false, {}, CardArea::PlayerJudge},
      {"club 5", Suit::Club, 5, false, {}, CardArea::PlayerJudge},
      // Last: the nature stays registered for the rest of the test.
      {"spade 5, thunder known",
       Suit::Spade,
       5,
       true,
       {"0>1 3 thunder lightning_skill"},
       CardArea::DiscardPile},
  };
  const int lightning = firstOf("lightning", Suit::Spade, 1);
  // The built-in maneuvering cards register thunder; the first cases play
  // without it.
  installAfterStartUp(instance_->engine(), [](EngineBase& e) {
    // The change is made to the engine shared by all the cases, not to a room, so it holds until
    // the last row registers the nature again.
    dynamic_cast<Engine&>(e).damage_nature.erase(int64_t{kThunderDamage});
  });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.thunderKnown)
      installAfterStartUp(instance_->engine(), [](EngineBase& e) {
        dynamic_cast<Engine&>(e).addDamageNature(Value(int64_t{kThunderDamage}),
                                                 Value("thunder_damage"));
      });
    DamageLog log;  // outlives the room that hooks it
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      room.logic->addTriggerSkill(&log.hook);
      Player& a = seat(room, 1);
      place(room, a, lightning, a);
      ASSERT_EQ(a.getCardIds(PlayerCardArea::Judge), std::vector<int>{lightning});
      int judged = 0;
      for (int id : deckIds("", c.suit, c.number))
        if (id != lightning) judged = id;
      ASSERT_NE(judged, 0);
      putOnTop(room, judged);
      judgePhase(room, a);
      EXPECT_EQ(room.cards().getCardArea(lightning), c.ends);
      if (c.ends == CardArea::PlayerJudge) {
        // After a miss the lightning goes to the next seat. The area alone would not show that,
        // since staying with seat 1 would give the same area.
        EXPECT_EQ(room.queries().getCardOwner(lightning), &seat(room, 2));
      }
      // A strike takes 3 of the 4 hp and leaves 1. The holder survives, so no rescue mixes into
      // the case.
      EXPECT_EQ(a.hp(), c.damage.empty() ? 4 : 1);
    });
    EXPECT_EQ(log.lines, c.damage);
  }
}

TEST_F(DelayedTricks, LightningWalksToTheFirstSeatThatMayReceiveIt) {
  struct Case {
    const char* what;
    std::vector<int64_t> sealed;
    bool thirdHoldsOne;
    bool nullified;
    std::optional<int64_t> endsWith;  // none: the discard pile
    bool secondRemoved = false;
  };
  // The walk starts at seat 2 and takes in the holder last. In the third row seat 2 is sealed and
  // seat 3 holds a lightning, so it stops at 4. With 2, 3 and 4 sealed it comes back to 1, and
  // with all four sealed it is discarded.
  const Case kCases[] = {
      {"next seat", {}, false, false, 2},
      {"nullified, not judged", {}, false, true, 2},
      {"past a sealed seat and a held lightning", {2}, true, false, 4},
      {"back to the holder", {2, 3, 4}, false, false, 1},
      {"nobody, the holder neither", {1, 2, 3, 4}, false, false, std::nullopt},
      {"a seat removed from play still counts", {}, false, false, 2, true},
  };
  const std::vector<int> lightnings = deckIds("lightning");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(4));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      place(room, a, lightnings[0], a);
      if (c.thirdHoldsOne) {
        const int one[] = {lightnings[1]};
        room.moveCardTo(one, CardArea::PlayerJudge, &seat(room, 3));
      }
      // The seals come after the placing: with seat 1 sealed from the start, the lightning could
      // not have been used on him at all.
      for (int64_t id : c.sealed) seat(room, id).setSealedSlots({std::string(Player::JudgeSlot)});
      if (c.secondRemoved) seat(room, 2).setMark(MarkEnum::PlayerRemoved, Value(int64_t{1}));
      // A heart never strikes, so where the trick ends depends on the walk alone and nobody loses
      // hp.
      const int judged = firstOf("", Suit::Heart, 5);
      putOnTop(room, judged);
      if (c.nullified) {
        const int nullification = firstOf("nullification", std::nullopt, std::nullopt);
        give(room, seat(room, 2), {nullification});
        room.replies.push_back({.who = 2, .card = nullification});
      }
      judgePhase(room, a);
      if (c.endsWith) {
        EXPECT_EQ(room.cards().getCardArea(lightnings[0]), CardArea::PlayerJudge);
        EXPECT_EQ(room.queries().getCardOwner(lightnings[0]), &seat(room, *c.endsWith));
      } else {
        EXPECT_EQ(room.cards().getCardArea(lightnings[0]), CardArea::DiscardPile);
      }
      // A nullified lightning moves on without a judgement, so the prepared card is still in the
      // draw pile. In the other rows it was turned over and discarded.
      EXPECT_EQ(room.cards().getCardArea(judged),
                c.nullified ? CardArea::DrawPile : CardArea::DiscardPile);
      EXPECT_EQ(a.hp(), 4);
    });
  }
}

TEST_F(DelayedTricks, AVirtualLightningTravelsAsItself) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const int base = firstOf("peach", Suit::Heart, std::nullopt);
    give(room, a, {base});
    // The lightning is a virtual card over a real heart peach, so what lies on the table and what
    // it counts as are two different things.
    CardUseData use{.from = &a,
                    .card = rulesetEngine().cloneCard("lightning", std::nullopt, std::nullopt,
                                                      std::nullopt, Value::list({base}))};
    use.addTarget(a);
    room.uses().useCard(use);
    // The area lists the id of the real card; the lightning above it is known only through the
    // virtual card kept beside it.
    ASSERT_EQ(a.getCardIds(PlayerCardArea::Judge), std::vector<int>{base});
    putOnTop(room, firstOf("", Suit::Heart, 5));
    judgePhase(room, a);
    Player& b = seat(room, 2);
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Judge), std::vector<int>{base});
    // The move to seat 2 must carry the virtual card along. If only the peach had moved, the id
    // would still be in the area, but nothing would say that it is a lightning.
    const Card* held = b.getVirtualEquip(base);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->name, "lightning");
    EXPECT_TRUE(b.hasDelayedTrick("lightning"));
  });
}

TEST_F(DelayedTricks, LightningIsUsedOnOneselfOnlyWhileOneMayReceiveIt) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const std::vector<int> ids = deckIds("lightning");
    const auto second = ScriptedRoom::realCard(ids[1]);
    EXPECT_TRUE(a.canUse(*second));
    // The card gives its own target, the user, so no choice is asked of him.
    std::optional<std::vector<Player*>> fixed = second->getFixedTargets(a);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(*fixed, std::vector<Player*>{&a});
    place(room, a, ids[0], a);
    EXPECT_FALSE(a.canUse(*second));
    // The first lightning is cleared away so that the seal alone can explain the next refusal.
    room.throwCard(a.getCardIds(PlayerCardArea::Judge), &a);
    a.setSealedSlots({std::string(Player::JudgeSlot)});
    EXPECT_FALSE(a.canUse(*second));
  });
}

// Two delayed tricks are judged last placed first.
TEST_F(DelayedTricks, TheLastPlacedIsJudgedFirst) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    const int lightning = firstOf("lightning", Suit::Spade, 1);
    const int indulgence = firstOf("indulgence", Suit::Spade, 6);
    // The lightning goes down first and the indulgence second, so the judge phase must take the
    // indulgence first.
    place(room, b, lightning, b);
    place(room, seat(room, 1), indulgence, b);
    // The first judgement (a heart) falls to the indulgence, the second (a
    // spade 5) to the lightning.
    const int heart = firstOf("", Suit::Heart, 5);
    const int spade = firstOf("", Suit::Spade, 5);
    // The spade goes on the pile before the heart, which leaves the heart on top. Judged in the
    // wrong order, the lightning would get the heart and pass on, and the indulgence would get the
    // spade and skip the play phase.
    putOnTop(room, spade);
    putOnTop(room, heart);
    const Phase phases[] = {Phase::Judge, Phase::Play};
    auto turn = std::make_shared<TurnData>(&b, "game_rule", phases);
    ScriptedTurn().run(room, turn, [&] { judgePhase(room, b); });
    EXPECT_TRUE(skipped(*turn).empty());
    // The lightning got the spade 5: 4 - 3 = 1. Together with the unskipped play phase this fixes
    // which trick drew which card.
    EXPECT_EQ(b.hp(), 1);
    EXPECT_EQ(room.cards().getCardArea(lightning), CardArea::DiscardPile);
    EXPECT_EQ(room.cards().getCardArea(indulgence), CardArea::DiscardPile);
  });
}

}  // namespace
}  // namespace qd::testing
