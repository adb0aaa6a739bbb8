// What skill objects answer from the card game's rooms and players: tags,
// equipment skills, effectiveness, own skills, switch descriptions and the
// per-room cost data.
#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/mark_enum.h"

namespace qd {
namespace {

// Sets the room's recheck flag for as long as it lives, also through a
// rule that throws.
class RecheckGuard {
 public:
  explicit RecheckGuard(AbstractRoom& room) : room_(room) { room_.invalidity_rechecking = true; }
  ~RecheckGuard() { room_.invalidity_rechecking = false; }
  RecheckGuard(const RecheckGuard&) = delete;
  RecheckGuard& operator=(const RecheckGuard&) = delete;

 private:
  AbstractRoom& room_;
};

bool listsSkill(const Value& table, std::string_view name) {
  return table.isMap() && table.asMap().find(name) != nullptr;
}

// The "InvalidSkills" mark itself, or a temporary version of it
// ("InvalidSkills-…" holding one of the temporary suffixes), lists the name.
bool invalidatedByMark(const Player& player, std::string_view name) {
  const std::string_view base = MarkEnum::InvalidSkills;
  for (const auto& [key, value] : player.mark()) {
    if (!key.isText()) continue;
    const std::string& mark = key.asText();
    if (mark != base) {
      if (!mark.starts_with(base) || mark.size() <= base.size() || mark[base.size()] != '-')
        continue;
      const bool temporary = std::any_of(
          MarkEnum::TempMarkSuffix.begin(), MarkEnum::TempMarkSuffix.end(),
          [&](std::string_view suffix) { return mark.find(suffix) != std::string::npos; });
      if (!temporary) continue;
    }
    if (listsSkill(value, name)) return true;
  }
  return false;
}

}  // namespace

bool Skill::hasTag(std::string_view tag, bool compulsory_expand, const Player* player) const {
  if (!skeleton) return false;
  if (compulsory_expand) {
    if (tag == Compulsory) {
      if (skeleton->hasTag(Compulsory) || skeleton->hasTag(Wake)) return true;
      if (!player || !skeleton->hasTag(Contract)) return false;
      const Value contracted = player->getTableMark("contracted_skills");
      for (const Value& v : contracted.asList())
        if (v.isText() && v.asText() == skeleton->name) return true;
      return false;
    }
    if (tag == Limited) return skeleton->hasTag(Limited) || skeleton->hasTag(Wake);
  }
  return skeleton->hasTag(tag);
}

bool Skill::isEquipmentSkill(const Player* player) const {
  if (player) {
    if (const AbstractRoom* room = currentAbstractRoom()) {
      for (const StatusSkill* s : room->statusSkills(StatusSkillKind::Filter))
        if (static_cast<const FilterSkill*>(s)->equipSkillFilter(*this, player) == true)
          return true;
    }
  }
  return skeleton && skeleton->attached_equip.has_value();
}

bool Skill::isEffectable(const Player* player) const {
  if (dynamic_cast<const CardSkill*>(this) || hasTag(Permanent)) return true;

  if (AbstractRoom* room = currentAbstractRoom()) {
    // By position, the span read afresh: a rule may add status skills to
    // the room while it is asked (lists only grow).
    auto ruleAt = [room](size_t i) {
      return static_cast<const InvaliditySkill*>(
          room->statusSkills(StatusSkillKind::Invalidity)[i]);
    };
    const bool rechecking = room->invalidity_rechecking;
    bool putAside = false;
    size_t seen = 0;
    for (; seen < room->statusSkills(StatusSkillKind::Invalidity).size(); ++seen) {
      const InvaliditySkill* rule = ruleAt(seen);
      if (rule->recheck_invalidity) {
        putAside = putAside || !rechecking;
        continue;
      }
      if (rule->getInvalidity(player, *this)) return false;
    }
    if (putAside) {
      RecheckGuard guard(*room);
      for (size_t i = 0; i < seen; ++i) {
        const InvaliditySkill* rule = ruleAt(i);
        if (rule->recheck_invalidity && rule->getInvalidity(player, *this)) return false;
      }
    }
  }

  return !(player && invalidatedByMark(*player, name));
}

bool Skill::isPlayerSkill(const PlayerBase& player, PlayerSkillQuery query) const {
  if (!skeleton || dynamic_cast<const CardSkill*>(this)) return false;
  if (isEquipmentSkill(dynamic_cast<const Player*>(&player))) return false;
  if (name.ends_with('&') || name == "recast") return false;
  return query.includeModeSkill || !skeleton->mode_skill;
}

std::optional<std::string> Skill::getDynamicDescription(const Player* player,
                                                        std::string_view lang) const {
  if (!player || !skeleton || !skeleton->hasTag(Switch)) return std::nullopt;
  const std::string key =
      ":" + skeleton->name + (player->getSwitchSkillState(skeleton->name) == 0 ? "_yang" : "_yin");
  std::string text = Qd().translate(key, lang);
  if (text == key) return std::nullopt;
  return text;
}

Value Skill::extraData() const {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(name);
  return state ? state->extra_data : Value::map();
}

void Skill::setExtraData(Value data) const {
  currentSkillRequestStateForWrite(name).extra_data = std::move(data);
}

Value Skill::extraField(std::string_view key) const {
  if (key == "cost_data") return costData();
  const Value extra = extraData();
  if (!extra.isMap()) return Value();
  const Value* v = extra.asMap().find(key);
  return v ? *v : Value();
}

Value Skill::costData() const {
  const AbstractRoom* room = currentAbstractRoom();
  if (!room) return Value();
  auto it = room->skill_costs.find(name);
  return it == room->skill_costs.end() ? Value() : it->second;
}

void Skill::setCostData(Value data) const {
  AbstractRoom* room = currentAbstractRoom();
  QD_CHECK(room != nullptr);
  if (data.isNil()) {
    room->skill_costs.erase(name);
  } else {
    room->skill_costs.insert_or_assign(name, std::move(data));
  }
}

}  // namespace qd
