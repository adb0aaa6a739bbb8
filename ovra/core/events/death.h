// Timing points of dying, death and revival, with their families; the dying
// record's field that the rescue point's break test reads.
#pragma once

#include <string_view>

#include "framework/core/trigger_data.h"

namespace qd {

class Player;
class TriggerEventClass;

// The record of a dying as far as its rescue point ends on it; the dying
// executor gives it the rest of its fields.
struct DyingDataSpec {
  static constexpr std::string_view kRecordName = "DyingData";
  // The dying player.
  Player* who = nullptr;
};
using DyingData = PlainRecord<DyingDataSpec>;

// The family of qd.EnterDying, qd.AfterDying, qd.AskForPeaches, qd.AskForPeachesDone.
const TriggerEventClass& DyingEvent();
const TriggerEventClass& EnterDying();
const TriggerEventClass& AfterDying();
const TriggerEventClass& AskForPeaches();
const TriggerEventClass& AskForPeachesDone();
// The family of qd.Death, qd.BeforeGameOverJudge, qd.GameOverJudge, qd.Deathed, qd.BuryVictim.
const TriggerEventClass& DeathEvent();
const TriggerEventClass& Death();
const TriggerEventClass& BeforeGameOverJudge();
const TriggerEventClass& GameOverJudge();
const TriggerEventClass& Deathed();
const TriggerEventClass& BuryVictim();
// The family of qd.AfterPlayerRevived.
const TriggerEventClass& ReviveEvent();
const TriggerEventClass& AfterPlayerRevived();

}  // namespace qd
