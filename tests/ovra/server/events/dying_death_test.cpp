// Tests of dying, death and revival in a played room of five: the savers'
// order, a rescue rule of the test's own at the rescue points, the death's
// role reveal and its points, game over at the judge point, and revival.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/events/hp_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// Each call of play builds a fresh room of five, runs one scene in it and returns an Outcome made
// of copied values, so the tests can compare results after the room is gone.
class DyingDeath : public RoomTest {
 protected:
  using Reaction = std::function<void(Room&, PlayerBase* target, Value& data)>;
  struct Scene {
    // Seat 3 has the turn; seat 5 loses hp down to `hp` - 1 unless the
    // scene acts itself.
    int hp = 1;
    // When set, this replaces the default loss of 1 hp. The span is indexed from 0, so p[4] is the
    // player of seat 5, who still starts with `hp` points.
    std::function<void(Room&, std::span<Player* const>)> act{};
    // Points are matched by the address of their event class. If two entries name the same point,
    // the later one wins, since play overwrites the reaction on each match.
    std::vector<std::pair<const TriggerEventClass*, Reaction>> reactions{};
  };
  struct Outcome {
    Texts trace;
    Texts logs;
    Texts properties;  // "property@id" of the PropertyUpdates, in order
    // The last log whose type starts with "#KillPlayer", which also takes in
    // "#KillPlayerWithNoKiller". It keeps its default value when nobody was killed.
    Value killLog{};
    std::vector<int> hp;
    std::vector<bool> dead, dying;
    // Ids in the order of the room's own living list, which the revival test relies on.
    std::vector<int64_t> alive;
    // The died flag of seat 5's connection. It is kept apart from the player's dead(), and the two
    // differ for a resting victim.
    bool died5 = false;
  };

  Outcome play(const Scene& scene) {
    QdTest t({.seats = 5,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<ChainRoom>(native); }});
    Outcome out;
    // The hooks are built before the room is at hand, so they capture this pointer by reference.
    // It is set as the first step in the room, before the hooks are registered, so a reaction
    // finds it filled.
    Room* current = nullptr;
    const TriggerEventClass* const kPoints[] = {&EnterDying(),
                                                &AskForPeaches(),
                                                &AskForPeachesDone(),
                                                &AfterDying(),
                                                &BeforeGameOverJudge(),
                                                &GameOverJudge(),
                                                &Death(),
                                                &BuryVictim(),
                                                &Deathed(),
                                                &AfterPlayerRevived(),
                                                &qd::Damage(),
                                                &Damaged()};
    // The room is handed raw pointers to these hooks, so the vector has to keep them alive for as
    // long as the scene runs.
    std::vector<std::unique_ptr<PointHook>> hooks;
    for (const TriggerEventClass* point : kPoints) {
      // Left empty for a point without a reaction; the hook then just notes the firing.
      PointHook::Reaction react;
      for (const auto& [at, r] : scene.reactions)
        if (at == point)
          react = [r = r, &current](PlayerBase* target, Value& data) { r(*current, target, data); };
      hooks.push_back(std::make_unique<PointHook>(*point, out.trace, true, react));
    }
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      current = &room;
      const auto players = room.cardPlayers();
      // Seats run from 1 to 5 and the next links close into a ring: for i = 4, (4 + 1) % 5 is 0,
      // so seat 5 is followed by seat 1.
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
        players[i]->setMaxHp(4), players[i]->setHp(players[i]->maxHp());
        players[i]->setRole("rebel");
      }
      // Index 2 is seat 3, the seat from which the savers are asked.
      room.setCurrent(players[2]);
      room.recomputeAlivePlayers();
      players[4]->setHp(scene.hp);
      // The hooks go in after the set-up, so the trace starts with the scene itself.
      for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
      // Drops what was sent during the set-up, so that the logs and properties read below belong
      // to the scene.
      t.connection(1).clearRecords();
      if (scene.act) {
        scene.act(room, players);
      } else {
        (void)room.hp().loseHp(*players[4], 1);
      }
      // The state is read while still in the room. In the scene that calls gameOver this part is
      // not reached: the vectors stay empty and just the trace, which the hooks write directly,
      // can be checked.
      for (Player* p : players) {
        out.hp.push_back(p->hp());
        out.dead.push_back(p->dead());
        out.dying.push_back(p->dying());
      }
      for (PlayerBase* p : room.alive_players()) out.alive.push_back(p->id());
      out.died5 = t.connection(5).died();
      // The packets are taken as seat 1 received them, so for seat 5's dying and death they show
      // what another player is told.
      for (const auto& packet : t.connection(1).notifications()) {
        std::optional<Value> v = decodeCbor(packet.data);
        if (!v) continue;
        if (packet.command == "GameLog") {
          out.logs.push_back(v->get("type").textOr(""));
          if (v->get("type").textOr("").starts_with("#KillPlayer")) out.killLog = *v;
        }
        // The payload is a list with the player's id first and the property's name second; an id
        // of 5 with "dead" becomes "dead@5". The new value is not noted, so tests read the flags
        // from the players.
        if (packet.command == "PropertyUpdate" && v->isList() && v->asList().size() > 1)
          out.properties.push_back(v->asList()[1].textOr("") + "@" +
                                   std::to_string(v->asList()[0].asInt()));
      }
    });
    return out;
  }
  // Keeps the order and any repeats of the trace. The prefix "qd.AskForPeaches@" needs its "@":
  // without it "qd.AskForPeachesDone@5" would match too.
  static Texts only(const Texts& trace, std::string_view prefix) {
    Texts out;
    for (const std::string& s : trace)
      if (s.starts_with(prefix)) out.push_back(s);
    return out;
  }
  static bool has(const Texts& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }
  // The test's rescue rule: kill the unsaved dying player once nobody saved
  // him, with the damage's source as killer.
  static void killUnsaved(Room& room, PlayerBase*, Value& data) {
    // Meant for AskForPeachesDone, where the asking is over. A player healed to 1 or more, or one
    // with ignoreDeath set, is spared. Dying from plain hp loss has no damage record, so the
    // killer is then null.
    DyingData& d = triggerData<DyingData>(data);
    if (d.who->hp() < 1 && !d.ignoreDeath)
      room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{
          .who = d.who, .killer = d.damage ? d.damage->from : nullptr, .damage = d.damage}));
  }
};

// Seat 5 goes from hp 1 to 0 and starts dying. The asking starts at the turn's owner and wraps
// around the ring, and the dying player is asked in his own place, third.
TEST_F(DyingDeath, SaversInActionOrderFromTheCurrentPlayer) {
  const Outcome out = play({});
  EXPECT_EQ(only(out.trace, "qd.AskForPeaches@"),
            (Texts{"qd.AskForPeaches@3", "qd.AskForPeaches@4", "qd.AskForPeaches@5",
                   "qd.AskForPeaches@1", "qd.AskForPeaches@2"}));
  // This point is about the dying player and fires once, while AskForPeaches names the seat being
  // asked.
  EXPECT_EQ(only(out.trace, "qd.AskForPeachesDone"), Texts{"qd.AskForPeachesDone@5"});
  // No rule kills: the player lives at hp 0 and loses the flag.
  EXPECT_EQ(out.hp[4], 0);
  EXPECT_FALSE(out.dead[4]);
  EXPECT_FALSE(out.dying[4]);
  // The last point noted is the end of dying, so none of the death points fired after it.
  EXPECT_EQ(out.trace.back(), "qd.AfterDying@5");
  EXPECT_TRUE(has(out.logs, "#EnterDying"));
}

// Breaking the event at its first point skips the asking, but the dying flag must still be taken
// back, or the player would stay marked as dying for the rest of the game.
TEST_F(DyingDeath, ABrokenOffDyingStillClearsTheFlag) {
  const Outcome out = play({.reactions = {{&EnterDying(), [](Room& room, PlayerBase*, Value&) {
                                             room.logic->breakEvent();
                                           }}}});
  // Without the "@" the prefix covers AskForPeachesDone as well, so neither point fired.
  EXPECT_TRUE(only(out.trace, "qd.AskForPeaches").empty());
  EXPECT_FALSE(has(out.trace, "qd.AfterDying@5")) << "refresh steps only";
  EXPECT_FALSE(out.dying[4]);
  EXPECT_TRUE(has(out.properties, "dying@5"));
}

TEST_F(DyingDeath, TheEventStackReadsInTextForms) {
  Texts stack;
  // Walks from the running event outwards. The loop stops at the event that has no parent, so the
  // outermost one is left out of the list.
  play({.reactions = {{&EnterDying(), [&](Room& room, PlayerBase*, Value&) {
                         for (GameEvent* e = room.logic->getCurrentEvent(); e && e->parent();
                              e = e->parent())
                           stack.push_back(e->toString().substr(0, e->toString().rfind('#')));
                       }}}});
  // Innermost first: the dying runs inside the hp change, which runs inside the hp loss. The text
  // is cut at its last "#", and the spaces before it belong to the expected strings.
  EXPECT_EQ(stack, (Texts{"<Dying <Player 5> <= nil ", "<ChangeHp -1 : <Player 5> <= loseHp  ",
                          "<LoseHp 1 : <Player 5> "}));
}

TEST_F(DyingDeath, TheRescueEndsOnceTheDyingPlayerIsSaved) {
  // Heals 1 point, with no check of its own whether that is enough to save the player.
  auto heal = [](Room& room, PlayerBase*, Value& data) {
    Player* who = triggerData<DyingData>(data).who;
    (void)room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{.who = who, .num = 1}));
  };
  // Hp -1: the first saver recovers twice.
  const Outcome twice =
      play({.act = [](Room& room, std::span<Player* const> p) { (void)room.hp().loseHp(*p[4], 2); },
            .reactions = {{&AskForPeaches(), [heal](Room& r, PlayerBase* t, Value& d) {
                             // The loss of 2 takes hp from 1 to -1. The first heal gives 0, which
                             // is still dying; the second gives 1, which ends the rescue, so seats
                             // 4, 5, 1 and 2 are not asked.
                             heal(r, t, d);
                             heal(r, t, d);
                           }}}});
  EXPECT_EQ(only(twice.trace, "qd.AskForPeaches@"), Texts{"qd.AskForPeaches@3"});
  EXPECT_EQ(twice.hp[4], 1);
  EXPECT_FALSE(twice.dying[4]);
  EXPECT_TRUE(has(twice.trace, "qd.AskForPeachesDone@5"));

  // Saved at the first point: nobody is asked.
  const Outcome early = play({.reactions = {{&EnterDying(), heal}}});
  // One heal at EnterDying lifts hp from 0 to 1 before the asking starts. The event still runs on
  // to AfterDying.
  EXPECT_TRUE(only(early.trace, "qd.AskForPeaches").empty());
  EXPECT_EQ(early.trace.back(), "qd.AfterDying@5");
  EXPECT_EQ(early.hp[4], 1);
}

TEST_F(DyingDeath, DamageBelowOneStartsDyingInsideTheHpChange) {
  struct Case {
    const char* what;
    int hp, shield, amount;
    int hpAfter;
  };
  // The shield absorbs first: 3 damage against shield 1 leaves 2, so hp 2 falls to 0. Without a
  // shield hp 1 falls to -2; the value is not cut off at 0.
  const Case kCases[] = {{"hp 2, shield 1, damage 3", 2, 1, 3, 0}, {"hp 1, damage 3", 1, 0, 3, -2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Starts at a value the test cannot accept, so a scene that did not run would fail.
    int shieldAfter = -1;
    int logged = 0;
    const Outcome out = play({.act = [&](Room& room, std::span<Player* const> p) {
      p[4]->setHp(c.hp);
      p[4]->setShield(c.shield);
      auto damage =
          makeRecord<DamageData>(DamageDataSpec{.from = p[0], .to = p[4], .damage = c.amount});
      EXPECT_EQ(room.hp().damage(damage), std::optional<bool>(true));
      shieldAfter = p[4]->shield();
      // The record keeps the amount dealt, not the hp lost: in the first case it stays 3 although
      // just 2 hp went.
      logged = damage->damage;
    }});
    EXPECT_EQ(out.hp[4], c.hpAfter);
    EXPECT_EQ(shieldAfter, 0);
    EXPECT_EQ(logged, c.amount) << "the full amount";
    // Both positions must exist before they are compared, because a missing entry yields end(),
    // which says nothing about order. The dying is noted for seat 5, the damage for its source,
    // seat 1.
    const auto dying = std::find(out.trace.begin(), out.trace.end(), "qd.EnterDying@5");
    const auto dealt = std::find(out.trace.begin(), out.trace.end(), "qd.Damage@1");
    ASSERT_NE(dying, out.trace.end());
    ASSERT_NE(dealt, out.trace.end());
    EXPECT_LT(dying, dealt) << "dying runs inside the hp change";
  }
}

TEST_F(DyingDeath, AnUnsavedPlayerDiesWithTheRoleShown) {
  const Outcome out = play({.act =
                                [](Room& room, std::span<Player* const> p) {
                                  // Shield 1 takes one of the 2 damage and hp 1 falls to 0, which
                                  // is enough for killUnsaved to act once the asking is done.
                                  p[4]->setShield(1);
                                  (void)room.hp().damage(makeRecord<DamageData>(
                                      DamageDataSpec{.from = p[0], .to = p[4], .damage = 2}));
                                },
                            .reactions = {{&AskForPeachesDone(), killUnsaved}}});
  EXPECT_TRUE(out.dead[4]);
  EXPECT_TRUE(out.died5);
  EXPECT_EQ(out.alive, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(out.killLog.get("type"), Value("#KillPlayer"));
  // The log's "to" holds the killer, here seat 1, passed on from the damage record.
  EXPECT_EQ(out.killLog.get("to"), Value::list({Value(int64_t{1})}));
  EXPECT_EQ(out.killLog.get("arg"), Value("rebel"));
  const Texts deathPoints = {"qd.BeforeGameOverJudge@5", "qd.GameOverJudge@5", "qd.Death@5",
                             "qd.BuryVictim@5", "qd.Deathed@5"};
  Texts seen;
  // Picks the death points out in the order they fired; a repeated or misplaced one would make the
  // lists differ.
  for (const std::string& s : out.trace)
    if (std::find(deathPoints.begin(), deathPoints.end(), s) != deathPoints.end())
      seen.push_back(s);
  EXPECT_EQ(seen, deathPoints);
  // "role_shown" before "dead"; the shield goes without a shield event.
  const auto shown = std::find(out.properties.begin(), out.properties.end(), "role_shown@5");
  const auto dead = std::find(out.properties.begin(), out.properties.end(), "dead@5");
  ASSERT_NE(shown, out.properties.end());
  EXPECT_LT(shown, dead);
  EXPECT_FALSE(out.dying[4]);
}

TEST_F(DyingDeath, HiddenRolesRestingVictimsAndGameOver) {
  // Builds a scene action from the record's fields. The victim is filled in later, inside the
  // room, because the players do not exist when the lambda is made.
  auto kill = [](DeathDataSpec fields, int rest = 0) {
    return [fields, rest](Room& room, std::span<Player* const> p) {
      DeathDataSpec s = fields;
      s.who = p[4];
      p[4]->setRest(rest);
      room.hp().killPlayer(makeRecord<DeathData>(s));
    };
  };
  // Killed directly, without damage or killer, so the log takes its form without a killer. The
  // hidden role is neither sent as a property nor named in the log.
  const Outcome hidden = play({.act = kill({.hideRole = true})});
  EXPECT_EQ(hidden.killLog.get("type"), Value("#KillPlayerWithNoKiller"));
  EXPECT_EQ(hidden.killLog.get("arg"), Value("unknown"));
  EXPECT_FALSE(has(hidden.properties, "role_shown@5"));
  EXPECT_TRUE(hidden.died5);

  // A rest count of 1 hides the role just as hideRole does, though that field keeps its default
  // here.
  const Outcome resting = play({.act = kill({}, 1)});
  EXPECT_EQ(resting.killLog.get("arg"), Value("unknown"));
  EXPECT_FALSE(has(resting.properties, "role_shown@5"));
  EXPECT_FALSE(resting.died5) << "a resting victim keeps the seat's died flag unset";
  EXPECT_TRUE(resting.dead[4]);

  const Outcome over =
      play({.act = kill({}), .reactions = {{&GameOverJudge(), [](Room& room, PlayerBase*, Value&) {
                                              room.gameOver("");
                                            }}}});
  EXPECT_TRUE(has(over.trace, "qd.GameOverJudge@5"));
  EXPECT_FALSE(has(over.trace, "qd.Death@5")) << "game over does not come back";
}

TEST_F(DyingDeath, MaxHpZeroKillsAndRevivalBringsBack) {
  std::optional<bool> result;
  const Outcome out = play({.act = [&](Room& room, std::span<Player* const> p) {
    // Max hp goes from 4 to 0, which kills at once. The call reports false even though the change
    // led to a death.
    result = room.hp().changeMaxHp(*p[4], -4);
    EXPECT_TRUE(p[4]->dead());
    // Revival sets hp to max hp, which is 0 here, and still makes the player alive. The later +3
    // gives max hp 3, so the second revival brings him back with 3.
    room.hp().revivePlayer(*p[4], /*sendLog=*/false);
    EXPECT_FALSE(p[4]->dead());
    EXPECT_EQ(p[4]->hp(), 0) << "max hp is 0";
    (void)room.hp().changeMaxHp(*p[4], 3);
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = p[4]}));
    room.hp().revivePlayer(*p[4]);
    room.hp().revivePlayer(*p[3]);  // alive: nothing happens
  }});
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_EQ(out.killLog.get("type"), Value("#KillPlayerWithNoKiller"));
  EXPECT_EQ(out.hp[4], 3) << "revived with max hp";
  EXPECT_FALSE(out.dead[4]);
  EXPECT_FALSE(out.died5);
  EXPECT_EQ(out.alive.back(), 5) << "back at the end of the living list";
  // Two revivals happen but one is silent, so a single log is expected. The point below fires for
  // both, and not for seat 4, who was alive.
  EXPECT_EQ(std::count(out.logs.begin(), out.logs.end(), "#Revive"), 1);
  EXPECT_EQ(only(out.trace, "qd.AfterPlayerRevived"),
            (Texts{"qd.AfterPlayerRevived@5", "qd.AfterPlayerRevived@5"}));
}

}  // namespace
}  // namespace qd::testing
