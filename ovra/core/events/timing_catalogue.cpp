// The ruleset's timing families in declaration order, and the registration
// of each name once.
#include "ovra/core/events/timing_catalogue.h"

#include <fmt/format.h>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/server/game_finished.h"
#include "framework/server/request.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/events/usecard.h"

namespace qd {

// Keeps one table for the process that leads from a timing point's name to its descriptor and data
// shape. The constructor lists the ruleset's families and passes their points to enter(), which
// files them in a vector indexed by name id. add() takes the same path for points made at run
// time, but refuses once the current engine is sealed. find() and dataOf() then read the vector by
// index. The constructor enters only the points and not the family descriptors, so a family's name
// is not found through its row.
TimingCatalogue& TimingCatalogue::instance() {
  static TimingCatalogue catalogue;
  return catalogue;
}

TimingCatalogue::TimingCatalogue() {
  // A row holds the family, the data shape and the points. Naming the descriptor functions here
  // also builds the descriptors, so the table does not depend on the order in which source files
  // initialise their statics. A row has one family only, which is why the DrawNCards points stand
  // apart from the phase points although both carry PhaseData. Where recordType is null, the shape
  // is known by its name alone.
  families_ = {
      {&DrawInitialEvent(),
       {"DrawInitialData", DrawInitialData::type()},
       {&DrawInitialCards(), &AfterDrawInitialCards()}},
      {&RoundEvent(),
       {"RoundData", RoundData::type()},
       {&RoundStart(), &RoundEnd(), &GameStart(), &EventTurnChanging()}},
      {&TurnEvent(),
       {"TurnData", TurnData::type()},
       {&PreTurnStart(), &BeforeTurnStart(), &TurnStart(), &TurnEnd()}},
      {&PhaseEvent(),
       {"PhaseData", PhaseData::type()},
       {&EventPhaseStart(), &EventPhaseProceeding(), &EventPhaseEnd(), &EventPhaseChanging(),
        &EventPhaseSkipping(), &EventPhaseSkipped(), &BeforePlayCard()}},
      {&DrawNCardsEvent(), {"PhaseData", PhaseData::type()}, {&DrawNCards(), &AfterDrawNCards()}},
      {nullptr, {"StartPlayCardData", StartPlayCardData::type()}, {&StartPlayCard()}},
      {&JudgeEvent(),
       {"JudgeData", nullptr},
       {&StartJudge(), &AskForRetrial(), &FinishRetrial(), &FinishJudge()}},
      {&SkillEffectEvent(), {"SkillEffectData", SkillEffectData::type()}, {&SkillEffect(), &AfterSkillEffect()}},
      {nullptr,
       {"SkillModifyData", SkillModifyData::type()},
       {&EventLoseSkill(), &EventAcquireSkill()}},
      {&HpChangedEvent(),
       {"HpChangedData", HpChangedData::type()},
       {&BeforeHpChanged(), &HpChanged()}},
      {&DamageEvent(),
       {"DamageData", DamageData::type()},
       {&PreDamage(), &DamageCaused(), &DetermineDamageCaused(), &DamageInflicted(),
        &DetermineDamageInflicted(), &Damage(), &Damaged(), &DamageFinished()}},
      {&HpLostEvent(), {"HpLostData", HpLostData::type()}, {&PreHpLost(), &HpLost()}},
      {&RecoverEvent(), {"RecoverData", RecoverData::type()}, {&PreHpRecover(), &HpRecover()}},
      {&MaxHpChangedEvent(),
       {"MaxHpChangedData", MaxHpChangedData::type()},
       {&BeforeMaxHpChanged(), &MaxHpChanged()}},
      {&ShieldChangedEvent(),
       {"ShieldChangedData", ShieldChangedData::type()},
       {&BeforeShieldChanged(), &ShieldChanged()}},
      {&DyingEvent(),
       {"DyingData", DyingData::type()},
       {&EnterDying(), &AfterDying(), &AskForPeaches(), &AskForPeachesDone()}},
      {&DeathEvent(),
       {"DeathData", DeathData::type()},
       {&Death(), &BeforeGameOverJudge(), &GameOverJudge(), &Deathed(), &BuryVictim()}},
      {&ReviveEvent(), {"ReviveData", ReviveData::type()}, {&AfterPlayerRevived()}},
      {&PindianEvent(),
       {"PindianData", nullptr},
       {&StartPindian(), &PindianCardsDisplaying(), &PindianCardsDisplayed(), &PindianFinished()}},
      {&SinglePindianEvent(),
       {"SinglePindianData", SinglePindianData::type()},
       {&PindianResultConfirmed()}},
      {&MoveCardsEvent(), {"MoveCardsData list", nullptr}, {&BeforeCardsMove(), &AfterCardsMove()}},
      {&DrawEvent(), {"DrawData", nullptr}, {&BeforeDrawCard()}},
      {&RespondCardEvent(),
       {"RespondCardData", RespondCardRecord::type()},
       {&PreCardRespond(), &CardResponding(), &CardRespondFinished()}},
      {&UseCardEvent(),
       {"UseCardData", CardUseRecord::type()},
       {&PreCardUse(), &AfterCardUseDeclared(), &AfterCardTargetDeclared(), &CardUsing(),
        &BeforeCardUseEffect(), &CardUseFinished()}},
      {&AimEvent(),
       {"AimData", AimRecord::type()},
       {&TargetSpecifying(), &TargetConfirming(), &TargetSpecified(), &TargetConfirmed()}},
      {&CardEffectEvent(),
       {"CardEffectData", CardEffectRecord::type()},
       {&PreCardEffect(), &BeforeCardEffect(), &CardEffecting(), &CardEffectFinished(),
        &CardEffectCancelledOut()}},
      {&PrepareGeneralEvent(),
       {"PrepareGeneralData", PrepareGeneralData::type()},
       {&PreparingGeneral()}},
      {&PropertyChangeEvent(),
       {"PropertyChangeData", PropertyChangeData::type()},
       {&BeforePropertyChange(), &PropertyChange(), &AfterPropertyChange()}},
      {&SimpleChangeEvent(),
       {"SimpleChangeData", SimpleChangeData::type()},
       {&BeforeTurnOver(), &TurnedOver(), &BeforeChainStateChange(), &ChainStateChanged()}},
      {&NilEvent(),
       {"none or an empty record; the request points carry the Request", nullptr},
       {&AfterDrawPileShuffle(), &BeforeRequestAsk(), &AfterRequestAsk(), &GamePrepared()}},
      {nullptr,
       {"BeforeTriggerSkillUseData", BeforeTriggerSkillUseData::type()},
       {&BeforeTriggerSkillUse()}},
      {nullptr, {"CardShownData", CardShownData::type()}, {&CardShown()}},
      {&AreaAbortResumeEvent(),
       {"AreaAbortResumeData", AreaAbortResumeData::type()},
       {&AreaAborted(), &AreaResumed()}},
      {&ShowGeneralEvent(),
       {"ShowGeneralData", ShowGeneralData::type()},
       {&GeneralShown(), &GeneralRevealed()}},
      {&StringEvent(), {"text", nullptr}, {&GeneralHidden()}},
      {&GameFinishEvent(), {"GameFinishData", GameFinishData::type()}, {&GameFinished()}},
      {&AskForCardEvent(),
       {"AskForCardData", AskForCardData::type()},
       {&AskForCardUse(), &AskForCardResponse(), &HandleAskForPlayCard(), &AfterAskForCardUse(),
        &AfterAskForCardResponse(), &AfterAskForNullification()}},
  };
  // A name listed twice makes enter() throw out of the constructor. The local static in instance()
  // then counts as not built, and the next call runs the constructor again.
  for (const TimingFamily& family : families_) {
    for (const TriggerEventClass* point : family.points) enter(*point, family.data);
  }
}

// Shared by the constructor and add(). It does not look at the engine's seal, so the ruleset's own
// points can be entered even if instance() is first called after sealing.
void TimingCatalogue::enter(const TriggerEventClass& point, DataShape data) {
  const uint32_t id = point.nameId();
  // The vector grows just far enough for the id: with 10 slots and id 14 it becomes 15 long. Slots
  // skipped on the way hold a null point, which means nothing is registered there.
  if (id >= byNameId_.size()) byNameId_.resize(id + 1, Entry{nullptr, {}});
  // The reference is taken after the resize, which may move the entries.
  Entry& entry = byNameId_[id];
  // Only the slot is tested, so entering the very same descriptor a second time throws too.
  if (entry.point) {
    throw Error(fmt::format("the timing point {} is registered already", point.name()));
  }
  // Only the address is kept, and the shape's name is a view. The descriptor and that text must
  // therefore outlive their use through the catalogue.
  entry = Entry{&point, data};
}

// With no current engine the seal test passes, so points can be added before an engine exists.
void TimingCatalogue::add(const TriggerEventClass& point, DataShape data) {
  // Skills resolve names at load, so the catalogue is fixed with the engine.
  if (const EngineBase* engine = currentEngine(); engine && engine->sealed()) {
    throw Error(
        fmt::format("the timing point {} cannot be registered after start-up", point.name()));
  }
  // enter() runs first, so a name already taken throws before the point reaches added_.
  enter(point, data);
  added_.push_back(&point);
}

const TriggerEventClass* TimingCatalogue::find(std::string_view name) const {
  const uint32_t id = triggerNameId(name);
  // An id past the end and an empty slot inside the vector both give null.
  return id < byNameId_.size() ? byNameId_[id].point : nullptr;
}

const DataShape* TimingCatalogue::dataOf(const TriggerEventClass& point) const {
  const uint32_t id = point.nameId();
  // Comparing addresses matters because an unregistered descriptor may share its name, and so its
  // id, with a registered one; it must not be given the other's data.
  if (id >= byNameId_.size() || byNameId_[id].point != &point) return nullptr;
  // The pointer leads into byNameId_, so a later add() that grows the vector leaves it dangling.
  // Use it at once or copy the shape.
  return &byNameId_[id].data;
}

}  // namespace qd
