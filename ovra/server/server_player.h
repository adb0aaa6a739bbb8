// ServerPlayer: the card game's seat on the server, one record that is both
// the card-game player (generals, hp, areas, skills) and the server seat
// (connections, notifications, computer player).
#pragma once

#include <optional>
#include <vector>

#include "framework/core/value.h"
#include "framework/server/server_player_base.h"
#include "ovra/core/player.h"

namespace qd {

class ServerPlayer : public Player, public ServerPlayerBase {
 public:
  // Binds the seat to its own native player, which must outlive it; that
  // player alone is on the controller stack, no skill is faked or pre-lit.
  explicit ServerPlayer(NativeServerPlayer& player);
  ~ServerPlayer() override;

  // The connections that control the seat: the bottom is the seat's initial
  // controller, the top the current one (`serverplayer`); never empty.
  std::vector<NativeServerPlayer*> _controller_stack;
  // Fake skills given by addFakeSkill, sent again on reconnect.
  std::vector<Skill*> _manually_fake_skills;
  // The skills the seat has pre-lit, each followed by its related skills,
  // and those whose effects pre-lighting has attached to the room already.
  std::vector<Skill*> prelighted_skills;
  std::vector<const Skill*> _prelighted_skills;
  // The mini game the seat plays now: {type, data}.
  std::optional<Value> mini_game_data;

  NativeServerPlayer* initialController() const override { return _controller_stack.front(); }

  // The player snapshot of the card game with the seat's `setup_data`.
  Value serialize() const override;
  // Records the pre-lit skill as the player's fake skill.
  Skill* addFakeSkill(Skill& skill) override;
};

}  // namespace qd
