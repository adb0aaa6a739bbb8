// Timing points of hp changes, damage, hp loss, recovery, max hp and shield,
// with their families, and the records they carry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/seat_array.h"
#include "framework/core/trigger_data.h"

namespace qd {

class Card;
class Player;
class RoomActions;
class TriggerEventClass;
struct LogMessage;

// The damage natures beside the built-in normal one (kNormalDamage of the
// engine); content registers them with the engine.
inline constexpr int kThunderDamage = 2;
inline constexpr int kFireDamage = 3;
inline constexpr int kIceDamage = 4;

struct DamageDataSpec;
using DamageData = PlainRecord<DamageDataSpec>;

// One damage: its five prevention stages read and change it; the damage
// family's points end their pass once the amount is below 1 or it is
// prevented.
struct DamageDataSpec {
  static constexpr std::string_view kRecordName = "DamageData";
  // The source; cleared when it is dead as the damage starts.
  Player* from = nullptr;
  // The damaged player; a stage may replace it.
  Player* to = nullptr;
  int damage = 1;
  std::shared_ptr<Card> card{};
  // Passed on along the chain.
  bool chain = false;
  int damageType = 1;  // normal
  std::string skillName{};
  // Set on the damage that started a chain.
  bool beginnerOfTheDamage = false;
  // From the effect of a card whose user is the source.
  bool by_user = false;
  // The chained players this damage passes on to, in action order.
  SeatArray<Player*> chain_table{};
  // No prevention stages; no shield or hp is lost.
  bool isVirtualDMG = false;
  // Place in the room's count of damage really dealt, once dealt.
  std::optional<int64_t> dealtRecorderId{};
  bool prevented = false;
  // On a chained damage: the damage that started the chain.
  RecordRef<DamageData> parent{};
  // The amount before the latest change, for the logs.
  int last_damage = 0;

  // Adds num (negative lowers) and logs the change; an amount below 1 then
  // prevents the damage.
  void changeDamage(RoomActions& room, int num);
  // The amount goes to 0 and the damage is prevented; no log.
  void preventDamage();
};

struct HpLostDataSpec;
using HpLostData = PlainRecord<HpLostDataSpec>;

struct HpLostDataSpec {
  static constexpr std::string_view kRecordName = "HpLostData";
  Player* who = nullptr;
  int num = 1;
  std::string skillName{};
  // Who causes the loss; the loser when null.
  Player* proposer = nullptr;
  bool prevented = false;

  void preventHpLost();
};

// The one hp change that runs timing points.
struct HpChangedDataSpec {
  static constexpr std::string_view kRecordName = "HpChangedData";
  Player* who = nullptr;
  // Negative for a loss; after shield absorption the part that reaches hp.
  int num = 0;
  // The shield a damage eats.
  int shield_lost = 0;
  // "loseHp", "damage", "recover", or empty for none.
  std::string reason{};
  std::string skillName{};
  RecordRef<DamageData> damageEvent{};
  RecordRef<HpLostData> hpLostEvent{};
  // Hp below 1 does not start the dying process.
  bool preventDying = false;
  bool prevented = false;
};
using HpChangedData = PlainRecord<HpChangedDataSpec>;

struct RecoverDataSpec {
  static constexpr std::string_view kRecordName = "RecoverData";
  Player* who = nullptr;
  int num = 1;
  // Who causes the recovery.
  Player* recoverBy = nullptr;
  std::string skillName{};
  std::shared_ptr<Card> card{};
  bool prevented = false;

  // Adds num; a result below 1 prevents the recovery.
  void changeRecover(int num);
  void preventRecover();
};
using RecoverData = PlainRecord<RecoverDataSpec>;

struct MaxHpChangedDataSpec {
  static constexpr std::string_view kRecordName = "MaxHpChangedData";
  Player* who = nullptr;
  int num = 0;
  bool prevented = false;

  void preventMaxHpChange();
};
using MaxHpChangedData = PlainRecord<MaxHpChangedDataSpec>;

struct ShieldChangedDataSpec {
  static constexpr std::string_view kRecordName = "ShieldChangedData";
  Player* who = nullptr;
  int num = 0;
  bool prevented = false;

  void preventShieldChange();
};
using ShieldChangedData = PlainRecord<ShieldChangedDataSpec>;

// The damage's description in event dumps: "#GameEventDamage" (with a
// source) or "#GameEventDamageNoFrom", the damaged player as from, the
// source as to, the amount and the nature name.
LogMessage damageDescription(const DamageDataSpec& damage);

// The family of qd.BeforeHpChanged, qd.HpChanged.
const TriggerEventClass& HpChangedEvent();
const TriggerEventClass& BeforeHpChanged();
const TriggerEventClass& HpChanged();
// The family of qd.PreDamage, qd.DamageCaused, qd.DetermineDamageCaused, qd.DamageInflicted,
// qd.DetermineDamageInflicted, qd.Damage, qd.Damaged, qd.DamageFinished.
const TriggerEventClass& DamageEvent();
const TriggerEventClass& PreDamage();
const TriggerEventClass& DamageCaused();
const TriggerEventClass& DetermineDamageCaused();
const TriggerEventClass& DamageInflicted();
const TriggerEventClass& DetermineDamageInflicted();
const TriggerEventClass& Damage();
const TriggerEventClass& Damaged();
const TriggerEventClass& DamageFinished();
// The family of qd.PreHpLost, qd.HpLost.
const TriggerEventClass& HpLostEvent();
const TriggerEventClass& PreHpLost();
const TriggerEventClass& HpLost();
// The family of qd.PreHpRecover, qd.HpRecover.
const TriggerEventClass& RecoverEvent();
const TriggerEventClass& PreHpRecover();
const TriggerEventClass& HpRecover();
// The family of qd.BeforeMaxHpChanged, qd.MaxHpChanged.
const TriggerEventClass& MaxHpChangedEvent();
const TriggerEventClass& BeforeMaxHpChanged();
const TriggerEventClass& MaxHpChanged();
// The family of qd.BeforeShieldChanged, qd.ShieldChanged.
const TriggerEventClass& ShieldChangedEvent();
const TriggerEventClass& BeforeShieldChanged();
const TriggerEventClass& ShieldChanged();

}  // namespace qd
