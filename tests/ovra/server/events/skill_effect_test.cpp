// Tests of the skill-effect executor (its bookkeeping table, history names,
// trigger breaks, failures) and of gaining and losing skills by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/trigger_data.h"
#include "framework/server/game_logic.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/extension.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_creators.h"
#include "ovra/core/skill_skeleton.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// The descriptor is a function-local static, so skeletons and trigger calls share one object that
// outlives the fixtures.
const TriggerEventClass& probeTiming() {
  static const TriggerEventClass k("qd.SkillEffectProbe", TriggerEvent::klass());
  return k;
}

// Acts at qd.SkillEffect and qd.AfterSkillEffect for the user: writes the
// point's name to the trace and prevents the effect when asked to.
class EffectWatcher : public TriggerSkill {
 public:
  // The base constructor takes one timing point; the second is appended to the events list by
  // hand, with the same priority 1.
  EffectWatcher() : TriggerSkill("effect_watcher", SkillEffect(), 1) {
    events.push_back({&AfterSkillEffect(), 1});
  }
  // A firing asks the seats in turn; matching the target against the seat leaves one trace line
  // per firing instead of one per player.
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent& event, PlayerBase*, PlayerBase&, Value& data) const override {
    SkillEffectData& effect = triggerData<SkillEffectData>(data);
    trace.push_back(event.name() + " " + effect.skill->name);
    // The trace line is written before the effect is prevented, and only the first point sets the
    // flag, so a prevented use still shows both points in the trace.
    if (prevent && event.is(SkillEffect())) effect.prevented = true;
    return false;
  }
  bool prevent = false;
  mutable Names trace;
};

// Card-game rooms on the fake host under the card-id audit, with skeletons
// the test declares and installs as one package.
class SkillEffectTest : public RoomTest {
 protected:
  // The returned reference stays valid through install(): the skeleton itself does not move, only
  // the pointer that owns it. Calls gather skeletons until install() hands them over.
  EffectSkeleton& skeleton(SkillSpec spec) {
    pending_.push_back(CreateSkill(std::move(spec)));
    return *pending_.back();
  }
  // Moves the pending skeletons into a new package and installs it in the engine. Skills can be
  // looked up with skill() only after this. The package number is the count installed so far, so
  // the first is "effect_test_0" and a second call would not reuse the name.
  void install() {
    auto pkg = std::make_unique<Package>("effect_test_" + std::to_string(packages_.size()));
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    for (auto& s : pending_) skels.push_back(std::move(s));
    // The loop above left null pointers behind; clearing them lets a later install() start from an
    // empty list.
    pending_.clear();
    pkg->loadSkillSkels(std::move(skels));
    pkg->install(engine);
    packages_.push_back(std::move(pkg));
  }
  Skill& skill(std::string_view name) { return *engine.skills.at(std::string(name)); }

  // The audit is built together with the room and stored in the fixture, where play() reads it.
  // Each run therefore needs its own QdTest made from fresh options.
  QdTest::Options options(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  // Runs one scene in a prepared room, then checks what the run left behind: critical log lines
  // first, then the card-id audit. Checks on connections can follow in the caller, since the
  // QdTest is still alive there.
  void play(QdTest& t, const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      Room& room = dynamic_cast<Room&>(server);
      // Seats in list order round the table, the first current: timing
      // points walk that ring.
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
      }
      room.recomputeAlivePlayers();
      room.setCurrent(players.front());
      // Registered per room, because a table test creates a new room for each case while the
      // watcher belongs to the fixture.
      room.logic->addTriggerSkill(&watcher);
      scene(room);
    });
    // Copied out after the run so that a test that expects an error can inspect the lines itself.
    criticals.clear();
    for (const std::string& line : t.host().logsAt(LogLevel::Critical)) criticals.push_back(line);
    if (expectNoCriticals) {
      EXPECT_EQ(criticals, Names{});
    }
    // Null here means that makeRoom never ran, and the next line would dereference it.
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
    // The audit was built on this run's room, while the fixture outlives the caller's QdTest.
    // Dropping it here keeps it from outlasting that room.
    audit.reset();
  }

  // The game logs of one type that reached a connection.
  static std::vector<Value> logsOf(const FakeServerPlayer& c, std::string_view type) {
    std::vector<Value> out;
    for (const Value& v : packetsOf(c, "GameLog"))
      if (v.get("type") == Value(std::string(type))) out.push_back(v);
    return out;
  }
  static std::vector<Value> logEvents(const FakeServerPlayer& c, std::string_view type) {
    std::vector<Value> out;
    for (const Value& v : packetsOf(c, "LogEvent"))
      if (v.get("type") == Value(std::string(type))) out.push_back(v);
    return out;
  }
  static Names animations(const FakeServerPlayer& c) {
    Names out;
    for (const Value& v : packetsOf(c, "Animate")) out.push_back(v.get("type").asText());
    return out;
  }
  // The game-scope counts of the player's skill histories, "name=n" in
  // name order, branches as "name/branch=n".
  static Names histories(const Player& p) {
    // Plain counts come first and branch counts after them, so "trig/own=1" follows "trig=1".
    // Names with "#" sort before letters, which is why "#act_main_skill=1" stands before "act=1"
    // in the expectations.
    Names out;
    for (const auto& [name, record] : p.skillUsedHistory())
      out.push_back(name + "=" + std::to_string(record[3]));
    for (const auto& [name, branches] : p.skillBranchUsedHistory())
      for (const auto& [branch, record] : branches)
        out.push_back(name + "/" + branch + "=" + std::to_string(record[3]));
    return out;
  }

  EffectWatcher watcher;
  std::unique_ptr<CardIdAudit> audit;
  // What the host logged at critical level: errors content raised.
  Names criticals;
  // Cleared by a test whose content raises on purpose; otherwise play() fails on a critical line.
  bool expectNoCriticals = true;

 private:
  // Skeletons declared but not yet installed; install() empties it.
  std::vector<std::unique_ptr<EffectSkeleton>> pending_;
  // Keeps installed packages alive for the whole fixture, and its size numbers the next one.
  std::vector<std::unique_ptr<Package>> packages_;
};

using SkillEffectEvent = SkillEffectTest;

// Each case plays its uses in a new room and compares the traces, histories, packets and delays
// they leave. The skeletons are installed once, before the loop, and serve all the cases.
TEST_F(SkillEffectEvent, BookkeepingTable) {
  skeleton({.name = "act"}).addEffect("active", ActiveSpec{});
  skeleton({.name = "sw", .tags = {"Switch"}}).addEffect("active", ActiveSpec{});
  skeleton({.name = "ult", .tags = {"Limited"}}).addEffect("active", ActiveSpec{});
  skeleton({.name = "quiet"}).addEffect("active", ActiveSpec{.audio_index = Value(0)});
  skeleton({.name = "#crossbow_skill", .attached_equip = "crossbow"})
      .addEffect("active", ActiveSpec{});
  // Its equipment name matches no card kind, so the use is counted in the history but brings no
  // animation, log or sound.
  skeleton({.name = "#ghost_skill", .attached_equip = "no_such_card"})
      .addEffect("active", ActiveSpec{});
  // Carries a branch of its own, which counts when the cost data names none: a cost of 5 gives
  // "trig/own=1", a map cost naming "cost" gives "trig/cost=1" instead.
  skeleton({.name = "trig"})
      .addEffect(probeTiming(), TriggerSpec{.history_branch = std::string("own")});
  install();
  // Built directly and never installed, so the loop below has to pick it by name rather than ask
  // the engine. The flag keeps its use out of the histories, logs, animations and voices, though
  // both timing points still fire.
  Skill cardSkill("slash_skill");
  cardSkill.cardSkill = true;
  const Card* crossbow = engine.getCardKind("crossbow");
  // Stops the test before the next line reads through the pointer.
  ASSERT_NE(crossbow, nullptr);
  const std::string ext = crossbow->package->extensionName;

  // One call of useSkill: the skill's name, the cost data handed in and what the effect answers.
  // The defaults are an empty map and false.
  struct Use {
    const char* skill;
    Value cost = Value::map();
    bool answer = false;
  };
  struct Case {
    const char* what;
    std::vector<Use> uses;
    bool prevent = false;
    // Per use: the effect ran, trigger_break, switch_state (-1 unset).
    std::vector<std::string> outcomes;
    Names trace;
    Names histories;
    Names anims;
    size_t invokeLogs;
    size_t voices;
    std::vector<int> delays = {};
    // The user's state of "sw" afterwards.
    int switchAfter = SwitchYang;
  };
  // This cost leaves the switch where it was: the use still reports state 0, and the user stays at
  // Yang afterwards.
  const Value noSwitch = Value::map({{"no_switch", true}});
  const Value silent = Value::map({{"audio_index", 0}});
  // An outcome reads "ran or skipped, break, switch state". For "sw" used twice, the first use
  // reports 0 and leaves Yin, the second reports 1 and returns to Yang, so that case keeps the
  // default switchAfter. A prevented use gives "skipped unset -1", as its effect never ran to
  // answer.
  const std::vector<Case> cases = {
      {"prevented at qd.SkillEffect",
       {{"act"}},
       true,
       {"skipped unset -1"},
       {"qd.SkillEffect act", "qd.AfterSkillEffect act"},
       {"#act_main_skill=1", "act=1"},
       {"InvokeSkill"},
       1,
       1},
      {"the effect answers true",
       {{"act", Value::map(), true}},
       false,
       {"ran true -1"},
       {"qd.SkillEffect act", "qd.AfterSkillEffect act"},
       {"#act_main_skill=1", "act=1"},
       {"InvokeSkill"},
       1,
       1},
      {"a switch skill used twice",
       {{"sw"}, {"sw"}},
       false,
       {"ran false 0", "ran false 1"},
       {"qd.SkillEffect sw", "qd.AfterSkillEffect sw", "qd.SkillEffect sw",
        "qd.AfterSkillEffect sw"},
       {"#sw_main_skill=2", "sw=2"},
       {"InvokeSkill", "InvokeSkill"},
       2,
       2},
      {"a switch skill used once",
       {{"sw"}},
       false,
       {"ran false 0"},
       {"qd.SkillEffect sw", "qd.AfterSkillEffect sw"},
       {"#sw_main_skill=1", "sw=1"},
       {"InvokeSkill"},
       1,
       1,
       {},
       SwitchYin},
      {"a switch skill kept by its cost",
       {{"sw", noSwitch}},
       false,
       {"ran false 0"},
       {"qd.SkillEffect sw", "qd.AfterSkillEffect sw"},
       {"#sw_main_skill=1", "sw=1"},
       {"InvokeSkill"},
       1,
       1},
      {"audio index 0 in the cost data",
       {{"act", silent}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect act", "qd.AfterSkillEffect act"},
       {"#act_main_skill=1", "act=1"},
       {"InvokeSkill"},
       1,
       0},
      {"audio index 0 on the skill",
       {{"quiet"}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect quiet", "qd.AfterSkillEffect quiet"},
       {"#quiet_main_skill=1", "quiet=1"},
       {"InvokeSkill"},
       1,
       0},
      {"a card skill",
       {{"slash_skill"}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect slash_skill", "qd.AfterSkillEffect slash_skill"},
       {},
       {},
       0,
       0},
      {"a limited skill",
       {{"ult"}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect ult", "qd.AfterSkillEffect ult"},
       {"#ult_main_skill=1", "ult=1"},
       {"InvokeUltSkill"},
       1,
       1,
       {2000}},
      {"an equipment skill",
       {{"#crossbow_skill"}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect #crossbow_skill", "qd.AfterSkillEffect #crossbow_skill"},
       {"##crossbow_skill_main_skill=1", "#crossbow_skill=1"},
       {"Emotion"},
       1,
       0},
      {"an equipment skill of no card kind",
       {{"#ghost_skill"}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect #ghost_skill", "qd.AfterSkillEffect #ghost_skill"},
       {"##ghost_skill_main_skill=1", "#ghost_skill=1"},
       {},
       0,
       0},
      {"a trigger skill's cost that is no map",
       {{"trig", Value(5)}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect trig", "qd.AfterSkillEffect trig"},
       {"#trig_main_skill=1", "trig=1", "trig/own=1"},
       {"InvokeSkill"},
       1,
       1},
      {"a trigger skill's map cost names the branch",
       {{"trig", Value::map({{"history_branch", "cost"}})}},
       false,
       {"ran false -1"},
       {"qd.SkillEffect trig", "qd.AfterSkillEffect trig"},
       {"#trig_main_skill=1", "trig=1", "trig/cost=1"},
       {"InvokeSkill"},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    watcher.prevent = c.prevent;
    // The watcher is shared by the cases, so its trace has to be emptied before each one.
    watcher.trace.clear();
    // A new room per case starts the histories, switch state and packet lists afresh; reusing one
    // would add the counts of earlier cases.
    QdTest t(options(2));
    std::vector<std::string> outcomes;
    play(t, [&](Room& room) {
      Player& user = *room.cardPlayers()[0];
      for (const Use& u : c.uses) {
        const Skill& s = std::string(u.skill) == "slash_skill" ? cardSkill : skill(u.skill);
        SkillUseData use{.from = &user, .cost_data = u.cost};
        bool ran = false;
        // The comma expression notes that the effect was called before giving its answer. When the
        // effect is prevented the lambda is never called and ran stays false.
        auto record = room.uses().useSkill(
            user, s, [&] { return ran = true, u.answer; }, use);
        // An unset trigger_break is told apart from false, and a missing switch state is written
        // as -1.
        outcomes.push_back(
            std::string(ran ? "ran " : "skipped ") +
            (record->trigger_break ? (*record->trigger_break ? "true" : "false") : "unset") + " " +
            std::to_string(use.switch_state.value_or(-1)));
        EXPECT_EQ(record->prevented, c.prevent);
      }
      EXPECT_EQ(histories(user), c.histories);
      EXPECT_EQ(user.getSwitchSkillState("sw"), c.switchAfter);
    });
    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(watcher.trace, c.trace);
    // Read on the other player's connection: the user has id 1, so these are the packets that an
    // onlooker receives.
    EXPECT_EQ(animations(t.connection(2)), c.anims);
    EXPECT_EQ(logsOf(t.connection(2), "#InvokeSkill").size(), c.invokeLogs);
    EXPECT_EQ(logEvents(t.connection(2), "PlaySkillSound").size(), c.voices);
    // The limited skill is the one case with a wait, a single delay of 2000; the others expect an
    // empty list.
    EXPECT_EQ(t.nativeRoom().delays(), c.delays);
    // Equipment skills play the sound and picture of their card. Both paths are built from the
    // extension that holds the crossbow, so the test reads that name from the engine instead of
    // fixing it.
    if (std::string(c.uses[0].skill) == "#crossbow_skill") {
      const std::vector<Value> sounds = logEvents(t.connection(2), "PlaySound");
      // Guards the index below; a missing sound ends the test here.
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].get("name"), Value("./packages/" + ext + "/audio/card/crossbow"));
      const std::vector<Value> anims = packetsOf(t.connection(2), "Animate");
      EXPECT_EQ(anims[0].get("emotion"), Value("./packages/" + ext + "/image/anim/crossbow"));
    }
  }
}

// Uses the second effect and then the skill itself. Each counts under its own effect name,
// "#multi_2_trig" and "#multi_main_skill", and both add to "multi", which ends at 2.
TEST_F(SkillEffectEvent, AFurtherEffectCountsTheSkillAndTheLogicNamesTheMainSkill) {
  EffectSkeleton& multi = skeleton({.name = "multi"});
  // This branch never shows up in the history, because both uses name "b" in their cost data and
  // that takes precedence.
  multi.addEffect("active", ActiveSpec{.history_branch = std::string("unused")});
  multi.addEffect(probeTiming(), TriggerSpec{});
  install();
  QdTest t(options(2));
  std::vector<std::optional<std::string>> named;
  play(t, [&](Room& room) {
    Player& user = *room.cardPlayers()[0];
    // Asked before any use, so no effect is running and the answer is empty.
    named.push_back(room.logic->getCurrentSkillName());
    for (const char* name : {"#multi_2_trig", "multi"}) {
      SkillUseData use{.from = &user, .cost_data = Value::map({{"history_branch", "b"}})};
      (void)room.uses().useSkill(
          user, skill(name),
          [&] {
            // Asked from inside the effect, the logic gives "multi" for both uses, also for the
            // one started as "#multi_2_trig".
            named.push_back(room.logic->getCurrentSkillName());
            return false;
          },
          use);
      // The use data is passed by reference, so the branch that was chosen can be read back after
      // the call.
      EXPECT_EQ(use.history_branch, std::optional<std::string>("b"));
    }
    EXPECT_EQ(histories(user),
              (Names{"#multi_2_trig=1", "#multi_main_skill=1", "multi=2", "multi/b=2"}));
  });
  EXPECT_EQ(named, (std::vector<std::optional<std::string>>{std::nullopt, "multi", "multi"}));
}

TEST_F(SkillEffectEvent, ATrueEffectEndsTheFiringAndTargetsAreShown) {
  Names used;
  Names descs;
  // The skeletons are declared before a room exists, so their effects reach the room through this
  // pointer, which the scene sets before it fires the point.
  Room* running = nullptr;
  // Declares a compulsory trigger skill whose cost names the other player as target and whose
  // effect notes its name and the running event's description. The lambdas hold references to the
  // locals above, which outlive the run.
  auto hook = [&](const char* name, double priority, bool answer) {
    skeleton({.name = name, .tags = {"Compulsory"}})
        .addEffect(
            probeTiming(),
            TriggerSpec{
                .can_trigger = [](const Skill&, TriggerCall& c) { return c.target == &c.player; },
                .on_cost =
                    [](const Skill& s, TriggerCall& c) {
                      // With two seats there is exactly one other player, so index 0 exists.
                      const Player* other = c.room.queries().getOtherPlayers(c.player)[0];
                      // The "tos" list is what turns the log into "#InvokeSkillTo" and adds the
                      // "Indicate" animation checked at the end.
                      c.event.setCostData(s, Value::map({{"tos", Value::list({other->id()})}}));
                      return true;
                    },
                .on_use =
                    [&used, &descs, &running, name, answer](const Skill&, TriggerCall&) {
                      used.push_back(name);
                      // Read while the effect runs, when the current event is the skill effect
                      // itself.
                      const LogMessage d = running->logic->getCurrentEvent()->desc();
                      descs.push_back(d.type + " " + d.arg.asText() + " from " +
                                      std::to_string(*d.from) + " to " +
                                      std::to_string(d.to.at(0)));
                      return answer;
                    },
                .priority = priority});
  };
  // Priority 3 puts "first" ahead of "second" at 2. Its answer of true ends the firing, so
  // "second" is never used although its conditions hold too.
  hook("first", 3, true);
  hook("second", 2, false);
  install();
  QdTest t(options(2));
  play(t, [&](Room& room) {
    running = &room;
    Player& user = *room.cardPlayers()[0];
    // The user has to hold both skills, otherwise the missing "second" would prove nothing about
    // the break.
    user.addSkill("first");
    user.addSkill("second");
    room.flow().trigger(probeTiming(), &user);
  });
  EXPECT_EQ(used, Names{"first"});
  EXPECT_EQ(descs, (Names{"#GameEventSkillTos first from 1 to 2"}));
  const std::vector<Value> logs = logsOf(t.connection(2), "#InvokeSkillTo");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].get("to"), Value::list({2}));
  const std::vector<Value> anims = packetsOf(t.connection(2), "Animate");
  // The first animation announces the skill and the second points at the target, so the order
  // matters for the index below.
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_EQ(anims[1].get("type"), Value("Indicate"));
}

// An error in the effect does not leave useSkill: the caller still gets its record, with the break
// unset, and the error goes to the critical log.
TEST_F(SkillEffectEvent, AnEffectThatRaisesLeavesTheBreakUnset) {
  skeleton({.name = "act"}).addEffect("active", ActiveSpec{});
  install();
  QdTest t(options(2));
  // The effect raises on purpose, so play() must not fail on the log line; the checks after the
  // run look at it instead.
  expectNoCriticals = false;
  play(t, [&](Room& room) {
    Player& user = *room.cardPlayers()[0];
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto record = room.uses().useSkill(user, skill("act"), []() -> bool { throw Error("boom"); });
    EXPECT_FALSE(record->trigger_break.has_value());
    EXPECT_EQ(record->skill_data, nullptr) << "the use data lived in the call only";
  });
  // The error cuts the use short, so qd.AfterSkillEffect does not appear here.
  EXPECT_EQ(watcher.trace, Names{"qd.SkillEffect act"});
  // Logged with the event stack.
  ASSERT_EQ(criticals.size(), 1u);
  EXPECT_TRUE(criticals[0].starts_with("boom\n")) << criticals[0];
  // The line after the message carries the stack, which has to name the skill-effect event that
  // was running.
  EXPECT_NE(criticals[0].find("<GameEvent.SkillEffect #"), std::string::npos) << criticals[0];
}

// ---- gaining and losing skills ----

// Writes "acquire <skill>" or "lose <skill>" for each gain or loss timing
// point of the seat.
class ChangeWatcher : public TriggerSkill {
 public:
  ChangeWatcher() : TriggerSkill("change_watcher", EventAcquireSkill(), 1) {
    events.push_back({&EventLoseSkill(), 1});
  }
  // Keeps one line per gain or loss; without it both seats would write the same change.
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent& event, PlayerBase*, PlayerBase&, Value& data) const override {
    const SkillModifyData& change = triggerData<SkillModifyData>(data);
    trace->push_back(std::string(event.is(EventAcquireSkill()) ? "acquire " : "lose ") +
                     change.skill->name);
    return false;
  }
  // Points at the list that the hooks write to as well, so timing points and hooks can be compared
  // in order. It must be set before the first firing, since effect() does not test it.
  Names* trace = nullptr;
};

class SkillGainLossTest : public SkillEffectTest {
 protected:
  // Installs three skills that differ in name only, each with hooks that write to the trace. The
  // watcher is pointed at the same list first.
  SkillGainLossTest() {
    changes.trace = &trace;
    for (const char* name : {"ska", "skb", "skc"}) {
      EffectSkeleton& s = skeleton({.name = name});
      s.addEffect("active", ActiveSpec{});
      s.addAcquireEffect(
          [this](const EffectSkeleton& skel, RoomActions&, Player&, bool is_start, const Value&) {
            trace.push_back("onAcquire " + skel.name + (is_start ? " at start" : ""));
          });
      s.addLoseEffect([this](const EffectSkeleton& skel, RoomActions&, Player&, bool) {
        trace.push_back("onLose " + skel.name);
      });
    }
    install();
  }
  // Registers the change watcher in the new room and passes the scene the first player, whose id
  // is 1.
  void playChanges(QdTest& t, const std::function<void(Room&, Player&)>& scene) {
    play(t, [&](Room& room) {
      room.logic->addTriggerSkill(&changes);
      scene(room, *room.cardPlayers()[0]);
    });
  }
  // Writes each packet as "id:skill", so player 1 gaining ska reads "1:ska".
  static Names notified(const FakeServerPlayer& c, std::string_view command) {
    Names out;
    for (const Value& v : packetsOf(c, command))
      out.push_back(std::to_string(v.at(0).asInt()) + ":" + v.at(1).asText());
    return out;
  }

  ChangeWatcher changes;
  Names trace;
};

using SkillGainLoss = SkillGainLossTest;

// Of the five names, two act: ska is gained once, its repeat and the unknown name do nothing, skb
// is lost, and -skc is skipped because the user does not hold it. Each timing point comes before
// its hook.
TEST_F(SkillGainLoss, BarredNamesGainOnceLoseAndFireInListOrder) {
  struct Case {
    bool sendlog;
    size_t acquireLogs;
  };
  // Switching the log off removes just the log lines; the trace and the packets to the clients are
  // expected to be the same in both cases.
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.sendlog);
    trace.clear();
    QdTest t(options(2));
    playChanges(t, [&](Room& room, Player& user) {
      // Added directly on the player, which leaves no line in the trace and no "AddSkill" packet,
      // so the expectations below start with ska.
      user.addSkill("skb");
      room.board().handleAddLoseSkills(user, "ska|-skb|ska|no_such_skill|-skc",
                                       {.sendlog = c.sendlog});
      EXPECT_TRUE(user.hasSkill("ska"));
      EXPECT_FALSE(user.hasSkill("skb"));
    });
    EXPECT_EQ(trace, (Names{"acquire ska", "onAcquire ska", "lose skb", "onLose skb"}));
    EXPECT_EQ(notified(t.connection(2), "AddSkill"), Names{"1:ska"});
    EXPECT_EQ(notified(t.connection(2), "LoseSkill"), Names{"1:skb"});
    EXPECT_EQ(logsOf(t.connection(2), "#AcquireSkill").size(), c.acquireLogs);
    EXPECT_EQ(logsOf(t.connection(2), "#LoseSkill").size(), c.acquireLogs);
  }
}

TEST_F(SkillGainLoss, WithoutTimingPointsTheHookLearnsWhetherTheGameIsStarting) {
  QdTest t(options(2));
  playChanges(t, [&](Room& room, Player& user) {
    room.board().handleAddLoseSkills(user, "ska", {.no_trigger = true});
    // Until this banner is set the hook is told that the game is starting; with round 2 noted, the
    // later gain of skb is no longer "at start".
    room.setBanner("RoundCount", 2);
    room.board().handleAddLoseSkills(user, "skb|-ska", {.no_trigger = true});
  });
  // No "acquire" or "lose" lines: no_trigger silences the timing points while the hooks still run.
  EXPECT_EQ(trace, (Names{"onAcquire ska at start", "onAcquire skb", "onLose ska"}));
}

// A loss of a held skill is recorded (timing point and hook) and clears the
// invalidations the skill set on itself, whatever other holdings remain;
// only a skill no longer held at all is told and logged.
TEST_F(SkillGainLoss, ALossOfAHoldingFiresAndClearsButOnlyAnEndedOneIsTold) {
  struct Case {
    const char* name;
    std::vector<const char*> sources;  // "" holds skc in its own right
    const Skill* lossSource;
    bool heldAfter;
    Names told;
    Names trace;
    Value invalidAfter;  // skc's plain invalidation list
  };
  const Names lost{"lose skc", "onLose skc"};
  const Case kCases[] = {
      {"held through one source", {""}, nullptr, false, {"1:skc"}, lost,
       Value::list({Value("skb")})},
      {"held through two sources", {"", "ska"}, &skill("ska"), true, {}, lost,
       Value::list({Value("skb")})},
      {"not held", {}, nullptr, false, {}, {}, Value::list({Value("skc"), Value("skb")})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    QdTest t(options(2));
    playChanges(t, [&](Room& room, Player& user) {
      for (const char* source : c.sources) user.addSkill("skc", source);
      // Three invalidations of skc: two in the plain list, by skc itself and by skb, and one by
      // skc that lasts for the turn. A loss drops the two that skc set and leaves the one by skb.
      room.board().invalidateSkill(user, "skc", "skc", "");
      room.board().invalidateSkill(user, "skc", "skb", "");
      room.board().invalidateSkill(user, "skc", "skc", "-turn");
      room.board().handleAddLoseSkills(user, "-skc", {.source_skill = c.lossSource});
      // The invalidation by skb still stands, so the question has to look past it to learn whether
      // the skill is held.
      EXPECT_EQ(user.hasSkill("skc", {.ignoreNullified = true}), c.heldAfter);
      EXPECT_EQ(user.getMark("InvalidSkills").get("skc"), c.invalidAfter);
      // The turn entry disappears exactly in the cases where there was a holding to lose.
      EXPECT_EQ(user.getMark("InvalidSkills-turn").get("skc").isNil(), !c.sources.empty());
    });
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(notified(t.connection(2), "LoseSkill"), c.told);
    EXPECT_EQ(logsOf(t.connection(2), "#LoseSkill").size(), c.told.size());
  }
}

// The holding left after a sourced loss is lost and told by a later loss.
TEST_F(SkillGainLoss, ASourcedLossTakesOnlyThatSourcesHolding) {
  QdTest t(options(2));
  playChanges(t, [&](Room& room, Player& user) {
    user.addSkill("skc");
    user.addSkill("skc", "ska");
    // Names ska as the source, so the holding in the skill's own right stays and the client hears
    // nothing yet.
    room.board().handleAddLoseSkills(user, "-skc", {.source_skill = &skill("ska")});
    EXPECT_TRUE(user.hasSkill("skc"));
    EXPECT_EQ(notified(t.connection(2), "LoseSkill"), Names{});
    // Without a source the remaining holding goes, and this time the client is told.
    room.board().handleAddLoseSkills(user, "-skc", {});
    EXPECT_FALSE(user.hasSkill("skc"));
  });
  // Both losses ran the timing point and the hook, yet a single packet was sent.
  EXPECT_EQ(trace, (Names{"lose skc", "onLose skc", "lose skc", "onLose skc"}));
  EXPECT_EQ(notified(t.connection(2), "LoseSkill"), Names{"1:skc"});
}

}  // namespace
}  // namespace qd::testing
