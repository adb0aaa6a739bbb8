// Hp, damage, recovery, max hp and shield; dying, death, revival and
// burial; the chain state that a chaining damage clears.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class HpActions {
 public:
  virtual ~HpActions() = default;

  // Each gives true, false or nothing as its executor ends; callers read
  // the outcome from the record they passed.
  virtual std::optional<bool> changeHp(Player& player, int num, std::string_view reason = {},
                                       std::string_view skillName = {},
                                       RecordRef<DamageData> damage = {},
                                       RecordRef<HpLostData> hpLost = {}) = 0;
  virtual std::optional<bool> damage(const RecordRef<DamageData>& data) = 0;
  virtual std::optional<bool> loseHp(Player& player, int num = 1, std::string_view skillName = {},
                                     Player* proposer = nullptr) = 0;
  virtual std::optional<bool> recover(const RecordRef<RecoverData>& data) = 0;
  virtual std::optional<bool> changeMaxHp(Player& player, int num) = 0;
  virtual std::optional<bool> changeShield(Player& player, int num) = 0;
  // No result: callers read the player's state and the record.
  virtual void enterDying(const RecordRef<DyingData>& data) = 0;
  virtual void killPlayer(const RecordRef<DeathData>& data) = 0;
  virtual void revivePlayer(Player& player, bool sendLog = true, std::string_view reason = {}) = 0;
  // Chains or un-chains the player through its timing points; false when a
  // skill refused.
  virtual bool setChainState(Player& player, bool chained) = 0;
  // Lays the dead player to rest: skills lost, histories cleared, cards
  // discarded, marks and piles cleared, state reset.
  virtual void bury(Player& player) = 0;
};

}  // namespace qd
