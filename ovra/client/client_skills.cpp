// The client's skills: gained and lost skills (fake ones shown by what
// their group can do) and the widget state of limited, wake, switch, rhyme
// and quest skills.
#include <fmt/format.h>

#include <vector>

#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "ovra/client/client.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

namespace {

// What a fake skill's group (the skill and its related skills) can do, for
// its button.
struct GroupKinds {
  bool trigger = false;  // delayed effects left out
  bool delayedTrigger = false;
  bool button = false;  // active or view-as
};

GroupKinds kindsOf(const Skill& skill) {
  GroupKinds kinds;
  std::vector<const Skill*> group(skill.related_skills.begin(), skill.related_skills.end());
  group.push_back(&skill);
  for (const Skill* s : group) {
    if (dynamic_cast<const TriggerSkill*>(s)) {
      (s->is_delay_effect ? kinds.delayedTrigger : kinds.trigger) = true;
    }
    if (dynamic_cast<const ActiveSkill*>(s) || dynamic_cast<const ViewAsSkill*>(s))
      kinds.button = true;
  }
  return kinds;
}

}  // namespace

namespace {
// The player and the registered skill a skill command names; warns and
// gives nulls when either is unknown.
std::pair<Player*, Skill*> skillTarget(const Client& c, const Value& data,
                                       std::string_view command) {
  Player* p = c.playerById(data.at(0).intOr(0));
  const Engine& engine = rulesetEngine();
  auto it = engine.skills.find(data.at(1).textOr(""));
  if (!p || it == engine.skills.end()) {
    hostServices().qWarning(fmt::format("{}: no player {} or skill {}", command,
                                        data.at(0).intOr(0), data.at(1).textOr("")));
    return {nullptr, nullptr};
  }
  return {p, it->second};
}
}  // namespace

void Client::addSkillCallback(const Value& data) {
  auto [player, skill] = skillTarget(*this, data, "AddSkill");
  if (!player) return;
  const Value plain = Value::list({player->id(), skill->name});
  if (!data.at(2).truthy()) {
    player->addSkill(*skill);
    if (skill->visible) notifyUI("AddSkill", data);
  } else {
    player->addFakeSkill(*skill);
    if (skill->visible) {
      const GroupKinds kinds = kindsOf(*skill);
      // A trigger skill's button can be pre-lit: it gets the flag.
      if (kinds.trigger) notifyUI("AddSkill", data);
      if (kinds.button || !kinds.trigger) notifyUI("AddSkill", plain);
    }
  }
  updateLimitSkill(player->id(), *skill);
}

void Client::loseSkillCallback(const Value& data) {
  auto [player, skill] = skillTarget(*this, data, "LoseSkill");
  if (!player) return;
  const Value plain = Value::list({player->id(), skill->name});
  if (!data.at(2).truthy()) {
    player->loseSkill(*skill);
    if (skill->visible) notifyUI("LoseSkill", data);
  } else {
    player->loseFakeSkill(*skill);
    if (skill->visible) {
      // Unlike gaining, delayed effects count.
      const GroupKinds kinds = kindsOf(*skill);
      const bool trigger = kinds.trigger || kinds.delayedTrigger;
      if (trigger) notifyUI("LoseSkill", data);
      if (kinds.button || !trigger) notifyUI("LoseSkill", plain);
    }
  }
  updateLimitSkill(player->id(), *skill);
}

void Client::updateLimitSkill(int64_t playerId, const Skill& skill) {
  if (!skill.visible) return;
  Player* player = playerById(playerId);
  if (!player) return;
  const std::string& name = skill.getSkeleton() ? skill.getSkeleton()->name : skill.name;
  int n = -2;
  if (skill.hasTag(SkillTag::Switch) || skill.hasTag(SkillTag::Rhyme)) {
    n = player->getSwitchSkillState(name) == SwitchYang ? 0 : 1;
  } else if (skill.hasTag(SkillTag::Limited) || skill.hasTag(SkillTag::Wake)) {
    n = player->usedSkillTimes(name, HistoryScope::Game);
  } else if (skill.hasTag(SkillTag::Quest)) {
    const std::optional<std::string> state = player->getQuestSkillState(name);
    n = !state ? -1 : *state == "failed" ? 2 : 1;
  }
  if (n <= -2) return;
  if (!player->hasSkill(skill, {.ignoreNullified = true})) n = -1;
  notifyUI("UpdateLimitSkill", Value::list({playerId, name, n}));
}

}  // namespace qd
