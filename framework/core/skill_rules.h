// The answers of skill objects that need a ruleset's rooms and players: tags
// with the ruleset's expansions, equipment skills, effectiveness, a player's
// own skills, switch descriptions, per-request extra data, per-room cost data
// and the use limits of usable effects. Skills ask the installed rules; the
// framework's own rules answer neutrally, and a ruleset installs its own when
// its engine is made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/history_scope.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

// The rules Skill and UsableSkill forward to; each method answers the skill
// query of the same name for `skill`. The neutral answers, for a framework
// without a ruleset: a tag is the skeleton's own, an equipment skill is one
// tied to an equipment card, every skill takes effect, own skills follow the
// name markers and the mode flag, no switch description, an empty extra-data
// map and no cost data (writing either raises qd::Error), an effect's own use
// limit with no corrections, and every use within its limit.
class SkillRules {
 public:
  virtual ~SkillRules() = default;

  virtual bool hasTag(const Skill& skill, SkillTag tag, bool compulsory_expand,
                      const Player* player) const;
  virtual bool isEquipmentSkill(const Skill& skill, const Player* player) const;
  virtual bool isEffectable(const Skill& skill, const Player* player) const;
  virtual bool isPlayerSkill(const Skill& skill, const PlayerBase& player,
                             PlayerSkillQuery query) const;
  virtual std::optional<std::string> getDynamicDescription(const Skill& skill, const Player* player,
                                                           std::string_view lang) const;
  virtual Value extraData(const Skill& skill) const;
  virtual void setExtraData(const Skill& skill, Value data) const;
  // The room of `player`, or the current room without one.
  virtual Value costData(const Skill& skill, const Player* player) const;
  virtual void setCostData(const Skill& skill, const Player* player, Value data) const;
  virtual std::optional<int> getMaxUseTime(const UsableSkill& skill, const Player& player,
                                           HistoryScope scope, const Card* card,
                                           const Player* to) const;
  virtual bool withinTimesLimit(const UsableSkill& skill, const Player& player, HistoryScope scope,
                                const Card* card, std::optional<std::string_view> card_name,
                                const Player* to) const;
};

// The installed rules; the neutral ones until a ruleset installs its own.
const SkillRules& skillRules();
// Installs the rules (null: the neutral ones) and gives the ones installed
// before, for the installer to put back.
const SkillRules* installSkillRules(const SkillRules* rules);

}  // namespace qd
