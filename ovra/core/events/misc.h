// Timing points of general preparation, property changes, turning over and
// chains, draw-pile shuffles, trigger-skill costs, shown cards, aborted and
// resumed areas, revealed and hidden generals, game start and asks for a
// card, with their families and records. The request points and
// qd.GameFinished, which the framework fires, are the framework's own
// (framework/server/request.h, framework/server/game_finished.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/trigger_data.h"
#include "framework/core/value.h"

namespace qd {

class Player;
class Skill;
class TriggerEventClass;

struct PrepareGeneralDataSpec {
  static constexpr std::string_view kRecordName = "PrepareGeneralData";
  // The generals really shown and the skills to add (by name) or to bar
  // (the name with a leading "-") besides the generals' own.
  struct Results {
    std::string general{};
    std::optional<std::string> deputy{};
    std::vector<std::string> skills{};
  };
  // The generals asked for.
  std::optional<std::string> general{};
  std::optional<std::string> deputyGeneral{};
  // Whether the preparation is shown to everybody.
  std::optional<bool> isPublic{};
  // Replaced when the record is made.
  Results results{};
};

// The record of general preparation: hooks change the generals of
// results and attach skills; the room takes what results holds.
class PrepareGeneralData final : public TriggerRecord<PrepareGeneralData>,
                                 public PrepareGeneralDataSpec {
 public:
  static constexpr std::string_view kRecordName = PrepareGeneralDataSpec::kRecordName;
  // results starts as {general, deputyGeneral, no skills}, whatever the
  // spec's results held.
  explicit PrepareGeneralData(PrepareGeneralDataSpec spec);
  // Appends the name to the skills of results; skills fill that list only
  // through this.
  void attachSkill(std::string_view name);
};

// One change of a player's role, generals, gender or kingdom. Absent values
// (and, for general and kingdom, empty texts) change nothing; the empty
// deputy text removes the deputy.
struct PropertyChangeDataSpec {
  static constexpr std::string_view kRecordName = "PropertyChangeData";
  // [old value, new value] of what really changed.
  template <typename T>
  using Change = std::optional<std::pair<T, T>>;
  struct Results {
    Change<std::string> roleChange{};
    Change<std::string> generalChange{};
    Change<std::string> deputyChange{};
    Change<int> genderChange{};
    Change<std::string> kingdomChange{};
  };
  // Whose properties change.
  Player* from = nullptr;
  std::optional<std::string> general{};
  std::optional<std::string> deputyGeneral{};
  // A gender number: 1 male, 2 female, 3 bigender, 4 agender.
  std::optional<int> gender{};
  std::optional<std::string> kingdom{};
  std::optional<std::string> role{};
  // Unset reads as false.
  std::optional<bool> sendLog{};
  // Kept as the caller gives it; the executor fills what changed.
  Results results{};
};
using PropertyChangeData = PlainRecord<PropertyChangeDataSpec>;

struct SimpleChangeDataSpec {
  static constexpr std::string_view kRecordName = "SimpleChangeData";
  // Who starts the change.
  Player* who = nullptr;
  std::string reason{};
  // Set by a hook at the "before" point: nothing changes.
  bool prevented = false;
};
using SimpleChangeData = PlainRecord<SimpleChangeDataSpec>;

struct BeforeTriggerSkillUseDataSpec {
  static constexpr std::string_view kRecordName = "BeforeTriggerSkillUseData";
  const Skill* skill = nullptr;
  // The cost's outcome; changing it has no effect.
  bool willUse = false;
};
using BeforeTriggerSkillUseData = PlainRecord<BeforeTriggerSkillUseDataSpec>;

struct CardShownDataSpec {
  static constexpr std::string_view kRecordName = "CardShownData";
  std::vector<int> cardIds{};
  // Whose cards they are.
  Player* from = nullptr;
};
using CardShownData = PlainRecord<CardShownDataSpec>;

struct AreaAbortResumeDataSpec {
  static constexpr std::string_view kRecordName = "AreaAbortResumeData";
  // The areas newly aborted or resumed.
  std::vector<std::string> slots{};
};
using AreaAbortResumeData = PlainRecord<AreaAbortResumeDataSpec>;

struct ShowGeneralDataSpec {
  static constexpr std::string_view kRecordName = "ShowGeneralData";
  // The main and the deputy general's names, as far as they were shown.
  std::optional<std::string> m{};
  std::optional<std::string> d{};
};
using ShowGeneralData = PlainRecord<ShowGeneralDataSpec>;

struct AskForCardDataSpec {
  static constexpr std::string_view kRecordName = "AskForCardData";
  // The asked player; null in the nullification race.
  Player* user = nullptr;
  // The name shown on the countdown.
  std::optional<std::string> skillName{};
  // The card asked for in the nullification race.
  std::optional<std::string> cardName{};
  std::string pattern{};
  Value extraData{};
  // The card effect being answered, if any.
  Value eventData{};
  // The answer: a hook at the asking point that sets it answers the ask.
  Value result{};
  std::optional<bool> isResponse{};
  // Set once the request was answered.
  std::optional<bool> afterRequest{};
  // The players whose time ran out.
  std::vector<Player*> overtimes{};
};
using AskForCardData = PlainRecord<AskForCardDataSpec>;

// The family of qd.PreparingGeneral.
const TriggerEventClass& PrepareGeneralEvent();
const TriggerEventClass& PreparingGeneral();
// The family of qd.BeforePropertyChange, qd.PropertyChange, qd.AfterPropertyChange.
const TriggerEventClass& PropertyChangeEvent();
const TriggerEventClass& BeforePropertyChange();
const TriggerEventClass& PropertyChange();
const TriggerEventClass& AfterPropertyChange();
// The family of qd.BeforeTurnOver, qd.TurnedOver, qd.BeforeChainStateChange, qd.ChainStateChanged.
const TriggerEventClass& SimpleChangeEvent();
const TriggerEventClass& BeforeTurnOver();
const TriggerEventClass& TurnedOver();
const TriggerEventClass& BeforeChainStateChange();
const TriggerEventClass& ChainStateChanged();
// The family of qd.AfterDrawPileShuffle and qd.GamePrepared; the request
// points, declared earlier on TriggerEvent itself, stay there.
const TriggerEventClass& NilEvent();
const TriggerEventClass& AfterDrawPileShuffle();
const TriggerEventClass& GamePrepared();
const TriggerEventClass& BeforeTriggerSkillUse();
const TriggerEventClass& CardShown();
// The family of qd.AreaAborted, qd.AreaResumed.
const TriggerEventClass& AreaAbortResumeEvent();
const TriggerEventClass& AreaAborted();
const TriggerEventClass& AreaResumed();
// The family of qd.GeneralShown, qd.GeneralRevealed.
const TriggerEventClass& ShowGeneralEvent();
const TriggerEventClass& GeneralShown();
const TriggerEventClass& GeneralRevealed();
// The family of qd.GeneralHidden.
const TriggerEventClass& StringEvent();
const TriggerEventClass& GeneralHidden();
// The family of qd.AskForCardUse, qd.AskForCardResponse, qd.HandleAskForPlayCard,
// qd.AfterAskForCardUse, qd.AfterAskForCardResponse, qd.AfterAskForNullification.
const TriggerEventClass& AskForCardEvent();
const TriggerEventClass& AskForCardUse();
const TriggerEventClass& AskForCardResponse();
const TriggerEventClass& HandleAskForPlayCard();
const TriggerEventClass& AfterAskForCardUse();
const TriggerEventClass& AfterAskForCardResponse();
const TriggerEventClass& AfterAskForNullification();

}  // namespace qd
