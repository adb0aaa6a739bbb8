// The timing-class descriptors of the usecard module.
#include "ovra/core/events/usecard.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

// Defines the descriptors for responding with a card, using one, aiming and card effects. Each
// function keeps its descriptor in a local static, so repeated calls return the same object and
// its address serves as its identity, which the timing catalogue relies on when it compares
// pointers. A point's initialiser calls its family function, so the family is built first
// whichever function is called first. The names of the points must stay distinct, because the
// catalogue throws when a second point arrives under a name already taken.
QD_TIMING_CLASS(RespondCardEvent, "RespondCardEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreCardRespond, "qd.PreCardRespond", RespondCardEvent())
QD_TIMING_CLASS(CardResponding, "qd.CardResponding", RespondCardEvent())
QD_TIMING_CLASS(CardRespondFinished, "qd.CardRespondFinished", RespondCardEvent())
QD_TIMING_CLASS(UseCardEvent, "UseCardEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreCardUse, "qd.PreCardUse", UseCardEvent())
QD_TIMING_CLASS(AfterCardUseDeclared, "qd.AfterCardUseDeclared", UseCardEvent())
QD_TIMING_CLASS(AfterCardTargetDeclared, "qd.AfterCardTargetDeclared", UseCardEvent())
QD_TIMING_CLASS(CardUsing, "qd.CardUsing", UseCardEvent())
QD_TIMING_CLASS(BeforeCardUseEffect, "qd.BeforeCardUseEffect", UseCardEvent())
QD_TIMING_CLASS(CardUseFinished, "qd.CardUseFinished", UseCardEvent())
QD_TIMING_CLASS(AimEvent, "AimEvent", TriggerEvent::klass())
QD_TIMING_CLASS(TargetSpecifying, "qd.TargetSpecifying", AimEvent())
QD_TIMING_CLASS(TargetConfirming, "qd.TargetConfirming", AimEvent())
QD_TIMING_CLASS(TargetSpecified, "qd.TargetSpecified", AimEvent())
QD_TIMING_CLASS(TargetConfirmed, "qd.TargetConfirmed", AimEvent())
QD_TIMING_CLASS(CardEffectEvent, "CardEffectEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreCardEffect, "qd.PreCardEffect", CardEffectEvent())
QD_TIMING_CLASS(BeforeCardEffect, "qd.BeforeCardEffect", CardEffectEvent())
QD_TIMING_CLASS(CardEffecting, "qd.CardEffecting", CardEffectEvent())
QD_TIMING_CLASS(CardEffectFinished, "qd.CardEffectFinished", CardEffectEvent())
QD_TIMING_CLASS(CardEffectCancelledOut, "qd.CardEffectCancelledOut", CardEffectEvent())

}  // namespace qd
