// Tests of damage in a played room of four: a fire damage to a chained
// player spreads to the other chained players in action order, each after
// "#ChainDamage"; preventions at the stages and at the hp change; the
// shield's share; and what the clients are told.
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
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/events/hp_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// A test describes a Scene; play() runs it in a new room and copies the results into an Outcome,
// so the assertions need no live players.
class DamageChain : public RoomTest {
 protected:
  DamageChain() { engine.addDamageNature(Value(int64_t{kFireDamage}), Value("fire_damage")); }

  // The defaults give a normal damage of 1 to an unchained seat 2 with 4 hp and no shield, so a
  // test names only what differs.
  struct Scene {
    // Seats 1 … 4; seat 4 is the current player, so the action order from
    // it is 4, 1, 2, 3.
    std::vector<int64_t> chained{};
    int damageType = 1;
    int amount = 1;
    bool isVirtual = false;
    int hp = 4, shield = 0;  // of seat 2, the first victim
    bool refuseChain = false;
    // Reactions to the first firing of a point.
    std::vector<std::pair<const TriggerEventClass*, std::function<void(Value&)>>> once{};
  };
  struct Outcome {
    // Three-valued: true when the damage was dealt, false when the amount was below 1, empty when
    // a stage prevented it.
    std::optional<bool> result;
    // qd.Damaged@id and the damage logs, in order.
    Texts trace;
    // Entries read type@from:arg, such as "#Damage@2:1". An arg that is not a number leaves the
    // end blank, as in "#ChainDamage@4:".
    Texts logs;
    std::vector<int> hp;  // seats 1 … 4
    std::vector<bool> chained;
    int shield = 0;
    // Set by an hp update of whichever player, as received by the client of seat 1.
    bool hpBroadcast = false;
    Value preventLog{};
    std::optional<int64_t> dealtRecorderId;
  };

  // Seat 1 deals the damage to seat 2.
  Outcome play(const Scene& scene) {
    QdTest t({.seats = 4,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<ChainRoom>(native); }});
    Outcome out;
    // Held by pointer so that the hooks' addresses, which are handed to the logic below, stay
    // valid while the vector grows.
    std::vector<std::unique_ptr<PointHook>> hooks;
    const TriggerEventClass* const kPoints[] = {&PreDamage(),
                                                &DamageCaused(),
                                                &DetermineDamageCaused(),
                                                &DamageInflicted(),
                                                &DetermineDamageInflicted(),
                                                &BeforeHpChanged(),
                                                &Damaged()};
    std::vector<bool> fired(std::size(kPoints), false);
    for (size_t i = 0; i < std::size(kPoints); ++i) {
      const TriggerEventClass* point = kPoints[i];
      std::function<void(Value&)> react;
      for (const auto& [at, r] : scene.once) {
        if (at != point) continue;
        // A spread damage passes through the same points again, so the flag limits the reaction to
        // the first firing, that of the damage to seat 2. It is set before r runs, so a firing
        // caused by the reaction itself would not react again.
        react = [r = r, &fired, i](Value& data) {
          if (fired[i]) return;
          fired[i] = true;
          r(data);
        };
      }
      // The last argument is true only for qd.Damaged, whose entries then carry the victim's id,
      // as in "qd.Damaged@4"; the other points are traced by bare name.
      hooks.push_back(std::make_unique<PointHook>(*point, out.trace, react, point == &Damaged()));
    }
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        // Closes the ring: for the last of four players (3 + 1) % 4 = 0, so seat 4 is followed by
        // seat 1.
        players[i]->setNext(players[(i + 1) % players.size()]);
        players[i]->setMaxHp(4), players[i]->setHp(players[i]->maxHp());
      }
      room.setCurrent(players[3]);
      // Has to come after the loop, which would overwrite the scene's hp with the full 4.
      players[1]->setHp(scene.hp);
      players[1]->setShield(scene.shield);
      for (int64_t id : scene.chained) players[static_cast<size_t>(id - 1)]->setChained(true);
      // The hooks are added once the players are set up, and the packets sent so far are dropped,
      // so the outcome reflects the damage alone.
      for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
      dynamic_cast<ChainRoom&>(room).refuseChain = scene.refuseChain;
      t.connection(1).clearRecords();
      // The record is kept in a variable because damage() reports dealtRecorderId through it.
      auto record = makeRecord<DamageData>(DamageDataSpec{.from = players[0],
                                                          .to = players[1],
                                                          .damage = scene.amount,
                                                          .damageType = scene.damageType,
                                                          .isVirtualDMG = scene.isVirtual});
      out.result = room.hp().damage(record);
      out.dealtRecorderId = record->dealtRecorderId;
      for (Player* p : players) {
        out.hp.push_back(p->hp());
        out.chained.push_back(p->chained());
      }
      out.shield = players[1]->shield();
      for (const auto& packet : t.connection(1).notifications()) {
        std::optional<Value> v = decodeCbor(packet.data);
        if (!v) continue;
        if (packet.command == "GameLog") {
          const std::string type = v->get("type").textOr("");
          if (type.starts_with("#PreventDamage")) out.preventLog = *v;
          // "#ChainDamage" is named in full because the prefix "#Damage" does not match it.
          if (type == "#ChainDamage" || type.starts_with("#Damage") ||
              type.starts_with("#PreventDamage"))
            out.logs.push_back(type + "@" + std::to_string(v->get("from").asInt()) + ":" +
                               (v->get("arg").isNumeric() ? std::to_string(v->get("arg").asInt())
                                                          : std::string()));
        }
        // The second element of the packet is the property's name; whose property it is does not
        // matter here.
        if (packet.command == "PropertyUpdate" && v->isList() && v->asList().size() > 1 &&
            v->asList()[1] == Value("hp"))
          out.hpBroadcast = true;
      }
    });
    return out;
  }
  static std::vector<std::string> damagedOnly(const Texts& trace) {
    Texts out;
    for (const std::string& s : trace)
      if (s.starts_with("qd.Damaged")) out.push_back(s);
    return out;
  }
};

// The order from seat 4 is 4, 1, 2, 3. Seat 1 is not chained and seat 2 was hit first, so seats 4
// and 3 follow, in that order. Each seat hit loses its chain and 1 hp.
TEST_F(DamageChain, FireSpreadsToTheChainedInActionOrder) {
  const Outcome out = play({.chained = {2, 3, 4}, .damageType = kFireDamage});
  EXPECT_EQ(out.result, std::optional<bool>(true));
  EXPECT_EQ(damagedOnly(out.trace), (Texts{"qd.Damaged@2", "qd.Damaged@4", "qd.Damaged@3"}));
  EXPECT_EQ(out.logs, (Texts{"#Damage@2:1", "#ChainDamage@4:", "#Damage@4:1",
                             "#ChainDamage@3:", "#Damage@3:1"}));
  EXPECT_EQ(out.hp, (std::vector<int>{4, 3, 3, 3}));
  EXPECT_EQ(out.chained, (std::vector<bool>{false, false, false, false}));
}

TEST_F(DamageChain, WhatChangesTheSpread) {
  auto prevent = [](Value& data) { triggerData<DamageData>(data).preventDamage(); };
  struct Case {
    const char* what;
    Scene scene;
    Texts damaged;
    std::vector<int> hp;
    std::vector<bool> chained;
  };
  // Where the chain effect starts can be read from the rows. A prevention at a stage comes before
  // it, so the chains stay. The change at qd.Damaged comes after seat 2 has lost 1 hp but before
  // the spread, so seat 2 ends at 3 while seats 3 and 4 lose 2 each and end at 2. A prevented hp
  // change skips seat 2's qd.Damaged but not the spread. Virtual damage leaves seat 2 at 4, yet
  // the spread damage to seat 3 is real.
  const Case kCases[] = {
      {"prevented at a stage: still chained, nobody else hit",
       {.chained = {2, 3, 4}, .damageType = kFireDamage, .once = {{&DamageInflicted(), prevent}}},
       {},
       {4, 4, 4, 4},
       {false, true, true, true}},
      {"raised to 2 at qd.Damaged: 2 each",
       {.chained = {2, 3, 4},
        .damageType = kFireDamage,
        .once = {{&Damaged(), [](Value& d) { triggerData<DamageData>(d).damage = 2; }}}},
       {"qd.Damaged@2", "qd.Damaged@4", "qd.Damaged@3"},
       {4, 3, 2, 2},
       {false, false, false, false}},
      {"hp change prevented: no loss, still spreads",
       {.chained = {2, 3, 4},
        .damageType = kFireDamage,
        .once = {{&BeforeHpChanged(),
                  [](Value& d) { triggerData<HpChangedData>(d).prevented = true; }}}},
       {"qd.Damaged@4", "qd.Damaged@3"},
       {4, 4, 3, 3},
       {false, false, false, false}},
      {"normal damage: no chain effect",
       {.chained = {2, 3, 4}},
       {"qd.Damaged@2"},
       {4, 3, 4, 4},
       {false, true, true, true}},
      {"virtual damage: un-chains and spreads, no hp lost",
       {.chained = {2, 3}, .damageType = kFireDamage, .isVirtual = true},
       {"qd.Damaged@2", "qd.Damaged@3"},
       {4, 4, 3, 4},
       {false, false, false, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome out = play(c.scene);
    EXPECT_EQ(damagedOnly(out.trace), c.damaged);
    EXPECT_EQ(out.hp, c.hp);
    EXPECT_EQ(out.chained, c.chained);
  }
}

// Seats 2, 3 and 4 remain chained, yet each is hit exactly once: the spread does not depend on the
// chains coming off, and a seat that is still chained is not hit again.
TEST_F(DamageChain, ARefusedUnchainingStillSpreads) {
  const Outcome out = play({.chained = {2, 3, 4}, .damageType = kFireDamage, .refuseChain = true});
  EXPECT_EQ(damagedOnly(out.trace), (Texts{"qd.Damaged@2", "qd.Damaged@4", "qd.Damaged@3"}));
  EXPECT_EQ(out.chained, (std::vector<bool>{false, true, true, true}));
}

TEST_F(DamageChain, NothingBelowOneAndTheDealtCount) {
  // An amount of 0 ends before the first point, with false and not with the empty result of a
  // prevention.
  const Outcome none = play({.amount = 0});
  EXPECT_EQ(none.result, std::optional<bool>(false));
  EXPECT_TRUE(none.trace.empty()) << "no point fires";
  EXPECT_TRUE(none.logs.empty());
  EXPECT_FALSE(none.dealtRecorderId);

  const Outcome dealt = play({});
  ASSERT_TRUE(dealt.dealtRecorderId);
  // Only a lower bound is checked; the exact number is left open.
  EXPECT_GE(*dealt.dealtRecorderId, 1);
  const Outcome prevented = play({.once = {{&DamageInflicted(), [](Value& d) {
                                              triggerData<DamageData>(d).prevented = true;
                                            }}}});
  EXPECT_FALSE(prevented.dealtRecorderId) << "taken only when dealt";
}

// The prevention at qd.DamageCaused stops the pass there: the trace ends with that point, and the
// later stages, the hp change and qd.Damaged do not follow.
TEST_F(DamageChain, APreventionAtAStageEndsItsPassAndIsLogged) {
  const Outcome out = play({.amount = 2, .once = {{&DamageCaused(), [](Value& d) {
                                                     triggerData<DamageData>(d).preventDamage();
                                                   }}}});
  EXPECT_EQ(out.result, std::nullopt);
  EXPECT_EQ(out.trace, (Texts{"qd.PreDamage", "qd.DamageCaused"}));
  EXPECT_EQ(out.preventLog.get("type"), Value("#PreventDamage"));
  // The log names the skill that prevented the damage, here the test's own hook, called "hook_"
  // plus the name of its point.
  EXPECT_EQ(out.preventLog.get("arg"), Value("hook_qd.DamageCaused"));
  EXPECT_EQ(out.preventLog.get("arg3"), Value(int64_t{2})) << "the amount before prevention";
  EXPECT_EQ(out.hp[1], 4);
}

TEST_F(DamageChain, ShieldTakesItsShare) {
  struct Case {
    const char* what;
    int hp, shield, amount;
    int hpAfter, shieldAfter;
    bool hpBroadcast;
  };
  // Shield is used up before hp. In the first row the shield takes 1 of 3 and hp falls from 4 to
  // 2. In the second it takes the whole damage, leaving shield 1 and hp 4, and no hp update is
  // sent.
  const Case kCases[] = {
      {"shield 1, damage 3", 4, 1, 3, 2, 0, true},
      {"shield 2, damage 1: hp untouched", 4, 2, 1, 4, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome out = play({.amount = c.amount, .hp = c.hp, .shield = c.shield});
    EXPECT_EQ(out.result, std::optional<bool>(true));
    EXPECT_EQ(out.hp[1], c.hpAfter);
    EXPECT_EQ(out.shield, c.shieldAfter);
    EXPECT_EQ(out.hpBroadcast, c.hpBroadcast);
    // The log reports the full amount.
    EXPECT_EQ(out.logs, Texts{"#Damage@2:" + std::to_string(c.amount)});
    // qd.Damaged fires even when the shield took everything.
    EXPECT_EQ(damagedOnly(out.trace), Texts{"qd.Damaged@2"});
  }
}

// Stand-ins of a card use and a card effect: events of those classes that
// run the test's body with their record as data.
template <const EventClass& (*Base)()>
class Enclosing final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  // Each instantiation has its own static class object, built on the event class it stands in for
  // and named after it with "Probe" added.
  static const EventClass& klass() {
    static const EventClass k(Base().name() + "Probe", &Base(), &makeEventOf<Enclosing>);
    return k;
  }
  Value main() override {
    // body has to be set before the event runs: calling an empty std::function throws.
    body();
    return Value(true);
  }
  // One body per instantiation, so the use and the effect can hold different ones. They capture
  // the test's locals by reference and are therefore meant to run only within the test that set
  // them.
  static inline std::function<void()> body;
};
using UseProbe = Enclosing<&executor::UseCard>;
using EffectProbe = Enclosing<&executor::CardEffect>;

TEST_F(DamageChain, ACardsEffectAddsItsBonusAndTheUseCountsTheDamage) {
  QdTest t({.seats = 2,
            .makeRoom = [](NativeRoom& native) { return std::make_unique<ChainRoom>(native); }});
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto p = room.cardPlayers();
    // 9 hp are enough for the total of 5 that p[1] takes in this test.
    for (Player* player : p) player->setMaxHp(9), player->setHp(player->maxHp());
    auto slash = engine.cloneCard("slash", std::nullopt, std::nullopt);
    auto use = makeRecord<CardUseRecord>(CardUseData{.from = p[0], .card = slash});
    auto effect = makeRecord<CardEffectRecord>(
        CardEffectData{.from = p[0], .card = slash, .to = p[1], .use = use, .additionalDamage = 1});
    std::vector<RecordRef<DamageData>> damages;
    EffectProbe::body = [&] {
      // Three damages to p[1]: by the user with the card, by p[1] itself with the same card, and
      // by the user with a separate card of the same name.
      for (auto fields : {DamageDataSpec{.from = p[0], .to = p[1], .card = slash},
                        DamageDataSpec{.from = p[1], .to = p[1], .card = slash},
                        DamageDataSpec{.from = p[0],
                        .to = p[1],
                        .card = engine.cloneCard("slash", std::nullopt, std::nullopt)}}) {
        damages.push_back(makeRecord<DamageData>(fields));
        (void)room.hp().damage(damages.back());
      }
    };
    // Running the use runs the effect inside it, and the effect deals the damages, so both events
    // enclose them. Both bodies are set before the use starts.
    UseProbe::body = [&] { (void)runAction(*room.logic, EffectProbe::klass(), effect); };
    (void)runAction(*room.logic, UseProbe::klass(), use);
    ASSERT_EQ(damages.size(), 3u);
    EXPECT_EQ(damages[0]->damage, 2) << "the effect's bonus";
    EXPECT_TRUE(damages[0]->by_user);
    EXPECT_EQ(damages[1]->damage, 2) << "another source still gets the bonus";
    EXPECT_FALSE(damages[1]->by_user);
    // The card is matched as an object, not by name: a second slash gets nothing from this effect.
    EXPECT_EQ(damages[2]->damage, 1) << "another card object: no bonus";
    const int* dealt = use->damageDealt.find(p[1]);
    ASSERT_NE(dealt, nullptr);
    // 2 + 2 + 1: the third damage counts for the use although its card is not the one used.
    EXPECT_EQ(*dealt, 5) << "every damage carrying a card inside the use";
  });
}

}  // namespace
}  // namespace qd::testing
