// Tests of the card-use and card-effect executors in a played room: a use
// stopped before its announcement, the timing points, footnote and log of a
// use, the card skill's veto before an effect, an offset effect stopped at
// the next check with the "judgebad" emotion, and a dead target.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/events/hp_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using CardUseEvents = RoomTest;

// A card skill whose veto and offset step the test scripts; its effect
// only notes that it ran.
class ScriptedCardSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  bool aboutToEffect(RoomActions&, CardEffectData&) const override { return veto; }
  void preEffect(RoomActions&, CardEffectData& effect) const override {
    effect.isCancellOut = offset;
  }
  void onEffect(RoomActions&, CardEffectData&) const override { ++effects; }
  std::optional<std::vector<int64_t>> fixTargets(const Player&, std::span<const int>, const Card&,
                                                 const Value&) const override {
    return fixed;
  }
  bool modTargetFilter(const Player&, const Player& to, std::span<const int64_t>, const Card&,
                       const Value&) const override {
    return fixed && std::find(fixed->begin(), fixed->end(), to.id) != fixed->end();
  }
  std::optional<std::vector<int64_t>> fixed;
  bool veto = false;
  bool offset = false;
  mutable int effects = 0;
};

// The payloads of one command that reached a connection, in order.
std::vector<Value> payloads(const FakeServerPlayer& connection, std::string_view command) {
  std::vector<Value> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    std::optional<Value> v = decodeCbor(packet.data);
    out.push_back(v ? *v : Value());
  }
  return out;
}

// Seats the room's players in a ring from seat 1, whose turn it is.
std::vector<Player*> seatRing(Room& room) {
  const auto listed = room.cardPlayers();
  std::vector<Player*> players(listed.begin(), listed.end());
  for (size_t i = 0; i < players.size(); ++i) {
    players[i]->seat = static_cast<int>(i) + 1;
    players[i]->next = players[(i + 1) % players.size()];
  }
  room.setCurrent(players[0]);
  return players;
}

struct EffectOutcome {
  Texts points;
  std::vector<Value> emotions;
};

// Runs one effect of a slash over card 1 from seat 1 on seat 2.
EffectOutcome playEffect(Engine& engine, const ScriptedCardSkill& skill, bool targetDead = false) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  EffectOutcome out;
  std::vector<std::unique_ptr<PointHook>> hooks;
  for (const TriggerEventClass* point : {&PreCardEffect(), &BeforeCardEffect(), &CardEffecting(),
                                         &CardEffectFinished(), &CardEffectCancelledOut()})
    hooks.push_back(std::make_unique<PointHook>(*point, out.points));
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = seatRing(room);
    for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
    players[1]->dead = targetDead;
    CardEffectData effect;
    effect.from = players[0];
    effect.to = players[1];
    effect.tos = {players[1]};
    effect.card =
        engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
    effect.card->skill = const_cast<ScriptedCardSkill*>(&skill);
    t.connection(1).clearRecords();
    room.doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
  });
  for (const Value& v : payloads(t.connection(1), "Animate"))
    if (v.get("type") == Value("Emotion")) out.emotions.push_back(v);
  return out;
}

TEST_F(CardUseEvents, VetoBeforeTheEffectFiresNothing) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const EffectOutcome out = playEffect(engine, skill);
  EXPECT_EQ(out.points, Texts{});
  EXPECT_EQ(skill.effects, 0);
}

TEST_F(CardUseEvents, OffsetEffectStopsAtTheNextStage) {
  ScriptedCardSkill skill("scripted_skill");
  skill.offset = true;
  const EffectOutcome out = playEffect(engine, skill);
  EXPECT_EQ(out.points,
            (Texts{"qd.PreCardEffect", "qd.CardEffectCancelledOut", "qd.CardEffectFinished"}));
  EXPECT_EQ(skill.effects, 0);
  ASSERT_EQ(out.emotions.size(), 1u);
  EXPECT_EQ(out.emotions[0].get("emotion"), Value("judgebad"));
}

TEST_F(CardUseEvents, DeadTargetTakesNoEffect) {
  ScriptedCardSkill skill("scripted_skill");
  const EffectOutcome out = playEffect(engine, skill, true);
  EXPECT_EQ(out.points, Texts{"qd.CardEffectFinished"});
  EXPECT_EQ(skill.effects, 0);
}

struct UseOutcome {
  Texts points;
  std::vector<Value> shown, logs;
  size_t indicates = 0;
};

// Seat 1 uses a virtual slash without sub-cards on seat 2; the skill's veto
// keeps the effect itself out of the scene.
UseOutcome playUse(Engine& engine, const ScriptedCardSkill& skill, bool stopAtPre,
                   bool noIndicate = false, bool noTargets = false) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  UseOutcome out;
  std::vector<std::unique_ptr<PointHook>> hooks;
  for (const TriggerEventClass* point :
       {&AfterCardUseDeclared(), &AfterCardTargetDeclared(), &CardUsing(), &TargetSpecifying(),
        &TargetConfirming(), &TargetSpecified(), &TargetConfirmed(), &BeforeCardUseEffect(),
        &CardUseFinished()})
    hooks.push_back(std::make_unique<PointHook>(*point, out.points));
  // Stopping: an effect that answers true at qd.PreCardUse.
  class Stop : public PointHook {
   public:
    using PointHook::PointHook;
    bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat, Value& data) const override {
      PointHook::effect(e, target, seat, data);
      return true;
    }
  };
  if (stopAtPre)
    hooks.insert(hooks.begin(), std::make_unique<Stop>(PreCardUse(), out.points));
  else
    hooks.insert(hooks.begin(), std::make_unique<PointHook>(PreCardUse(), out.points));
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = seatRing(room);
    room.recomputeAlivePlayers();
    for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
    CardUseData use;
    use.from = players[0];
    if (!noTargets) use.tos = {players[1]};
    use.noIndicate = noIndicate;
    use.card = engine.cloneCard("slash", std::nullopt, std::nullopt);
    use.card->skill = const_cast<ScriptedCardSkill*>(&skill);
    t.connection(1).clearRecords();
    room.useCard(use);
  });
  out.shown = payloads(t.connection(1), "ShowVirtualCard");
  for (const Value& v : payloads(t.connection(1), "GameLog")) {
    const std::string type = v.get("type").textOr("");
    if (type == "#UseCardToTargets" || type == "#UseCard") out.logs.push_back(v);
  }
  for (const Value& v : payloads(t.connection(1), "Animate"))
    if (v.get("type") == Value("Indicate")) ++out.indicates;
  return out;
}

TEST_F(CardUseEvents, StopAtPreCardUseShowsNothingAndFinishes) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, true);
  EXPECT_EQ(out.points, (Texts{"qd.PreCardUse", "qd.CardUseFinished"}));
  EXPECT_TRUE(out.shown.empty());
  EXPECT_TRUE(out.logs.empty());
}

TEST_F(CardUseEvents, UseRunsItsPointsInOrder) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, false);
  EXPECT_EQ(out.points, (Texts{"qd.PreCardUse", "qd.AfterCardUseDeclared",
                               "qd.AfterCardTargetDeclared", "qd.CardUsing", "qd.TargetSpecifying",
                               "qd.TargetConfirming", "qd.TargetSpecified", "qd.TargetConfirmed",
                               "qd.BeforeCardUseEffect", "qd.CardUseFinished"}));
  // A card without real cards is shown with its footnote and the event id.
  ASSERT_EQ(out.shown.size(), 1u);
  ASSERT_TRUE(out.shown[0].isList());
  const ValueList& shown = out.shown[0].asList();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].get("type"), Value("##UseCardTo"));
  EXPECT_NE(shown[3], Value(0));
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("type"), Value("#UseCardToTargets"));
  EXPECT_EQ(out.indicates, 1u);
}

TEST_F(CardUseEvents, FixedTargetsJoinAUseWithoutTargets) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  skill.fixed = std::vector<int64_t>{2};
  const UseOutcome out = playUse(engine, skill, false, false, true);
  EXPECT_EQ(std::count(out.points.begin(), out.points.end(), "qd.TargetConfirming"), 1);
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("to"), Value::list({2}));
}

TEST_F(CardUseEvents, NoIndicateHidesTheTargets) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, false, true);
  EXPECT_EQ(out.indicates, 0u);
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("type"), Value("#UseCard"));
  ASSERT_EQ(out.shown.size(), 1u);
  EXPECT_EQ(out.shown[0].asList()[2].get("type"), Value("##UseCard"));
}

struct ResponseCase {
  const char* name;
  bool customFrom;
  bool skipDrop;
  bool realCard;
  Texts points;
  int64_t shownFrom;
  CardArea cardAfter;
};

// Seat 1 plays a jink (over card 1 of its hand, or without real cards), in seat 2's
// name when customFrom is set.
TEST_F(CardUseEvents, ResponseShowsItsPlayerAndDropsItsCards) {
  const std::vector<ResponseCase> cases = {
      {"own", false, false, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@1", "qd.CardRespondFinished@1"}, 1,
       CardArea::DiscardPile},
      {"custom_from", true, false, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@2", "qd.CardRespondFinished@1"}, 2,
       CardArea::DiscardPile},
      {"skip_drop", false, true, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@1", "qd.CardRespondFinished@1"}, 1,
       CardArea::Processing},
      {"virtual_custom_from", true, false, false,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@2", "qd.CardRespondFinished@1"}, 2,
       CardArea::PlayerHand},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    QdTest t({.seats = 2,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
    Texts points;
    std::vector<std::unique_ptr<PointHook>> hooks;
    for (const TriggerEventClass* point :
         {&PreCardRespond(), &CardResponding(), &CardRespondFinished()})
      hooks.push_back(std::make_unique<PointHook>(*point, points, true, PointHook::Reaction()));
    CardArea after = CardArea::Unknown;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = seatRing(room);
      for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
      place(room, CardArea::PlayerHand, {1}, players[0]);
      RespondCardData response;
      response.from = players[0];
      if (c.customFrom) response.customFrom = players[1];
      response.skipDrop = c.skipDrop;
      response.card = engine.cloneCard("jink", std::nullopt, std::nullopt, std::nullopt,
                                       c.realCard ? Value::list({1}) : Value::list({}));
      t.connection(1).clearRecords();
      room.responseCard(response);
      after = room.getCardArea(1);
    });
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(after, c.cardAfter);
    std::vector<Value> logs;
    for (const Value& v : payloads(t.connection(1), "GameLog"))
      if (v.get("type") == Value("#ResponsePlayCard")) logs.push_back(v);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].get("from"), Value(c.shownFrom));
    const std::vector<Value> shown = payloads(t.connection(1), "ShowVirtualCard");
    if (c.realCard) {
      EXPECT_TRUE(shown.empty());
    } else {
      // The table shows the card under the player who really played it.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].asList()[1], Value(1));
      EXPECT_EQ(shown[0].asList()[2].get("from"), Value(c.shownFrom));
    }
  }
}

// A virtual use needs a card the user may use and a target it may aim at;
// a hook stopping it at qd.PreCardUse keeps the slash's effect out.
TEST_F(CardUseEvents, VirtualUseLeavesOutProhibitions) {
  struct Case {
    const char* name;
    bool barUse, barTarget, ran;
  };
  for (const Case& c : {Case{"free", false, false, true}, Case{"use_barred", true, false, false},
                        Case{"target_barred", false, true, false}}) {
    SCOPED_TRACE(c.name);
    QdTest t({.seats = 2,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
    Texts points;
    class Stop : public PointHook {
     public:
      using PointHook::PointHook;
      bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat,
                  Value& data) const override {
        PointHook::effect(e, target, seat, data);
        return true;
      }
    };
    Stop stop(PreCardUse(), points);
    TestProhibit bar("bar");
    if (c.barUse) bar.use = [](const Player&, const Card&) { return true; };
    if (c.barTarget)
      bar.target = [](const Player*, const Player& to, const Card&) { return to.id == 2; };
    std::optional<CardUseData> use;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = seatRing(room);
      room.recomputeAlivePlayers();
      room.logic->addTriggerSkill(&stop);
      room.addStatusSkill(&bar);
      Player* const tos[] = {players[1]};
      use = room.useVirtualCard("slash", *players[0], tos, {.skillName = "test_skill"});
    });
    ASSERT_EQ(use.has_value(), c.ran);
    if (!c.ran) {
      // No use event ran at all.
      EXPECT_TRUE(points.empty());
      continue;
    }
    ASSERT_EQ(use->tos.size(), 1u);
    EXPECT_EQ(use->tos[0]->id, 2);
    EXPECT_EQ(use->card->name, "slash");
    EXPECT_EQ(use->card->skillName(), "test_skill");
  }
}

}  // namespace
}  // namespace qd::testing
