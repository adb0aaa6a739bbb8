// The timing-class descriptors of the misc module and the general
// preparation record.
#include "ovra/core/events/misc.h"

#include <utility>

#include "ovra/core/events/timing_class.h"

namespace qd {

// Starts a general-preparation record with results drawn from the generals asked for, and defines
// the timing classes of this module. The request is copied into results once, at construction, so
// a later change to general or deputyGeneral does not reach results; hooks edit results itself and
// add skills through attachSkill.
PrepareGeneralData::PrepareGeneralData(PrepareGeneralDataSpec spec)
    : PrepareGeneralDataSpec(std::move(spec)) {
  // Reads the base's members, already filled by the initialiser, because spec has been moved from
  // by now. An absent general becomes an empty text, while an absent deputy stays absent, so only
  // for the deputy can a reader still tell "not asked for" from "empty".
  results = Results{.general = general.value_or(std::string()), .deputy = deputyGeneral};
}

// Attaching a name twice leaves two entries, and a leading "-" is stored as it comes. The list
// holds its own string, so the view need only last for the call.
void PrepareGeneralData::attachSkill(std::string_view name) { results.skills.emplace_back(name); }

// The third argument alone decides a point's family. Turning over and chain changes share
// SimpleChangeEvent, and the shuffle and GamePrepared share NilEvent, while BeforeTriggerSkillUse
// and CardShown hang straight on TriggerEvent. Naming another parent moves a point out of its
// family, and the family lists in the header have to follow.
QD_TIMING_CLASS(PrepareGeneralEvent, "PrepareGeneralEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PreparingGeneral, "qd.PreparingGeneral", PrepareGeneralEvent())
QD_TIMING_CLASS(PropertyChangeEvent, "PropertyChangeEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforePropertyChange, "qd.BeforePropertyChange", PropertyChangeEvent())
QD_TIMING_CLASS(PropertyChange, "qd.PropertyChange", PropertyChangeEvent())
QD_TIMING_CLASS(AfterPropertyChange, "qd.AfterPropertyChange", PropertyChangeEvent())
QD_TIMING_CLASS(SimpleChangeEvent, "SimpleChangeEvent", TriggerEvent::klass())
QD_TIMING_CLASS(BeforeTurnOver, "qd.BeforeTurnOver", SimpleChangeEvent())
QD_TIMING_CLASS(TurnedOver, "qd.TurnedOver", SimpleChangeEvent())
QD_TIMING_CLASS(BeforeChainStateChange, "qd.BeforeChainStateChange", SimpleChangeEvent())
QD_TIMING_CLASS(ChainStateChanged, "qd.ChainStateChanged", SimpleChangeEvent())
QD_TIMING_CLASS(NilEvent, "NilEvent", TriggerEvent::klass())
QD_TIMING_CLASS(AfterDrawPileShuffle, "qd.AfterDrawPileShuffle", NilEvent())
QD_TIMING_CLASS(GamePrepared, "qd.GamePrepared", NilEvent())
QD_TIMING_CLASS(BeforeTriggerSkillUse, "qd.BeforeTriggerSkillUse", TriggerEvent::klass())
QD_TIMING_CLASS(CardShown, "qd.CardShown", TriggerEvent::klass())
QD_TIMING_CLASS(AreaAbortResumeEvent, "AreaAbortResumeEvent", TriggerEvent::klass())
QD_TIMING_CLASS(AreaAborted, "qd.AreaAborted", AreaAbortResumeEvent())
QD_TIMING_CLASS(AreaResumed, "qd.AreaResumed", AreaAbortResumeEvent())
QD_TIMING_CLASS(ShowGeneralEvent, "ShowGeneralEvent", TriggerEvent::klass())
QD_TIMING_CLASS(GeneralShown, "qd.GeneralShown", ShowGeneralEvent())
QD_TIMING_CLASS(GeneralRevealed, "qd.GeneralRevealed", ShowGeneralEvent())
QD_TIMING_CLASS(StringEvent, "StringEvent", TriggerEvent::klass())
QD_TIMING_CLASS(GeneralHidden, "qd.GeneralHidden", StringEvent())
QD_TIMING_CLASS(AskForCardEvent, "AskForCardEvent", TriggerEvent::klass())
QD_TIMING_CLASS(AskForCardUse, "qd.AskForCardUse", AskForCardEvent())
QD_TIMING_CLASS(AskForCardResponse, "qd.AskForCardResponse", AskForCardEvent())
QD_TIMING_CLASS(HandleAskForPlayCard, "qd.HandleAskForPlayCard", AskForCardEvent())
QD_TIMING_CLASS(AfterAskForCardUse, "qd.AfterAskForCardUse", AskForCardEvent())
QD_TIMING_CLASS(AfterAskForCardResponse, "qd.AfterAskForCardResponse", AskForCardEvent())
QD_TIMING_CLASS(AfterAskForNullification, "qd.AfterAskForNullification", AskForCardEvent())

}  // namespace qd
