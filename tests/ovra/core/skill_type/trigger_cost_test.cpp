// Tests of the card game's trigger effects: the cost-and-use sequence with
// its confirmation for pre-shown owners, the skill data the use gets, the
// room's current cost skill, and the wake and triggerable defaults.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/core/seat_ring.h"
#include "tests/ovra/server/scene_asker.h"

namespace qd::testing {
namespace {

// A room whose skill invocations answer from a script at once and whose
// skill use runs the effect unless told to prevent it.
class ScriptedRoom : public Room {
 public:
  explicit ScriptedRoom(NativeRoom& native) : Room(native, {.uses = &uses_, .asker = SceneAsker::make}) {
    SceneAsker::of(*this).skillInvoke = [this](Player& p, const AskToSkillInvokeParams& params) {
      return askToSkillInvoke(p, params);
    };
    SceneAsker::of(*this).sent = [this] { return requestsSent(); };
  }

  bool askToSkillInvoke(Player&, const AskToSkillInvokeParams& params) {
    ++sent;
    asked.push_back(params.skill_name);
    costSkillWhenAsked.push_back(uses().currentCostSkill());
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  uint64_t requestsSent() const { return sent; }

  std::deque<bool> answers;
  std::vector<std::string> asked;
  std::vector<const Skill*> costSkillWhenAsked;
  std::vector<std::string> used;
  SkillUseData lastUse;
  bool prevent = false;
  uint64_t sent = 0;

 private:
  class ScriptedUses final : public RoomUses {
   public:
    explicit ScriptedUses(ScriptedRoom& room)
        : RoomUses(room, room,
                   [&room](Player& player, const Value& reply) {
                     return room.handleUseCardReply(player, reply);
                   }),
          room_(room) {}
    RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                        const std::function<bool()>& effect,
                                        SkillUseData& data) override {
      room_.used.push_back(skill.name);
      room_.lastUse = data;
      auto record = makeRecord<SkillEffectData>(SkillEffectDataSpec{
          .who = &player, .skill = &skill, .skill_data = &data, .prevented = room_.prevent});
      if (!room_.prevent) record->trigger_break = effect();
      return record;
    }

   private:
    ScriptedRoom& room_;
  };
  ScriptedUses uses_{*this};
};

// An effect for the timing concerning its seat; what its cost and effect do
// is given per test.
class Hooked : public TypedTriggerSkill {
 public:
  using TypedTriggerSkill::TypedTriggerSkill;
  bool triggerable(TriggerCall& call) const override {
    ++triggerableAsks;
    askedRoom = &call.room;
    askedSeat = &call.player;
    return call.target == &call.player;
  }
  int triggerableTimes(TriggerCall&) const override { return times; }
  bool cost(TriggerCall& call) const override {
    return costHook ? costHook(call) : TypedTriggerSkill::cost(call);
  }
  bool effect(TriggerCall&) const override {
    ++effects;
    return ends;
  }
  bool canWake(TriggerCall&) const override { return wakes; }

  std::function<bool(TriggerCall&)> costHook;
  int times = 1;
  bool ends = false;
  bool wakes = false;
  mutable int effects = 0;
  mutable int triggerableAsks = 0;
  mutable const RoomActions* askedRoom = nullptr;
  mutable const Player* askedSeat = nullptr;
};

class TriggerCost : public RoomTest {
 protected:
  // An effect with a skeleton carrying the tags.
  Hooked& effect(std::string name, std::vector<std::string> tags = {}) {
    auto skel = std::make_unique<SkillSkeleton>(name);
    skel->setTags(std::move(tags));
    auto s = std::make_unique<Hooked>(std::move(name), GamePrepared());
    s->skeleton = skel.get();
    Hooked& ref = *s;
    skeletons_.push_back(std::move(skel));
    skills_.push_back(std::move(s));
    return ref;
  }

  // Runs the scene in a scripted room of two seats.
  void inRoom(const std::function<void(ScriptedRoom&, Player&, Player&)>& scene) {
    QdTest t({.seats = 2, .makeRoom = [](NativeRoom& native) {
                return std::make_unique<ScriptedRoom>(native);
              }});
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<ScriptedRoom&>(server);
      // Seated in a ring from the first seat, whose turn it is.
      seatInRing(room);
      room.setCurrent(room.cardPlayers()[0]);
      scene(room, *room.cardPlayers()[0], *room.cardPlayers()[1]);
    });
  }

  // One trigger of the effect for the seat at a firing about it.
  static bool triggerOnce(ScriptedRoom& room, const TriggerSkill& skill, Player& seat) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &seat, data);
    return skill.trigger(firing, &seat, seat, data);
  }

 private:
  std::vector<std::unique_ptr<Hooked>> skills_;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons_;
};

TEST_F(TriggerCost, WhoIsAskedAndWhetherTheCostIsPaid) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    bool delayed;
    bool preShown;
    // The cost asks the player itself (an instant scripted reply).
    bool costAsks;
    std::deque<bool> answers;
    int asks;
    bool used;
    // The effect belongs to a hidden main effect.
    bool hiddenMain = false;
  };
  const Case kCases[] = {
      {"compulsory never asks", {"Compulsory"}, false, false, false, {}, 0, true},
      {"wake counts as compulsory", {"Wake"}, false, false, false, {}, 0, true},
      {"delayed never asks", {}, true, false, false, {}, 0, true},
      {"plain asks, accepted", {}, false, false, false, {true}, 1, true},
      {"plain asks, refused", {}, false, false, false, {false}, 1, false},
      {"pre-shown compulsory confirms", {"Compulsory"}, false, true, false, {true}, 1, true},
      {"pre-shown compulsory refused: unpaid",
       {"Compulsory"},
       false,
       true,
       false,
       {false},
       1,
       false},
      {"pre-shown, the cost asked: no confirmation", {}, false, true, true, {true, false}, 1, true},
      {"pre-shown under a hidden main effect: no confirmation",
       {"Compulsory"},
       false,
       true,
       false,
       {false},
       0,
       true,
       true},
  };
  Hooked hiddenMain("#hidden_main", GamePrepared());
  hiddenMain.visible = false;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Hooked& skill = effect(std::string("cost_") + std::to_string(&c - kCases), c.tags);
    skill.is_delay_effect = c.delayed;
    if (c.hiddenMain) skill.main_skill = &hiddenMain;
    if (c.costAsks)
      skill.costHook = [&skill](TriggerCall& call) {
        return call.room.asks().askToSkillInvoke(call.player, {.skill_name = skill.name});
      };
    inRoom([&](ScriptedRoom& room, Player& owner, Player&) {
      room.answers = c.answers;
      if (c.preShown) owner.addFakeSkill(skill);
      Value data;
      TriggerEvent firing(*room.logic, GamePrepared(), &owner, data);
      const TriggerSkill& hooked = skill;
      hooked.trigger(firing, &owner, owner, data);
      EXPECT_EQ(room.asked, std::vector<std::string>(c.asks, skill.name));
      EXPECT_EQ(room.used.size(), c.used ? 1u : 0u);
      EXPECT_EQ(firing.isCancelCost(skill), !c.used);
      // Set only while the cost and its confirmation ran.
      for (const Skill* s : room.costSkillWhenAsked) EXPECT_EQ(s, &skill);
      EXPECT_EQ(room.uses().currentCostSkill(), nullptr);
    });
  }
}

TEST_F(TriggerCost, ARefusalCountsNoUseAndBarsTheSeatAtThatPriority) {
  Hooked& twice = effect("twice");
  twice.times = 2;
  inRoom([&](ScriptedRoom& room, Player& owner, Player&) {
    room.logic->addTriggerSkill(&twice);
    room.answers = {false, true};
    room.flow().trigger(GamePrepared(), &owner);
    EXPECT_EQ(room.asked, std::vector<std::string>{"twice"});
    EXPECT_TRUE(room.used.empty());
    EXPECT_EQ(twice.effects, 0);

    // Accepted, the same effect acts twice in one firing.
    room.asked.clear();
    room.answers = {true, true};
    room.flow().trigger(GamePrepared(), &owner);
    EXPECT_EQ(room.asked.size(), 2u);
    EXPECT_EQ(room.used.size(), 2u);
  });
}

TEST_F(TriggerCost, TheUseGetsTheCostDataTheBreakAndTheFiring) {
  Hooked& skill = effect("chooser", {"Compulsory"});
  skill.ends = true;
  Value chosen;
  skill.costHook = [&](TriggerCall& call) {
    call.event.setCostData(skill, chosen);
    return true;
  };
  inRoom([&](ScriptedRoom& room, Player& owner, Player& other) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &owner, data);
    const TriggerSkill& hooked = skill;

    // A table names the targets and cards, by object or id.
    chosen = Value::map({{"tos", Value::list({Value::ref(&other)})}, {"cards", Value::list({3})}});
    EXPECT_TRUE(hooked.trigger(firing, &owner, owner, data));
    EXPECT_EQ(room.lastUse.from, &owner);
    EXPECT_EQ(room.lastUse.tos, std::vector<Player*>{&other});
    EXPECT_EQ(room.lastUse.cards, std::vector<int>{3});
    EXPECT_EQ(room.lastUse.trigger_event, &firing);

    // A table without them, and a value that is no table: nothing chosen,
    // the value kept as the cost data.
    for (Value v : {Value::map({{"x", 1}}), Value(7)}) {
      chosen = v;
      EXPECT_TRUE(hooked.trigger(firing, &owner, owner, data));
      EXPECT_TRUE(room.lastUse.tos.empty());
      EXPECT_TRUE(room.lastUse.cards.empty());
      EXPECT_EQ(room.lastUse.cost_data, v);
    }

    // A prevented skill effect gives no break although the cost was paid.
    room.prevent = true;
    const int before = skill.effects;
    EXPECT_FALSE(hooked.trigger(firing, &owner, owner, data));
    EXPECT_EQ(skill.effects, before);
    EXPECT_FALSE(firing.isCancelCost(skill));
  });
}

TEST_F(TriggerCost, TheAnnouncementIsNotReadBack) {
  // Hooked at the announcement: it flips the decision and replaces the cost
  // data, which must change nothing.
  class Meddler : public TypedTriggerSkill {
   public:
    using TypedTriggerSkill::TypedTriggerSkill;
    bool triggerable(TriggerCall& call) const override { return call.target == &call.player; }
    bool trigger(TriggerCall& call) const override {
      auto& record = call.data<BeforeTriggerSkillUseData>();
      seen.push_back(record.willUse);
      record.willUse = !record.willUse;
      if (outer) outer->setCostData(*record.skill, Value(99));
      return false;
    }
    mutable std::vector<bool> seen;
    mutable TriggerEvent* outer = nullptr;
  };
  Meddler meddler("meddler", BeforeTriggerSkillUse());
  meddler.global = true;
  Hooked& skill = effect("announced");
  skill.costHook = [&](TriggerCall& call) {
    call.event.setCostData(skill, Value(1));
    return call.room.asks().askToSkillInvoke(call.player, {.skill_name = skill.name});
  };
  inRoom([&](ScriptedRoom& room, Player& owner, Player&) {
    room.logic->addTriggerSkill(&meddler);
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &owner, data);
    meddler.outer = &firing;
    const TriggerSkill& hooked = skill;
    room.answers = {true, false};
    hooked.trigger(firing, &owner, owner, data);
    EXPECT_EQ(room.lastUse.cost_data, Value(1));
    hooked.trigger(firing, &owner, owner, data);
    EXPECT_EQ(meddler.seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(room.used.size(), 1u);
  });
}

TEST_F(TriggerCost, CurrentCostSkillIsClearAfterAThrowingCost) {
  Hooked& skill = effect("thrower");
  skill.costHook = [&](TriggerCall& call) -> bool {
    EXPECT_EQ(call.room.uses().currentCostSkill(), &skill);
    throw Error("cost failed");
  };
  inRoom([&](ScriptedRoom& room, Player& owner, Player&) {
    EXPECT_THROW(triggerOnce(room, skill, owner), Error);
    EXPECT_EQ(room.uses().currentCostSkill(), nullptr);
    EXPECT_TRUE(room.used.empty());
  });
}

// The dispatch's ask at a seat: the typed limit, and the typed test only
// while the seat's count is below it.
TEST_F(TriggerCost, AnAskAtASeatGivesTheLimitAndTestsOnlyBelowIt) {
  struct Case {
    int times, count;
    bool forTarget;
    int limit;
    bool candidate, tested;
  };
  constexpr Case kCases[] = {
      {1, 0, true, 1, true, true},     {1, 0, false, 1, false, true},
      {1, 1, true, 1, false, false},   {3, 2, true, 3, true, true},
      {3, 3, true, 3, false, false},   {0, 0, true, 0, false, false},
      {-2, -1, true, -2, false, false},
  };
  Hooked& skill = effect("asked");
  inRoom([&](ScriptedRoom& room, Player& first, Player& second) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(::testing::Message() << c.times << " times, count " << c.count);
      skill.times = c.times;
      skill.triggerableAsks = 0;
      Value data;
      Player* target = c.forTarget ? &first : &second;
      TriggerEvent firing(*room.logic, GamePrepared(), target, data);
      const TriggerSkill& hooked = skill;
      const TriggerSkill::SeatAsk ask = hooked.askAtSeat(firing, target, first, data, c.count);
      EXPECT_EQ(ask.limit, c.limit);
      EXPECT_EQ(ask.candidate, c.candidate);
      EXPECT_EQ(skill.triggerableAsks, c.tested ? 1 : 0);
    }
  });
}

// The typed call is made once per firing and kept for its later asks: a
// firing of another room, made at the same address with the same id while
// the first room is still in play, is asked with its own room and players,
// and so is the first room's next firing after it.
TEST_F(TriggerCost, EachFiringIsAskedWithItsOwnRoomAndPlayers) {
  Hooked& skill = effect("asked");
  std::optional<TriggerEvent> slot;
  Value data;
  const auto askAtFirstSeat = [&](ScriptedRoom& room, Player& first, int64_t id) {
    slot.emplace(*room.logic, GamePrepared(), &first, data);
    EXPECT_EQ(slot->id(), id);
    const TriggerSkill& hooked = skill;
    EXPECT_TRUE(hooked.triggerable(*slot, &first, first, data));
    EXPECT_EQ(skill.askedRoom, &static_cast<RoomActions&>(room));
    EXPECT_EQ(skill.askedSeat, &first);
    slot.reset();
  };
  inRoom([&](ScriptedRoom& outer, Player& outerFirst, Player&) {
    const int64_t id = outer.logic->current_trigger_event_id() + 1;
    askAtFirstSeat(outer, outerFirst, id);
    inRoom([&](ScriptedRoom& inner, Player& innerFirst, Player&) {
      ASSERT_NE(&inner, &outer);
      ASSERT_EQ(inner.logic->current_trigger_event_id() + 1, id);
      askAtFirstSeat(inner, innerFirst, id);
    });
    askAtFirstSeat(outer, outerFirst, id + 1);
  });
}

TEST_F(TriggerCost, GlobalTriggerableAndStraightToWake) {
  // The default test of a global effect: only for the seat the timing is
  // about.
  class Plain : public TypedTriggerSkill {
   public:
    using TypedTriggerSkill::TypedTriggerSkill;
  };
  Plain global("everywhere", GamePrepared());
  global.global = true;
  Hooked& wake = effect("awaken", {"Wake"});
  inRoom([&](ScriptedRoom& room, Player& first, Player& second) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &second, data);
    const TriggerSkill& hooked = global;
    EXPECT_FALSE(hooked.triggerable(firing, &second, first, data));
    EXPECT_TRUE(hooked.triggerable(firing, &second, second, data));
    EXPECT_FALSE(hooked.triggerable(firing, nullptr, second, data));

    Value none;
    TriggerCall call{
        .event = firing, .room = room, .target = &second, .player = second, .value = none};
    EXPECT_FALSE(wake.enableToWake(call));
    second.setMark(MarkEnum::StraightToWake, Value::list({Value("other")}));
    EXPECT_FALSE(wake.enableToWake(call));
    second.setMark(MarkEnum::StraightToWake, Value::list({Value("other"), Value("awaken")}));
    EXPECT_TRUE(wake.enableToWake(call));
    second.setMark(MarkEnum::StraightToWake, Value(0));
    wake.wakes = true;
    EXPECT_TRUE(wake.enableToWake(call));
  });
}

}  // namespace
}  // namespace qd::testing
