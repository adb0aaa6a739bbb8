// TypedTriggerSkill: the typed defaults and the turn of each framework hook
// into its typed call.
#include "ovra/core/skill_type/typed_trigger_skill.h"

#include "framework/core/error.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_use_data.h"

namespace qd {
namespace {

// What the calls of one firing share: the room being run with its actions,
// and the typed forms of the last target and seat asked. Each firing asks
// every hooked skill at every seat, and all of them would look up the same
// room and convert the same players; the conversion of a player that the
// firing keeps alive cannot change while it runs. A firing is known by its
// address and its serial, unique in the process, so a nested firing, a
// firing of another room between two waits or a later firing at the same
// address makes its own entry. A firing's hooks run inside the room it
// serves, so the room being run when the entry is made is the firing's for
// its whole length. One thread runs every room.
struct FiringTypes {
  const TriggerEvent* event = nullptr;
  uint64_t serial = 0;
  RoomActions* actions = nullptr;
  AbstractRoom* room = nullptr;
  const PlayerBase* target = nullptr;
  Player* typedTarget = nullptr;
  const PlayerBase* seat = nullptr;
  Player* typedSeat = nullptr;
};

FiringTypes gKept;

// Makes the entry for a firing met for the first time; out of line, so that
// the asks of a firing already met stay short.
[[gnu::noinline]] FiringTypes& keepFiring(const Skill& skill, TriggerEvent& event) {
  AbstractRoom* room = currentAbstractRoom();
  RoomActions* actions = room ? room->actions() : nullptr;
  if (!actions)
    throw Error(
        fmt::format("trigger skill {} fired outside a card-game room that acts", skill.name));
  gKept = FiringTypes{.event = &event, .serial = event.serial(), .actions = actions, .room = room};
  return gKept;
}

inline TriggerCall makeCall(const Skill& skill, TriggerEvent& event, PlayerBase* target,
                            PlayerBase& player, Value& data) {
  FiringTypes& types = gKept.event == &event && gKept.serial == event.serial()
                           ? gKept
                           : keepFiring(skill, event);
  if (target != types.target || !types.target) {
    types.typedTarget = types.room->asPlayer(target);
    types.target = target;
  }
  if (&player != types.seat) {
    types.typedSeat = types.room->asPlayer(&player);
    types.seat = &player;
  }
  return TriggerCall{.event = event,
                     .room = *types.actions,
                     .target = types.typedTarget,
                     .player = *types.typedSeat,
                     .value = data};
}

// Runs a typed hook with the call made for the framework's arguments.
template <typename Hook>
auto withCall(const Skill& skill, TriggerEvent& event, PlayerBase* target, PlayerBase& player,
              Value& data, Hook&& hook) {
  TriggerCall call = makeCall(skill, event, target, player, data);
  return hook(call);
}

// Names the effect as the room's current cost skill for its life, also when
// the cost throws.
class CostSkillScope {
 public:
  CostSkillScope(RoomActions& room, const Skill& skill) : room_(room) {
    room_.uses().setCurrentCostSkill(&skill);
  }
  ~CostSkillScope() { room_.uses().setCurrentCostSkill(nullptr); }
  CostSkillScope(const CostSkillScope&) = delete;
  CostSkillScope& operator=(const CostSkillScope&) = delete;

 private:
  RoomActions& room_;
};

// The players a cost data list names, as player objects or as ids.
void playersOf(const RoomActions& room, const Value& list, std::vector<Player*>& out) {
  if (!list.isList()) return;
  for (const Value& v : list.asList()) {
    Player* p = nullptr;
    if (v.isObject()) {
      p = dynamic_cast<Player*>(v.asObject());
    } else if (v.isNumeric()) {
      p = room.queries().getPlayerById(v.asInt());
    }
    if (p) out.push_back(p);
  }
}

void idsOf(const Value& list, std::vector<int>& out) {
  if (!list.isList()) return;
  for (const Value& v : list.asList())
    if (v.isNumeric()) out.push_back(static_cast<int>(v.asInt()));
}

}  // namespace

bool TypedTriggerSkill::canRefresh(TriggerCall&) const { return false; }

void TypedTriggerSkill::refresh(TriggerCall&) const {}

int TypedTriggerSkill::triggerableTimes(TriggerCall&) const { return 1; }

bool TypedTriggerSkill::triggerable(TriggerCall& call) const {
  return call.target == &call.player && (isGlobal() || call.player.holdsSkill(*this));
}

TriggerSkill::SeatAsk TypedTriggerSkill::askAtSeat(TriggerCall& call, int count) const {
  const int limit = triggerableTimes(call);
  return SeatAsk{.limit = limit, .candidate = count < limit && triggerable(call)};
}

bool TypedTriggerSkill::trigger(TriggerCall& call) const {
  call.event.setSkillData(*this, "cancel_cost", false);
  return doCost(call);
}

bool TypedTriggerSkill::cost(TriggerCall& call) const {
  if (is_delay_effect || hasTag(Skill::Compulsory, true, &call.player)) return true;
  return call.room.asks().askToSkillInvoke(call.player, {.skill_name = name});
}

bool TypedTriggerSkill::effect(TriggerCall&) const { return false; }

bool TypedTriggerSkill::canWake(TriggerCall&) const { return true; }

bool TypedTriggerSkill::enableToWake(TriggerCall& call) const {
  const Value marked = call.player.getMark(MarkEnum::StraightToWake);
  if (marked.isList())
    for (const Value& v : marked.asList())
      if (v.isText() && v.asText() == name) return true;
  return canWake(call);
}

bool TypedTriggerSkill::doCost(TriggerCall& call) const {
  RoomActions& room = call.room;
  Player& player = call.player;
  bool paid = false;
  {
    CostSkillScope scope(room, *this);
    // A cost that sent a request has asked the player already: only one
    // that asked nobody is confirmed by a pre-shown owner.
    const uint64_t sentBefore = room.asks().requestsSent();
    paid = cost(call);
    const Skill& shown = main_skill ? *main_skill : static_cast<const Skill&>(*this);
    if (paid && player.isFakeSkill(*this) && room.asks().requestsSent() == sentBefore &&
        shown.visible)
      paid = room.asks().askToSkillInvoke(player, {.skill_name = name});
  }
  // Taken before the announcement: what its effects change is not read.
  const Value costData = call.event.getCostData(*this);
  BeforeTriggerSkillUseData announced({.skill = this, .willUse = paid});
  room.flow().trigger(BeforeTriggerSkillUse(), &player, Value::ref(&announced));
  if (!paid) {
    call.event.setSkillData(*this, "cancel_cost", true);
    return false;
  }
  SkillUseData use{.from = &player, .trigger_event = &call.event};
  if (!costData.isNil()) use.cost_data = costData;
  if (costData.isMap()) {
    playersOf(room, costData.get("tos"), use.tos);
    idsOf(costData.get("cards"), use.cards);
  }
  const RecordRef<SkillEffectData> used = room.uses().useSkill(
      player, *this, [&] { return effect(call); }, use);
  return used->trigger_break.value_or(false);
}

bool TypedTriggerSkill::canRefresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                                   Value& data) const {
  return withCall(*this, event, target, player, data,
                  [&](TriggerCall& c) { return canRefresh(c); });
}

void TypedTriggerSkill::refresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                                Value& data) const {
  return withCall(*this, event, target, player, data, [&](TriggerCall& c) { return refresh(c); });
}

int TypedTriggerSkill::triggerableTimes(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                                        Value& data) const {
  return withCall(*this, event, target, player, data,
                  [&](TriggerCall& c) { return triggerableTimes(c); });
}

bool TypedTriggerSkill::triggerable(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                                    Value& data) const {
  return withCall(*this, event, target, player, data,
                  [&](TriggerCall& c) { return triggerable(c); });
}

TriggerSkill::SeatAsk TypedTriggerSkill::askAtSeat(TriggerEvent& event, PlayerBase* target,
                                                   PlayerBase& player, Value& data,
                                                   int count) const {
  return withCall(*this, event, target, player, data,
                  [&](TriggerCall& c) { return askAtSeat(c, count); });
}

bool TypedTriggerSkill::trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                                Value& data) const {
  return withCall(*this, event, target, player, data, [&](TriggerCall& c) { return trigger(c); });
}

bool TypedTriggerSkill::cost(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                             Value& data) const {
  return withCall(*this, event, target, player, data, [&](TriggerCall& c) { return cost(c); });
}

bool TypedTriggerSkill::effect(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                               Value& data) const {
  return withCall(*this, event, target, player, data, [&](TriggerCall& c) { return effect(c); });
}

}  // namespace qd
