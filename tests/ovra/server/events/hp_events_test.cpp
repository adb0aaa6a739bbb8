// Tests of the hp executors in a played room: the results of hp loss,
// recovery, max hp and shield changes at their boundaries, preventions at
// their "before" points, and what the clients are told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/skill.h"
#include "framework/server/log_message.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/events/hp_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using HpEvents = RoomTest;

// Stands in for the room where a record just needs somewhere to send its logs, so the record's own
// arithmetic can be tested without a game.
class RecordingLogs : public RoomActionsDouble {
 public:
  void sendLog(const LogMessage& log) override { logs.push_back(log); }
  std::vector<LogMessage> logs;
};

// The defaults leave space both ways: hp 3 of 4 can rise by 1 and fall without reaching 0, so no
// dying mixes into the results.
struct HpScene {
  int hp = 3, maxHp = 4, shield = 0;
  // The action on seat 1's player.
  std::function<std::optional<bool>(Room&, Player&)> act;
  // Reactions at points, by point.
  std::vector<std::pair<const TriggerEventClass*, std::function<void(Value&)>>> reactions{};
};

struct HpOutcome {
  // Three outcomes are told apart: true for a change carried out, false for a request refused
  // before its first point, such as a loss of 0, and no value when it was prevented or there was
  // nothing to heal.
  std::optional<bool> result;
  int hp = 0, maxHp = 0, shield = 0;
  // Points are noted without the player's id, since the scenes act on seat 1 alone.
  Texts points, logs, logEvents;
  // Whether seat 2, who is not the one changed, was sent an update of "hp".
  bool hpBroadcast = false;
};

// Plays the scene in a room of two and reports what came of it.
HpOutcome play(const HpScene& scene) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  HpOutcome out;
  // Both the "before" and "after" points are hooked, so a name absent from the trace means that
  // point did not fire.
  const TriggerEventClass* const kPoints[] = {
      &BeforeHpChanged(),     &HpChanged(),    &PreHpLost(),          &HpLost(),
      &PreHpRecover(),        &HpRecover(),    &BeforeMaxHpChanged(), &MaxHpChanged(),
      &BeforeShieldChanged(), &ShieldChanged()};
  std::vector<std::unique_ptr<PointHook>> hooks;
  for (const TriggerEventClass* point : kPoints) {
    std::function<void(Value&)> react;
    // The last entry for a point wins. A point without one keeps an empty function and is just
    // noted.
    for (const auto& [at, r] : scene.reactions)
      if (at == point) react = r;
    hooks.push_back(std::make_unique<PointHook>(*point, out.points, react));
  }
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.setCurrent(players[0]);
    Player& who = *players[0];
    // Set directly on the player, so a scene may start with hp 5 of max hp 4, a state the recovery
    // case needs.
    who.setHp(scene.hp);
    who.setMaxHp(scene.maxHp);
    who.setShield(scene.shield);
    for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
    // Cleared after the set-up, so that the logs compared in the table come from the action alone.
    t.connection(1).clearRecords();
    out.result = scene.act(room, who);
    out.hp = who.hp();
    out.maxHp = who.maxHp();
    out.shield = who.shield();
    // Read here: the game's end adds its own log.
    out.logs = received(t.connection(1), "GameLog");
    out.logEvents = received(t.connection(1), "LogEvent");
  });
  // Seat 2's packets are read after the run and were not cleared. The max hp case below expects no
  // hp update among them, so the set-up must not send one.
  for (const auto& packet : t.connection(2).notifications()) {
    if (packet.command != "PropertyUpdate") continue;
    std::optional<Value> v = decodeCbor(packet.data);
    // The payload lists the player's id, then the property's name; the size is checked before the
    // second item is read.
    if (v && v->isList() && v->asList().size() > 1 && v->asList()[1] == Value("hp"))
      out.hpBroadcast = true;
  }
  return out;
}

// One reaction serves the different "before" points: recordOf gives null for a record of another
// type, so just the branch for the actual record acts.
void prevent(Value& data) {
  if (auto* d = recordOf<HpChangedData>(data)) d->prevented = true;
  if (auto* d = recordOf<HpLostData>(data)) d->preventHpLost();
  if (auto* d = recordOf<RecoverData>(data)) d->preventRecover();
  if (auto* d = recordOf<MaxHpChangedData>(data)) d->preventMaxHpChange();
  if (auto* d = recordOf<ShieldChangedData>(data)) d->preventShieldChange();
}

// Recovery without a source or skill; the cases vary nothing but the amount.
std::optional<bool> recoverBy(Room& room, Player& who, int num) {
  return room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{.who = &who, .num = num}));
}

TEST_F(HpEvents, ResultsAtTheBoundaries) {
  struct Case {
    const char* what;
    HpScene scene;
    std::optional<bool> result;
    int hp, maxHp, shield;
    Texts points;
    Texts logs;
  };
  // The hp change is nested in the recovery, so its two points stand between the recovery's first
  // and last.
  const Texts kHealed = {"qd.PreHpRecover", "qd.BeforeHpChanged", "qd.HpChanged", "qd.HpRecover"};
  // Expected values follow the order of Case: result, hp, max hp, shield, points, logs. Worked
  // limits: hp 2 + 5 is 7 and stops at max hp 4; max hp 4 - 2 is 2 and pulls hp 3 down to 2;
  // shield 4 + 3 is 7 and stops at 5.
  const Case kCases[] = {
      {"recovery of 1",
       {.act = [](Room& r, Player& p) { return recoverBy(r, p, 1); }},
       true,
       4,
       4,
       0,
       kHealed,
       {"#HealHP", "#ShowHPAndMaxHP"}},
      {"recovery capped at max hp",
       {.hp = 2, .act = [](Room& r, Player& p) { return recoverBy(r, p, 5); }},
       true,
       4,
       4,
       0,
       kHealed,
       {"#HealHP", "#ShowHPAndMaxHP"}},
      {"recovery at full hp: the point fires, no value",
       {.hp = 4, .act = [](Room& r, Player& p) { return recoverBy(r, p, 1); }},
       std::nullopt,
       4,
       4,
       0,
       {"qd.PreHpRecover"},
       {}},
      {"hp above max hp: not run",
       {.hp = 5, .act = [](Room& r, Player& p) { return recoverBy(r, p, 1); }},
       std::nullopt,
       5,
       4,
       0,
       {},
       {}},
      {"hp loss of 2",
       {.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 2, "test_skill"); }},
       true,
       1,
       4,
       0,
       {"qd.PreHpLost", "qd.BeforeHpChanged", "qd.HpChanged", "qd.HpLost"},
       {"#LoseHP", "#ShowHPAndMaxHP"}},
      {"hp loss of 0: false before any point",
       {.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 0); }},
       false,
       3,
       4,
       0,
       {},
       {}},
      {"hp loss prevented at its first point",
       {.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 1); },
        .reactions = {{&PreHpLost(), prevent}}},
       std::nullopt,
       3,
       4,
       0,
       {"qd.PreHpLost"},
       {}},
      {"hp change prevented",
       {.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 1); },
        .reactions = {{&BeforeHpChanged(), prevent}}},
       std::nullopt,
       3,
       4,
       0,
       {"qd.PreHpLost", "qd.BeforeHpChanged"},
       {}},
      {"hp change of 0",
       {.act = [](Room& r, Player& p) { return r.hp().changeHp(p, 0); }},
       false,
       3,
       4,
       0,
       {},
       {}},
      {"max hp change of 0: prevented",
       {.act = [](Room& r, Player& p) { return r.hp().changeMaxHp(p, 0); }},
       std::nullopt,
       3,
       4,
       0,
       {"qd.BeforeMaxHpChanged"},
       {}},
      {"max hp below hp: hp follows without hp points",
       {.act = [](Room& r, Player& p) { return r.hp().changeMaxHp(p, -2); }},
       true,
       2,
       2,
       0,
       {"qd.BeforeMaxHpChanged", "qd.MaxHpChanged"},
       {"#LoseMaxHP", "#ShowHPAndMaxHP"}},
      {"max hp up",
       {.act = [](Room& r, Player& p) { return r.hp().changeMaxHp(p, 1); }},
       true,
       3,
       5,
       0,
       {"qd.BeforeMaxHpChanged", "qd.MaxHpChanged"},
       {"#HealMaxHP", "#ShowHPAndMaxHP"}},
      {"shield +3 at 4 of 5: +1",
       {.shield = 4, .act = [](Room& r, Player& p) { return r.hp().changeShield(p, 3); }},
       true,
       3,
       4,
       5,
       {"qd.BeforeShieldChanged", "qd.ShieldChanged"},
       {"#AddShield"}},
      {"shield -2 at 0: false, no point",
       {.act = [](Room& r, Player& p) { return r.hp().changeShield(p, -2); }},
       false,
       3,
       4,
       0,
       {},
       {}},
      {"shield prevented",
       {.shield = 2,
        .act = [](Room& r, Player& p) { return r.hp().changeShield(p, -1); },
        .reactions = {{&BeforeShieldChanged(), prevent}}},
       std::nullopt,
       3,
       4,
       2,
       {"qd.BeforeShieldChanged"},
       {}},
  };
  // Each case plays in a room of its own, so hooks and hp do not carry over from one to the next.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HpOutcome out = play(c.scene);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.hp, c.hp);
    EXPECT_EQ(out.maxHp, c.maxHp);
    EXPECT_EQ(out.shield, c.shield);
    // Compared as whole lists: a point that fires twice, too early or after a prevention fails the
    // case.
    EXPECT_EQ(out.points, c.points);
    // A prevented or refused change must also be silent, so those cases expect an empty list.
    EXPECT_EQ(out.logs, c.logs);
  }
}

// The log events are a separate channel from the game logs in the table, and the hp update is
// checked from the other player's side.
TEST_F(HpEvents, WhatTheClientsAreTold) {
  // An hp loss logs its amount with the skill suffix and its log event.
  const HpOutcome lost = play({.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 1); }});
  EXPECT_TRUE(lost.hpBroadcast);
  EXPECT_EQ(lost.logEvents, Texts{"LoseHP"});
  const HpOutcome maxHp =
      play({.act = [](Room& r, Player& p) { return r.hp().changeMaxHp(p, 1); }});
  // Raising max hp from 4 to 5 leaves hp at 3, so the log event is sent but no update of hp.
  EXPECT_EQ(maxHp.logEvents, Texts{"ChangeMaxHp"});
  EXPECT_FALSE(maxHp.hpBroadcast) << "hp unchanged";
  // A skill lowering the loss at its first point lowers what is lost.
  const HpOutcome lowered = play(
      {.act = [](Room& r, Player& p) { return r.hp().loseHp(p, 3); },
       .reactions = {{&PreHpLost(), [](Value& data) { triggerData<HpLostData>(data).num = 1; }}}});
  // The loss of 3 is lowered to 1 before it is applied, so hp goes from 3 to 2 and the call still
  // counts as carried out.
  EXPECT_EQ(lowered.result, std::optional<bool>(true));
  EXPECT_EQ(lowered.hp, 2);
}

TEST_F(HpEvents, DamageRecordsChangeAndPrevent) {
  RecordingLogs logs;
  // Plain players with ids are enough here; the records read nothing else from a room.
  Player from, to;
  from.setId(1);
  to.setId(2);
  DamageDataSpec damage{.from = &from, .to = &to, .damage = 2};
  // The argument is a difference, not a new amount: 2 + 1 gives 3, and last_damage keeps the 2
  // from before the change.
  damage.changeDamage(logs, 1);
  EXPECT_EQ(damage.damage, 3);
  EXPECT_EQ(damage.last_damage, 2);
  // An ASSERT, since the lines below index the first log and must not run on an empty list.
  ASSERT_EQ(logs.logs.size(), 1u);
  EXPECT_EQ(logs.logs[0].type, "#ChangeDamage");
  EXPECT_EQ(logs.logs[0].from, std::optional<int64_t>(2)) << "the damaged player";
  EXPECT_EQ(logs.logs[0].to, std::vector<int64_t>{1}) << "the source";
  // arg2 is the amount before the change and arg3 the amount after it.
  EXPECT_EQ(logs.logs[0].arg2, Value(int64_t{2}));
  EXPECT_EQ(logs.logs[0].arg3, Value(int64_t{3}));
  // Without a source the log has nobody to name in "to", so it takes another type and leaves that
  // list empty.
  damage.from = nullptr;
  // 3 - 3 is 0, which is below 1 and sets prevented as well. last_damage moves on to 3, the amount
  // just before this change, not the original 2.
  damage.changeDamage(logs, -3);
  EXPECT_EQ(logs.logs[1].type, "#ChangeDamageWithNoFrom");
  EXPECT_TRUE(logs.logs[1].to.empty());
  EXPECT_TRUE(damage.prevented) << "below 1 prevents";
  EXPECT_EQ(damage.damage, 0);
  EXPECT_EQ(damage.last_damage, 3);

  DamageDataSpec quiet{.to = &to, .damage = 2};
  // Takes no log receiver, so the count stays at the two logs sent above. last_damage records the
  // 2 that would have been dealt.
  quiet.preventDamage();
  EXPECT_EQ(logs.logs.size(), 2u) << "prevention sends nothing";
  EXPECT_EQ(quiet.last_damage, 2);
  EXPECT_TRUE(quiet.prevented);
  // The description also picks its type by whether a source is set.
  EXPECT_EQ(damageDescription(DamageDataSpec{.from = &from, .to = &to, .damage = 2}).type,
            "#GameEventDamage");
  EXPECT_EQ(damageDescription(quiet).type, "#GameEventDamageNoFrom");

  RecoverDataSpec recover{.who = &to, .num = 2};
  // 2 - 1 leaves 1, which still heals; the second call reaches 0 and prevents the recovery.
  recover.changeRecover(-1);
  EXPECT_FALSE(recover.prevented);
  recover.changeRecover(-1);
  EXPECT_TRUE(recover.prevented);
}

}  // namespace
}  // namespace qd::testing
