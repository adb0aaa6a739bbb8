// Tests of the card-effect executor in a played room: the card skill's veto
// before anything fires, an offset effect stopped at the next check with
// the "judgebad" emotion, and an effect whose target died.
#include <gtest/gtest.h>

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
  bool veto = false;
  bool offset = false;
  mutable int effects = 0;
};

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
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->seat = static_cast<int>(i) + 1;
      players[i]->next = players[(i + 1) % players.size()];
    }
    room.setCurrent(players[0]);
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
  for (const auto& packet : t.connection(1).notifications()) {
    if (packet.command != "Animate") continue;
    std::optional<Value> v = decodeCbor(packet.data);
    if (v && v->get("type") == Value("Emotion")) out.emotions.push_back(*v);
  }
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

}  // namespace
}  // namespace qd::testing
