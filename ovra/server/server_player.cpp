// ServerPlayer: the joined seat's snapshot and pre-lit skills.
#include "ovra/server/server_player.h"

namespace qd {

ServerPlayer::ServerPlayer(NativeServerPlayer& player)
    : ServerPlayerBase(player), _controller_stack{&player} {}

ServerPlayer::~ServerPlayer() = default;

Value ServerPlayer::serialize() const {
  Value out = Player::serialize();
  addSetupData(out);
  return out;
}

Skill* ServerPlayer::addFakeSkill(Skill& skill) { return Player::addFakeSkill(skill); }

}  // namespace qd
