// The soak's count of what took effect, and the content a mode brings into
// play.
#include "tests/soak/coverage.h"

#include <algorithm>
#include <set>

#include "framework/core/move_reason.h"
#include "framework/core/package_base.h"
#include "framework/core/skill.h"
#include "framework/core/trigger_data.h"
#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/card.h"
#include "ovra/core/card_manager.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/general.h"
#include "ovra/server/events/registry.h"

namespace qd::soak {

namespace {

// The name a skill's uses count under: its skeleton's, which all its
// effects share.
std::string skillKey(const Skill& skill) {
  // Both recordEffect and contentInPlay take their names from here, so what is counted and what is
  // expected match by plain string comparison. A skill without a skeleton goes by its own name.
  return skill.getSkeleton() ? skill.getSkeleton()->name : skill.name;
}

// Whether one of the skill's effects is used (a trigger or a button), so
// that the skill-effect executor can run for it. A skill of status effects
// alone (distance, target, use-limit and prohibition rules) acts through
// the rules' queries and never runs an effect.
bool hasUsableEffect(const Skill& skill) {
  // The skill itself may be a status effect while the usable part sits among its related skills,
  // so both places are searched.
  if (dynamic_cast<const UsableSkill*>(&skill)) return true;
  return std::any_of(skill.related_skills.begin(), skill.related_skills.end(),
                     [](const Skill* s) { return dynamic_cast<const UsableSkill*>(s) != nullptr; });
}

void add(std::map<std::string, int64_t, std::less<>>& counts, const std::string& name) {
  ++counts[name];
}

}  // namespace

// Adds the other counts name by name. A skill at 2 here and 3 there ends at 5, and a name missing
// here starts from 0. The pairs hold pointers, so the loop writes into this object's own maps and
// not into copies.
void Coverage::merge(const Coverage& other) {
  for (auto [mine, theirs] : {std::pair{&skills, &other.skills}, std::pair{&cards, &other.cards},
                              std::pair{&specialUses, &other.specialUses}})
    for (const auto& [name, n] : *theirs) (*mine)[name] += n;
}

// Presence of the name decides, not the size of its count. Any kind other than "skill" and "card"
// is looked up among the special uses, which is how "special use" gets there.
bool Coverage::reached(std::string_view kind, std::string_view name) const {
  const auto& counts = kind == "skill" ? skills : kind == "card" ? cards : specialUses;
  return counts.find(name) != counts.end();
}

void recordEffect(const GameEvent& event, Coverage& out) {
  const EventClass& klass = event.event();
  // Only the records asked for: data() makes the record of an event that
  // has none yet.
  auto record = [&]() -> Value& { return const_cast<GameEvent&>(event).data(); };
  // Event classes are told apart by address, so each branch compares against the one object its
  // executor function returns. An event of another class counts nothing.
  if (&klass == &executor::SkillEffect()) {
    const Value& data = record();
    const auto* effect = recordOf<SkillEffectData>(data);
    if (effect && effect->skill && !effect->skill->cardSkill && !effect->prevented)
      add(out.skills, skillKey(*effect->skill));
  } else if (&klass == &executor::UseCard()) {
    if (const auto* use = recordOf<CardUseRecord>(record()); use && use->card)
      add(out.cards, use->card->name);
  } else if (&klass == &executor::RespondCard()) {
    if (const auto* response = recordOf<RespondCardRecord>(record()); response && response->card)
      add(out.cards, response->card->name);
  } else if (&klass == &executor::MoveCards()) {
    const auto* batch = recordOf<CardsMoveBatch>(record());
    if (!batch) return;
    // One event can carry several moves. Each recast move with at least one card counts once,
    // however many cards it holds, under the move's skill name or "recast" when it has none.
    for (const MoveCardsData& move : batch->moves)
      if (move.moveReason == ReasonRecast && !move.moveInfo.empty())
        add(out.specialUses, move.skillName.value_or("recast"));
  }
}

ContentInPlay contentInPlay(const Engine& engine, std::string_view mode) {
  // The test package is off in every mode. A mode without an entry of its own switches off nothing
  // more.
  std::set<std::string, std::less<>> disabled{std::string(kTestPackage)};
  if (auto it = engine.game_mode_disabled.find(mode); it != engine.game_mode_disabled.end())
    disabled.insert(it->second.begin(), it->second.end());
  // Content that belongs to no package counts as in play.
  auto off = [&](const PackageBase* package) { return package && disabled.count(package->name); };

  ContentInPlay out;
  std::set<std::string, std::less<>> skills;
  auto addSkill = [&](const std::string& holder, const std::string& name) {
    std::string key = name;  // an unknown name never takes effect: it is named
    if (const auto it = engine.skills.find(name); it != engine.skills.end()) {
      const Skill& skill = *it->second;
      const SkillSkeleton* skeleton = skill.getSkeleton();
      key = skillKey(skill);
      // Leaving here, before skillsOf is touched, means that a general whose skills are all
      // filtered out gets no entry there.
      if ((skeleton && skeleton->mode_skill) || key.starts_with('#') || !hasUsableEffect(skill))
        return;
    }
    std::vector<std::string>& own = out.skillsOf[holder];
    if (std::find(own.begin(), own.end(), key) == own.end()) own.push_back(key);
    // The key is moved only now, after the holder's list has been searched for it and has taken
    // its copy.
    skills.insert(std::move(key));
  };
  for (const General* g : engine.generalsInOrder()) {
    if (off(g->package) || g->hidden || g->total_hidden) continue;
    // Listed before its skills are looked at, so a general that brings no countable skill is still
    // in the pool.
    out.generals.push_back(g->name);
    for (const Skill* s : g->skills) addSkill(g->name, s->name);
    for (const std::string& name : g->other_skills) addSkill(g->name, name);
    for (const Skill* s : g->related_skills) addSkill(g->name, s->name);
    for (const std::string& name : g->related_other_skills) addSkill(g->name, name);
  }

  std::set<std::string, std::less<>> cards;
  std::set<std::string, std::less<>> specialUses;
  for (const Card* card : engine.cards) {
    if (off(card->package)) continue;
    cards.insert(card->name);
    if (card->special_skills)
      specialUses.insert(card->special_skills->begin(), card->special_skills->end());
  }
  // Equipment skills by the equipment they belong to, hidden names too.
  std::set<std::string, std::less<>> equipment;
  // Runs after the deck loop, because the card names gathered there decide which equipment is in
  // play. Several effects can share one skeleton and so one key, hence the duplicate check on the
  // equipment's list.
  for (const auto& [name, skill] : engine.skills) {
    const SkillSkeleton* skeleton = skill->getSkeleton();
    if (skeleton && skeleton->attached_equip && cards.count(*skeleton->attached_equip) &&
        hasUsableEffect(*skill)) {
      const std::string key = skillKey(*skill);
      skills.insert(key);
      equipment.insert(*skeleton->attached_equip);
      std::vector<std::string>& own = out.skillsOf[*skeleton->attached_equip];
      if (std::find(own.begin(), own.end(), key) == own.end()) own.push_back(key);
    }
  }
  out.equipment.assign(equipment.begin(), equipment.end());
  out.skills.assign(skills.begin(), skills.end());
  out.cards.assign(cards.begin(), cards.end());
  out.specialUses.assign(specialUses.begin(), specialUses.end());
  return out;
}

bool ContentInPlay::bringsUnreached(std::string_view holder, const Coverage& coverage,
                                    const std::vector<std::string>& excluded) const {
  const auto it = skillsOf.find(holder);
  // A holder without an entry brings nothing to wait for, so the answer is false for an unknown
  // name as well.
  if (it == skillsOf.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& name) {
    // The excluded items carry their kind: "skill paoxiao" matches, a bare "paoxiao" would not.
    return !coverage.reached("skill", name) &&
           std::find(excluded.begin(), excluded.end(), "skill " + name) == excluded.end();
  });
}

std::vector<std::string> unreached(const ContentInPlay& content, const Coverage& coverage,
                                   const std::vector<std::string>& excluded) {
  std::vector<std::string> out;
  auto check = [&](std::string_view kind, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // The kind serves both as the lookup key and as the printed prefix, so "special use" and
      // "recast" give "special use recast". Exclusions are compared with this full text.
      std::string item = std::string(kind) + " " + name;
      if (coverage.reached(kind, name)) continue;
      if (std::find(excluded.begin(), excluded.end(), item) != excluded.end()) continue;
      out.push_back(std::move(item));
    }
  };
  check("skill", content.skills);
  check("card", content.cards);
  check("special use", content.specialUses);
  return out;
}

const std::vector<std::string>& effectlessSkills() {
  // Built on the first call and kept for the whole run, so callers may hold on to the reference.
  // The entries must be spelled exactly as unreached composes its items.
  static const std::vector<std::string> kSkills = {
      "skill kongcheng",        // a prohibition; its trigger never triggers
      "skill paoxiao",          // a use-limit rule; the trigger plays its voice
      "skill #crossbow_skill",  // a use-limit rule; the trigger shows the weapon
      "skill #halberd_skill",   // an extra-target rule; the trigger shows it
  };
  return kSkills;
}

Value lordPreset(std::string_view general, std::string_view equip) {
  Value lord = Value::map({{"general", std::string(general)}});
  // Without equipment the "equips" key is left out altogether, not set to an empty list.
  if (!equip.empty()) lord.asMap().set("equips", Value::list({std::string(equip)}));
  return Value::map({{"players", Value::map({{"1", lord}})}});
}

}  // namespace qd::soak
