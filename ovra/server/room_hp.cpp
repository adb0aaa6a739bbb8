// The room's hp and death actions: each wraps its arguments in a record
// from the game's pool (or takes the caller's) and runs the executor; the
// chain change is the seat's own.
#include <algorithm>

#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {
std::optional<bool> Room::changeHp(Player& player, int num, std::string_view reason,
                                   std::string_view skillName, RecordRef<DamageData> damage,
                                   RecordRef<HpLostData> hpLost) {
  auto record = makeRecord<HpChangedData>(logic->recordPool(),
                                          HpChangedDataSpec{.who = &player,
                                                            .num = num,
                                                            .reason = std::string(reason),
                                                            .skillName = std::string(skillName),
                                                            .damageEvent = std::move(damage),
                                                            .hpLostEvent = std::move(hpLost)});
  return actionTruth(runAction(*logic, executor::ChangeHp(), record));
}

std::optional<bool> Room::damage(const RecordRef<DamageData>& data) {
  return actionTruth(runAction(*logic, executor::Damage(), data));
}

bool Room::setChainState(Player& player, bool chained) {
  auto* seat = dynamic_cast<ServerPlayer*>(&player);
  return seat && seat->setChainState(chained);
}

std::optional<bool> Room::loseHp(Player& player, int num, std::string_view skillName,
                                 Player* proposer) {
  auto record = makeRecord<HpLostData>(
      logic->recordPool(),
      HpLostDataSpec{
          .who = &player, .num = num, .skillName = std::string(skillName), .proposer = proposer});
  return actionTruth(runAction(*logic, executor::LoseHp(), record));
}

std::optional<bool> Room::recover(const RecordRef<RecoverData>& data) {
  return actionTruth(runAction(*logic, executor::Recover(), data));
}

std::optional<bool> Room::changeMaxHp(Player& player, int num) {
  auto record = makeRecord<MaxHpChangedData>(logic->recordPool(),
                                             MaxHpChangedDataSpec{.who = &player, .num = num});
  return actionTruth(runAction(*logic, executor::ChangeMaxHp(), record));
}

std::optional<bool> Room::changeShield(Player& player, int num) {
  const int clamped =
      std::clamp(num, -player.shield(), std::max(player.getMaxShield() - player.shield(), 0));
  auto record = makeRecord<ShieldChangedData>(
      logic->recordPool(), ShieldChangedDataSpec{.who = &player, .num = clamped});
  return actionTruth(runAction(*logic, executor::ChangeShield(), record));
}

void Room::enterDying(const RecordRef<DyingData>& data) {
  (void)runAction(*logic, executor::Dying(), data);
}

void Room::killPlayer(const RecordRef<DeathData>& data) {
  (void)runAction(*logic, executor::Death(), data);
}

void Room::revivePlayer(Player& player, bool sendLog, std::string_view reason) {
  auto record = makeRecord<ReviveData>(
      logic->recordPool(),
      ReviveDataSpec{.who = &player, .reason = std::string(reason), .send_log = sendLog});
  (void)runAction(*logic, executor::Revive(), record);
}

}  // namespace qd
