// Tests of hidden generals: hiding behind "anjiang" with fake skills, the
// reveal skill, revealing with the kingdom rule, pre-lit skills and the
// "prelight" message, and what a reconnecting seat is sent again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/event_class.h"
#include "framework/server/game_event.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/ovra/server/scene_board.h"
#include "tests/ovra/server/scene_seats.h"

namespace qd::testing {
namespace {

// Skills change and heroes change as the events that come later will do it:
// by the player's own skill lists and the slot's property.
class HiddenRoom : public Room {
 public:
  // Skill changes asked of the board and hero changes asked of the seats come back to this room's
  // own methods through these two callbacks. They capture `this`, so the room must stay at one
  // address for as long as they can be called.
  explicit HiddenRoom(NativeRoom& native)
      : Room(native, {.board = SceneBoard::make, .seats = SceneSeats::make}) {
    SceneBoard::of(*this).skills = [this](Player& p, std::span<const std::string> names,
                                          const AddLoseSkillsOptions& options) {
      handleAddLoseSkills(p, names, options);
    };
    SceneSeats::of(*this).hero = [this](Player& p, std::string_view general,
                                        const ChangeHeroOptions& options) {
      changeHero(p, general, options);
    };
  }
  // Applies the names in the order given: "-steady" takes steady from the player, and a name
  // without the minus is added. The full text, sign included, goes into `calls`, where a test can
  // read the order.
  void handleAddLoseSkills(Player& player, std::span<const std::string> names,
                           const AddLoseSkillsOptions&) {
    for (const std::string& n : names) {
      calls.push_back(n);
      if (n.starts_with("-")) {
        player.loseSkill(std::string_view(n).substr(1));
      } else {
        player.addSkill(n);
      }
    }
  }
  void changeHero(Player& player, std::string_view general, const ChangeHeroOptions& options) {
    calls.push_back(std::string("hero ") + std::string(general));
    if (options.isDeputy) {
      player.setDeputyGeneral(std::string(general));
    } else {
      player.setGeneral(std::string(general));
    }
    broadcastProperty(player, options.isDeputy ? "deputyGeneral" : "general");
    // The revealed general's skills that the player lacks.
    if (const General* g = rulesetEngine().getGeneral(general)) {
      for (const std::string& n : g->getSkillNameList())
        if (!player.hasSkill(n)) player.addSkill(n);
    }
  }
  std::vector<std::string> calls;
};

// Notes the hidden general's name of each qd.GeneralHidden and the record of
// each qd.GeneralShown and qd.GeneralRevealed.
class RevealRecorder : public TriggerSkill {
 public:
  RevealRecorder(const TriggerEventClass& event, std::vector<std::string>& log)
      : TriggerSkill("reveal_recorder_" + event.name(), event, 1), log_(log) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent& event, PlayerBase*, PlayerBase&, Value& data) const override {
    std::string entry = event.name();
    // Two shapes of data are told apart here. A text gives "qd.GeneralHidden heg_a"; a
    // ShowGeneralData record gives "qd.GeneralShown m=heg_a d=", where a slot that was not shown
    // leaves nothing after its sign.
    if (data.isText()) entry += " " + data.asText();
    if (const ShowGeneralData* r = recordOf<ShowGeneralData>(data))
      entry += " m=" + r->m.value_or("") + " d=" + r->d.value_or("");
    log_.push_back(entry);
    return false;
  }

 private:
  std::vector<std::string>& log_;
};

class DistanceFixture : public DistanceSkill {
 public:
  using DistanceSkill::DistanceSkill;
};

class HiddenHeroesTest : public RoomSceneTest {
 protected:
  // The generals name their skills first, and skill() then puts skills of the same names, with
  // tags, into the engine. The tests lean on the differences: heg_a is Male, heg_b Female and
  // anjiang Agender, and "lonely" is bound to the main place.
  HiddenHeroesTest() {
    pkg = std::make_unique<Package>("hidden_generals");
    General::create(*pkg, "anjiang", "unknown", 4, std::nullopt, Gender::Agender);
    General::create(*pkg, "blank_shibing", "qun", 4);
    General& a = General::create(*pkg, "heg_a", "wei", 4);
    a.addSkill("steady");
    a.addSkill("swift");
    General::create(*pkg, "heg_b", "wei", 4, std::nullopt, Gender::Female).addSkill("guard");
    General::create(*pkg, "heg_c", "wei", 4).addSkill("lonely");
    General::create(*pkg, "wei_lord", "wei", 4);
    pkg->install(engine);
    engine.postLoadAdded();
    skill("steady", {"Compulsory"});
    skill("swift", {});
    skill("guard", {"Compulsory"});
    skill("lonely", {"Compulsory", "MainPlace"});
    skill("reveal_skill&", {});
  }

  Skill* skill(const std::string& name, std::vector<std::string> tags) {
    auto skel = std::make_unique<SkillSkeleton>(name);
    skel->setTags(std::move(tags));
    Skill* s = skel->createSkill();
    engine.skills[name] = s;
    // The skeleton is kept for the life of the fixture, because the engine's map gets just a bare
    // pointer to the skill made from it. `skel` is null after this line, so the skill has to be
    // made before.
    skeletons.push_back(std::move(skel));
    return s;
  }

  static ServerPlayer& seat(Room& room, size_t i) {
    return *dynamic_cast<ServerPlayer*>(room.cardPlayers()[i]);
  }
  // A seat whose generals are dealt with their skills.
  static void deal(ServerPlayer& p, std::string main, std::string deputy = "") {
    p.setGeneral(std::move(main));
    p.setDeputyGeneral(std::move(deputy));
    for (const std::string& g : {p.general(), p.deputyGeneral()}) {
      if (const General* general = rulesetEngine().getGeneral(g))
        for (const std::string& n : general->getSkillNameList()) p.addSkill(n);
    }
  }
  // Seat 1 with both slots hidden: heg_a as its main, heg_b as its deputy.
  static ServerPlayer& hiddenPair(Room& room) {
    ServerPlayer& a = seat(room, 0);
    deal(a, "heg_a", "heg_b");
    a.hideGeneral();
    a.hideGeneral(/*isDeputy=*/true);
    return a;
  }
  void watch(Room& room) {
    for (RevealRecorder& r : recorders) room.logic->addTriggerSkill(&r);
  }
  // The result follows this fixed list and not the order in which the player got the skills, so a
  // test can compare it whole.
  static std::vector<std::string> fakeNames(const Player& p) {
    std::vector<std::string> out;
    for (const char* n : {"steady", "swift", "guard", "lonely", "reveal_skill&"})
      if (p.isFakeSkill(n)) out.push_back(n);
    return out;
  }

  std::unique_ptr<Package> pkg;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons;
  // Declared before `recorders`, which hold a reference to it: members are built in this order and
  // destroyed in reverse, so the log outlives its writers.
  std::vector<std::string> fired;
  RevealRecorder recorders[3] = {
      {GeneralHidden(), fired}, {GeneralShown(), fired}, {GeneralRevealed(), fired}};
};

using HiddenHeroes = HiddenHeroesTest;

// Hiding has two effects that the checks follow: the skills are lost through the room, as `calls`
// shows, and they are there again as fake skills, with the reveal skill beside them. hasSkill()
// answers false for swift although its fake is held.
TEST_F(HiddenHeroes, HidingAMainGivesItsSkillsBackAsFakeSkillsToTheOwnerAlone) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = seat(room, 0);
    deal(a, "heg_a");
    a.hideGeneral();
    EXPECT_EQ(a.general(), "anjiang");
    EXPECT_EQ(a.gender(), Gender::Agender);
    EXPECT_EQ(a.getMark("__heg_general"), Value("heg_a"));
    EXPECT_FALSE(a.hasSkill("swift"));
    EXPECT_EQ(fakeNames(a), (std::vector<std::string>{"steady", "swift", "reveal_skill&"}));
    EXPECT_EQ(dynamic_cast<HiddenRoom&>(room).calls,
              (std::vector<std::string>{"-steady", "-swift"}));
    // Nobody else's reconnect shows the hidden name.
    const Value other = room.serialize(NotifyView{room.serverPlayers()[1], false});
    // The mark travels as text holding CBOR, so it is decoded before the look-up. The key is
    // absent in the second player's view, which the default Value stands for.
    EXPECT_TRUE(other.get("players").get(1).get("mark").isText());
    EXPECT_EQ(decodeCbor(other.get("players").get(1).get("mark").asText())->get("__heg_general"),
              Value());
  });
  EXPECT_EQ(
      received(t.connection(1), "AddSkill"),
      (std::vector<Value>{Value::list({1, "reveal_skill&", true}), Value::list({1, "steady", true}),
                          Value::list({1, "swift", true})}));
  EXPECT_TRUE(received(t.connection(2), "AddSkill").empty());
  EXPECT_TRUE(received(t.connection(2), "SetPlayerMark").empty());
  // deal() sets the general without a broadcast, so the one update here is the change to
  // "anjiang", and heg_a was not sent.
  std::vector<Value> generals;
  for (const Value& v : received(t.connection(2), "PropertyUpdate"))
    if (v.at(1) == Value("general")) generals.push_back(v.at(2));
  EXPECT_EQ(generals, std::vector<Value>{Value("anjiang")});
  EXPECT_EQ(fired, std::vector<std::string>{"qd.GeneralHidden heg_a"});
}

TEST_F(HiddenHeroes, RevealKeepsTheRevealSkillWhileTheOtherSlotHidesACompulsorySkill) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = seat(room, 0);
    deal(a, "heg_a", "heg_b");
    // The seat starts with no known kingdom and carries the real one in a mark. Revealing takes it
    // from there, so "unknown" becomes "wei".
    a.setKingdom("unknown");
    room.setPlayerMark(a, "__heg_kingdom", "wei", CardViewer::everyone());
    a.hideGeneral();
    a.hideGeneral(/*isDeputy=*/true);
    EXPECT_EQ(a.gender(), Gender::Agender);
    fired.clear();

    a.revealGeneral();
    EXPECT_EQ(a.general(), "heg_a");
    EXPECT_EQ(a.kingdom(), "wei");
    EXPECT_EQ(a.gender(), Gender::Male);
    EXPECT_TRUE(a.hasSkill("steady"));
    // heg_a's skills are real again, but the deputy's "guard" is compulsory and still hidden, so
    // the reveal skill has to stay. It goes with the last hidden slot, which leaves the list
    // empty.
    EXPECT_EQ(fakeNames(a), (std::vector<std::string>{"guard", "reveal_skill&"}));
    a.revealGeneral(/*isDeputy=*/true);
    EXPECT_EQ(a.deputyGeneral(), "heg_b");
    EXPECT_EQ(fakeNames(a), std::vector<std::string>{});
    // Revealing a shown slot does nothing.
    a.revealGeneral();
  });
  // Under the root event the reveal fires at once.
  EXPECT_EQ(fired, (std::vector<std::string>{
                       "qd.GeneralShown m=heg_a d=", "qd.GeneralRevealed m=heg_a d=",
                       "qd.GeneralShown m= d=heg_b", "qd.GeneralRevealed m= d=heg_b"}));
  const std::vector<Value> logs = logsOf(t.connection(2), "#RevealGeneral");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].get("arg"), Value("mainGeneral"));
  EXPECT_EQ(logs[1].get("arg2"), Value("heg_b"));
  EXPECT_EQ(received(t.connection(1), "LoseSkill").back(), Value::list({1, "reveal_skill&", true}));
}

TEST_F(HiddenHeroes, AHiddenSkillTaggedForTheOtherPlaceIsNotFaked) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    // "lonely" is a main general's skill: hidden as a deputy it is lost.
    deal(a, "heg_a", "heg_c");
    // "lonely" carries MainPlace and heg_c is the deputy, so it gets no fake copy. With no fake
    // skill to hold, the seat is not given the reveal skill either.
    a.hideGeneral(/*isDeputy=*/true);
    EXPECT_EQ(a.deputyGeneral(), "anjiang");
    EXPECT_FALSE(a.hasSkill("lonely"));
    EXPECT_EQ(fakeNames(a), std::vector<std::string>{});
    // The main general still decides the gender.
    EXPECT_EQ(a.gender(), Gender::Male);
  });
}

// A seat turns wild when its kingdom, itself included, would hold more than half of the seats.
// With 7 seats, 3 others make 4, which is over 3.5, while 2 others make 3 and it stays "wei". With
// 8 seats, 4 others make 5 and tip it, while 3 others make 4, exactly half, and do not.
TEST_F(HiddenHeroes, WildRule) {
  struct Case {
    int seats;
    int others;  // other players already of the kingdom
    // Either flag overrides the count: a living lord keeps the seat in "wei" even with 3 others of
    // 7, and the mark makes it wild with no others at all.
    bool lordAlive;
    bool wildMark;
    // A kingdom already settled is not worked out again: "wei" stays "wei" with 4 others of 8, and
    // "wild" stays "wild" with none.
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {7, 3, false, false, "unknown", "wild"}, {7, 2, false, false, "unknown", "wei"},
      {7, 3, true, false, "unknown", "wei"},   {8, 4, false, false, "unknown", "wild"},
      {8, 3, false, false, "unknown", "wei"},  {8, 0, false, true, "unknown", "wild"},
      {8, 4, false, false, "wei", "wei"},      {8, 0, false, false, "wild", "wild"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.seats << " seats, " << c.others << " others, " << c.before);
    QdTest t(options<HiddenRoom>(c.seats));
    play(t, [&](Room& room) {
      ServerPlayer& a = seat(room, 0);
      deal(a, "heg_a");
      a.setKingdom(c.before);
      room.setPlayerMark(a, "__heg_kingdom", "wei", CardViewer::everyone());
      if (c.wildMark) room.setPlayerMark(a, "__heg_wild", 1, CardViewer::everyone());
      for (int i = 1; i <= c.others; ++i) {
        ServerPlayer& p = seat(room, static_cast<size_t>(i));
        p.setKingdom("wei");
        // A dead one counts for the crowd, a living lord keeps it open.
        p.setDead(i == 1);
        // The dead one is the first of the others, so the living lord has to be the second, and a
        // case with a lord needs at least 2 others.
        if (c.lordAlive && i == 2) p.setGeneral("wei_lord");
      }
      a.hideGeneral();
      a.revealGeneral();
      EXPECT_EQ(a.kingdom(), c.after);
    });
  }
}

TEST_F(HiddenHeroes, ARevealDuringACardUseUnderThePhaseFiresRevealedAfterTheUse) {
  // The three classes are nested as phase, use and effect. Their functions are set inside the play
  // and cleared at its end, since they capture locals and the static classes outlive the test.
  static EventClass phaseKlass("GameEvent.RevealPhase", &executor::Phase());
  static EventClass useKlass("GameEvent.RevealUse", &executor::UseCard());
  static EventClass effectKlass("GameEvent.RevealEffect", &executor::CardEffect());
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = seat(room, 0);
    deal(a, "heg_a");
    a.hideGeneral();
    fired.clear();
    // The reveal happens two events below the phase.
    effectKlass.main_func = [&](GameEvent&) {
      // GeneralShown comes at once, ahead of "effect over". GeneralRevealed waits until the event
      // directly under the phase, here the use, has finished, and so falls between "use over" and
      // "phase goes on".
      a.revealGeneral();
      fired.push_back("effect over");
      return Value();
    };
    useKlass.main_func = [&](GameEvent& e) {
      effectKlass.create(e.logic()).exec();
      fired.push_back("use over");
      return Value();
    };
    phaseKlass.main_func = [&](GameEvent& e) {
      useKlass.create(e.logic()).exec();
      fired.push_back("phase goes on");
      return Value();
    };
    phaseKlass.create(*room.logic).exec();
    for (EventClass* k : {&phaseKlass, &useKlass, &effectKlass}) k->main_func = nullptr;
  });
  EXPECT_EQ(fired,
            (std::vector<std::string>{"qd.GeneralShown m=heg_a d=", "effect over", "use over",
                                      "qd.GeneralRevealed m=heg_a d=", "phase goes on"}));
}

TEST_F(HiddenHeroes, RevealBySkillNamePicksTheSlotHoldingIt) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    ServerPlayer& a = hiddenPair(room);
    // "guard" belongs to heg_b, so the deputy slot opens and the main stays hidden. A name that
    // neither hidden general has changes nothing.
    a.revealBySkillName("guard");
    EXPECT_EQ(a.general(), "anjiang");
    EXPECT_EQ(a.deputyGeneral(), "heg_b");
    a.revealBySkillName("nobody");
    EXPECT_EQ(a.general(), "anjiang");
    // A hidden slot whose mark names no general is never revealed by name,
    // and reveals the fallback general when asked.
    room.board().setPlayerMarkForOwner(a, "__heg_general", "no_such_general");
    a.revealBySkillName("steady");
    EXPECT_EQ(a.general(), "anjiang");
    a.revealGeneral();
    EXPECT_EQ(a.general(), "blank_shibing");
  });
}

// What the skill-effect steps ask of the room before a hidden skill's
// effect: the slot holding the skill comes to light, everybody sees it, and
// a skill of a shown general or of nobody's reveals nothing.
TEST_F(HiddenHeroes, TheRoomRevealsTheSlotHoldingTheSkill) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    watch(room);
    ServerPlayer& a = hiddenPair(room);
    RoomActions& actions = room;
    actions.seats().revealBySkillName(a, "guard");
    EXPECT_EQ(a.general(), "anjiang") << "the main stays hidden";
    EXPECT_EQ(a.deputyGeneral(), "heg_b");
    // The deputy is shown by now, so asking for its skill again does nothing, and "lonely" is held
    // by neither general. `fired` has no entry for these two calls.
    actions.seats().revealBySkillName(a, "guard");
    actions.seats().revealBySkillName(a, "lonely");
    EXPECT_EQ(a.general(), "anjiang");
    actions.seats().revealBySkillName(a, "steady");
    EXPECT_EQ(a.general(), "heg_a");
  });
  std::vector<Value> shown;
  for (const Value& v : received(t.connection(2), "PropertyUpdate"))
    if (v.at(1) == Value("general") || v.at(1) == Value("deputyGeneral")) shown.push_back(v.at(2));
  EXPECT_EQ(shown, (std::vector<Value>{Value("anjiang"), Value("anjiang"), Value("heg_b"),
                                       Value("heg_a")}));
  EXPECT_EQ(fired, (std::vector<std::string>{
                       "qd.GeneralHidden heg_a", "qd.GeneralHidden heg_b",
                       "qd.GeneralShown m= d=heg_b", "qd.GeneralRevealed m= d=heg_b",
                       "qd.GeneralShown m=heg_a d=", "qd.GeneralRevealed m=heg_a d="}));
}

TEST_F(HiddenHeroes, PrelightAndThePrelightMessage) {
  QdTest t(options<HiddenRoom>(2));
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    ServerPlayer& b = seat(room, 1);
    deal(a, "heg_a");
    a.hideGeneral();
    const ServerRoomBase::Callback* prelight = room.findCallback("prelight");
    ASSERT_NE(prelight, nullptr);
    // B naming A's fake skill, or a name of nothing: nothing changes.
    for (const std::vector<std::string>& fields :
         {std::vector<std::string>{"2", "prelight", "swift", "true"},
          std::vector<std::string>{"1", "prelight", "no_such_skill", "true"},
          std::vector<std::string>{"1", "prelight"}}) {
      (*prelight)(room, std::stoll(fields[0]), fields);
    }
    // Both seats are looked at: a refused message must change neither the seat that holds the
    // skill nor the one that named it. The list of two fields has no skill to read and must be
    // turned away too.
    EXPECT_FALSE(a.isPrelighted(*engine.skills["swift"]));
    EXPECT_FALSE(b.isPrelighted(*engine.skills["swift"]));
    EXPECT_TRUE(received(t.connection(1), "PrelightSkill").empty());

    const std::vector<std::string> on{"1", "prelight", "swift", "true"};
    (*prelight)(room, 1, on);
    (*prelight)(room, 1, on);
    // Two switches on and one off leave the skill prelit, with a single entry in the list.
    const std::vector<std::string> off{"1", "prelight", "swift", "false"};
    (*prelight)(room, 1, off);
    EXPECT_TRUE(a.isPrelighted(*engine.skills["swift"]));
    EXPECT_EQ(
        std::count(a.prelighted_skills.begin(), a.prelighted_skills.end(), engine.skills["swift"]),
        1);
    // A held skill that is not yet the seat's own is attached once.
    EXPECT_EQ(a._prelighted_skills, std::vector<const Skill*>{engine.skills["swift"]});
  });
  // Each accepted message is answered, the repeated one too, which makes three notices. The three
  // refused ones brought none.
  EXPECT_EQ(received(t.connection(1), "PrelightSkill"),
            (std::vector<Value>{Value::list({"swift", true}), Value::list({"swift", true}),
                                Value::list({"swift", false})}));
  EXPECT_TRUE(received(t.connection(2), "PrelightSkill").empty());
}

TEST_F(HiddenHeroes, ReconnectSendsFakeSkillsPrelitThenStatusSkills) {
  QdTest t(options<HiddenRoom>(2));
  DistanceFixture near("near_status");
  DistanceFixture far("far_status");
  play(t, [&](Room& room) {
    ServerPlayer& a = seat(room, 0);
    a.addFakeSkill("steady");
    a.addFakeSkill("swift");
    a.prelightSkill(*engine.skills["steady"], true);
    room.addStatusSkill(&near);
    room.addStatusSkill(&far);
    // The steps above may already have sent messages of the same kinds, so the records are emptied
    // and the lists below hold what reconnect() sends.
    for (FakeServerPlayer* c : t.nativeRoom().players()) c->clearRecords();
    a.reconnect();
    // The prelit state follows its own skill directly: steady is added, then lit, and swift comes
    // next. Sent earlier, it would name a skill the client had not been given yet. Status skills
    // come last, in the order they were added to the room.
    const std::vector<std::string> order =
        commandsOf(t.connection(1), {"Reconnect", "AddSkill", "PrelightSkill", "AddStatusSkill"});
    EXPECT_EQ(order, (std::vector<std::string>{"Reconnect", "AddSkill", "PrelightSkill", "AddSkill",
                                               "AddStatusSkill", "AddStatusSkill"}));
    EXPECT_EQ(received(t.connection(1), "AddStatusSkill"),
              (std::vector<Value>{Value::list({"near_status"}), Value::list({"far_status"})}));
    EXPECT_TRUE(received(t.connection(2), "AddSkill").empty());
  });
}

}  // namespace
}  // namespace qd::testing
