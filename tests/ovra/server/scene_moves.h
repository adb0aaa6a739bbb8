// Test kit of scene rooms: card moves whose batches a scene watches, or
// whose processing-area clean-up it carries out itself where it set a hook,
// and that run as the room's do everywhere else.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ovra/server/room.h"
#include "ovra/server/room_moves.h"

namespace qd::testing {

class SceneMoves final : public RoomMoves {
 public:
  using RoomMoves::RoomMoves;

  // The maker a scene room hands its Room constructor.
  static std::unique_ptr<RoomMoves> make(Room& room) {
    return std::make_unique<SceneMoves>(movesRefs(room));
  }
  // The moves of a room built with make.
  static SceneMoves& of(Room& room) { return static_cast<SceneMoves&>(room.moves()); }

  // Sees each batch before the room's moves run it.
  std::function<void(const std::vector<CardsMoveInfo>&)> moving;
  // Cleans the processing area in place of the room's moves.
  std::function<void(std::span<const int>, std::string_view)> cleanUp;

  std::optional<bool> moveCards(std::vector<CardsMoveInfo> batch) override {
    if (moving) moving(batch);
    return RoomMoves::moveCards(std::move(batch));
  }
  void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) override {
    if (cleanUp) {
      cleanUp(ids, skillName);
    } else {
      RoomMoves::cleanProcessingArea(ids, skillName);
    }
  }
};

}  // namespace qd::testing
