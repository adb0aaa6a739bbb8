// Timing points of card use, response, aiming and card effects, and their
// families; their records come with their executors.
#pragma once

namespace qd {

class TriggerEventClass;

// The family of qd.PreCardRespond, qd.CardResponding, qd.CardRespondFinished.
const TriggerEventClass& RespondCardEvent();
const TriggerEventClass& PreCardRespond();
const TriggerEventClass& CardResponding();
const TriggerEventClass& CardRespondFinished();
// The family of qd.PreCardUse, qd.AfterCardUseDeclared, qd.AfterCardTargetDeclared, qd.CardUsing,
// qd.BeforeCardUseEffect, qd.CardUseFinished.
const TriggerEventClass& UseCardEvent();
const TriggerEventClass& PreCardUse();
const TriggerEventClass& AfterCardUseDeclared();
const TriggerEventClass& AfterCardTargetDeclared();
const TriggerEventClass& CardUsing();
const TriggerEventClass& BeforeCardUseEffect();
const TriggerEventClass& CardUseFinished();
// The family of qd.TargetSpecifying, qd.TargetConfirming, qd.TargetSpecified, qd.TargetConfirmed.
const TriggerEventClass& AimEvent();
const TriggerEventClass& TargetSpecifying();
const TriggerEventClass& TargetConfirming();
const TriggerEventClass& TargetSpecified();
const TriggerEventClass& TargetConfirmed();
// The family of qd.PreCardEffect, qd.BeforeCardEffect, qd.CardEffecting, qd.CardEffectFinished,
// qd.CardEffectCancelledOut.
const TriggerEventClass& CardEffectEvent();
const TriggerEventClass& PreCardEffect();
const TriggerEventClass& BeforeCardEffect();
const TriggerEventClass& CardEffecting();
const TriggerEventClass& CardEffectFinished();
const TriggerEventClass& CardEffectCancelledOut();

}  // namespace qd
