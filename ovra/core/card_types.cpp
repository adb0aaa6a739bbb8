// The card types: constructors, clones, equip skills, install steps and
// the weapon's attack range.
#include "ovra/core/card_types.h"

#include <algorithm>

#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_room.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

// Builds the card classes and moves equip skills on and off a player. The constructors set type
// and sub-type, newOfSameClass makes a new card of the same class, and copyKindDataTo carries over
// what its arguments leave out. Installing and uninstalling both ask getEquipSkills, then split
// the skills by whether they are attached to an equipment kind. The weapon adds its range, which a
// hook can change and a status skill can void.
BasicCard::BasicCard(std::string_view n, std::optional<Suit> s, std::optional<int> num)
    : Card(n, s, num) {
  type = CardType::TypeBasic;
  sub_type = CardSubtype::SubtypeNone;
}

std::shared_ptr<Card> BasicCard::newOfSameClass(std::string_view n, std::optional<Suit> s,
                                                std::optional<int> num) const {
  return std::make_shared<BasicCard>(n, s, num);
}

TrickCard::TrickCard(std::string_view n, std::optional<Suit> s, std::optional<int> num)
    : Card(n, s, num) {
  type = CardType::TypeTrick;
  sub_type = CardSubtype::SubtypeNone;
}

std::shared_ptr<Card> TrickCard::newOfSameClass(std::string_view n, std::optional<Suit> s,
                                                std::optional<int> num) const {
  return std::make_shared<TrickCard>(n, s, num);
}

DelayedTrickCard::DelayedTrickCard(std::string_view n, std::optional<Suit> s,
                                   std::optional<int> num)
    : TrickCard(n, s, num) {
  // The TrickCard constructor has already set the type and SubtypeNone, so just the sub-type is
  // replaced.
  sub_type = CardSubtype::SubtypeDelayedTrick;
}

// Needed because the inherited version would make a plain TrickCard.
std::shared_ptr<Card> DelayedTrickCard::newOfSameClass(std::string_view n, std::optional<Suit> s,
                                                       std::optional<int> num) const {
  return std::make_shared<DelayedTrickCard>(n, s, num);
}

// ---- equipment ----

EquipCard::EquipCard(std::string_view n, std::optional<Suit> s, std::optional<int> num,
                     CardSubtype subtype)
    : Card(n, s, num) {
  type = CardType::TypeEquip;
  sub_type = subtype;
}

void EquipCard::copyKindDataTo(Card& copy) const {
  Card::copyKindDataTo(copy);
  // The cast is unchecked: the copy must be an EquipCard, as newOfSameClass of an equipment class
  // makes it.
  auto& equip = static_cast<EquipCard&>(copy);
  // Copies the pointers, so both cards refer to the same skill objects.
  equip.equip_skill = equip_skill;
  equip.equip_skills = equip_skills;
  equip.dynamicEquipSkills = dynamicEquipSkills;
  equip.onInstallHook = onInstallHook;
  equip.onUninstallHook = onUninstallHook;
}

std::vector<Skill*> EquipCard::getEquipSkills(const PlayerBase* player) const {
  if (dynamicEquipSkills) {
    std::vector<Skill*> dynamic = dynamicEquipSkills(*this, player);
    if (!dynamic.empty()) return dynamic;
  }
  // A list that is set but empty ends the search here; equip_skill is not asked.
  if (equip_skills) return *equip_skills;
  if (equip_skill) return {equip_skill};
  return {};
}

namespace {

const std::optional<std::string>& attachedEquipOf(const Skill* skill) {
  // Static, so that the returned reference outlives the call.
  static const std::optional<std::string> kNone;
  return skill->skeleton ? skill->skeleton->attached_equip : kNone;
}

}  // namespace

// A hook replaces the default step entirely; one that wants to extend it can call defaultOnInstall
// itself.
void EquipCard::onInstall(RoomActions& room, Player& player) {
  if (onInstallHook)
    onInstallHook(*this, room, player);
  else
    defaultOnInstall(room, player);
}

void EquipCard::onUninstall(RoomActions& room, Player& player) {
  if (onUninstallHook)
    onUninstallHook(*this, room, player);
  else
    defaultOnUninstall(room, player);
}

void EquipCard::defaultOnInstall(RoomActions& room, Player& player) {
  std::vector<Skill*> skills = getEquipSkills(&player);
  std::vector<std::string> attached, others;
  for (Skill* s : skills) {
    if (!s) continue;
    (attachedEquipOf(s) ? attached : others).push_back(s->name);
  }
  // Two calls are needed because the options apply to a whole call, and only the second group may
  // have a timing point.
  if (!attached.empty())
    room.board().handleAddLoseSkills(player, attached, {.sendlog = false, .no_trigger = true});
  if (!others.empty())
    room.board().handleAddLoseSkills(player, others, {.sendlog = false, .no_trigger = false});
}

void EquipCard::defaultOnUninstall(RoomActions& room, Player& player) {
  // Asked afresh, so with a dynamic hook these are the skills it answers now, not a list saved at
  // install.
  std::vector<Skill*> skills = getEquipSkills(&player);
  if (skills.empty()) return;
  // The leaving card must already be out of the area, or its own name would count below and keep
  // the attached skill.
  std::vector<const Card*> remaining = room.queries().getEquipCards(player);
  std::vector<std::string> attached, others;
  for (Skill* s : skills) {
    if (!s) continue;
    const std::optional<std::string>& kind = attachedEquipOf(s);
    if (!kind) {
      // The leading "-" marks a skill to lose; a bare name, as in defaultOnInstall, is one to
      // gain.
      others.push_back("-" + s->name);
      continue;
    }
    // The skill's kind is compared with card names: while another equipment named like the kind
    // remains, the skill stays.
    bool kept = std::any_of(remaining.begin(), remaining.end(),
                            [&](const Card* c) { return c && c->name == *kind; });
    if (!kept) attached.push_back("-" + s->name);
  }
  if (!attached.empty())
    room.board().handleAddLoseSkills(player, attached, {.sendlog = false, .no_trigger = true});
  if (!others.empty())
    room.board().handleAddLoseSkills(player, others, {.sendlog = false, .no_trigger = false});
}

// ---- weapon ----

Weapon::Weapon(std::string_view n, std::optional<Suit> s, std::optional<int> num,
               std::optional<int> range)
    : EquipCard(n, s, num, CardSubtype::SubtypeWeapon), attack_range(range.value_or(1)) {}

std::shared_ptr<Card> Weapon::newOfSameClass(std::string_view n, std::optional<Suit> s,
                                             std::optional<int> num) const {
  // The new weapon starts with range 1; copyKindDataTo brings the real range and its hook.
  return std::make_shared<Weapon>(n, s, num);
}

void Weapon::copyKindDataTo(Card& copy) const {
  EquipCard::copyKindDataTo(copy);
  auto& weapon = static_cast<Weapon&>(copy);
  weapon.attack_range = attack_range;
  weapon.dynamicAttackRange = dynamicAttackRange;
}

int Weapon::getAttackRange(const PlayerBase* player) const {
  // Without a player the hook is not asked and the printed range counts.
  if (dynamicAttackRange && player) {
    if (std::optional<int> range = dynamicAttackRange(*this, *player)) return *range;
  }
  return attack_range;
}

// One voiding skill is enough. For a player without a room, the current room's skills decide.
bool Weapon::AvailableAttackRange(const Player& player) const {
  return !anyStatusSkill<InvaliditySkill>(cardRoomOf(&player), [&](const InvaliditySkill& s) {
    return s.getInvalidityAttackRange(player, *this);
  });
}

}  // namespace qd
