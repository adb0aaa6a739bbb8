// ServerPlayer: the card game's seat on the server, one record that is both
// the card-game player (generals, hp, areas, skills) and the server seat
// (connections, notifications, computer player).
#pragma once

#include "framework/server/server_player_base.h"
#include "ovra/core/player.h"

namespace qd {

class ServerPlayer : public Player, public ServerPlayerBase {
 public:
  // Binds the seat to its own native player, which must outlive it.
  explicit ServerPlayer(NativeServerPlayer& player);
  ~ServerPlayer() override;

  // The player snapshot of the card game with the seat's `setup_data`.
  Value serialize() const override;
  // Records the pre-lit skill as the player's fake skill.
  Skill* addFakeSkill(Skill& skill) override;
};

}  // namespace qd
