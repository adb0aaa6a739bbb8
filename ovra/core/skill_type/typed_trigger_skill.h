// TypedTriggerSkill: the card game's trigger effects as content writes them.
// The dispatch calls the framework's hooks with seats and an untyped value;
// this kind hands each hook a TriggerCall with the card-game players, the
// room's actions and the record of the timing point, reached through a
// checked accessor, so no skill casts by hand.
#pragma once

#include <string>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/events/trigger_data.h"

namespace qd {

class Player;
class RoomActions;

// One call of a trigger hook.
struct TriggerCall {
  // The firing of the timing point.
  TriggerEvent& event;
  // The actions of the room the firing runs in.
  RoomActions& room;
  // The player the timing point is about, or null.
  Player* target;
  // The seat being asked.
  Player& player;
  // The timing point's data as it travels.
  Value& value;

  // The record of the timing point as T; another record raises qd::Error
  // naming both.
  template <typename T>
  T& data() const {
    return triggerData<T>(value);
  }
};

class TypedTriggerSkill : public TriggerSkill {
 public:
  using TriggerSkill::TriggerSkill;

  // The typed hooks. Refresh, times and triggerable keep the framework's
  // defaults.
  virtual bool canRefresh(TriggerCall& call) const;
  virtual void refresh(TriggerCall& call) const;
  virtual int triggerableTimes(TriggerCall& call) const;
  virtual bool triggerable(TriggerCall& call) const;
  // The dispatch's ask at a seat that has acted `count` times: the limit
  // of triggerableTimes, and triggerable only while the count is below it.
  // A final class may answer it with direct calls of its own two hooks.
  virtual SeatAsk askAtSeat(TriggerCall& call, int count) const;
  // "cancel_cost" false, then the cost-and-use sequence.
  virtual bool trigger(TriggerCall& call) const;
  // Paid at once for a compulsory (or wake) or a delayed effect; otherwise
  // the player is asked whether to use the effect.
  virtual bool cost(TriggerCall& call) const;
  // The effect itself, run inside the room's skill use; true ends the
  // timing point. Nothing by default.
  virtual bool effect(TriggerCall& call) const;
  // The wake condition; true by default.
  virtual bool canWake(TriggerCall& call) const;
  // True when the player's "_straight_to_wake" list names this effect,
  // else the wake condition.
  bool enableToWake(TriggerCall& call) const;

  // The cost-and-use sequence: the cost (with the room's current cost
  // skill set around it, and for a pre-shown owner a confirmation when the
  // cost asked nobody), the announcement at qd.BeforeTriggerSkillUse, then
  // the use through the room's skill use. Gives the trigger break; an
  // unpaid cost sets "cancel_cost" and gives false.
  bool doCost(TriggerCall& call) const;

  // The framework's hooks, each turned into its typed call. The seats are
  // those of the card-game room being run; a firing outside one, or in a
  // room that does not act (a client's copy), raises qd::Error.
  bool canRefresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                  Value& data) const final;
  void refresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
               Value& data) const final;
  int triggerableTimes(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                       Value& data) const final;
  bool triggerable(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                   Value& data) const final;
  // Times, then triggerable, on one call made for both.
  SeatAsk askAtSeat(TriggerEvent& event, PlayerBase* target, PlayerBase& player, Value& data,
                    int count) const final;
  bool asksAtSeatAtOnce() const final { return true; }
  bool trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
               Value& data) const final;
  bool cost(TriggerEvent& event, PlayerBase* target, PlayerBase& player, Value& data) const final;
  bool effect(TriggerEvent& event, PlayerBase* target, PlayerBase& player, Value& data) const final;
};

}  // namespace qd
