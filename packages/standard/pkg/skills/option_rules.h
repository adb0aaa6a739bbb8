// Pieces the role mode's option skills share: their text tables, the rebel
// test, the silent loss of a one-use skill, the late refresh that takes an
// emblem away once no rebel lives, and the refresh that deals a renegade's
// fake skill again after a role change.
#pragma once

#include <string>
#include <string_view>

#include "ovra/core/extension.h"
#include "packages/standard/i18n/tables.h"
#include "packages/text_table.h"

namespace qd::standard::options {

// The unit's own zh_CN table, loaded as its skeleton is declared.
inline void loadUnitTexts(std::string_view unit) {
  loadTexts(rulesetEngineForWrite(), optionSkillTexts(unit));
}

// The skeleton of a mode skill of that name, its texts loaded.
inline std::unique_ptr<EffectSkeleton> modeSkill(std::string_view name) {
  loadUnitTexts(name);
  return CreateSkill({.name = std::string(name), .mode_skill = true});
}

// "rebel", "rebel_chief" and every other role of the rebels' side.
inline bool isRebelRole(std::string_view role) { return role.ends_with("rebel"); }

inline bool anyRebelAlive(const RoomActions& room) {
  for (const Player* p : room.queries().getAlivePlayers())
    if (isRebelRole(p->role())) return true;
  return false;
}

// A one-use skill goes without a log and without the skill-lost points.
inline void loseSilently(RoomActions& room, Player& player, std::string_view name) {
  room.board().handleAddLoseSkills(player, "-" + std::string(name),
                                   {.sendlog = false, .no_trigger = true});
}

// The room that acts for the player's game, which a hook without one of its
// own (a view-as skill's before_use) reaches through the player's seat.
inline RoomActions* actionsOf(Player& player) {
  AbstractRoom* room = player.room();
  return room ? room->actions() : nullptr;
}

// A view-as emblem's before_use: it serves once, so it goes as the card it
// made is used or played.
inline auto spentOnUse(std::string name) {
  return [name](const Skill&, Player& player, CardUseData&) -> std::optional<std::string> {
    if (RoomActions* room = actionsOf(player)) loseSilently(*room, player, name);
    return std::nullopt;
  };
}

// Late at every turn end: once no living player is a rebel, each holder of
// the emblem (even while it is invalid) loses it, logged, with the
// skill-lost points.
inline TriggerSpec emblemLapse(std::string name) {
  return TriggerSpec{.can_refresh =
                         [name](const Skill&, TriggerCall& c) {
                           return c.player.hasSkill(name, {.ignoreNullified = true}) &&
                                  !anyRebelAlive(c.room);
                         },
                     .on_refresh =
                         [name](const Skill&, TriggerCall& c) {
                           c.room.board().handleAddLoseSkills(c.player, "-" + name);
                         },
                     .late_refresh = true};
}

// After a change of the seat's role from or to `role`: a seat that holds the
// role now gets the fake skill again, any other loses it. Only the seat's
// own views learn either.
inline TriggerSpec fakeSkillFollowsRole(std::string name, std::string role) {
  return TriggerSpec{.can_refresh =
                         [role](const Skill&, TriggerCall& c) {
                           if (c.target != &c.player) return false;
                           const auto& change = c.data<PropertyChangeData>().results.roleChange;
                           return change && (change->first == role || change->second == role);
                         },
                     .on_refresh =
                         [name, role](const Skill&, TriggerCall& c) {
                           if (c.player.role() == role)
                             c.player.addFakeSkill(name);
                           else if (c.player.isFakeSkill(name))
                             c.player.loseFakeSkill(name);
                         }};
}

}  // namespace qd::standard::options
