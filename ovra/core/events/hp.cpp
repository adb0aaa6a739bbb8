// The timing-class descriptors of the hp module.
#include "ovra/core/events/hp.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

namespace {

// Every damage point but the last ends once the damage is gone.
bool damageEnded(const TriggerEvent& event) {
  // When recordOf gives null, the test below yields false and the pass goes on.
  const DamageData* damage = recordOf<DamageData>(event.data());
  // Either condition is enough alone: damage 0 with prevented unset ends the pass, and so does
  // damage 3 with prevented set.
  return damage && (damage->damage < 1 || damage->prevented);
}

// Given to DamageFinished in place of damageEnded, so that its hooks still run for damage that was
// prevented or lowered to 0.
bool neverEnds(const TriggerEvent&) { return false; }

}  // namespace

// Only the damage family names an end test here. damageEnded is given once, to DamageEvent, and
// applies to the points below it; a point that must behave differently names its own, as
// DamageFinished does. The other families have records with a prevented flag too, but no test for
// it is set here.
QD_TIMING_CLASS(HpChangedEvent, "HpChangedEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeHpChanged, "qd.BeforeHpChanged", HpChangedEvent())
QD_TIMING_CLASS(HpChanged, "qd.HpChanged", HpChangedEvent())
QD_TIMING_CLASS(DamageEvent, "DamageEvent", TriggerEvent::klass(), damageEnded)
QD_TIMING_CLASS(PreDamage, "qd.PreDamage", DamageEvent())
QD_TIMING_CLASS(DamageCaused, "qd.DamageCaused", DamageEvent())
QD_TIMING_CLASS(DetermineDamageCaused, "qd.DetermineDamageCaused", DamageEvent())
QD_TIMING_CLASS(DamageInflicted, "qd.DamageInflicted", DamageEvent())
QD_TIMING_CLASS(DetermineDamageInflicted, "qd.DetermineDamageInflicted", DamageEvent())
QD_TIMING_CLASS(Damage, "qd.Damage", DamageEvent())
QD_TIMING_CLASS(Damaged, "qd.Damaged", DamageEvent())
QD_TIMING_CLASS(DamageFinished, "qd.DamageFinished", DamageEvent(), neverEnds)
QD_TIMING_CLASS(HpLostEvent, "HpLostEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreHpLost, "qd.PreHpLost", HpLostEvent())
QD_TIMING_CLASS(HpLost, "qd.HpLost", HpLostEvent())
QD_TIMING_CLASS(RecoverEvent, "RecoverEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreHpRecover, "qd.PreHpRecover", RecoverEvent())
QD_TIMING_CLASS(HpRecover, "qd.HpRecover", RecoverEvent())
QD_TIMING_CLASS(MaxHpChangedEvent, "MaxHpChangedEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeMaxHpChanged, "qd.BeforeMaxHpChanged", MaxHpChangedEvent())
QD_TIMING_CLASS(MaxHpChanged, "qd.MaxHpChanged", MaxHpChangedEvent())
QD_TIMING_CLASS(ShieldChangedEvent, "ShieldChangedEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeShieldChanged, "qd.BeforeShieldChanged", ShieldChangedEvent())
QD_TIMING_CLASS(ShieldChanged, "qd.ShieldChanged", ShieldChangedEvent())

}  // namespace qd
