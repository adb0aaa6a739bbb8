// The card game's skill rules: what skill objects answer from the card game's
// rooms and players. The ruleset engine installs them for its life.
#pragma once

#include "framework/core/skill_rules.h"

namespace qd {

// Answers from the skill's skeleton, the status skills of the room and the player's marks. It adds
// no fields of its own: extra data lives in the current request's state and cost data in the room,
// both under the skill's name, so skill objects with the same name share them. Where the player
// may be null, the room being run stands in for his in the effectiveness and cost answers.
class RulesetSkillRules final : public SkillRules {
 public:
  bool hasTag(const Skill& skill, SkillTag tag, bool compulsory_expand,
              const Player* player) const override;
  bool isEquipmentSkill(const Skill& skill, const Player* player) const override;
  bool isEffectable(const Skill& skill, const Player* player) const override;
  bool isPlayerSkill(const Skill& skill, const PlayerBase& player,
                     PlayerSkillQuery query) const override;
  std::optional<std::string> getDynamicDescription(const Skill& skill, const Player* player,
                                                   std::string_view lang) const override;
  Value extraData(const Skill& skill) const override;
  void setExtraData(const Skill& skill, Value data) const override;
  Value costData(const Skill& skill, const Player* player) const override;
  void setCostData(const Skill& skill, const Player* player, Value data) const override;
  std::optional<int> getMaxUseTime(const UsableSkill& skill, const Player& player,
                                   HistoryScope scope, const Card* card,
                                   const Player* to) const override;
  bool withinTimesLimit(const UsableSkill& skill, const Player& player, HistoryScope scope,
                        const Card* card, std::optional<std::string_view> card_name,
                        const Player* to) const override;
};

// Returns the same object on each call, built at the first one.
const RulesetSkillRules& rulesetSkillRules();

}  // namespace qd
