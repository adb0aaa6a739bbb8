// The room of the rule-query benchmarks: the built-in content started, and
// an eight-seat card-game room seated in a ring, current for its life.
#pragma once

#include <memory>

#include "framework/core/current_room.h"
#include "framework/host/memory_host_services.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"
#include "tests/ovra/core/card_world.h"
#include "tests/ovra/core/seat_ring.h"

namespace qd::bench {

inline std::unique_ptr<testing::CardGameRoom> seatedRoom(int seats) {
  auto room = testing::makeRoom(seats);
  testing::seatInRing(*room);
  return room;
}

struct RulesetSeats {
  MemoryHostServices host{"/game"};
  std::unique_ptr<Instance> instance =
      startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
  std::unique_ptr<testing::CardGameRoom> room = seatedRoom(8);
  RoomInstanceGuard guard{room.get()};
};

}  // namespace qd::bench
