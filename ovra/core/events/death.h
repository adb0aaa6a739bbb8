// Timing points of dying, death and revival, with their families, and the
// records they carry.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/trigger_data.h"
#include "ovra/core/events/hp.h"

namespace qd {

class Player;
class TriggerEventClass;

// A dying player's rescue; its rescue point ends once the player's hp is
// above 0.
struct DyingDataSpec {
  static constexpr std::string_view kRecordName = "DyingData";
  Player* who = nullptr;
  // The source of the damage behind the dying; a saved player keeps it.
  Player* killer = nullptr;
  RecordRef<DamageData> damage{};
  RecordRef<HpLostData> hpLost{};
  // An unsaved player is not killed at the end of the rescue.
  bool ignoreDeath = false;
};
using DyingData = PlainRecord<DyingDataSpec>;

struct DeathDataSpec {
  static constexpr std::string_view kRecordName = "DeathData";
  Player* who = nullptr;
  Player* killer = nullptr;
  RecordRef<DamageData> damage{};
  // The victim's role is not revealed.
  bool hideRole = false;
};
using DeathData = PlainRecord<DeathDataSpec>;

struct ReviveDataSpec {
  static constexpr std::string_view kRecordName = "ReviveData";
  Player* who = nullptr;
  std::string reason{};
  // Whether "#Revive" is logged.
  bool send_log = true;
};
using ReviveData = PlainRecord<ReviveDataSpec>;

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
