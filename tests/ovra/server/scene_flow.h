// Test kit of scene rooms: a flow whose timing points and turns a scene
// watches or plays itself where it set a hook, and runs as the room's does
// everywhere else.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "ovra/server/room.h"
#include "ovra/server/room_flow.h"

namespace qd::testing {

class SceneFlow final : public RoomFlow {
 public:
  using RoomFlow::RoomFlow;

  // The maker a scene room hands its Room constructor.
  static std::unique_ptr<RoomFlow> make(Room& room) {
    return std::make_unique<SceneFlow>(flowRefs(room));
  }
  // The flow of a room built with make.
  static SceneFlow& of(Room& room) { return static_cast<SceneFlow&>(room.flow()); }

  // Sees each timing point before the room's flow fires it.
  std::function<void(const TriggerEventClass&, Player*, const Value&)> fired;
  // Plays each turn in place of the room's Turn event.
  std::function<void(Player&, std::string_view, std::span<const Phase>, const Value&)> turn;

  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) override {
    if (fired) fired(event, target, data);
    return RoomFlow::trigger(event, target, std::move(data), options);
  }
  void playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                const Value& extra_data) override {
    if (turn) {
      turn(who, reason, phases, extra_data);
    } else {
      RoomFlow::playTurn(who, reason, phases, extra_data);
    }
  }
};

}  // namespace qd::testing
