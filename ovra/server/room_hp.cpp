// The room's hp and death actions: each wraps its arguments in a record
// from the game's pool (or takes the caller's) and runs the executor; the
// chain change and the burial are the seat's own.
#include "ovra/server/room_hp.h"

#include <algorithm>

#include "framework/server/server_room_base.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"

namespace qd {

// Turns hp, shield, dying, death and revival requests into runs of the matching executor on the
// room's game logic. Calls given plain arguments first copy them into a pooled record; calls given
// a record pass it straight on. Where the caller wants an outcome, actionTruth turns the result of
// runAction into an optional bool. The logic pointer is dereferenced without a check, so these
// actions need a room whose logic exists. The chain change and the burial go to the seat instead
// and do not touch the logic here.
std::optional<bool> RoomHp::changeHp(Player& player, int num, std::string_view reason,
                                     std::string_view skillName, RecordRef<DamageData> damage,
                                     RecordRef<HpLostData> hpLost) {
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<HpChangedData>(logic.recordPool(),
                                          HpChangedDataSpec{.who = &player,
                                                            .num = num,
                                                            .reason = std::string(reason),
                                                            .skillName = std::string(skillName),
                                                            .damageEvent = std::move(damage),
                                                            .hpLostEvent = std::move(hpLost)});
  return actionTruth(runAction(logic, executor::ChangeHp(), record));
}

std::optional<bool> RoomHp::damage(const RecordRef<DamageData>& data) {
  return actionTruth(runAction(*record_.logic, executor::Damage(), data));
}

// False covers two cases the caller cannot tell apart: the player is no ServerPlayer, or the
// seat's own setChainState returned false.
bool RoomHp::setChainState(Player& player, bool chained) {
  auto* seat = dynamic_cast<ServerPlayer*>(&player);
  return seat && seat->setChainState(chained);
}

std::optional<bool> RoomHp::loseHp(Player& player, int num, std::string_view skillName,
                                   Player* proposer) {
  GameLogic& logic = *record_.logic;
  // A string_view does not own its text, so the record gets a string of its own and does not
  // depend on the caller's buffer.
  auto record = makeRecord<HpLostData>(
      logic.recordPool(),
      HpLostDataSpec{
          .who = &player, .num = num, .skillName = std::string(skillName), .proposer = proposer});
  return actionTruth(runAction(logic, executor::LoseHp(), record));
}

std::optional<bool> RoomHp::recover(const RecordRef<RecoverData>& data) {
  return actionTruth(runAction(*record_.logic, executor::Recover(), data));
}

std::optional<bool> RoomHp::changeMaxHp(Player& player, int num) {
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<MaxHpChangedData>(logic.recordPool(),
                                             MaxHpChangedDataSpec{.who = &player, .num = num});
  return actionTruth(runAction(logic, executor::ChangeMaxHp(), record));
}

std::optional<bool> RoomHp::changeShield(Player& player, int num) {
  // The lower bound takes away at most the shield held, the upper bound fills it to the maximum.
  // With shield 2 and maximum 5, a num of 10 becomes 3 and -4 becomes -2. The inner max keeps the
  // upper bound at 0 when the shield already exceeds its maximum, since std::clamp needs its low
  // bound not to be above its high one.
  const int clamped =
      std::clamp(num, -player.shield(), std::max(player.getMaxShield() - player.shield(), 0));
  GameLogic& logic = *record_.logic;
  // A change clamped to 0 still gets a record and runs the executor; there is no early return.
  auto record = makeRecord<ShieldChangedData>(
      logic.recordPool(), ShieldChangedDataSpec{.who = &player, .num = clamped});
  return actionTruth(runAction(logic, executor::ChangeShield(), record));
}

void RoomHp::enterDying(const RecordRef<DyingData>& data) {
  (void)runAction(*record_.logic, executor::Dying(), data);
}

void RoomHp::killPlayer(const RecordRef<DeathData>& data) {
  (void)runAction(*record_.logic, executor::Death(), data);
}

void RoomHp::revivePlayer(Player& player, bool sendLog, std::string_view reason) {
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<ReviveData>(
      logic.recordPool(),
      ReviveDataSpec{.who = &player, .reason = std::string(reason), .send_log = sendLog});
  (void)runAction(logic, executor::Revive(), record);
}

void RoomHp::bury(Player& player) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(&player)) seat->bury();
}

}  // namespace qd
