// Test kit of scene rooms: a board whose skill gain and loss a scene does
// itself where it set a hook, and changes as the room does everywhere else.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ovra/server/room.h"
#include "ovra/server/room_board.h"

namespace qd::testing {

class SceneBoard final : public RoomBoard {
 public:
  using RoomBoard::RoomBoard;

  // The maker a scene room hands its Room constructor.
  static std::unique_ptr<RoomBoard> make(Room& room) {
    return std::make_unique<SceneBoard>(boardRefs(room));
  }
  // The board of a room built with make.
  static SceneBoard& of(Room& room) { return static_cast<SceneBoard&>(room.board()); }

  std::function<void(Player&, std::span<const std::string>, const AddLoseSkillsOptions&)> skills;

  void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) override {
    if (skills) {
      skills(player, skill_names, options);
    } else {
      RoomBoard::handleAddLoseSkills(player, skill_names, options);
    }
  }
  using RoomBoard::handleAddLoseSkills;
};

}  // namespace qd::testing
