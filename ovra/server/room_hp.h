// RoomHp: the server room's hp and death actions, each run as its executor
// in the room's game logic.
#pragma once

#include "ovra/core/actions/hp.h"

namespace qd {

class ServerRoomBase;

// Owned by a room. It reads the room's logic at each call, since a room
// makes its logic only when the game starts.
class RoomHp : public HpActions {
 public:
  explicit RoomHp(ServerRoomBase& record) : record_(record) {}
  RoomHp(const RoomHp&) = delete;
  RoomHp& operator=(const RoomHp&) = delete;

  // Each wraps its arguments in a record from the game's pool (or takes the
  // caller's) and runs the executor.
  std::optional<bool> changeHp(Player& player, int num, std::string_view reason = {},
                               std::string_view skillName = {}, RecordRef<DamageData> damage = {},
                               RecordRef<HpLostData> hpLost = {}) override;
  std::optional<bool> damage(const RecordRef<DamageData>& data) override;
  std::optional<bool> loseHp(Player& player, int num = 1, std::string_view skillName = {},
                             Player* proposer = nullptr) override;
  std::optional<bool> recover(const RecordRef<RecoverData>& data) override;
  std::optional<bool> changeMaxHp(Player& player, int num) override;
  // The change is clamped to what the player can gain or lose first.
  std::optional<bool> changeShield(Player& player, int num) override;
  void enterDying(const RecordRef<DyingData>& data) override;
  void killPlayer(const RecordRef<DeathData>& data) override;
  void revivePlayer(Player& player, bool sendLog = true, std::string_view reason = {}) override;
  // The seat's own chain change and burial; a player without a server seat
  // changes nothing (false for the chain).
  bool setChainState(Player& player, bool chained) override;
  void bury(Player& player) override;

 private:
  ServerRoomBase& record_;
};

}  // namespace qd
