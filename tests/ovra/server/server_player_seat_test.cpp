// Tests of the server seat's own actions: flips, chains and resets with their
// timing points, queued and nested extra turns, voice lines and marks, the
// armour-ignoring tag of an aim and the running switch state; and the stack
// of connections that control a seat.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/skill.h"
#include "framework/core/trigger_data.h"
#include "framework/server/event_class.h"
#include "framework/server/game_event.h"
#include "framework/server/request.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/effect_specs.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/package.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/ovra/server/scene_flow.h"
#include "tests/ovra/server/scene_moves.h"

namespace qd::testing {
namespace {

// Notes every firing of one timing point for a seat ("qd.TurnedOver:1
// game_rule"); optionally prevents the change at a "before" point.
class ChangeRecorder : public TriggerSkill {
 public:
  // The event's name is part of the skill's name, which keeps the four recorders of a room apart.
  // The log is held by reference and has to outlive the recorder.
  ChangeRecorder(const TriggerEventClass& event, std::vector<std::string>& log)
      : TriggerSkill("recorder_" + event.name(), event, 1), log_(log) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent& event, PlayerBase* target, PlayerBase&, Value& data) const override {
    // The pointer is null when the point carries another kind of record; the entry then ends in
    // "?" and nothing can be prevented.
    SimpleChangeData* record = recordOf<SimpleChangeData>(data);
    log_.push_back(event.name() + ":" + std::to_string(target->id()) + " " +
                   (record ? record->reason : "?"));
    // The entry is written before this line, so a prevented change still shows its "before" point
    // in the log. The flag is set on the shared record, where the flip or chain that fired the
    // point finds it afterwards.
    if (record && prevent) record->prevented = true;
    return false;
  }
  // Read at each firing, so a test may set it at any time before the change it wants stopped.
  bool prevent = false;

 private:
  std::vector<std::string>& log_;
};

// The fixture owns the log and the four recorders, and both test suites below run on it.
// GoogleTest builds a new fixture for every test, so the log starts empty in each test, but not in
// each row of a table.
class SeatActionsTest : public RoomSceneTest {
 protected:
  // Watches the four flip and chain points in the room.
  void watch(Room& room) {
    // The room gets the recorders' addresses, which stay valid because they are members of the
    // fixture and not of the room.
    for (ChangeRecorder& r : recorders) room.logic->addTriggerSkill(&r);
  }
  // Counts from 0 while player ids count from 1, so seat(room, 0) is player 1. The index has to be
  // within the room's players, and the player there must be a ServerPlayer, since the result of
  // the cast is used without a test.
  static ServerPlayer& seat(Room& room, size_t i) {
    return *dynamic_cast<ServerPlayer*>(room.cardPlayers()[i]);
  }

  // Declared ahead of recorders, which bind to it when they are built; members are initialised in
  // the order of declaration.
  std::vector<std::string> fired;
  // Tests pick recorders by position: 0 and 2 are the "before" points, where a change can be
  // prevented, and 1 and 3 are the points after the change.
  ChangeRecorder recorders[4] = {{BeforeTurnOver(), fired},
                                 {TurnedOver(), fired},
                                 {BeforeChainStateChange(), fired},
                                 {ChainStateChanged(), fired}};
};

using SeatActions = SeatActionsTest;
using ControlStack = SeatActionsTest;

// The "arg" of each log of the types, in order.
std::vector<std::string> logArgs(const FakeServerPlayer& c) {
  // Logs of other types are skipped, so what else the room writes does not shift the expected
  // lists.
  std::vector<std::string> out;
  for (const Value& v : received(c, "GameLog")) {
    const Value type = v.get("type");
    if (type == Value("#TurnOver") || type == Value("#ChainStateChange"))
      out.push_back(v.get("arg").asText());
  }
  return out;
}

// A package of the skeletons installed in the engine; it must outlive the
// rooms that use them.
template <typename... Skels>
std::unique_ptr<Package> installSkills(Engine& engine, std::string name, Skels&&... made) {
  auto pkg = std::make_unique<Package>(std::move(name));
  // The skeletons are unique_ptrs, which an initializer list could not move out of, so the fold
  // below pushes them one by one in argument order. It moves from each argument, which leaves the
  // caller's pointer empty.
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  (skels.push_back(std::move(made)), ...);
  pkg->loadSkillSkels(std::move(skels));
  // The package must hold its skeletons by now, since installing is what makes them known to the
  // engine.
  pkg->install(engine);
  return pkg;
}

// A living seat goes through the full chain change and then the full flip, each with its two
// timing points. A dead seat gets one log and has its two properties set directly, with no timing
// point and no wait. A seat that is already face up and unchained causes no log, no wait and no
// timing point.
TEST_F(SeatActions, ResetTable) {
  struct Case {
    const char* name;
    bool dead, faceup, chained;
    std::vector<std::string> logs, fired;
    // The waits also serve as the expected number of sounds: the chain change makes one of each,
    // and the flip adds neither.
    std::vector<int> waits;
  };
  const std::vector<Case> cases = {
      {"living, face down and chained",
       false,
       false,
       true,
       {"reset-general", "un-chained", "face_up"},
       {"qd.BeforeChainStateChange:1 game_rule", "qd.ChainStateChanged:1 game_rule",
        "qd.BeforeTurnOver:1 game_rule", "qd.TurnedOver:1 game_rule"},
       {150}},
      {"dead, face down and chained", true, false, true, {"reset-general"}, {}, {}},
      {"living, face up and unchained", false, true, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share the fixture's log, so without this the second row would still hold the four
    // entries of the first.
    fired.clear();
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      linkSeats(room);
      watch(room);
      ServerPlayer& a = seat(room, 0);
      a.setDead(c.dead);
      a.setFaceup(c.faceup);
      a.setChained(c.chained);
      a.reset();
      EXPECT_TRUE(a.faceup());
      EXPECT_FALSE(a.chained());
    });
    EXPECT_EQ(logArgs(t.connection(2)), c.logs);
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(t.nativeRoom().delays(), c.waits);
    EXPECT_EQ(received(t.connection(2), "LogEvent").size(), c.waits.size());
    if (c.dead) {
      // Both properties, and nothing else, told to everybody.
      std::vector<Value> props;
      // Other properties may be sent during the same game, so the two of interest are picked out
      // by name, with their order kept.
      for (const Value& v : received(t.connection(2), "PropertyUpdate"))
        if (v.at(1) == Value("chained") || v.at(1) == Value("faceup")) props.push_back(v);
      EXPECT_EQ(props, (std::vector<Value>{Value::list({1, "chained", false}),
                                           Value::list({1, "faceup", true})}));
    }
  }
}

// Setting the state a seat already has is no shortcut: setChainState returns true and goes through
// its log, wait, sound and both timing points as for a real change.
TEST_F(SeatActions, ChainingTheChainedStillLogsWaitsAndFires) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = seat(room, 0);
    a.setChained(true);
    EXPECT_TRUE(a.setChainState(true));
    EXPECT_TRUE(a.chained());
  });
  EXPECT_EQ(logArgs(t.connection(2)), std::vector<std::string>{"chained"});
  EXPECT_EQ(fired, (std::vector<std::string>{"qd.BeforeChainStateChange:1 game_rule",
                                             "qd.ChainStateChanged:1 game_rule"}));
  EXPECT_EQ(t.nativeRoom().delays(), std::vector<int>{150});
  EXPECT_EQ(last(t.connection(2), "LogEvent").get("name"), Value("./audio/system/chain"));
  std::vector<Value> chains;
  for (const Value& v : received(t.connection(2), "PropertyUpdate"))
    if (v.at(1) == Value("chained")) chains.push_back(v);
  // One update in total: the direct setChained that prepares the seat sends none, and
  // setChainState sends its own although the value stays true.
  EXPECT_EQ(chains, std::vector<Value>{Value::list({1, "chained", true})});
}

TEST_F(SeatActions, APreventedChangeReturnsFalseAndSendsNothing) {
  QdTest t(options<>(2));
  recorders[0].prevent = true;
  recorders[2].prevent = true;
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = seat(room, 0);
    // Linking the seats may already have sent something. The records are dropped here so that the
    // check for no notifications covers the three prevented changes alone.
    for (FakeServerPlayer* c : t.nativeRoom().players()) c->clearRecords();
    EXPECT_FALSE(a.turnOver());
    EXPECT_FALSE(a.setChainState(true));
    // A record of the caller's own reason travels as given.
    EXPECT_FALSE(a.turnOver(makeRecord<SimpleChangeData>(
        SimpleChangeDataSpec{.who = &seat(room, 1), .reason = "push"})));
    EXPECT_TRUE(a.faceup());
    EXPECT_FALSE(a.chained());
    EXPECT_TRUE(t.connection(2).notifications().empty());
  });
  // No "after" point appears, because each change stopped at its "before" point. The last entry
  // names player 1, on whom turnOver was called, although the record's who is player 2; its reason
  // is the caller's "push" instead of "game_rule".
  EXPECT_EQ(fired, (std::vector<std::string>{"qd.BeforeTurnOver:1 game_rule",
                                             "qd.BeforeChainStateChange:1 game_rule",
                                             "qd.BeforeTurnOver:1 push"}));
}

// The seat starts face up. Each log tells the side that shows after the flip, so two flips give
// face_down and then face_up.
TEST_F(SeatActions, TurnOverShowsTheSideNowUp) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    EXPECT_TRUE(a.turnOver());
    EXPECT_TRUE(a.turnOver());
  });
  EXPECT_EQ(logArgs(t.connection(2)), (std::vector<std::string>{"face_down", "face_up"}));
}

// ---- phases on turn data ----

// A turn whose body is the test's: the event runs as a Turn, with the data.
struct ScriptedTurn {
  EventClass klass{"GameEvent.ScriptedTurn", &executor::Turn()};
  // Used directly by the test of ending a phase; run does not touch it.
  EventClass phaseKlass{"GameEvent.ScriptedPhase", &executor::Phase()};
  // Runs `body` inside a turn of `data`, whose entry `index` (from 1) runs.
  void run(Room& room, const RecordRef<TurnData>& data, int index,
           const std::function<void()>& body) {
    // Set by hand, because the scripted body takes the place of the loop that would walk the table
    // and advance the index. What the seat's methods count as earlier or later in the turn depends
    // on it.
    data->phase_index = index;
    // The lambda refers to body, a parameter of run, so it may be called only until run returns.
    klass.main_func = [&](GameEvent&) {
      body();
      return Value();
    };
    klass.create(*room.logic, {recordValue(data)}).exec();
    // Drops that lambda, so no reference to a finished body stays behind when the same klass is
    // used for the next turn.
    klass.main_func = nullptr;
  }
};

// Writes each entry as phase number, player id and reason, with a trailing mark when it is
// skipped, as in "4:1:game_rule skipped". An unset skipped flag reads as not skipped.
std::vector<std::string> table(const TurnData& turn) {
  std::vector<std::string> out;
  for (const auto& entry : turn.phase_table) {
    out.push_back(fmt::format("{}:{}:{}{}", static_cast<int>(entry->phase), entry->who->id(),
                              entry->reason, entry->skipped.value_or(false) ? " skipped" : ""));
  }
  return out;
}

TEST_F(SeatActions, DelayedExtraPhasesJoinTheEnclosingTurnRightAfterTheRunningEntry) {
  QdTest t(options<>(2));
  ScriptedTurn turn;
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    const Phase phases[] = {Phase::Start, Phase::Play, Phase::Finish};
    // Two gained in one phase run in the reverse order of gaining.
    auto own = std::make_shared<TurnData>(&a, "game_rule", phases);
    // Entry 2, the play phase, is running. The draw phase goes in as entry 3, then the discard
    // phase also goes in as entry 3 and pushes the draw phase to 4. The finish phase ends up as
    // entry 5.
    turn.run(room, own, 2, [&] {
      a.gainAnExtraPhase(Phase::Draw, "first");
      a.gainAnExtraPhase(Phase::Discard, "second");
    });
    EXPECT_EQ(table(*own), (std::vector<std::string>{"2:1:game_rule", "5:1:game_rule", "6:1:second",
                                                     "4:1:first", "7:1:game_rule"}));
    // During B's turn A's extra phase runs inside it.
    auto others = std::make_shared<TurnData>(&b, "game_rule", phases);
    // Entry 1 is running here, so the guest's phase becomes entry 2. The entry carries player 1 as
    // its own who, while the turn and the entries around it stay with player 2.
    turn.run(room, others, 1, [&] { a.gainAnExtraPhase(Phase::Play, "guest"); });
    EXPECT_EQ(table(*others), (std::vector<std::string>{"2:2:game_rule", "5:1:guest",
                                                        "5:2:game_rule", "7:2:game_rule"}));
  });
}

TEST_F(SeatActions, SkipMarksEveryLaterEntryOfThePhase) {
  QdTest t(options<>(2));
  ScriptedTurn turn;
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    const Phase phases[] = {Phase::Draw, Phase::Start, Phase::Draw, Phase::Play, Phase::Draw};
    auto data = std::make_shared<TurnData>(&a, "game_rule", phases);
    // Entry 2 of five is running and the draw phase stands at 1, 3 and 5. Skipping it marks 3 and
    // 5, which are still to come.
    turn.run(room, data, 2, [&] {
      EXPECT_TRUE(a.canSkip(Phase::Draw));
      // The start phase is the running entry and does not occur again later, so nothing of it is
      // left to skip.
      EXPECT_FALSE(a.canSkip(Phase::Start));
      a.skip(Phase::Draw);
      // Entries that are marked already no longer count, so a second skip would find nothing.
      EXPECT_FALSE(a.canSkip(Phase::Draw));
    });
    // The draw phase that ran before stays as it was.
    EXPECT_EQ(table(*data),
              (std::vector<std::string>{"4:1:game_rule", "2:1:game_rule", "4:1:game_rule skipped",
                                        "5:1:game_rule", "4:1:game_rule skipped"}));
    // Outside a turn nothing is there to skip.
    a.skip(Phase::Draw);
    EXPECT_FALSE(a.canSkip(Phase::Draw));
  });
}

TEST_F(SeatActions, EndingThePhaseMarksTheEnclosingOne) {
  QdTest t(options<>(2));
  ScriptedTurn turn;
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    // The running phase belongs to player 2, while both calls below are made on player 1. That
    // shows which of them looks at whose phase it is.
    auto running = makeRecord<PhaseData>(PhaseDataSpec{.who = &b, .phase = Phase::Play});
    turn.phaseKlass.main_func = [&](GameEvent&) {
      // A is not in its play phase: nothing.
      a.endPlayPhase();
      EXPECT_FALSE(running->phase_end.has_value());
      // Unlike endPlayPhase, this marks the phase that encloses the call, whoever owns it.
      a.endCurrentPhase();
      return Value();
    };
    turn.phaseKlass.create(*room.logic, {recordValue(running)}).exec();
    turn.phaseKlass.main_func = nullptr;
    EXPECT_EQ(running->phase_end, std::optional<bool>(true));
  });
}

TEST_F(SeatActions, WithoutATurnTheExtraPhaseRunsAtOnceUnderPhaseNone) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    place(room, CardArea::DrawPile, {1, 2});
    // Gives the seat a phase to come back to, so that restoring it can be told from leaving it at
    // none.
    a.setPhase(Phase::Play);
    // With no enclosing turn there is no table to join, so the draw phase has run to its end when
    // this call returns. The checks below can therefore look at its finished event.
    a.gainAnExtraPhase(Phase::Draw, "now");
    EXPECT_EQ(a.phase(), Phase::Play);
    const auto phases = room.logic->event_recorder(executor::Phase());
    ASSERT_EQ(phases.size(), 1u);
    const PhaseData* ran = recordOf<PhaseData>(phases[0]->data());
    ASSERT_NE(ran, nullptr);
    EXPECT_EQ(ran->phase, Phase::Draw);
    EXPECT_EQ(ran->reason, "now");
  });
  // The direct setPhase above sends no update, since the expected list has no 5 in front; the 5 at
  // its end is the play phase being restored.
  std::vector<Value> phases;
  for (const Value& v : received(t.connection(2), "PropertyUpdate"))
    if (v.at(1) == Value("phase")) phases.push_back(v.at(2));
  // PhaseNone before, the draw phase itself, PhaseNone after it (the player
  // is current), and the phase restored.
  EXPECT_EQ(phases, (std::vector<Value>{Value(9), Value(4), Value(9), Value(5)}));
}

// A room whose turns are scripted: each records the reason the seat gives
// while it runs and may nest one more immediate extra turn.
class TurnScriptRoom : public Room {
 public:
  // Handing over SceneFlow::make is what makes the cast inside SceneFlow::of valid. The hook is
  // set in the constructor body, when the base room and its flow exist.
  explicit TurnScriptRoom(NativeRoom& native)
      : Room(native, {.flow = SceneFlow::make}) {
    SceneFlow::of(*this).turn = [this](Player& who, std::string_view reason, std::span<const Phase>,
                                       const Value&) {
      reasons.push_back(std::string(reason) + " in: " + who.getCurrentExtraTurnReason());
      if (nest) {
        // Cleared before the inner turn starts. That turn runs through this same hook, which would
        // otherwise nest without end.
        nest = false;
        dynamic_cast<ServerPlayer&>(who).gainAnExtraTurn(false, "inner");
        reasons.push_back("back in: " + who.getCurrentExtraTurnReason());
      }
    };
  }
  std::vector<std::string> reasons;
  bool nest = false;
};

TEST_F(SeatActions, ExtraTurnsQueueLastFirstAndNestInnermostLast) {
  QdTest t(options<TurnScriptRoom>(3));
  play(t, [&](Room& base) {
    auto& room = dynamic_cast<TurnScriptRoom&>(base);
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    // With true the turn is put in the room's list and waits; with false, as further down, it is
    // played before the call returns.
    a.gainAnExtraTurn(true, "first");
    b.gainAnExtraTurn(true, "second");
    // The list has the newest turn first: player 2 gained the second turn and stands ahead of
    // player 1's.
    ASSERT_EQ(room.extra_turn_list.size(), 2u);
    EXPECT_EQ(room.extra_turn_list[0].who, &b);
    EXPECT_EQ(room.extra_turn_list[0].reason, "second");
    EXPECT_EQ(room.extra_turn_list[1].reason, "first");

    room.nest = true;
    // The hook notes "outer" and then gains the inner turn, which notes "inner". Once that
    // returns, the seat's reason is "outer" again, so the reasons work as a stack.
    b.gainAnExtraTurn(false, "outer");
    EXPECT_EQ(room.reasons,
              (std::vector<std::string>{"outer in: outer", "inner in: inner", "back in: outer"}));
    // The emptied list stays a list; the current player is back.
    EXPECT_EQ(b.getMark("_extra_turn_count"), Value::list());
    EXPECT_FALSE(b.insideExtraTurn());
    EXPECT_EQ(room.current(), &a);
  });
  // Player 2 is announced three times: for the outer turn, for the inner one and on the return to
  // the outer one. The last entry gives the place back to player 1, who was current before them.
  EXPECT_EQ(received(t.connection(3), "SetCurrent"),
            (std::vector<Value>{Value::list({1}), Value::list({2}), Value::list({2}),
                                Value::list({2}), Value::list({1})}));
}

TEST_F(SeatActions, ThrowAllMarksKeepsTheNoclearOnes) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    room.setPlayerMark(a, "@b", 1, CardViewer::everyone());
    room.setPlayerMark(a, "@keep-noclear", 2, CardViewer::everyone());
    room.setPlayerMark(a, "@a", 3, CardViewer::everyone());
    // The three marks have been announced by now. Dropping those messages leaves just the ones
    // that clear marks, each of which sends the value 0.
    for (FakeServerPlayer* c : t.nativeRoom().players()) c->clearRecords();
    a.throwAllMarks();
    EXPECT_EQ(a.getMarkNames(), std::vector<std::string>{"@keep-noclear"});
  });
  // Cleared in the order the marks were set.
  EXPECT_EQ(received(t.connection(2), "SetPlayerMark"),
            (std::vector<Value>{Value::list({1, "@b", 0}), Value::list({1, "@a", 0})}));
}

// A line without a number is sent with the index -1, and a given number is passed on as it is.
// Both heroes' names travel with the sound.
TEST_F(SeatActions, VoiceLinePayloads) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    a.setGeneral("liubei");
    a.setDeputyGeneral("guanyu");
    a.broadcastSkillInvoke("rende");
    a.broadcastSkillInvoke("rende", 2);
    a.hideEmotion();
  });
  const std::vector<Value> sounds = received(t.connection(2), "LogEvent");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], Value::map({{"name", "rende"},
                                   {"i", -1},
                                   {"general", "liubei"},
                                   {"deputy", "guanyu"},
                                   {"type", "PlaySkillSound"}}));
  EXPECT_EQ(sounds[1].get("i"), Value(2));
  EXPECT_EQ(last(t.connection(2), "Animate"), Value::map({{"player", 1}, {"type", "HideEmotion"}}));
}

// Notes every batch of card moves as "<owner> <draws|discards> <ids> for
// <skill>" before the room carries it out.
class CardScriptRoom : public Room {
 public:
  explicit CardScriptRoom(NativeRoom& native)
      : Room(native, {.moves = SceneMoves::make}) {
    // The hook sees a batch before the move is carried out, so an entry tells what was asked for.
    // A batch of several moves leaves one entry for each.
    SceneMoves::of(*this).moving = [this](const std::vector<CardsMoveInfo>& batch) {
      for (const CardsMoveInfo& m : batch) {
        // A move into a hand counts as a draw and is noted under its receiver; any other move is
        // noted as a discard under the one who loses the cards. A side without a player gives 0.
        const bool draw = m.toArea == CardArea::PlayerHand;
        const Player* who = draw ? m.to : m.from;
        // Draws are noted by count, because the cards come from the top of the pile, and discards
        // by id: "1 draws 3 for kill", but "1 discards 2,5 for game_rule".
        moves.push_back(fmt::format(
            "{} {} {} for {}", who ? who->id() : 0, draw ? "draws" : "discards",
            draw ? std::to_string(m.ids.size()) : fmt::format("{}", fmt::join(m.ids, ",")),
            m.skillName.value_or("")));
      }
    };
  }
  std::vector<std::string> moves;
};

// Card 1 may not be discarded.
class KeepsCardOne : public ProhibitSkill {
 public:
  KeepsCardOne() : ProhibitSkill("keeps_card_one") {}
  // The player is not looked at, so the ban holds for every seat. Card 1 is the one card the tests
  // use to see whether a discard respects it.
  bool prohibitDiscard(const Player&, const Card& card) const override { return card.id == 1; }
};

// Killing a rebel earns three cards. A lord who kills a loyalist discards hand and equipment: of
// 1, 2 and 5 he keeps 1, because of the ban, and card 12 in his judge area is not part of it. A
// rebel who kills a loyalist gets no move at all.
TEST_F(SeatActions, KillRewardThroughTheRoom) {
  struct Case {
    const char* victimRole;
    const char* killerRole;
    bool killerDead;
    std::vector<std::string> moves;
  };
  const std::vector<Case> cases = {
      {"rebel", "loyalist", false, {"1 draws 3 for kill"}},
      // The lord keeps the card he may not discard; the judge area stays.
      {"loyalist", "lord", false, {"1 discards 2,5 for game_rule"}},
      {"loyalist", "rebel", false, {}},
  };
  const GameMode mode("reward_mode", 2, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victimRole);
    QdTest t(options<CardScriptRoom>(2));
    KeepsCardOne keep;
    play(t, [&](Room& base) {
      auto& room = dynamic_cast<CardScriptRoom&>(base);
      room.addStatusSkill(&keep);
      ServerPlayer& killer = seat(room, 0);
      ServerPlayer& victim = seat(room, 1);
      killer.setRole(c.killerRole);
      victim.setRole(c.victimRole);
      place(room, CardArea::PlayerHand, {1, 2}, &killer);
      place(room, CardArea::PlayerEquip, {5}, &killer);
      place(room, CardArea::PlayerJudge, {12}, &killer);
      // The reward is handed the room's moves, so it passes through the SceneMoves hook, which
      // notes it.
      mode.deathRewardAndPunish(base.moves(), victim, &killer);
      EXPECT_EQ(room.moves, c.moves);
    });
  }
}

TEST_F(SeatActions, ADeadSeatKeepsNothingBackAndAnEmptyDiscardIsNoMove) {
  QdTest t(options<CardScriptRoom>(2));
  KeepsCardOne keep;
  play(t, [&](Room& base) {
    auto& room = dynamic_cast<CardScriptRoom&>(base);
    room.addStatusSkill(&keep);
    ServerPlayer& a = seat(room, 0);
    place(room, CardArea::PlayerHand, {1}, &a);
    // The one hand card is banned from discard while the seat lives. Nothing is left to throw, and
    // no empty batch reaches the hook.
    a.throwAllCards("h");
    a.setDead(true);
    // The ban no longer holds for a dead seat, so the same card goes now and makes the single
    // entry expected below.
    a.throwAllCards();
    EXPECT_EQ(room.moves, std::vector<std::string>{"1 discards 1 for game_rule"});
  });
}

// The card ids of the "MoveCards" entries that reached a connection, in
// order (-1 for a hidden one).
std::vector<int64_t> movedIds(const FakeServerPlayer& c) {
  std::vector<int64_t> out;
  // Three levels are flattened: packets, the moves of each packet and the cards of each move. How
  // cards were grouped into moves is lost and has to be checked apart from this.
  for (const Value& packet : received(c, "MoveCards"))
    for (const Value& move : packet.at(0).asList())
      for (const Value& info : move.get("moveInfo").asList())
        out.push_back(info.get("cardId").asInt());
  return out;
}

TEST_F(SeatActions, DrawCardsGivesTheIdsFromThePlaceAsked) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    place(room, CardArea::DrawPile, {1, 2, 3, 4});
    // Drawing none gives an empty list and sends no move, so the later count of one move packet
    // belongs to the second draw alone.
    EXPECT_EQ(a.drawCards(0), std::vector<int>{});
    // Two cards from the bottom of 1, 2, 3, 4 are 3 and 4. They are returned, and lie in the hand,
    // in pile order and not from the bottom up.
    EXPECT_EQ(a.drawCards(2, "lucky", "bottom", Value("@@drawn")), (std::vector<int>{3, 4}));
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), (std::vector<int>{3, 4}));
  });
  const std::vector<Value> moves = received(t.connection(2), "MoveCards");
  ASSERT_EQ(moves.size(), 1u);
  const Value move = moves[0].at(0).at(0);
  EXPECT_EQ(move.get("skillName"), Value("lucky"));
  EXPECT_EQ(move.get("moveMark"), Value("@@drawn"));
}

TEST_F(SeatActions, AddToPileMovesPlainlyIntoTheNamedPile) {
  struct Case {
    const char* what;
    AddToPileOptions options;
    // What seats 1, 2 and 3 learn of cards 1 and 2.
    std::vector<int64_t> seen[3];
  };
  const std::vector<Case> cases = {
      {"hidden by default", {.skillName = "hoard"}, {{1, 2}, {-1, -1}, {-1, -1}}},
      {"shown to the listed seat", {.visiblePlayers = {2}}, {{1, 2}, {1, 2}, {-1, -1}}},
      {"shown to everybody", {.visible = true}, {{1, 2}, {1, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      linkSeats(room);
      ServerPlayer& a = seat(room, 0);
      place(room, CardArea::PlayerHand, {1}, &a);
      place(room, CardArea::PlayerHand, {2}, &seat(room, 1));
      AddToPileOptions options = c.options;
      // Rows without listed seats leave the proposer unset, and the moves then name player 1, the
      // owner of the pile. The row with a listed seat names player 2 and expects that to be kept.
      if (!options.visiblePlayers.empty()) options.proposer = &seat(room, 1);
      // Card 2 comes from another seat's hand: its owner sees it leave.
      a.addToPile("$hoard", std::vector<int>{1, 2}, options);
      EXPECT_EQ(a.getPile("$hoard"), (std::vector<int>{1, 2}));
    });
    std::vector<int64_t> seen[3] = {movedIds(t.connection(1)), movedIds(t.connection(2)),
                                    movedIds(t.connection(3))};
    // Seat 2 always sees its own card go.
    EXPECT_EQ(seen[0], c.seen[0]);
    // Just the first value of the row is used for seat 2, as it sees card 2 leave its own hand in
    // any case. In the hidden row it learns -1 for card 1 and 2 for card 2, while seat 3 gets -1
    // twice.
    EXPECT_EQ(seen[1], (std::vector<int64_t>{c.seen[1][0], 2}));
    EXPECT_EQ(seen[2], c.seen[2]);
    const std::vector<Value> moves = received(t.connection(3), "MoveCards");
    ASSERT_EQ(moves.size(), 1u);
    // Cards 1 and 2 have different owners, so the packet holds two moves. The loop below then
    // requires the same target, pile, reason and proposer of both.
    ASSERT_EQ(moves[0].at(0).asList().size(), 2u) << "one move per owner, one batch";
    for (const Value& move : moves[0].at(0).asList()) {
      EXPECT_EQ(move.get("to"), Value(1));
      EXPECT_EQ(move.get("toArea"), Value(static_cast<int>(CardArea::PlayerSpecial)));
      EXPECT_EQ(move.get("specialName"), Value("$hoard"));
      EXPECT_EQ(move.get("moveReason"), Value(static_cast<int>(ReasonJustMove)));
      EXPECT_EQ(move.get("proposer"), Value(c.options.visiblePlayers.empty() ? 1 : 2));
      EXPECT_EQ(move.get("skillName"), Value(c.options.skillName));
      EXPECT_EQ(move.get("moveMark"), Value());
    }
  }
}

TEST_F(SeatActions, BuryRunsItsStepsInOrderAndLeavesTheSeatBare) {
  // A skill of two effects that keeps a pile of its own; its lose hook
  // notes the death flag in a mark, which the burial then clears.
  std::unique_ptr<EffectSkeleton> made =
      CreateSkill({.name = "hoard", .derived_piles = std::string("$hoard")});
  made->addEffect(GamePrepared(), TriggerSpec{});
  made->addEffect(GamePrepared(), TriggerSpec{});
  // Both this and the mark below show how often the lose hook runs: the skeleton has two effects,
  // but the hook belongs to the skill as a whole.
  int losses = 0;
  made->addLoseEffect([&](const EffectSkeleton&, RoomActions& room, Player& p, bool is_death) {
    ++losses;
    room.board().addTableMark(p, "lost_at_death", Value(is_death));
  });
  // Declared before the QdTest so that it is destroyed after it, and the skills outlive the room
  // that uses them.
  const auto pkg = installSkills(engine, "burial_fixture", std::move(made));

  QdTest t(options<>(2));
  size_t before = 0, buried = 0;
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    a.addSkill("hoard");
    // The single name "hoard" brings two skills to the seat, one per effect. The same number is
    // expected after the burial.
    ASSERT_EQ(a.getAllSkills().size(), 2u);
    place(room, CardArea::PlayerHand, {1}, &a);
    place(room, CardArea::PlayerEquip, {5}, &a);
    place(room, CardArea::PlayerJudge, {12}, &a);
    // Three piles tell the skill's own one from the rest: "$hoard" belongs to the skill and goes
    // with it, while "$other" and "field" stay until the general clean-up of piles.
    place(room, CardArea::PlayerSpecial, {2}, &a, "$hoard");
    place(room, CardArea::PlayerSpecial, {3}, &a, "$other");
    place(room, CardArea::PlayerSpecial, {4}, &a, "field");
    a.addCardUseHistory("slash");
    a.addSkillUseHistory("hoard");
    a.addSkillBranchUseHistory("hoard", "first");
    room.setPlayerMark(a, "@stars", 2, CardViewer::everyone());
    room.setPlayerMark(a, "@kept-noclear", 1, CardViewer::everyone());
    a.setChained(true);
    a.setFaceup(false);
    // The flag has to be set before the burial: with it the reset inside takes the short way of a
    // dead seat, without timing points, and the lose hook hears of a death.
    a.setDead(true);
    room.recomputeAlivePlayers();
    // This count and the one after bury bound the part of the record that is decoded below, so the
    // messages of the setup stay out of the list of steps.
    before = t.connection(2).notifications().size();

    a.bury();
    buried = t.connection(2).notifications().size();
    EXPECT_EQ(losses, 1) << "once for the skill, not once per effect";
    EXPECT_EQ(a.getAllSkills().size(), 2u) << "the skills stay";
    EXPECT_TRUE(a.getCardIds().empty());
    for (const auto& [name, pile] : a.special_cards()) EXPECT_TRUE(pile.empty()) << name;
    EXPECT_EQ(a.getMarkNames(), std::vector<std::string>{"@kept-noclear"});
    EXPECT_EQ(a.usedCardTimes("slash", HistoryScope::Game), 0);
    EXPECT_EQ(a.usedSkillTimes("hoard", HistoryScope::Game), 0);
    EXPECT_EQ(a.usedSkillTimes("hoard", HistoryScope::Game, "first"), 0);
    EXPECT_TRUE(a.faceup());
    EXPECT_FALSE(a.chained());
    for (int id : {1, 2, 3, 4, 5, 12})
      EXPECT_EQ(room.cards().getCardArea(id), CardArea::DiscardPile) << id;
  });
  std::vector<std::string> steps;
  const auto& all = t.connection(2).notifications();
  for (size_t i = before; i < buried; ++i) {
    // Each message becomes one short text. Marks and properties add the name from the second place
    // of their payload, moves add their card ids, and logs add their type and any text argument.
    std::string step = all[i].command;
    if (step == "SetPlayerMark" || step == "PropertyUpdate") {
      step += " " + decodeCbor(all[i].data)->at(1).asText();
    } else if (step == "MoveCards") {
      std::vector<std::string> ids;
      const Value packet = *decodeCbor(all[i].data);
      for (const Value& move : packet.at(0).asList())
        for (const Value& info : move.get("moveInfo").asList())
          ids.push_back(std::to_string(info.get("cardId").asInt()));
      step += " " + fmt::format("{}", fmt::join(ids, ","));
    } else if (step == "GameLog") {
      const Value log = *decodeCbor(all[i].data);
      step += " " + log.get("type").asText();
      if (log.get("arg").isText()) step += " " + log.get("arg").asText();
    }
    steps.push_back(step);
  }
  // The loss of the skill comes first, and that is why its mark is set before the marks are thrown
  // and appears a second time when it is cleared. History goes next, then the cards of hand,
  // equipment and judge area, the marks, the remaining piles and, last, the reset.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "MoveCards 2",  // the skill's own pile
                       "SetPlayerMark lost_at_death",
                       "SetCardUseHistory",
                       "SetSkillBranchUseHistory",
                       "SetSkillUseHistory",
                       "MoveCards 1,5,12",
                       "SetPlayerMark @stars",
                       "SetPlayerMark lost_at_death",
                       "MoveCards 3,4",  // every other pile, visibly
                       "GameLog #ChainStateChange reset-general",
                       "PropertyUpdate chained",
                       "PropertyUpdate faceup",
                   }));
}

// Card 1 looks like a jink to everybody.
class SeesAJink : public FilterSkill {
 public:
  explicit SeesAJink(const Engine& engine) : FilterSkill("sees_a_jink"), engine_(engine) {}
  bool cardFilter(const Card& card, const Player*, bool) const override { return card.id == 1; }
  std::shared_ptr<Card> viewAs(const Player*, const Card&) const override {
    // With neither suit nor number given, the clone carries just the name of a jink, and the name
    // is what the test looks at.
    return engine_.cloneCard("jink", std::nullopt, std::nullopt);
  }

 private:
  const Engine& engine_;
};

TEST_F(SeatActions, ShownCardsAreFilteredFirst) {
  QdTest t(options<>(2));
  SeesAJink filter(engine);
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    place(room, CardArea::PlayerHand, {1, 2}, &a);
    // Added once the cards are in hand, so that the entry in filtered_cards checked below has to
    // come from showing the cards.
    room.addStatusSkill(&filter);
    // The card shown is a slash made of cards 1 and 2. Clients are told the two real ids and not
    // the made-up card.
    a.showCards(
        *engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1, 2})));
    // An assertion, because the line after it reads the entry with at, which throws when the key
    // is missing.
    ASSERT_TRUE(room.filtered_cards.count(1));
    EXPECT_EQ(room.filtered_cards.at(1)->name, "jink");
  });
  EXPECT_EQ(received(t.connection(2), "ShowCard"),
            std::vector<Value>{Value::list({Value::list({1, 2}), 1, 0})});
}

TEST_F(SeatActions, TheSeatAnswersForItsOwnRoomWhicheverIsCurrent) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    a.setRole("lord");
    seat(room, 1).setRole("loyalist");
    seat(room, 2).setRole("rebel");
    // The hands differ so that visibility can tell the seats apart: player 1 holds card 2 and may
    // see it, but may not see card 1 in player 2's hand.
    place(room, CardArea::PlayerHand, {1}, &seat(room, 1));
    place(room, CardArea::PlayerHand, {2}, &a);
    // Another game's room is the current one now.
    RoomInstanceGuard other(RoomTest::room.get());
    EXPECT_EQ(a.getNextAlive(), &seat(room, 1));
    EXPECT_EQ(a.getLastAlive(), &seat(room, 2));
    const std::vector<Player*> friends = a.getFriends();
    // The list starts with the seat itself. A lord counts the loyalist as a friend, which leaves
    // the rebel as the one enemy.
    EXPECT_EQ(friends, (std::vector<Player*>{&a, &seat(room, 1)}));
    EXPECT_EQ(a.getEnemies(), std::vector<Player*>{&seat(room, 2)});
    EXPECT_TRUE(a.cardVisible(2));
    EXPECT_FALSE(a.cardVisible(1));
  });
}

// ---- card-use aims and switch skills ----

TEST_F(SeatActions, AQinggangTagCountsEachAimOnceInTheUsesSharedExtraData) {
  std::unique_ptr<EffectSkeleton> sword = CreateSkill({.name = "#qinggang_sword_skill"});
  sword->addEffect(GamePrepared(), TriggerSpec{});
  // Installed in the engine but not yet given to the room. The first tag is expected to bring the
  // skill in, which the two hasSkill checks before and after it show.
  const auto pkg = installSkills(engine, "aim_fixture", std::move(sword));
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    ServerPlayer& c = seat(room, 2);
    const std::string_view nullified = MarkEnum::MarkArmorNullified;
    auto aim = [&](Player& to, Value extra) {
      return makeRecord<AimRecord>(AimData{.from = &a, .to = &to, .extra_data = std::move(extra)});
    };
    EXPECT_FALSE(room.hasSkill("#qinggang_sword_skill"));
    // One use aims twice at b: both aims hold the use's extra data.
    const Value useExtra = Value::map({{"kept", 1}});
    const RecordRef<AimRecord> first = aim(b, useExtra);
    const RecordRef<AimRecord> second = aim(b, useExtra);
    // The first call flags the aim itself, raises the target's mark to 1 and adds the target's id
    // to the use's list. The flag is what makes the repeated call do nothing.
    b.addQinggangTag(*first);
    EXPECT_TRUE(room.hasSkill("#qinggang_sword_skill"));
    EXPECT_EQ(first->fields.get("qinggang_used"), Value(true));
    b.addQinggangTag(*first);
    EXPECT_EQ(b.getMark(nullified), Value(1)) << "the same aim again changes nothing";
    b.addQinggangTag(*second);
    EXPECT_EQ(b.getMark(nullified), Value(2));
    // The flag is kept per aim and not per target, so the second aim at player 2 counts as well:
    // the mark is 2, and the list names player 2 twice. The entry that was there before is kept.
    EXPECT_EQ(useExtra, Value::map({{"kept", 1}, {"qinggang_tag", Value::list({2, 2})}}));
    // An aim without extra data gets a table of its own.
    const RecordRef<AimRecord> bare = aim(c, Value());
    c.addQinggangTag(*bare);
    EXPECT_EQ(bare->extra_data, Value::map({{"qinggang_tag", Value::list({3})}}));
    EXPECT_EQ(c.getMark(nullified), Value(1));
    // The user of the card gets no mark; intOr covers a mark that was not set.
    EXPECT_EQ(a.getMark(nullified).intOr(0), 0);
    EXPECT_EQ(useExtra.get("qinggang_tag"), Value::list({2, 2})) << "another use's aim";
  });
}

TEST_F(SeatActions, TheSwitchStateIsThatOfTheSkillEffectBeingRun) {
  // The "Switch" tag is what gives the skill a state. The skill named plain lacks it, so no state
  // can be read while its effect runs.
  std::unique_ptr<EffectSkeleton> sw = CreateSkill({.name = "sw", .tags = {"Switch"}});
  sw->addEffect("active", ActiveSpec{});
  std::unique_ptr<EffectSkeleton> plain = CreateSkill({.name = "plain"});
  plain->addEffect("active", ActiveSpec{});
  const auto pkg = installSkills(engine, "switch_fixture", std::move(sw), std::move(plain));
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    ServerPlayer& a = seat(room, 0);
    EXPECT_EQ(a.currentSwitchState(), std::nullopt);
    // What the effects read, each switch effect with a plain one run inside
    // it: before, within and after the inner one.
    std::vector<std::optional<int>> read;
    // Runs the named skill's effect with a body that reads the state, lets an inner use happen and
    // reads again. With no inner use there is just one reading, so each switch use with a plain
    // one inside gives three.
    auto use = [&](std::string_view name, const std::function<void()>& inner) {
      SkillUseData data{.from = &a};
      room.uses().useSkill(
          a, *engine.skills.at(std::string(name)),
          [&] {
            read.push_back(a.currentSwitchState());
            if (inner) {
              inner();
              read.push_back(a.currentSwitchState());
            }
            return false;
          },
          data);
    };
    // Two rounds, because each use turns the state: the effects of the first read yang and those
    // of the second yin. Within a round the state is the same before and after the inner use,
    // which reads nothing of the outer one.
    for (int i = 0; i < 2; ++i) use("sw", [&] { use("plain", nullptr); });
    EXPECT_EQ(read, (std::vector<std::optional<int>>{SwitchYang, std::nullopt, SwitchYang,
                                                     SwitchYin, std::nullopt, SwitchYin}));
    EXPECT_EQ(a.currentSwitchState(), std::nullopt);
  });
}

// ---- controllers ----

// Who drives each seat and what its mark says.
struct Controlled {
  int64_t seat;
  std::vector<int64_t> stack;  // native ids, bottom first
  Value mark;                  // the controlling seat's id, or 0
  bool operator==(const Controlled&) const = default;
};

// Gathers a seat's control state for comparison, and on each call also checks that the connection
// in use is the top of the stack. The stack must not be empty, as back is taken without a test.
Controlled controlled(ServerPlayer& p) {
  Controlled out{p.Player::id(), {}, Value(0)};
  for (NativeServerPlayer* c : p._controller_stack) out.stack.push_back(c->getId());
  EXPECT_EQ(p.serverplayer, p._controller_stack.back());
  const Value mark = p.getMark("@ControledBy");
  // While someone else is in control the mark holds a reference to that player; otherwise it is a
  // plain 0, and the default stays.
  if (mark.isObject()) {
    if (auto* by = dynamic_cast<Player*>(mark.asObject())) out.mark = Value(by->id());
  }
  return out;
}

TEST_F(ControlStack, ControlAndUncontrolTable) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    ServerPlayer& c = seat(room, 2);
    a.control(c);
    EXPECT_TRUE(a.isControlling(c));
    EXPECT_EQ(controlled(c), (Controlled{3, {3, 1}, Value(1)}));
    b.control(c);
    // Control pushes a new entry even if the same connection is further down: the stack goes from
    // 3, 1 to 3, 1, 2 and then to 3, 1, 2, 1. Each one has to be undone on its own.
    a.control(c);
    EXPECT_EQ(controlled(c), (Controlled{3, {3, 1, 2, 1}, Value(1)}));
    // B's entry is the topmost of B's below A's.
    b.uncontrol(c);
    EXPECT_EQ(controlled(c), (Controlled{3, {3, 1, 1}, Value(1)}));
    // Each call takes off one entry, 3, 1, 1 to 3, 1 and then to 3. The seat's own connection
    // remains at the bottom, and with it the mark goes back to 0.
    a.uncontrol(c);
    a.uncontrol(c);
    EXPECT_EQ(controlled(c), (Controlled{3, {3}, Value(0)}));
    EXPECT_FALSE(a.isControlling(c));
  });
  std::vector<Value> quits = logsOf(t.connection(2), "#QuitControl");
  ASSERT_EQ(quits.size(), 3u);
  // The first argument names who gave up control and the second who drives the seat afterwards.
  // Player 1 still does so after the first release, and player 3 itself after the last.
  EXPECT_EQ(quits[0].get("arg"), Value("p2"));
  EXPECT_EQ(quits[0].get("arg2"), Value("p1"));
  EXPECT_EQ(quits[2].get("arg2"), Value("p3"));
  const std::vector<Value> takes = logsOf(t.connection(2), "#ChangeController");
  ASSERT_EQ(takes.size(), 3u);
  EXPECT_EQ(takes[0].get("from"), Value(3));
  EXPECT_EQ(takes[0].get("arg"), Value("p1"));
}

TEST_F(ControlStack, UncontrolByAStrangerOnlyRefreshesTheMark) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    ServerPlayer& c = seat(room, 2);
    // Alone on its stack: nothing at all.
    b.uncontrol(c);
    EXPECT_TRUE(received(t.connection(1), "SetPlayerMark").empty());
    a.control(c);
    // The mark is made wrong on purpose, while the stack still has player 1 on top. Otherwise a
    // refresh could not be told from a mark that was left alone.
    room.setPlayerMark(c, "@ControledBy", 0, CardViewer::everyone());
    for (FakeServerPlayer* conn : t.nativeRoom().players()) conn->clearRecords();
    // Player 2 has no entry to take off, so the stack stays at 3, 1 and no quit is logged. The
    // mark is set again from the top of the stack, which is the one message expected below.
    b.uncontrol(c);
    EXPECT_EQ(controlled(c), (Controlled{3, {3, 1}, Value(1)}));
  });
  EXPECT_TRUE(logsOf(t.connection(1), "#QuitControl").empty());
  EXPECT_EQ(received(t.connection(1), "SetPlayerMark").size(), 1u);
}

TEST_F(ControlStack, InitialControllerIsTheBottom) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& c = seat(room, 2);
    // A summoned bot: its initial controller is A's connection.
    c.setInitController(*a._splayer);
    EXPECT_EQ(c.initialController(), a._splayer);
    EXPECT_EQ(controlled(c), (Controlled{3, {1}, Value(1)}));
    c.setInitController(*c._splayer);
    EXPECT_EQ(controlled(c), (Controlled{3, {3}, Value(0)}));
  });
}

TEST_F(ControlStack, ARequestToATakenSeatShowsItsControllerWhatItNowSees) {
  QdTest t(options<>(3));
  // Queued before the game starts, and for connection 1: that connection drives player 3 by then
  // and has to answer the request to it.
  QdTest::setNextReplies(t.connection(1), {Value("1")});
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& c = seat(room, 2);
    place(room, CardArea::PlayerHand, {1, 2}, &c);
    place(room, CardArea::PlayerSpecial, {3}, &c, "$stash");
    place(room, CardArea::PlayerHand, {4}, &a);
    a.control(c);
    // Taking control has sent messages of its own. Without this they would mix with those caused
    // by the request.
    for (FakeServerPlayer* conn : t.nativeRoom().players()) conn->clearRecords();
    Request request(c, "AskForSkillInvoke");
    request.ask();
  });
  // The client is switched to the taken seat, shown its hand and pile, and switched back after the
  // answer, so the order of these four matters.
  EXPECT_EQ(commandsOf(t.connection(1), {"ChangeSelf", "SetPlayerHandCards", "SetPlayerPile"}),
            (std::vector<std::string>{"ChangeSelf", "SetPlayerHandCards", "SetPlayerPile",
                                      "ChangeSelf"}));
  // Player 3's hand alone is sent. Card 4 is in player 1's own hand, which that connection knows
  // already.
  EXPECT_EQ(received(t.connection(1), "SetPlayerHandCards"),
            std::vector<Value>{Value::list({3, Value::list({1, 2})})});
  EXPECT_EQ(received(t.connection(1), "SetPlayerPile"),
            std::vector<Value>{Value::list({3, "$stash", Value::list({3})})});
  // Nobody else learns anything.
  EXPECT_TRUE(received(t.connection(2), "SetPlayerHandCards").empty());
}

}  // namespace
}  // namespace qd::testing
