// What skill objects answer from the card game's rooms and players: tags,
// equipment skills, effectiveness, own skills, switch descriptions and the
// per-room cost data.
#include "ovra/core/skill_type/skill_rules.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {
namespace {

// Sets the room's recheck flag for as long as it lives, also through a
// rule that throws.
class RecheckGuard {
 public:
  explicit RecheckGuard(AbstractRoom& room) : room_(room) { room_.invalidity_rechecking = true; }
  // Clears the flag rather than restoring an earlier value, so guards must not nest. isEffectable
  // keeps to this by making one only when the flag was off as its walk began.
  ~RecheckGuard() { room_.invalidity_rechecking = false; }
  RecheckGuard(const RecheckGuard&) = delete;
  RecheckGuard& operator=(const RecheckGuard&) = delete;

 private:
  AbstractRoom& room_;
};

bool listsSkill(const Value& table, std::string_view name) {
  // Only the key counts; the value stored under it is not looked at.
  return table.isMap() && table.asMap().find(name) != nullptr;
}

// The "InvalidSkills" mark itself, or a temporary version of it
// ("InvalidSkills-…" holding one of the temporary suffixes), lists the name.
bool invalidatedByMark(const Player& player, std::string_view name) {
  const std::string_view base = MarkEnum::InvalidSkills;
  // The temporary versions have differing keys, so every mark is walked instead of looking up one
  // key.
  for (const auto& [key, value] : player.mark()) {
    if (!key.isText()) continue;
    if (!MarkEnum::countsAs(key.asText(), base)) continue;
    if (listsSkill(value, name)) return true;
  }
  return false;
}

}  // namespace

const RulesetSkillRules& rulesetSkillRules() {
  static const RulesetSkillRules rules;
  return rules;
}

bool RulesetSkillRules::hasTag(const Skill& skill, SkillTag tag, bool compulsory_expand,
                               const Player* player) const {
  const SkillSkeleton* skeleton = skill.skeleton;
  if (!skeleton) return false;
  // With expansion a Wake skill counts as Compulsory and as Limited too; without it, only the tag
  // itself counts. A Contract skill counts as Compulsory only for a player whose
  // "contracted_skills" mark lists the skeleton's name, so without a player it does not.
  if (compulsory_expand) {
    if (tag == Skill::Compulsory) {
      if (skeleton->hasTag(Skill::Compulsory) || skeleton->hasTag(Skill::Wake)) return true;
      if (!player || !skeleton->hasTag(Skill::Contract)) return false;
      const Value contracted = player->getTableMark("contracted_skills");
      for (const Value& v : contracted.asList())
        if (v.isText() && v.asText() == skeleton->name) return true;
      return false;
    }
    if (tag == Skill::Limited)
      return skeleton->hasTag(Skill::Limited) || skeleton->hasTag(Skill::Wake);
  }
  return skeleton->hasTag(tag);
}

bool RulesetSkillRules::isEquipmentSkill(const Skill& skill, const Player* player) const {
  // The filter skills can only add to the answer: anything but true from them leaves the decision
  // to the skeleton's attached equipment. Without a player they are not asked.
  if (player && anyStatusSkill<FilterSkill>(player->room(), [&](const FilterSkill& s) {
        return s.equipSkillFilter(skill, player) == true;
      }))
    return true;
  return skill.skeleton && skill.skeleton->attached_equip.has_value();
}

bool RulesetSkillRules::isEffectable(const Skill& skill, const Player* player) const {
  if (skill.cardSkill || skill.hasTag(Skill::Permanent)) return true;

  // The player's room; without a player, the room being run.
  if (AbstractRoom* room = player ? player->room() : currentAbstractRoom()) {
    // Like every status walk, over the rules present when it starts: a rule
    // may add status skills to the room while it is asked.
    const bool rechecking = room->invalidity_rechecking;
    // Rules marked recheck_invalidity wait for a second walk, because such a rule may itself ask
    // whether a skill is effective. Say rule R asks about skill B: the outer call asks R with the
    // flag set, the inner call for B sees the flag, skips R and opens no second walk, so the
    // recursion ends.
    bool putAside = false;
    if (anyStatusSkill<InvaliditySkill>(room, [&](const InvaliditySkill& rule) {
          if (rule.recheck_invalidity) {
            putAside = putAside || !rechecking;
            return false;
          }
          return rule.getInvalidity(player, skill);
        }))
      return false;
    if (putAside) {
      RecheckGuard guard(*room);
      if (anyStatusSkill<InvaliditySkill>(room, [&](const InvaliditySkill& rule) {
            return rule.recheck_invalidity && rule.getInvalidity(player, skill);
          }))
        return false;
    }
  }

  // The marks are checked last and need a player; with a player but no room they alone decide.
  return !(player && invalidatedByMark(*player, skill.name));
}

bool RulesetSkillRules::isPlayerSkill(const Skill& skill, const PlayerBase& player,
                                      PlayerSkillQuery query) const {
  const SkillSkeleton* skeleton = skill.skeleton;
  const std::string& name = skill.name;
  if (!skeleton || skill.cardSkill) return false;
  // Asked for this player, so a filter skill that makes the skill an equipment skill for him also
  // takes it out of his own skills.
  if (skill.isEquipmentSkill(asCardGamePlayer(&player))) return false;
  if (name.ends_with('&') || name == "recast") return false;
  return query.includeModeSkill || !skeleton->mode_skill;
}

std::optional<std::string> RulesetSkillRules::getDynamicDescription(const Skill& skill,
                                                                    const Player* player,
                                                                    std::string_view lang) const {
  const SkillSkeleton* skeleton = skill.skeleton;
  if (!player || !skeleton || !skeleton->hasTag(Skill::Switch)) return std::nullopt;
  // State 0 picks "_yang" and any other state "_yin": a skeleton "foo" in state 1 looks up
  // ":foo_yin". A translation equal to its key counts as no text.
  const std::string key =
      ":" + skeleton->name + (player->getSwitchSkillState(skeleton->name) == 0 ? "_yang" : "_yin");
  std::string text = Qd().translate(key, lang);
  if (text == key) return std::nullopt;
  return text;
}

Value RulesetSkillRules::extraData(const Skill& skill) const {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(skill.name);
  // Without a request state the answer is a fresh empty map, so what a caller writes into it is
  // not kept; setExtraData is the way to store data.
  return state ? state->extra_data : Value::map();
}

void RulesetSkillRules::setExtraData(const Skill& skill, Value data) const {
  currentSkillRequestStateForWrite(skill.name).extra_data = std::move(data);
}

Value RulesetSkillRules::costData(const Skill& skill, const Player* player) const {
  // The player's room; without a player, the room being run.
  const AbstractRoom* room = player ? player->room() : currentAbstractRoom();
  if (!room) return Value();
  // The key is the skill's name alone and the player only picks the room, so two players with the
  // same skill in one room share the entry.
  auto it = room->skill_costs.find(skill.name);
  return it == room->skill_costs.end() ? Value() : it->second;
}

void RulesetSkillRules::setCostData(const Skill& skill, const Player* player, Value data) const {
  AbstractRoom* room = player ? player->room() : currentAbstractRoom();
  // Writing requires a room, while costData just answers nil without one.
  QD_CHECK(room != nullptr);
  // Nil removes the entry, so costData cannot tell a cleared cost from one that was never set.
  if (data.isNil()) {
    room->skill_costs.erase(skill.name);
  } else {
    room->skill_costs.insert_or_assign(skill.name, std::move(data));
  }
}

}  // namespace qd
