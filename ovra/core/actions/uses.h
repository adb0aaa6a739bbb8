// Card use and card effects, skill use, the armour-ignoring aim, and the
// play phase's carrying out of a checked "PlayCard" reply.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class UseActions {
 public:
  virtual ~UseActions() = default;

  // The effect whose cost step is running, or null (the computer players
  // read it to know what they are asked about).
  virtual const Skill* currentCostSkill() const = 0;
  virtual void setCurrentCostSkill(const Skill* skill) = 0;
  // Runs the player's use of the skill in the skill-effect executor:
  // reveals, announces and counts it, lets other skills prevent it and
  // otherwise runs `effect`. Gives the effect's record: `prevented`, and
  // `trigger_break` set to the effect's answer when it ran to its end.
  virtual RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                              const std::function<bool()>& effect,
                                              SkillUseData& data) = 0;
  // The same without use data: {cards empty, tos empty, from = player}. The
  // record's skill_data is null afterwards: that use data ends with the call.
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect);
  // The aim's target ignores armour until his effect ends (see
  // ServerPlayer::addQinggangTag).
  virtual void addQinggangTag(Player& target, AimRecord& aim) = 0;
  // Takes `count` off the player's "mark__armor_nullified" as an aim ends.
  virtual void lowerArmorNullified(Player& player, int count) = 0;
  virtual void useCard(CardUseData& use) = 0;
  // Plays a card in answer to a request; the caller reads its data after.
  virtual void responseCard(RespondCardData& response) = 0;
  // Uses a new virtual card of the name over the sub-cards on the targets
  // the user is not prohibited from; the use as it ended, or nothing when
  // the user may not use the card or no target is left.
  virtual std::optional<CardUseData> useVirtualCard(std::string_view name, Player& from,
                                                    std::span<Player* const> tos,
                                                    const UseVirtualCardParams& params = {}) = 0;
  // Runs one card effect (its three stages, the offset and the effect).
  virtual void doCardEffect(const RecordRef<CardEffectRecord>& effect) = 0;
  // A skill reply is carried out here (through useSkill) and gives nothing;
  // a card reply gives the use {from, tos, card} that the phase then runs.
  virtual std::optional<CardUseData> handleUseCardReply(Player& player, const Value& reply) = 0;
};

}  // namespace qd
