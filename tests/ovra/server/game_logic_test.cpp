// The card game's logic: the start of a game (roles, seats, generals, hit
// points, the hidden draw pile, skills), the check of general replies, and
// the history queries over damage and moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/event_class.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

// Stops after the start: no initial deal and no rounds.
class StartOnly : public CardGameLogic {
 public:
  StartOnly(Room& room, std::function<void(StartOnly&)> after)
      : CardGameLogic(room), after_(std::move(after)) {}
  // GamePrepared fires with no target, then `after` runs, if one was given, while the room is
  // still live. Returning ends the play, so checks on players belong in `after`, and what a test
  // needs later is copied out to its own variables.
  void action() override {
    trigger(GamePrepared(), nullptr);
    if (after_) after_(*this);
  }

 private:
  std::function<void(StartOnly&)> after_;
};

// A skill whose skeleton carries the tag, when one is given.
class NamedSkill : public Skill {
 public:
  explicit NamedSkill(std::string name, std::optional<std::string_view> tag = std::nullopt)
      : Skill(name), skel_(std::move(name)) {
    if (tag) skel_.addTag(*tag);
    // The pointer leads into this same object, so a NamedSkill must stay where it was built: a
    // copy would still point at the first one's skeleton.
    skeleton = &skel_;
  }

 private:
  SkillSkeleton skel_;
};

// Thirty generals of 4 hp (three offered to each seat at least), and three
// hidden ones of the shapes the hit-point rules care about.
class LogicTest : public RoomSceneTest {
 protected:
  LogicTest() {
    mode = std::make_unique<GameMode>("aaa_role_mode", 1, 12);
    engine.addGameMode(*mode);
    // Installed while no room is current, as a host installs between games.
    RoomInstanceGuard noRoom(nullptr);
    installAfterStartUp(engine, [&](EngineBase& e) {
      pkg = std::make_unique<Package>("logic_generals");
      // The largest start below has 8 seats with 3 names each, 24 together, so 30 are enough even
      // when no name is offered twice.
      for (int i = 1; i <= 30; ++i) General::create(*pkg, "g" + std::to_string(i), "wei", 4);
      // hp3 and hp4 are used as a pair. Their hit points add up to 7, an odd sum that shows the
      // rounding, and their shields to 6, one above the cap of 5.
      General& three = General::create(*pkg, "hp3", "wei", 3);
      three.hidden = true;
      three.shield = 3;
      General& four = General::create(*pkg, "hp4", "wei", 4);
      four.hidden = true;
      four.shield = 3;
      General& fixed = General::create(*pkg, "fix3", "wei", 5);
      fixed.hidden = true;
      fixed.fixMaxHp = 3;
      // The default general of a bot joining during the game.
      General::create(*pkg, "blank_shibing", "qun", 3).hidden = true;
      pkg->install(e);
    });
  }
  Value settings(int generalNum = 3, bool deputy = false) {
    return Value::map({{"gameMode", "aaa_role_mode"},
                       {"generalNum", generalNum},
                       {"enableDeputy", deputy},
                       {"generalTimeout", 10},
                       // Only the generals of 4 hp are dealt.
                       {"disabledPack", Value::list({"heroes"})}});
  }
  // Plays a start of the room's own logic; `after` runs at its end.
  void start(QdTest& t, std::function<void(StartOnly&)> after) {
    t.room().logic_klass = [after](ServerRoomBase& r) -> std::unique_ptr<GameLogic> {
      return std::make_unique<StartOnly>(dynamic_cast<Room&>(r), after);
    };
    t.runInRoom([](ServerRoomBase&) {});
    // A failed ASSERT returns from this helper alone, and the calling test goes on. A test that
    // reads results after start() must therefore cope with a callback that did not run to its end.
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
    audit.reset();
  }
  static std::vector<Value> requestsOf(QdTest& t, int seatId, std::string_view command) {
    std::vector<Value> out;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) {
        std::optional<Value> v = decodeCbor(r.data);
        out.push_back(v ? *v : Value());
      }
    return out;
  }

  std::unique_ptr<GameMode> mode;
  std::unique_ptr<Package> pkg;
};

using LogicStart = LogicTest;
using LogicHistory = LogicTest;

// The lord's extra point begins above 4 seats, so 4 and 5 stand on the two sides of the edge. With
// generals of 4 hp the lord has 4 at 4 seats, and 4 + 1 = 5 at 5 and at 8, while the others stay
// at 4.
TEST_F(LogicStart, HitPointsOfTheLordBySeats) {
  for (int seats : {4, 5, 8}) {
    SCOPED_TRACE(seats);
    QdTest t(options<>(seats, settings()));
    // These stay empty if the callback stops early, and an empty optional equals no number, so the
    // checks after start() then fail.
    std::optional<int> lordHp, lordMax;
    start(t, [&](StartOnly& logic) {
      Room& room = dynamic_cast<Room&>(logic.room());
      Player* lord = room.queries().getLord();
      ASSERT_NE(lord, nullptr);
      EXPECT_EQ(lord->seat(), 1);
      lordHp = lord->hp();
      lordMax = lord->maxHp();
      for (Player* p : room.cardPlayers()) {
        EXPECT_FALSE(p->general().empty());
        EXPECT_EQ(p->deputyGeneral(), "") << "no deputy without enableDeputy";
        if (p != lord) {
          EXPECT_EQ(p->hp(), 4);
        }
      }
    });
    EXPECT_EQ(lordHp, seats > 4 ? 5 : 4);
    EXPECT_EQ(lordMax, seats > 4 ? 5 : 4);
  }
}

TEST_F(LogicStart, GeneralPairsShieldsAndFixedMaximum) {
  QdTest t(options<>(8, settings()));
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    Player& lord = *room.queries().getLord();
    lord.setGeneral("hp3");
    lord.setDeputyGeneral("hp4");
    logic.broadcastGeneralForPlayer(lord);
    EXPECT_EQ(lord.hp(), 3 + 1) << "(3 + 4) / 2, plus the shown lord's one";
    EXPECT_EQ(lord.shield(), 5) << "3 + 3, at most 5";
    lord.setGeneral("fix3");
    // The deputy is emptied so that hp4 no longer counts towards a pair. With fix3 alone the usual
    // sum would be 5 + 1 = 6, and the fixed 3 replaces it together with the bonus.
    lord.setDeputyGeneral("");
    logic.broadcastGeneralForPlayer(lord);
    EXPECT_EQ(lord.maxHp(), 3) << "the fixed maximum wins over the lord's bonus";
    EXPECT_EQ(lord.hp(), 3);
  });
}

TEST_F(LogicStart, FiveSeatStart) {
  QdTest t(options<>(5, settings()));
  int64_t lordId = 0;
  size_t pileSize = 0;
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    ASSERT_NE(room.queries().getLord(), nullptr);
    EXPECT_EQ(room.queries().getLord(), room.cardPlayers().front());
    lordId = room.queries().getLord()->id();
    EXPECT_EQ(room.getBanner("InitialGeneral").size(), 5U);
    pileSize = room.cards().draw_pile().size();
    EXPECT_GT(pileSize, 10U);
  });
  // lordId is still 0 if the callback stopped before setting it, and the loops below would then
  // not know which seat to pass over.
  ASSERT_NE(lordId, 0);
  EXPECT_EQ(last(t.connection(1), "SetCurrent"), Value::list({lordId}));
  for (int id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    if (id != lordId) {
      const std::vector<Value> asked = requestsOf(t, id, "AskForGeneral");
      ASSERT_EQ(asked.size(), 1U);
      ASSERT_EQ(asked[0].size(), 2U);
      EXPECT_EQ(asked[0].at(0).size(), 3U) << "generalNum offered";
      EXPECT_EQ(asked[0].at(1), Value(1));
    }
    // A client learns how many cards the pile holds but not which: the list is as long as the
    // server's pile and has -1 in place of each card id.
    const Value pile = last(t.connection(id), "PrepareDrawPile");
    ASSERT_TRUE(pile.isList());
    EXPECT_EQ(pile.size(), pileSize);
    for (const Value& v : pile.asList()) EXPECT_EQ(v, Value(-1));
    EXPECT_FALSE(logsOf(t.connection(id), "$GameStart").empty());
  }
  // Another seat's general is told once (at the broadcast), the owner's twice.
  for (int viewer = 1; viewer <= 5; ++viewer) {
    for (int owner = 1; owner <= 5; ++owner) {
      if (owner == lordId) continue;
      // An update is a list that begins with the player's id and the property's name. Unless seat
      // 3 is the lord, viewer 2 is expected to get one such update about owner 3, and viewer 3
      // gets two about itself. A second one at viewer 2 would break the rule above.
      int told = 0;
      for (const Value& v : received(t.connection(viewer), "PropertyUpdate"))
        if (v.at(0) == Value(int64_t{owner}) && v.at(1) == Value("general")) ++told;
      EXPECT_EQ(told, viewer == owner ? 2 : 1) << viewer << " sees " << owner;
    }
  }
}

TEST_F(LogicStart, ForgedGeneralRepliesTakeTheDefault) {
  QdTest t(options<>(2, settings()));
  // Which connection gets the lord's role is random: both hold a forged
  // reply (one general twice), and only the other seat is asked.
  for (int id : {1, 2}) QdTest::setNextReplies(t.connection(id), {Value::list({"g1", "g1"})});
  std::string chosen;
  int64_t otherId = 0;
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    Player* other = room.cardPlayers()[1];
    chosen = other->general();
    otherId = other->id();
  });
  ASSERT_NE(otherId, 0);
  const std::vector<Value> asked = requestsOf(t, static_cast<int>(otherId), "AskForGeneral");
  ASSERT_FALSE(asked.empty());
  const Value offer = asked.back().at(0);
  // g1 may itself be among the names offered, so the test asks whether the chosen general is in
  // the offer, not whether it differs from g1.
  bool wasOffered = false;
  for (const Value& v : offer.asList()) wasOffered = wasOffered || v == Value(chosen);
  EXPECT_TRUE(wasOffered) << chosen;
  const std::vector<std::string> warned = t.host().logsAt(LogLevel::Warning);
  EXPECT_TRUE(std::any_of(warned.begin(), warned.end(), [](const std::string& w) {
    return w.find("AskForGeneral") != std::string::npos;
  }));
}

TEST_F(LogicStart, SkillAttachment) {
  NamedSkill a("logic_a"), b("logic_b"), lordSkill("logic_lord", "Lord");
  for (Skill* s : std::initializer_list<Skill*>{&a, &b, &lordSkill}) engine.addSkill(s);
  QdTest t(options<>(4, settings()));
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    Player& lord = *room.queries().getLord();
    Player& other = *room.queries().getOtherPlayers(lord)[0];
    for (Player* p : {&lord, &other}) {
      // A leading minus bars a skill even when the plain name comes later in the list: "-logic_a"
      // stands before "logic_a" and still wins. logic_b has no such entry and is attached.
      room.setPlayerMark(
          *p, "ExtraAttachedSkills",
          Value::list({"-logic_a", "logic_b", "logic_a", "logic_lord", "no_such_skill"}), CardViewer::everyone());
      logic.attachGeneralSkillsToPlayer(*p);
      EXPECT_FALSE(p->hasSkill("logic_a"));
      EXPECT_TRUE(p->hasSkill("logic_b"));
    }
    EXPECT_FALSE(other.hasSkill("logic_lord")) << "a lord skill on another role";
    EXPECT_FALSE(lord.hasSkill("logic_lord")) << "outside the main mode role_mode";
  });
  const std::vector<std::string> critical = t.host().logsAt(LogLevel::Critical);
  EXPECT_TRUE(std::any_of(critical.begin(), critical.end(), [](const std::string& w) {
    return w == "Skill: no_such_skill doesn't exist!";
  }));
}

// Bots join during a round whose coming turn is the second seat's: one
// with the defaults after that seat, one with the seat alone at the front.
TEST_F(LogicStart, BotsJoiningDuringARound) {
  QdTest t(options<>(4, settings()));
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    const std::vector<Player*> seats(room.cardPlayers().begin(), room.cardPlayers().end());
    Player& owner = *seats[1];
    room.setCurrent(&owner);
    const size_t initialGenerals = room.getBanner("InitialGeneral").size();

    static EventClass roundKlass("GameEvent.LogicTestRound", &executor::Round());
    // The table holds the turns still to come. The first seat is absent, so a bot put before it
    // finds no place there, while one put before the fourth seat does.
    const RecordRef<RoundData> data = makeRecord<RoundData>(
        RoundDataSpec{.to = &owner, .turn_table = {&owner, seats[2], seats[3]}});
    ServerPlayer* late = nullptr;
    ServerPlayer* bare = nullptr;
    roundKlass.main_func = [&](GameEvent&) {
      // The argument is the seat that will follow the new one. `late` sits down between the third
      // and fourth seats, and `bare` before the first, where it takes seat number 1.
      late = &room.addNpc(*seats[3]);
      AddNpcParams seatOnly;
      // With the preparation skipped, this role is not put on the bot: the checks below find an
      // empty role and an empty general.
      seatOnly.role = "loyalist";
      seatOnly.skip_preparation = true;
      bare = &room.addNpc(*seats[0], seatOnly);
      return Value();
    };
    roundKlass.create(logic, ValueList{recordValue(data)}).exec();
    // The class is static and outlives this call, while main_func captures locals by reference, so
    // it has to be cleared before they go.
    roundKlass.main_func = nullptr;
    ASSERT_TRUE(late && bare);

    EXPECT_EQ(late->role(), "rebel");
    EXPECT_EQ(late->role_shown(), std::optional<bool>(false));
    EXPECT_EQ(late->general(), "blank_shibing");
    EXPECT_EQ(late->kingdom(), "qun");
    EXPECT_EQ(late->deputyGeneral(), "");
    EXPECT_EQ(late->hp(), 3);
    EXPECT_EQ(late->maxHp(), 3);
    EXPECT_TRUE(late->getCardIds().empty()) << "no initial hand";
    EXPECT_EQ(late->next(), seats[3]);
    EXPECT_EQ(bare->next(), seats[0]);
    EXPECT_EQ(bare->seat(), 1);
    EXPECT_EQ(bare->general(), "") << "the seat alone";
    EXPECT_EQ(bare->role(), "");
    EXPECT_EQ(room.alive_players().size(), 6U);

    // Only the first bot was prepared, and only it sits after the owner.
    const Value initial = room.getBanner("InitialGeneral");
    ASSERT_EQ(initial.size(), initialGenerals + 1);
    EXPECT_EQ(initial.at(initialGenerals).at(0), Value(late->id()));
    EXPECT_EQ(data->turn_table, (std::vector<Player*>{&owner, seats[2], late, seats[3]}));
  });
}

// A step inside a turn inside another turn breaks the turn: the inner turn
// ends at once, the outer one goes on.
TEST_F(LogicHistory, BreakTurnEndsTheNearestTurnOnly) {
  QdTest t(options<>(2, settings()));
  start(t, [&](StartOnly& logic) {
    Player& p = *dynamic_cast<Room&>(logic.room()).cardPlayers()[0];
    static EventClass turnKlass("GameEvent.LogicTestTurn", &executor::Turn());
    static EventClass stepKlass("GameEvent.LogicTestStep", &GameEvent::klass());
    auto turn = [&] {
      return &turnKlass.create(logic,
                               ValueList{recordValue(std::make_shared<TurnData>(&p, "game_rule"))});
    };
    std::vector<std::string> reached;
    GameEvent* outer = turn();
    GameEvent* inner = turn();
    // Both turns share this one function, so the event's address tells which is running. `outer`
    // runs `inner`, and `inner` runs the step.
    turnKlass.main_func = [&](GameEvent& e) {
      if (&e == outer) {
        inner->exec();
        reached.push_back("outer after inner");
      } else {
        stepKlass.create(logic).exec();
        reached.push_back("inner after step");
      }
      return Value();
    };
    stepKlass.main_func = [&](GameEvent&) {
      // breakTurn does not come back here. Control leaves the step and the inner turn together, so
      // neither "step after break" nor "inner after step" is noted, and it resumes in the outer
      // turn after inner->exec().
      logic.breakTurn();
      reached.push_back("step after break");
      return Value();
    };
    outer->exec();
    turnKlass.main_func = nullptr;
    stepKlass.main_func = nullptr;
    EXPECT_EQ(reached, std::vector<std::string>{"outer after inner"});
    EXPECT_TRUE(inner->killed());
    EXPECT_FALSE(outer->killed());
    EXPECT_FALSE(outer->interrupted());
  });
}

// The turn's first damage dealt is what the defaults ask for: not one
// dealt before the turn began.
TEST_F(LogicHistory, DefaultsGiveTheTurnsFirstDamage) {
  QdTest t(options<>(3, settings()));
  start(t, [&](StartOnly& logic) {
    Room& room = dynamic_cast<Room&>(logic.room());
    Player& a = *room.cardPlayers()[1];
    Player& b = *room.cardPlayers()[2];
    for (Player* p : room.cardPlayers()) p->setMaxHp(9), p->setHp(p->maxHp());
    auto hurt = [&](Player& to) {
      (void)room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &to}));
    };
    hurt(b);
    EXPECT_TRUE(logic.getActualDamageEvents().empty()) << "no turn is running";
    static EventClass turnKlass("GameEvent.LogicDamageTurn", &executor::Turn());
    std::vector<const Player*> found;
    turnKlass.main_func = [&](GameEvent&) {
      hurt(a);
      hurt(b);
      // With no arguments the query returns one event. Two were dealt in this turn, to a and then
      // to b, and the answer is the hit on a.
      for (GameEvent* e : logic.getActualDamageEvents())
        found.push_back(triggerData<DamageData>(e->data()).to);
      return Value();
    };
    turnKlass.create(logic, ValueList{recordValue(std::make_shared<TurnData>(&a, "game_rule"))})
        .exec();
    turnKlass.main_func = nullptr;
    EXPECT_EQ(found, std::vector<const Player*>{&a});
  });
}

// Damage A, during whose inflicted point damage B is started and dealt.
TEST_F(LogicHistory, DamageInTheOrderItWasDealt) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    for (Player* p : room.cardPlayers()) p->setMaxHp(5), p->setHp(p->maxHp());
    RecordRef<DamageData> inner;
    class Nest : public TriggerSkill {
     public:
      Nest(Room& room, Player& to, RecordRef<DamageData>& made)
          : TriggerSkill("nest_damage", DamageInflicted(), 1), room_(room), to_(to), made_(made) {}
      bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
        // Without the test of made_, the damage to b would start this skill again from inside
        // itself. The seat test lets it run for the damaged player's seat alone.
        return !made_ && target && &seat == target;
      }
      bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override {
        // made_ is set before damage() is called, so the nested damage finds it filled and
        // triggerable() refuses.
        made_ = makeRecord<DamageData>(DamageDataSpec{.to = &to_});
        (void)room_.hp().damage(made_);
        return false;
      }

     private:
      Room& room_;
      Player& to_;
      RecordRef<DamageData>& made_;
    } nest(room, b, inner);
    room.logic->addTriggerSkill(&nest);
    auto outer = makeRecord<DamageData>(DamageDataSpec{.to = &a});
    (void)room.hp().damage(outer);
    // A prevented damage is never returned.
    auto prevented = makeRecord<DamageData>(DamageDataSpec{.to = &b, .damage = 0});
    (void)room.hp().damage(prevented);
    ASSERT_TRUE(inner && outer->dealtRecorderId && inner->dealtRecorderId);
    // A began first, but B was dealt while A was still on its way. The recorder ids follow the
    // dealing, so B has the smaller one.
    EXPECT_LT(*inner->dealtRecorderId, *outer->dealtRecorderId);

    auto targets = [](const std::vector<GameEvent*>& events) {
      std::vector<std::string> out;
      for (GameEvent* e : events) {
        const Player* to = triggerData<DamageData>(e->data()).to;
        out.push_back(to ? std::to_string(to->id()) : "?");
      }
      return out;
    };
    const std::string A = std::to_string(a.id()), B = std::to_string(b.id());
    // Over the whole game the answer runs in the order of dealing, B before A. The next call, with
    // no scope and a final 1, gives the latest first, A before B.
    EXPECT_EQ(targets(actualDamageEvents(*room.logic, 2, {}, HistoryScope::Game)),
              (std::vector<std::string>{B, A}));
    EXPECT_EQ(targets(actualDamageEvents(*room.logic, 2, {}, std::nullopt, 1)),
              (std::vector<std::string>{A, B}));
    // The limit counts in the order of dealing: one event in game scope is B, the first dealt,
    // although A was the first started.
    EXPECT_EQ(targets(actualDamageEvents(*room.logic, 1, {}, HistoryScope::Game)),
              (std::vector<std::string>{B}));
    // A limit above the number of matches is allowed. Three damages were asked for, and the one of
    // 0 is left out, so 2 remain.
    EXPECT_EQ(actualDamageEvents(*room.logic, 5, {}, HistoryScope::Game).size(), 2U);
  });
}

TEST_F(LogicHistory, CardsNotMovedSinceAMove) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::DrawPile, {1, 2, 3});
    room.moveCardTo(std::vector<int>{1, 2, 3}, CardArea::PlayerHand, &a);
    // The id has to be read before the second move, while the newest recorded move is still the
    // one that gave the cards to the player.
    const int64_t firstMove = room.logic->event_recorder(executor::MoveCards()).back()->id();
    room.moveCardTo(std::vector<int>{2}, CardArea::DiscardPile);
    // Card 2 went on to the discard pile after that move and drops out. The move named by the id
    // does not count itself, or nothing would be left.
    EXPECT_EQ(cardsNotMovedSince(*room.logic, std::vector<int>{1, 2, 3}, firstMove),
              (std::vector<int>{1, 3}));
    EXPECT_EQ(cardsNotMovedSince(*room.logic, std::vector<int>{}, firstMove), std::vector<int>{});
  });
}

}  // namespace
}  // namespace qd::testing
