// The skill-effect executor "GameEvent.SkillEffect": the bookkeeping every
// skill effect shares (reveal, voice, animation, log, indicator lines,
// switch state, use histories), then qd.SkillEffect, the effect and
// qd.AfterSkillEffect.
#pragma once

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/skill.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class RoomMedia;

class SkillEffectExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only; takes the room's card layer
  // (its generator), its actions and its media part.
  SkillEffectExecutor(GameLogic& logic, const EventClass& klass);

  SkillEffectData& record() { return triggerData<SkillEffectData>(data()); }

  // The running skill, so that the logic names it while the effect runs.
  const Skill* effectSkill() const override;
  // "#GameEventSkillTos" {from, arg = skill, to} with targets, else
  // "#GameEventSkill" {from, arg}.
  LogMessage desc() const override;
  // The effect's answer (false when it did not run).
  Value main() override;

 private:
  // Announces, reveals, flips and counts the use: a user's use of a skill
  // that is not a card's.
  void keepBooks(SkillEffectData& effect);

  AbstractRoom& zones_;
  RoomActions& actions_;
  RoomMedia& media_;
};

}  // namespace qd
