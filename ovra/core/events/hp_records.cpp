// The operations of the hp records: damage changes with their logs and the
// prevent methods, and the damage's description.
#include <fmt/format.h>

#include "framework/server/log_message.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"

namespace qd {
namespace {

// Changes the amounts in the hp records and turns damage into log messages. The prevent methods
// share one rule, that the amount goes to 0 together with the prevented flag, and changeDamage and
// changeRecover end in them once the result is below 1. damageLog picks the message type and fills
// in the players; changeDamage and damageDescription then add their own arguments.
std::string natureName(int damageType) {
  return rulesetEngine().getDamageNatureName(DamageNatureId(int64_t{damageType}));
}

// Damage logs name the damaged player as from and the source as to.
LogMessage damageLog(const DamageDataSpec& damage, std::string_view withFrom,
                     std::string_view noFrom) {
  // Either player may be null; the matching log field then keeps its default.
  LogMessage log{.type = std::string(damage.from ? withFrom : noFrom)};
  if (damage.to) log.from = damage.to->id();
  if (damage.from) log.to = {damage.from->id()};
  return log;
}

}  // namespace

void DamageDataSpec::changeDamage(RoomActions& room, int num) {
  last_damage = damage;
  damage += num;
  LogMessage log = damageLog(*this, "#ChangeDamage", "#ChangeDamageWithNoFrom");
  log.arg = Value(natureName(damageType));
  log.arg2 = Value(int64_t{last_damage});
  log.arg3 = Value(int64_t{damage});
  room.media().sendLog(log);
  // Comes after the log, which therefore shows the raw result: damage 1 with num -3 logs 1 and -2,
  // and only then becomes 0.
  if (damage < 1) preventDamage();
}

void DamageDataSpec::preventDamage() {
  // Keeps last_damage when the amount is already below 1: after a change from 2 to 0 it stays 2,
  // and a second call does not wipe it.
  if (damage > 0) last_damage = damage;
  damage = 0;
  prevented = true;
}

void HpLostDataSpec::preventHpLost() {
  num = 0;
  prevented = true;
}

void RecoverDataSpec::changeRecover(int n) {
  num += n;
  // A later positive change raises num again but leaves prevented set.
  if (num < 1) preventRecover();
}

void RecoverDataSpec::preventRecover() {
  num = 0;
  prevented = true;
}

void MaxHpChangedDataSpec::preventMaxHpChange() {
  num = 0;
  prevented = true;
}

void ShieldChangedDataSpec::preventShieldChange() {
  num = 0;
  prevented = true;
}

LogMessage damageDescription(const DamageDataSpec& damage) {
  LogMessage log = damageLog(damage, "#GameEventDamage", "#GameEventDamageNoFrom");
  // The amount comes first and the nature second here, the reverse of the change log, where the
  // nature leads.
  log.arg = Value(int64_t{damage.damage});
  log.arg2 = Value(natureName(damage.damageType));
  return log;
}

}  // namespace qd
