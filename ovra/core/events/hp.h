// Timing points of hp changes, damage, hp loss, recovery, max hp and shield,
// with their families; the damage record's fields that the damage family's
// break test reads.
#pragma once

#include <string_view>

#include "framework/core/trigger_data.h"

namespace qd {

class TriggerEventClass;

// The record of a damage as far as its timing points end on it; the damage
// executor gives it the rest of its fields and its methods.
struct DamageDataSpec {
  static constexpr std::string_view kRecordName = "DamageData";
  int damage = 1;
  bool prevented = false;
};
using DamageData = PlainRecord<DamageDataSpec>;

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
