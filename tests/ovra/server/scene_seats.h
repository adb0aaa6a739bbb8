// Test kit of scene rooms: seats whose hero changes a scene does itself
// where it set a hook, and change as the room does everywhere else.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"

namespace qd::testing {

class SceneSeats final : public RoomSeats {
 public:
  using RoomSeats::RoomSeats;

  // The maker a scene room hands its Room constructor.
  static std::unique_ptr<RoomSeats> make(Room& room) { return std::make_unique<SceneSeats>(room); }
  // The seats of a room built with make.
  static SceneSeats& of(Room& room) { return static_cast<SceneSeats&>(room.seats()); }

  std::function<void(Player&, std::string_view, const ChangeHeroOptions&)> hero;

  void changeHero(Player& player, std::string_view general,
                  const ChangeHeroOptions& options) override {
    if (hero) {
      hero(player, general, options);
    } else {
      RoomSeats::changeHero(player, general, options);
    }
  }
};

}  // namespace qd::testing
