// The game clock's rounds, turns and phases: the order of one turn's timing
// points, logs and phase updates; skips, lost and revived turns; the judge,
// draw and discard phases; the round's seat order with queued extra turns,
// the battle-royal switch and the draw at the last round.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/server/clock_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using RoundTurnPhase = ClockTest;

// Cards named "slash" do not count towards the hand limit while this skill is on the room. The
// limit itself stays as it was.
class ExcludeSlashes : public MaxCardsSkill {
 public:
  using MaxCardsSkill::MaxCardsSkill;
  bool excludeFrom(const Player&, const Card& card) const override { return card.name == "slash"; }
};

// "type@from" with ":arg" when the log has a text argument.
Texts turnLogs(const FakeServerPlayer& connection, const Texts& named) {
  // Logs of types not named are dropped and the rest keep their arrival order. A skipped draw
  // phase of player 1 gives "#PhaseSkipped@1:phase_draw", while a log with neither field, such as
  // "$RoundStart", is the bare type.
  Texts out;
  for (const Value& log : received(connection, "GameLog")) {
    const std::string type = log.get("type").asText();
    if (std::find(named.begin(), named.end(), type) == named.end()) continue;
    std::string line = type;
    if (log.get("from").isInt()) line += "@" + std::to_string(log.get("from").asInt());
    if (log.get("arg").isText()) line += ":" + log.get("arg").asText();
    out.push_back(line);
  }
  return out;
}

TEST_F(RoundTurnPhase, OneTurnWalksItsPointsLogsAndPhasesInOrder) {
  QdTest t(options<ClockRoom>(3));
  Texts trace;
  // Each point gets a hook with no body, there only to append "name@player" to the trace.
  // EventPhaseSkipping is hooked although the expected list lacks it, so a phase skipped by
  // mistake would make the traces differ.
  for (const TriggerEventClass* point :
       {&PreTurnStart(), &BeforeTurnStart(), &TurnStart(), &TurnEnd(), &EventPhaseChanging(),
        &EventPhaseSkipping(), &EventPhaseStart(), &EventPhaseProceeding(), &EventPhaseEnd(),
        &DrawNCards(), &AfterDrawNCards(), &BeforePlayCard(), &StartPlayCard()})
    hookAt(*point, {}, &trace);
  play(t, [&](Room& room) {
    seatPlayers(room);
    place(room, CardArea::DrawPile, {3, 4, 5, 6});
    fileHooks(room);
    // With no phase table given, the turn runs the six phases from Start to Finish that the
    // expected trace lists.
    room.flow().playTurn(seat(room, 0), "game_rule", {}, Value());
    // The two cards come from the draw phase and are still there after the discard phase, so the
    // hand was within its limit.
    EXPECT_EQ(seat(room, 0).getCardIds(PlayerCardArea::Hand).size(), 2u);
    EXPECT_EQ(seat(room, 0).phase(), Phase::NotActive);
  });
  Texts expected{"qd.PreTurnStart@1", "qd.BeforeTurnStart@1", "qd.TurnStart@1"};
  // Four points for each of six phases make 24. With two more for draw, two for play, three before
  // the phases and one after them, the trace has 32 entries.
  for (Phase phase :
       {Phase::Start, Phase::Judge, Phase::Draw, Phase::Play, Phase::Discard, Phase::Finish}) {
    expected.insert(expected.end(), {"qd.EventPhaseChanging@1", "qd.EventPhaseStart@1",
                                     "qd.EventPhaseProceeding@1"});
    if (phase == Phase::Draw)
      expected.insert(expected.end(), {"qd.DrawNCards@1", "qd.AfterDrawNCards@1"});
    if (phase == Phase::Play)
      expected.insert(expected.end(), {"qd.BeforePlayCard@1", "qd.StartPlayCard@1"});
    expected.push_back("qd.EventPhaseEnd@1");
  }
  expected.push_back("qd.TurnEnd@1");
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(turnLogs(t.connection(2), {"$TurnStart", "$TurnEnd", "#PhaseSkipped"}),
            (Texts{"$TurnStart@1", "$TurnEnd@1"}));
  // NotActive 8, PhaseNone 9; Start 2 … Finish 7.
  EXPECT_EQ(phaseUpdates(t.connection(2), 1),
            (std::vector<int64_t>{9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 9, 8}));
  // The time-out of the one "PlayCard" ended the play phase.
  EXPECT_EQ(requestsOf(t, 1, "PlayCard"), 1u);
  // The discard phase makes clients refresh the limit: no value travels.
  size_t maxCards = 0;
  // Only payloads of exactly two elements with "MaxCards" in second place count. One that also
  // carried a value would be longer and missed, which would leave the count at 0.
  for (const Value& v : received(t.connection(3), "PropertyUpdate"))
    if (v.size() == 2 && v.at(1) == Value("MaxCards")) ++maxCards;
  EXPECT_EQ(maxCards, 1u);
}

TEST_F(RoundTurnPhase, SkipsLostTurnsRestsAndTheDrawAndDiscardCounts) {
  // The room is handed a plain pointer to this skill, so it is declared ahead of the loop and
  // outlives every scene built there.
  ExcludeSlashes exclude("exclude_slashes");
  // One turn per case: `phases` is the table given to playTurn, `arrange` prepares the player or
  // hooks before it, and `hand` and `logs` are what must be left afterwards. `check` runs inside
  // the room after the turn and may be left out.
  struct Case {
    std::string what;
    std::vector<Phase> phases;
    std::function<void(Room&, Player&)> arrange;
    size_t hand;
    Texts logs;
    std::function<void(Room&, Player&)> check = {};
  };
  const Texts named{"$TurnStart", "#PhaseSkipped"};
  const Case kCases[] = {
      {"a skip marks the later draw only",
       {Phase::Draw, Phase::Draw},
       [this](Room&, Player&) {
         // The skip is asked for while the first draw is already under way, so that one still
         // yields its 2 cards. The second entry uses the skip up and leaves the one
         // "#PhaseSkipped" log.
         hookAt(DrawNCards(),
                [](Player* p, Value&) { dynamic_cast<ServerPlayer&>(*p).skip(Phase::Draw); });
       },
       2,
       {"$TurnStart@1", "#PhaseSkipped@1:phase_draw"}},
      {"a skip lifted at qd.EventPhaseSkipping runs the phase",
       {Phase::Start, Phase::Draw},
       [this](Room&, Player&) {
         // The skip is set during Start, ahead of the draw phase it aims at. The next hook clears
         // `skipped` again, so 2 cards are drawn and no skip is logged.
         hookAt(EventPhaseStart(), [](Player* p, Value& data) {
           if (triggerData<PhaseData>(data).phase == Phase::Start)
             dynamic_cast<ServerPlayer&>(*p).skip(Phase::Draw);
         });
         hookAt(EventPhaseSkipping(),
                [](Player*, Value& data) { triggerData<PhaseData>(data).skipped = false; });
       },
       2,
       {"$TurnStart@1"}},
      {"a face-down player is turned up and loses the turn",
       {},
       [](Room&, Player& p) { p.setFaceup(false); },
       0,
       {},
       [](Room&, Player& p) { EXPECT_TRUE(p.faceup()); }},
      {"a dead seat whose last round of rest ends is revived and plays",
       {Phase::Draw},
       [](Room& room, Player& p) {
         // The dead flag is set directly on the player, so the room's list of living players has
         // to be recomputed by hand. A rest of 1 counts down to 0 here, which revives the player
         // in time for this turn.
         p.setDead(true);
         p.setHp(0);
         p.setRest(1);
         room.recomputeAlivePlayers();
       },
       2,
       {"$TurnStart@1"},
       [](Room&, Player& p) {
         EXPECT_FALSE(p.dead());
         EXPECT_EQ(p.rest(), 0);
       }},
      {"a dead seat with rounds of rest left has no turn",
       {Phase::Draw},
       [](Room& room, Player& p) {
         p.setDead(true);
         // A rest of 2 only drops to 1, so the seat stays dead, draws nothing and logs no turn
         // start.
         p.setRest(2);
         room.recomputeAlivePlayers();
       },
       0,
       {},
       [](Room&, Player& p) {
         EXPECT_TRUE(p.dead());
         EXPECT_EQ(p.rest(), 1);
       }},
      {"n 0 at qd.DrawNCards draws nothing; the after-point still fires",
       {Phase::Draw},
       [this](Room&, Player&) {
         hookAt(DrawNCards(), [](Player*, Value& data) { triggerData<PhaseData>(data).n = 0; });
         // The mark is the proof that the after-point fired, since an empty hand alone would look
         // the same without it.
         hookAt(AfterDrawNCards(), [](Player* p, Value&) { p->setMark("after_draw", 1); });
       },
       0,
       {"$TurnStart@1"},
       [](Room&, Player& p) { EXPECT_EQ(p.getMark("after_draw"), Value(1)); }},
      {"a hand over the limit only by excluded cards discards nothing",
       {Phase::Discard},
       [this, &exclude](Room& room, Player& p) {
         // One hp gives a limit of one card, so a hand of two is over it until the skill leaves
         // slashes out of the count.
         p.setHp(1);
         room.addStatusSkill(&exclude);
         // The pile's list and each card's recorded area are kept separately, so emptying the pile
         // means changing both.
         room.cards().liveCardsByArea(CardArea::DrawPile)->clear();
         for (int id : {3, 4, 5, 6}) room.cards().setCardArea(id, CardArea::Void);
         place(room, CardArea::PlayerHand, {1, 10}, &p);
       },
       2,
       {"$TurnStart@1"}},
      {"a hand over the limit discards the excess",
       {Phase::Discard},
       [this](Room& room, Player& p) {
         // The same hand and hp as the case before but without the skill: 2 cards against a limit
         // of 1, so one is discarded.
         p.setHp(1);
         place(room, CardArea::PlayerHand, {1, 10}, &p);
       },
       1,
       {"$TurnStart@1"}},
      {"endTurn in the draw phase ends it and the turn",
       {Phase::Draw, Phase::Play},
       [this](Room&, Player&) {
         // The hook fires at the start of the draw phase, before any card is drawn, so the hand
         // stays empty. The "played" mark would turn to 1 if the play phase were still reached.
         hookAt(EventPhaseStart(),
                [](Player* p, Value&) { dynamic_cast<Room&>(*p->room()).flow().endTurn(); });
         hookAt(BeforePlayCard(), [](Player* p, Value&) { p->setMark("played", 1); });
       },
       0,
       {"$TurnStart@1"},
       [](Room&, Player& p) { EXPECT_EQ(p.getMark("played"), Value(0)); }},
      {"PhaseNone in the table breaks that entry alone",
       {Phase::PhaseNone, Phase::Draw},
       {},
       2,
       {"$TurnStart@1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Hooks are kept in the fixture, not in the room, so those of the previous case would
    // otherwise fire in this one too.
    clearHooks();
    QdTest t(options<ClockRoom>(3));
    play(t, [&](Room& room) {
      seatPlayers(room);
      place(room, CardArea::DrawPile, {3, 4, 5, 6});
      Player& p = seat(room, 0);
      // `arrange` may add hooks, so it has to run before fileHooks passes them to the room. It is
      // empty in the PhaseNone case, and calling an empty std::function throws.
      if (c.arrange) c.arrange(room, p);
      fileHooks(room);
      room.flow().playTurn(p, "game_rule", c.phases, Value());
      EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand).size(), c.hand);
      if (c.check) c.check(room, p);
    });
    EXPECT_EQ(turnLogs(t.connection(2), named), c.logs);
  }
}

TEST_F(RoundTurnPhase, PhaseNoneRaisesAndItsCleanUpRuns) {
  QdTest t(options<ClockRoom>(2));
  Texts trace;
  // The hook is marked as refreshing because an interrupted phase fires its end point for such
  // hooks only. An ordinary hook would leave the trace empty.
  hookAt(EventPhaseEnd(), {}, &trace).refreshing = true;
  play(t, [&](Room& room) {
    seatPlayers(room);
    fileHooks(room);
    room.flow().playTurn(seat(room, 0), "game_rule", std::vector<Phase>{Phase::PhaseNone}, Value());
  });
  const Texts critical = t.host().logsAt(LogLevel::Critical);
  // This stops the test when nothing was logged, because front() on an empty vector is undefined.
  ASSERT_FALSE(critical.empty());
  EXPECT_NE(critical.front().find("You should never proceed PhaseNone"), std::string::npos);
  // Interrupted: the end point fires refresh-only, and the turn still ends.
  EXPECT_EQ(trace, Texts{"qd.EventPhaseEnd@1"});
  EXPECT_EQ(turnLogs(t.connection(2), {"$TurnEnd"}), Texts{"$TurnEnd@1"});
}

// A delayed trick that notes its effects and offsets; one card's effect may
// take another card away.
class NotingDelay : public CardSkill {
 public:
  using CardSkill::CardSkill;
  // An offsetId that is not set equals no card that has an id, so nothing is cancelled by default.
  // A cancelled card goes to onNullified instead of onEffect.
  void preEffect(RoomActions&, CardEffectData& effect) const override {
    effect.isCancellOut = effect.card->getEffectiveId() == offsetId;
  }
  void onEffect(RoomActions& room, CardEffectData& effect) const override {
    const int id = *effect.card->getEffectiveId();
    effects.push_back(id);
    // With {12, 5}, the effect of card 12 sends card 5 to the discard pile while 5 still waits in
    // the judge area. The default {0, 0} matches neither of the cards used here.
    if (id == takesAway.first)
      room.moveCardTo(std::vector<int>{takesAway.second}, CardArea::DiscardPile, nullptr,
                      {.reason = ReasonPutIntoDiscardPile});
  }
  void onNullified(RoomActions&, CardEffectData& effect) const override {
    nullified.push_back(*effect.card->getEffectiveId());
  }
  std::optional<int> offsetId;
  std::pair<int, int> takesAway{0, 0};
  // The skill's callbacks are const, so the two records they write to must be mutable.
  mutable std::vector<int> effects;
  mutable std::vector<int> nullified;
};

TEST_F(RoundTurnPhase, JudgePhaseResolvesTheLastPlacedFirst) {
  struct Case {
    std::string what;
    std::optional<int> offset;
    std::pair<int, int> takesAway;
    std::vector<int> effects;
    std::vector<int> nullified;
  };
  const Case kCases[] = {
      {"last placed first", std::nullopt, {0, 0}, {12, 5}, {}},
      {"a card taken away before its turn is skipped", std::nullopt, {12, 5}, {12}, {}},
      {"a cancelled-out trick is nullified", 12, {0, 0}, {5}, {12}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new skill for each case starts with empty records, so no effect is carried over from the
    // case before.
    NotingDelay delay("noting_delay");
    delay.offsetId = c.offset;
    delay.takesAway = c.takesAway;
    for (int id : {5, 12}) engine.getCardById(id)->skill = &delay;
    QdTest t(options<ClockRoom>(2));
    play(t, [&](Room& room) {
      seatPlayers(room);
      // Card 12 is placed after 5, so it is the first to be judged.
      place(room, CardArea::PlayerJudge, {5, 12}, &seat(room, 0));
      room.flow().playTurn(seat(room, 0), "game_rule", std::vector<Phase>{Phase::Judge}, Value());
    });
    EXPECT_EQ(delay.effects, c.effects);
    EXPECT_EQ(delay.nullified, c.nullified);
    // The cards belong to the engine and outlast this loop pass, while `delay` does not. Without
    // the reset they would keep a dangling pointer. The checks above are EXPECT, not ASSERT, so a
    // failed one still reaches this line.
    for (int id : {5, 12}) engine.getCardById(id)->skill = nullptr;
  }
}

TEST_F(RoundTurnPhase, ARoundRunsSeatsInOrderWithQueuedExtraTurnsAfterTheirGiver) {
  QdTest t(options<ClockRoom>(3));
  Texts trace;
  hookAt(GameStart(), {}, &trace);
  hookAt(RoundStart(), {}, &trace);
  hookAt(RoundEnd(), {}, &trace);
  // No draw pile is set up in this scene, so the turns are told to draw nothing.
  hookAt(DrawNCards(), [](Player*, Value& data) { triggerData<PhaseData>(data).n = 0; });
  // Seat 1's rated turn queues two: the later one stands in front.
  hookAt(TurnStart(), [](Player* p, Value& data) {
    // Only the rated turn of player 1 may queue. Its extra turn has the reason "beta", and without
    // this test it would queue two more turns each time it started.
    if (p->id() != 1 || triggerData<TurnData>(data).reason != "game_rule") return;
    Room& room = dynamic_cast<Room&>(*p->room());
    dynamic_cast<ServerPlayer&>(*room.cardPlayers()[2]).gainAnExtraTurn(true, "alpha");
    dynamic_cast<ServerPlayer&>(*p).gainAnExtraTurn(true, "beta");
  });
  play(t, [&](Room& room) {
    seatPlayers(room);
    // Seat 2 starts face down, so it is turned up and loses its turn, and the expected logs name
    // no turn of player 2.
    seat(room, 1).setFaceup(false);
    fileHooks(room);
    executor::Round().create(*room.logic, {}).exec();
    EXPECT_EQ(room.getBanner("RoundCount"), Value(1));
    EXPECT_TRUE(seat(room, 1).faceup());
    EXPECT_TRUE(room.extra_turn_list.empty());
  });
  EXPECT_EQ(trace, (Texts{"qd.GameStart@1", "qd.RoundStart@1", "qd.RoundEnd@3"}));
  EXPECT_EQ(turnLogs(t.connection(2),
                     {"$RoundStart", "$TurnStart", "$TurnEnd", "$ExtraTurnStart", "$ExtraTurnEnd"}),
            (Texts{"$RoundStart", "$TurnStart@1", "$TurnEnd@1", "$ExtraTurnStart@1:beta",
                   "$ExtraTurnEnd@1:beta", "$ExtraTurnStart@3:alpha", "$ExtraTurnEnd@3:alpha",
                   "$TurnStart@3", "$TurnEnd@3"}));
  // Seat 2 became current for the turn it lost.
  std::vector<Value> currents = received(t.connection(1), "SetCurrent");
  std::vector<int64_t> ids;
  // Payloads that are not lists, or are empty lists, name no player and are passed over. The first
  // element of the others is the player's id.
  for (const Value& v : currents)
    if (v.isList() && !v.asList().empty()) ids.push_back(v.at(0).asInt());
  EXPECT_NE(std::find(ids.begin(), ids.end(), 2), ids.end());
}

TEST_F(RoundTurnPhase, BattleRoyalSwitchesOnByRoundAndSeatCount) {
  for (int seats = 5; seats <= 8; ++seats) {
    for (int round = 3; round <= 6; ++round) {
      for (bool setting : {true, false}) {
        // Without the setting only 8 seats at round 6 is played, a pair that switches on when the
        // setting is there, so the setting alone decides. That makes 17 scenes: 16 with it and one
        // without.
        if (!setting && (seats != 8 || round != 6)) continue;
        SCOPED_TRACE(fmt::format("{} seats, round {}, setting {}", seats, round, setting));
        clearHooks();
        // No turn is played: every rated turn is skipped.
        hookAt(EventTurnChanging(),
               [](Player*, Value& data) { triggerData<RoundData>(data).skipped = true; });
        QdTest t(options<ClockRoom>(seats, Value::map({{"KorvathBattleRoyal", setting}})));
        bool on = false;
        play(t, [&](Room& room) {
          seatPlayers(room);
          fileHooks(room);
          // The round adds one to the banner when it begins, so a banner of 3 makes this round 4.
          room.setBanner("RoundCount", round - 1);
          executor::Round().create(*room.logic, {}).exec();
          on = room.getBanner("@[:]KorvathBattleRoyal") == Value("KorvathBattleRoyal");
        });
        // Eight seats switch on from round 4, six and seven from round 5, and five not at all. At
        // round 4, for example, 8 seats give true and 7 give false.
        const bool expected = setting && ((seats == 8 && round > 3) || (seats > 5 && round > 4));
        EXPECT_EQ(on, expected);
      }
    }
  }
}

TEST_F(RoundTurnPhase, TheRoundAfter998EndsTheGameAsADraw) {
  QdTest t(options<ClockRoom>(2));
  bool after = false;
  play(t, [&](Room& room) {
    seatPlayers(room);
    // The round about to begin counts as 999, which is past the last one allowed.
    room.setBanner("RoundCount", 998);
    executor::Round().create(*room.logic, {}).exec();
    // This line must not be reached: ending the game leaves the scene from within exec(), so
    // `after` stays false.
    after = true;
  });
  EXPECT_FALSE(after) << "the game is over inside the round";
  // "$RoundStart" is asked for as well, to show that the draw is declared before the round
  // announces itself.
  EXPECT_EQ(logTypes(t.connection(1), {"#TimeOutDraw", "$RoundStart"}), Texts{"#TimeOutDraw"});
  EXPECT_EQ(received(t.connection(1), "GameOver").size(), 1u);
}

}  // namespace
}  // namespace qd::testing
