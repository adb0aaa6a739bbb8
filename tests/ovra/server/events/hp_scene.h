// Pieces of the hp and damage scene tests: a hook that notes the firings
// of one timing point and reacts to them, a room whose seats' chain change
// is scripted, and the logs a connection received.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/skill.h"
#include "framework/host/fake_server_host.h"
#include "framework/server/trigger_event.h"
#include "ovra/server/room.h"

namespace qd::testing {

// Notes each firing of its point once (for the seat the point is about, or
// the first seat), as "qd.Point" or with `atTarget` "qd.Point@id", and runs
// the test's reaction.
class PointHook : public TriggerSkill {
 public:
  using Reaction = std::function<void(PlayerBase* target, Value& data)>;
  PointHook(const TriggerEventClass& point, std::vector<std::string>& trace,
            std::function<void(Value&)> react = {}, bool atTarget = false)
      : PointHook(
            point, trace, atTarget,
            react ? Reaction([react](PlayerBase*, Value& data) { react(data); }) : Reaction()) {}
  PointHook(const TriggerEventClass& point, std::vector<std::string>& trace, bool atTarget,
            Reaction react)
      : TriggerSkill("hook_" + std::string(point.name()), point, 1),
        point_(point),
        trace_(trace),
        react_(std::move(react)),
        atTarget_(atTarget) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target ? &seat == target : seat.seat() == 1;
  }
  bool effect(TriggerEvent&, PlayerBase* target, PlayerBase&, Value& data) const override {
    std::string note(point_.name());
    if (atTarget_ && target) note += "@" + std::to_string(target->id());
    trace_.push_back(std::move(note));
    if (react_) react_(target, data);
    return false;
  }

 private:
  const TriggerEventClass& point_;
  std::vector<std::string>& trace_;
  Reaction react_;
  bool atTarget_;
};

// The game-log types and log-event types one connection received.
inline std::vector<std::string> received(const FakeServerPlayer& connection,
                                         std::string_view command) {
  std::vector<std::string> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    std::optional<Value> v = decodeCbor(packet.data);
    out.push_back(v ? v->get("type").textOr("") : "");
  }
  return out;
}

// The chain change without its own timing points: the seat's flag is set
// and broadcast, unless the test refuses it.
class ChainRoom : public Room {
 public:
  explicit ChainRoom(NativeRoom& native) : Room(native, {.hp = &hp_}) {}
  bool refuseChain = false;

 private:
  class ChainHp final : public RoomHp {
   public:
    explicit ChainHp(ChainRoom& room) : RoomHp(room), room_(room) {}
    bool setChainState(Player& player, bool chained) override {
      if (room_.refuseChain) return false;
      room_.setPlayerProperty(player, "chained", Value(chained));
      return true;
    }

   private:
    ChainRoom& room_;
  };
  ChainHp hp_{*this};
};

}  // namespace qd::testing
