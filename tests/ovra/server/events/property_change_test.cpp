// Tests of property changes in a played room: role, generals, gender and
// kingdom with their logs, the skills swapped in one call, the kingdom
// question and the hp reset after a change of general.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/skill.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/ovra/server/scene_asker.h"
#include "tests/ovra/server/scene_board.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// Gains and losses applied at once, each call noted as its names joined by
// "|"; kingdom questions answered from a script and noted.
class PropertyRoom : public Room {
 public:
  // The room supplies its own asker and board, then routes their skill and choice calls to the two
  // methods below. The callbacks hold `this`, so they are tied to the life of this room.
  explicit PropertyRoom(NativeRoom& native)
      : Room(native, {.asker = SceneAsker::make, .board = SceneBoard::make}) {
    SceneBoard::of(*this).skills = [this](Player& p, std::span<const std::string> names,
                                          const AddLoseSkillsOptions& options) {
      handleAddLoseSkills(p, names, options);
    };
    SceneAsker::of(*this).choice = [this](Player& p, const AskToChoiceParams& params) {
      return askToChoice(p, params);
    };
  }
  // A leading "-" means a loss, and the name follows after it. {"-sk_a", "sk_b"} takes sk_a away,
  // gives sk_b and is noted as one entry, "-sk_a|sk_b". One entry per call lets a test tell a
  // single swap from two separate calls.
  void handleAddLoseSkills(Player& player, std::span<const std::string> names,
                           const AddLoseSkillsOptions& options) {
    std::string joined;
    for (const std::string& n : names) {
      joined += (joined.empty() ? "" : "|") + n;
      if (n.starts_with("-")) {
        player.loseSkill(std::string_view(n).substr(1));
      } else {
        player.addSkill(n);
      }
    }
    swaps.push_back(joined);
    // Once a call asks for a log or suppresses triggers, the flag stays false for the rest of the
    // room.
    quietSwaps = quietSwaps && !options.sendlog && !options.no_trigger;
  }
  // The answer is returned whatever the choices are, so a test has to script one that fits. The
  // parameters are stored as a copy to be checked after the call.
  std::string askToChoice(Player&, const AskToChoiceParams& params) {
    asked.push_back(params);
    return answer;
  }
  Texts swaps;
  bool quietSwaps = true;
  std::vector<AskToChoiceParams> asked;
  std::string answer;
};

// Notes each firing of its point for the seat the point is about and runs
// the reaction; with `ends` it ends the point.
class PointProbe : public TriggerSkill {
 public:
  // The point's name is part of the skill's name, so probes on different points can sit in one
  // room without sharing a name.
  PointProbe(const TriggerEventClass& point, std::function<void(PropertyChangeData&)> react,
             bool ends = false)
      : TriggerSkill("probe_" + point.name(), point, 1), react_(std::move(react)), ends_(ends) {}
  // The skill is offered to each seat in turn; comparing addresses keeps it to one firing per
  // change. A point without a target matches no seat.
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  // The reaction runs before the point is ended, so a breaking probe can still look at the data or
  // the current event.
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value& data) const override {
    if (react_) react_(triggerData<PropertyChangeData>(data));
    return ends_;
  }

 private:
  std::function<void(PropertyChangeData&)> react_;
  bool ends_;
};

// Sets up an engine with small generals, tagged skills and two modes, so that each test can tell
// from the names in a swap which rule let a skill in or kept it out.
class PropertyChangeTest : public RoomSceneTest {
 protected:
  PropertyChangeTest() {
    pkg = std::make_unique<Package>("property_generals");
    // sunce is the general that an unknown name falls back to in a change of hero, and
    // blank_shibing the one whose empty skill list stands for an unknown current general.
    General::create(*pkg, "sunce", "wu", 4);
    General::create(*pkg, "blank_shibing", "qun", 5);
    General& a = General::create(*pkg, "hero_a", "wei", 4);
    a.addSkill("sk_a");
    a.addSkill("sk_lord_a");
    // hero_b differs from hero_a in kingdom, gender and max hp, and has a skill for each rule: a
    // plain one, a lord skill, one for the deputy place and one for the main place.
    General& b = General::create(*pkg, "hero_b", "shu", 3, std::nullopt, Gender::Female);
    b.addSkill("sk_b");
    b.addSkill("sk_lord_b");
    b.addSkill("sk_deputy_only");
    b.addSkill("sk_main_only");
    General::create(*pkg, "hero_bound", "wei", 4).addSkill("sk_bound");
    General::create(*pkg, "hero_god", "god", 4);
    General::create(*pkg, "hero_jin", "jin", 4);
    General::create(*pkg, "anjiang", "unknown", 4, std::nullopt, Gender::Agender);
    pkg->install(engine);
    engine.postLoadAdded();
    // The generals above refer to their skills by name; here the names get real skills in the
    // engine, with the tags that decide who may have them.
    skill("sk_a", {});
    skill("sk_lord_a", {"Lord"});
    skill("sk_b", {});
    skill("sk_lord_b", {"Lord"});
    skill("sk_deputy_only", {"DeputyPlace"});
    skill("sk_main_only", {"MainPlace"});
    // The tag alone names no kingdom; the list on the skeleton does. The skill belongs to wei and
    // qun and is lost in shu.
    skill("sk_bound", {"AttachedKingdom"})->getSkeleton()->attached_kingdom = {"wei", "qun"};
    // Two kingdoms leave something to ask the player, a single one does not. The tests of the
    // kingdom question rest on this difference.
    engine.kingdom_map["god"] = {"wei", "shu"};
    engine.kingdom_map["jin"] = {"wei"};
    // The order counts: role_mode is modes[0] and other_mode is modes[1], which the hp test
    // changes by index.
    for (const char* name : {"role_mode", "other_mode"}) {
      modes.push_back(std::make_unique<GameMode>(name, 2, 8));
      engine.addGameMode(*modes.back());
      engine.main_mode_list[name] = {name};
    }
  }

  // The skeleton is moved into the fixture so that it outlives this call, while the engine is
  // given the skill under its name. Returning the skill lets the caller set more on its skeleton.
  Skill* skill(const std::string& name, std::vector<std::string> tags) {
    auto skel = std::make_unique<SkillSkeleton>(name);
    skel->setTags(std::move(tags));
    Skill* s = skel->createSkill();
    engine.skills[name] = s;
    skeletons.push_back(std::move(skel));
    return s;
  }

  // Seat 1 with the general and its skills, hp full.
  static Player& dealt(Room& room, const std::string& general, std::string_view kingdom = "wei") {
    // The seats are linked before the player is picked and set up.
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    p.setGeneral(general);
    p.setKingdom(std::string(kingdom));
    // Hp is 4 of 4 whatever the general's own value is; hero_b, for one, would give 3.
    p.setHp(4), p.setMaxHp(p.hp());
    // An unknown general yields null and gets no skills. Lord skills are dealt whatever the role,
    // so that tests can see them being lost. They are added straight to the player, which leaves
    // the room's swap notes empty.
    if (const General* g = rulesetEngine().getGeneral(general))
      for (const std::string& n : g->getSkillNameList(/*include_lord=*/true)) p.addSkill(n);
    return p;
  }

  // Two players in the mode named; the mode reaches the room through its settings.
  static QdTest::Options inMode(PropertyChangeTest& self, std::string_view mode) {
    return self.options<PropertyRoom>(2, Value::map({{"gameMode", std::string(mode)}}));
  }

  std::unique_ptr<Package> pkg;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons;
  std::vector<std::unique_ptr<GameMode>> modes;
};

using PropertyChange = PropertyChangeTest;

// A change of role is logged if the role is shown or if the caller asks for it; one of the two is
// enough. The role itself changes in each case.
TEST_F(PropertyChange, RoleChangesWithItsLogWhenShownOrAsked) {
  struct Case {
    const char* what;
    bool shown, sendLog;
    size_t logs;
  };
  const Case kCases[] = {{"hidden", false, false, 0},
                         {"shown", true, false, 1},
                         {"hidden, log asked", false, true, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(inMode(*this, "role_mode"));
    // The results are copied out in the reaction, because they are checked after the room has
    // ended.
    PropertyChangeDataSpec::Results seen;
    PointProbe after(AfterPropertyChange(), [&](PropertyChangeData& d) { seen = d.results; });
    play(t, [&](Room& room) {
      Player& p = dealt(room, "hero_a");
      p.setRole("rebel");
      p.setRoleShown(c.shown);
      room.logic->addTriggerSkill(&after);
      room.board().changeRole(p, "loyalist", c.sendLog);
      EXPECT_EQ(p.role(), "loyalist");
      // A change of role alone swaps no skills, even though hero_a has a lord skill.
      EXPECT_EQ(static_cast<PropertyRoom&>(room).swaps, Texts{});
    });
    // The pair holds the old role first, then the new one.
    EXPECT_EQ(seen.roleChange, (std::pair<std::string, std::string>{"rebel", "loyalist"}));
    EXPECT_FALSE(seen.generalChange || seen.kingdomChange || seen.genderChange);
    // The log is read at the other player's connection, where a hidden role must not show up
    // unasked.
    const std::vector<Value> logs = logsOf(t.connection(2), "#ChangeRole");
    ASSERT_EQ(logs.size(), c.logs);
    if (!logs.empty()) {
      EXPECT_EQ(logs[0].get("arg2"), Value("loyalist"));
    }
  }

  // The same role again starts no change at all.
  QdTest t(inMode(*this, "role_mode"));
  int fired = 0;
  // The probe sits on the point before the change, so a count of 0 shows that the change was not
  // started, rather than started and then dropped.
  PointProbe before(BeforePropertyChange(), [&](PropertyChangeData&) { ++fired; });
  play(t, [&](Room& room) {
    Player& p = dealt(room, "hero_a");
    p.setRole("rebel");
    room.logic->addTriggerSkill(&before);
    room.board().changeRole(p, "rebel", true);
  });
  EXPECT_EQ(fired, 0);
}

// Three conditions must hold together: the role is lord, it is shown, and the mode is the role
// mode. Each of the last three cases breaks exactly one of them.
TEST_F(PropertyChange, LordSkillsComeOnlyToAShownLordInTheRoleMode) {
  struct Case {
    const char* role;
    bool shown;
    const char* mode;
    bool lord;
  };
  const Case kCases[] = {{"lord", true, "role_mode", true},
                         {"loyalist", true, "role_mode", false},
                         {"lord", false, "role_mode", false},
                         {"lord", true, "other_mode", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.mode + (c.shown ? " shown" : " hidden"));
    QdTest t(inMode(*this, c.mode));
    play(t, [&](Room& room) {
      Player& p = dealt(room, "hero_a");
      p.setRole(c.role);
      p.setRoleShown(c.shown);
      // The default options change the main general, so the skill for the main place comes in and
      // the one for the deputy place does not.
      room.seats().changeHero(p, "hero_b", {});
      auto& r = static_cast<PropertyRoom&>(room);
      // Old skills lost, lord ones too; a skill of the deputy place stays out.
      const std::string gained = c.lord ? "sk_b|sk_lord_b|sk_main_only" : "sk_b|sk_main_only";
      // Losses and gains arrive in a single call, losses first. A shown lord gives
      // "-sk_a|-sk_lord_a|sk_b|sk_lord_b|sk_main_only"; in the other cases sk_lord_b is missing,
      // while sk_lord_a is lost all the same.
      EXPECT_EQ(r.swaps, Texts{"-sk_a|-sk_lord_a|" + gained});
      EXPECT_TRUE(r.quietSwaps);
      // Asks the player too, since the swap note shows only what was requested.
      EXPECT_EQ(p.hasSkill("sk_lord_b"), c.lord);
      EXPECT_EQ(p.general(), "hero_b");
      EXPECT_EQ(p.kingdom(), "shu");
      EXPECT_EQ(p.gender(), Gender::Female);
    });
  }
}

// The player starts in wei, where sk_bound belongs. Moving to shu takes it away and moving on to
// qun brings it back, so each real move makes one swap.
TEST_F(PropertyChange, KingdomBoundSkillsFollowTheKingdom) {
  QdTest t(inMode(*this, "role_mode"));
  play(t, [&](Room& room) {
    auto& r = static_cast<PropertyRoom&>(room);
    Player& p = dealt(room, "hero_bound");
    // This is the one call that asks for a log, which is why a single log from wei to shu is
    // expected at the end.
    room.board().changeKingdom(p, "shu", /*sendLog=*/true);
    EXPECT_FALSE(p.hasSkill("sk_bound"));
    room.board().changeKingdom(p, "shu");  // unchanged: nothing
    room.board().changeKingdom(p, "qun");
    EXPECT_TRUE(p.hasSkill("sk_bound"));
    EXPECT_EQ(r.swaps, (Texts{"-sk_bound", "sk_bound"}));

    // A general the engine does not know has the skills of blank_shibing:
    // none to swap, and none to lose on a change of general.
    r.swaps.clear();
    // The general is set directly, so sk_bound from hero_bound stays on the player and could be
    // swapped by mistake.
    p.setGeneral("ghost");
    room.board().changeKingdom(p, "wei");
    EXPECT_EQ(r.swaps, Texts{});
    // The kingdom is kept so that the swap comes from the general alone. sk_lord_a stays out
    // because the player is not a lord.
    room.seats().changeHero(p, "hero_a", {.kingdomChange = false});
    EXPECT_EQ(r.swaps, Texts{"sk_a"});
  });
  const std::vector<Value> logs = logsOf(t.connection(1), "#ChangeKingdom");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].get("arg"), Value("wei"));
  EXPECT_EQ(logs[0].get("arg2"), Value("shu"));
}

// The question comes up only if the general's kingdom maps to more than one choice, the kingdom
// may change and the main general is the one replaced.
TEST_F(PropertyChange, ChangeHeroAsksTheKingdomOnlyWhenItMayVary) {
  struct Case {
    const char* what;
    const char* name;
    ChangeHeroOptions options;
    size_t asks;
    const char* general;
    const char* deputy;
    const char* kingdom;
    Gender gender;
  };
  // hero_god maps to wei and shu, so the player is asked and gets the scripted shu. hero_jin maps
  // to wei alone and takes it unasked. As a deputy, hero_b changes neither kingdom nor gender,
  // although it is a female shu general. The unknown name ends as sunce of wu.
  const Case kCases[] = {
      {"mapped to several", "hero_god", {}, 1, "hero_god", "", "shu", Gender::Male},
      {"mapped to one", "hero_jin", {}, 0, "hero_jin", "", "wei", Gender::Male},
      {"no kingdom change",
       "hero_god",
       {.kingdomChange = false},
       0,
       "hero_god",
       "",
       "wei",
       Gender::Male},
      {"deputy", "hero_b", {.isDeputy = true}, 0, "hero_a", "hero_b", "wei", Gender::Male},
      {"unknown name", "nobody", {}, 0, "sunce", "", "wu", Gender::Male},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(inMode(*this, "role_mode"));
    play(t, [&](Room& room) {
      auto& r = static_cast<PropertyRoom&>(room);
      // The answer is scripted in every case, so a question that should not come is found by the
      // count and by the kingdom it would change.
      r.answer = "shu";
      Player& p = dealt(room, "hero_a");
      room.seats().changeHero(p, c.name, c.options);
      // Asserted, because the next lines read the first question.
      ASSERT_EQ(r.asked.size(), c.asks);
      if (c.asks) {
        EXPECT_EQ(r.asked[0].choices, (Texts{"wei", "shu"}));
        EXPECT_EQ(r.asked[0].skill_name, "AskForKingdom");
        EXPECT_EQ(r.asked[0].prompt, "#ChooseInitialKingdom");
      }
      EXPECT_EQ(p.general(), c.general);
      EXPECT_EQ(p.deputyGeneral(), c.deputy);
      EXPECT_EQ(p.kingdom(), c.kingdom);
      EXPECT_EQ(p.gender(), c.gender);
    });
  }
}

// The change is ended at its middle point: general, kingdom, gender and skills stay as they were
// and no later point fires. The reset of hp belongs to the change of hero and not to the broken
// event, so it still runs.
TEST_F(PropertyChange, ABreakLeavesEverythingButTheHpReset) {
  QdTest t(inMode(*this, "role_mode"));
  bool after = false;
  // The breaker is built before the room exists and reaches it through this pointer.
  Room* at = nullptr;
  std::string text;
  // The point is written with its namespace because the alias for the fixture in this file hides
  // the shorter name.
  PointProbe breaker(
      qd::PropertyChange(),
      [&](PropertyChangeData&) { text = at->logic->getCurrentEvent()->toString(); },
      /*ends=*/true);
  PointProbe late(AfterPropertyChange(), [&](PropertyChangeData&) { after = true; });
  play(t, [&](Room& room) {
    at = &room;
    Player& p = dealt(room, "hero_a");
    // 6 of 6 is more than hero_a gives. Only so does the reset leave a trace: it goes back to 4,
    // the max hp of the general still in place, not to the 3 of hero_b.
    p.setHp(6), p.setMaxHp(p.hp());
    room.logic->addTriggerSkill(&breaker);
    room.logic->addTriggerSkill(&late);
    // Packets from setting up the player are dropped, so the log counts below belong to the change
    // alone.
    t.connection(1).clearRecords();
    room.seats().changeHero(p, "hero_b", {.sendLog = true});
    EXPECT_EQ(p.general(), "hero_a");
    EXPECT_EQ(p.kingdom(), "wei");
    EXPECT_EQ(p.gender(), Gender::Male);
    EXPECT_TRUE(p.hasSkill("sk_a"));
    EXPECT_EQ(static_cast<PropertyRoom&>(room).swaps, Texts{});
    EXPECT_EQ(p.maxHp(), 4);
    EXPECT_EQ(p.hp(), 4);
    // The event's id is not known here, so the text is checked at its start and end, up to the
    // "#".
    const std::string head = "<ChangeProperty " + p.toString() + " #";
    EXPECT_TRUE(text.starts_with(head) && text.ends_with(">")) << text;
  });
  EXPECT_FALSE(after);
  // The log was asked for, yet a broken change sends none; the hp log comes from the reset.
  EXPECT_EQ(logsOf(t.connection(1), "#ChangeHero").size(), 0u);
  EXPECT_EQ(logsOf(t.connection(1), "#ShowHPAndMaxHP").size(), 1u);
}

TEST_F(PropertyChange, HpResetAfterAChangeOfGeneral) {
  struct Case {
    const char* what;
    int hp;
    ChangeHeroOptions options;
    const char* mode;
    int hpAfter, maxHpAfter;
    size_t logs;
  };
  // hero_b gives 3 max hp. With a new max of 3, hp 4 is cut to 3. `full` raises hp 2 to the kept
  // max of 4. In the last case the mode adds 6 - 4 = 2 to the 3 of hero_b, which makes 5, and hp
  // stays at 2. A log is sent where hp or max hp changed, so the first case has none.
  const Case kCases[] = {
      {"kept max hp, hp within", 3, {.maxHpChange = false}, "role_mode", 3, 4, 0},
      {"new general of 3", 4, {}, "role_mode", 3, 3, 1},
      {"filled", 2, {.full = true, .maxHpChange = false}, "role_mode", 4, 4, 1},
      {"mode adjusts", 2, {}, "other_mode", 2, 5, 1},
  };
  // The other mode wants 6 max hp where the player has 4: two more than
  // the generals give.
  modes[1]->rules.get_adjusted = [](const GameMode&, const RoomBase&, const PlayerBase&) {
    // The rule is set on the other mode only, before a room is made, so the cases in role_mode run
    // without an adjustment.
    ValueMap out;
    out.set("maxHp", Value(int64_t{6}));
    return out;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(inMode(*this, c.mode));
    play(t, [&](Room& room) {
      Player& p = dealt(room, "hero_a");
      // The hp is lowered after dealing and before the records are cleared, so this step is not
      // counted as a log.
      p.setHp(c.hp);
      t.connection(1).clearRecords();
      room.seats().changeHero(p, "hero_b", c.options);
      EXPECT_EQ(p.hp(), c.hpAfter);
      EXPECT_EQ(p.maxHp(), c.maxHpAfter);
    });
    const std::vector<Value> logs = logsOf(t.connection(1), "#ShowHPAndMaxHP");
    ASSERT_EQ(logs.size(), c.logs);
    if (c.logs) {
      // The log's first argument is the hp after the reset, not the one before it.
      EXPECT_EQ(logs[0].get("arg"), Value(int64_t{c.hpAfter}));
    }
  }
}

// Removing a deputy is a property change: it fires its points, takes the deputy's skill away and
// logs the general removed. Without a deputy it does nothing.
TEST_F(PropertyChange, RemoveDeputyLogsUnlessAskedNotTo) {
  struct Case {
    const char* what;
    const char* deputy;
    RemoveDeputyParams params;
    size_t logs;
    bool changed;
  };
  // An absent send_log counts as yes; an explicit false is needed to keep the log out.
  const Case kCases[] = {
      {"log absent", "hero_b", {}, 1, true},
      {"no log", "hero_b", {.send_log = false}, 0, true},
      {"no deputy", "", {}, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(inMode(*this, "role_mode"));
    bool fired = false;
    PointProbe before(BeforePropertyChange(), [&](PropertyChangeData&) { fired = true; });
    play(t, [&](Room& room) {
      Player& p = dealt(room, "hero_a");
      // The deputy is set directly, with its skill added by hand, so that no property change runs
      // before the probe is in place.
      p.setDeputyGeneral(c.deputy);
      // Tests the first character: an empty name means there is no deputy and so no skill to lose.
      if (*c.deputy) p.addSkill("sk_b");
      room.logic->addTriggerSkill(&before);
      t.connection(1).clearRecords();
      room.seats().removeDeputy(p, c.params);
      EXPECT_EQ(p.deputyGeneral(), "");
      EXPECT_FALSE(p.hasSkill("sk_b"));
      // Without a deputy the other side must hear nothing at all, not just miss the log.
      if (!c.changed) {
        EXPECT_EQ(t.connection(1).notifications().size(), 0u);
      }
    });
    EXPECT_EQ(fired, c.changed);
    const std::vector<Value> logs = logsOf(t.connection(1), "#RemoveDeputy");
    ASSERT_EQ(logs.size(), c.logs);
    if (c.logs) {
      EXPECT_EQ(logs[0].get("arg"), Value("hero_b"));
    }
  }
}

// The first call keeps the gender and must stay silent even though a log is asked for, so the one
// log expected comes from the second call.
TEST_F(PropertyChange, GenderLogNamesTheGenders) {
  QdTest t(inMode(*this, "role_mode"));
  play(t, [&](Room& room) {
    Player& p = dealt(room, "hero_a");
    room.board().changeGender(p, Gender::Male, true);  // unchanged: nothing
    room.board().changeGender(p, Gender::Bigender, true);
    EXPECT_EQ(p.gender(), Gender::Bigender);
  });
  const std::vector<Value> logs = logsOf(t.connection(2), "#ChangeGender");
  ASSERT_EQ(logs.size(), 1u);
  // The log carries the genders as lower-case words, old before new, not as numbers of the enum.
  EXPECT_EQ(logs[0].get("arg"), Value("male"));
  EXPECT_EQ(logs[0].get("arg2"), Value("bigender"));
}

// Hiding and then revealing the general has to restore what belongs to it: name, kingdom, gender
// and skills.
TEST_F(PropertyChange, RevealingAHiddenGeneralChangesTheHero) {
  QdTest t(inMode(*this, "role_mode"));
  play(t, [&](Room& room) {
    auto& r = static_cast<PropertyRoom&>(room);
    auto& p = dynamic_cast<ServerPlayer&>(dealt(room, "hero_b", "shu"));
    // The open kingdom is unknown while the mark holds shu, so the player has to end in shu
    // through the reveal.
    p.setKingdom("unknown");
    room.setPlayerMark(p, "__heg_kingdom", "shu", CardViewer::everyone());
    p.hideGeneral();
    // Swaps made while hiding are dropped here, so what is noted from now on comes from the
    // reveal.
    r.swaps.clear();
    p.revealGeneral();
    EXPECT_EQ(p.general(), "hero_b");
    EXPECT_EQ(p.kingdom(), "shu");
    EXPECT_EQ(p.gender(), Gender::Female);
    EXPECT_TRUE(p.hasSkill("sk_b"));
    // The kingdom is settled without asking; the room has no answer scripted, so a question would
    // get an empty string.
    EXPECT_EQ(r.asked.size(), 0u);
  });
  // Read at the other player's connection, which must be told of the reveal exactly once.
  const std::vector<Value> logs = logsOf(t.connection(2), "#RevealGeneral");
  EXPECT_EQ(logs.size(), 1u);
}

}  // namespace
}  // namespace qd::testing
