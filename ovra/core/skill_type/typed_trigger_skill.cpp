// TypedTriggerSkill: the typed defaults and the turn of each framework hook
// into its typed call.
#include "ovra/core/skill_type/typed_trigger_skill.h"

#include "framework/core/error.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"

namespace qd {
namespace {

// The dispatch runs inside the room it serves, so the room being run is the
// firing's room; its typed seat list gives the players without a cast.
TriggerCall makeCall(const Skill& skill, TriggerEvent& event, PlayerBase* target,
                     PlayerBase& player, Value& data) {
  AbstractRoom* room = currentAbstractRoom();
  RoomActions* actions = room ? room->actions() : nullptr;
  if (!actions)
    throw Error(
        fmt::format("trigger skill {} fired outside a card-game room that acts", skill.name));
  return TriggerCall{.event = event,
                     .room = *actions,
                     .target = room->asPlayer(target),
                     .player = *room->asPlayer(&player),
                     .value = data};
}

// Runs a typed hook with the call made for the framework's arguments.
template <typename Hook>
auto withCall(const Skill& skill, TriggerEvent& event, PlayerBase* target, PlayerBase& player,
              Value& data, Hook&& hook) {
  TriggerCall call = makeCall(skill, event, target, player, data);
  return hook(call);
}

}  // namespace

bool TypedTriggerSkill::canRefresh(TriggerCall&) const { return false; }

void TypedTriggerSkill::refresh(TriggerCall&) const {}

int TypedTriggerSkill::triggerableTimes(TriggerCall&) const { return 1; }

bool TypedTriggerSkill::triggerable(TriggerCall& call) const {
  return call.target == &call.player && (isGlobal() || call.player.holdsSkill(*this));
}

bool TypedTriggerSkill::trigger(TriggerCall& call) const {
  call.event.setSkillData(*this, "cancel_cost", false);
  if (cost(call)) return effect(call);
  call.event.setSkillData(*this, "cancel_cost", true);
  return false;
}

bool TypedTriggerSkill::cost(TriggerCall&) const { return true; }

bool TypedTriggerSkill::effect(TriggerCall&) const { return false; }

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
