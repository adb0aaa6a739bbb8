// Armour invalidity: the one rule that voids armour. The armour-ignoring
// sword raises a count on its target; other content names who ignores
// whose armour in two table marks, read against the source of what is
// happening now (the skill, damage or card use nearest on the event stack).
#include <array>
#include <string_view>

#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::armor_invalidity {
namespace {

// The plain mark first, then each scope suffix.
constexpr std::array<std::string_view, 5> kInvalidTo = {
    "mark__armor_invalid_to", "mark__armor_invalid_to-phase", "mark__armor_invalid_to-turn",
    "mark__armor_invalid_to-round", "mark__armor_invalid_to-noclear"};
constexpr std::array<std::string_view, 5> kInvalidFrom = {
    "mark__armor_invalid_from", "mark__armor_invalid_from-phase", "mark__armor_invalid_from-turn",
    "mark__armor_invalid_from-round", "mark__armor_invalid_from-noclear"};

bool listsId(const Player& holder, std::string_view mark, int64_t id) {
  const Value list = holder.getMark(mark);
  if (!list.isList()) return false;
  for (const Value& v : list.asList())
    if (v.isNumeric() && v.asInt() == id) return true;
  return false;
}

// Whether the event decides the source: set `source` (null for none) and
// give true, or give false to look further up. `unrelated` is set when the
// event is about someone else.
bool decides(GameEvent& event, const Player& player, Player*& source, bool& unrelated) {
  static const EventClass& skillEffect = executor::SkillEffect();
  static const EventClass& damage = executor::Damage();
  static const EventClass& useCard = executor::UseCard();
  const EventClass& kind = event.event();
  if (&kind == &skillEffect) {
    const auto* data = recordOf<SkillEffectData>(event.data());
    if (!data || !data->skill || data->skill->cardSkill) return false;
    source = data->who;
    return true;
  }
  if (&kind == &damage) {
    const auto* data = recordOf<DamageData>(event.data());
    if (!data) return false;
    unrelated = data->to != &player;
    source = data->from;
    return true;
  }
  if (&kind == &useCard) {
    const auto* data = recordOf<CardUseRecord>(event.data());
    if (!data) return false;
    unrelated = !data->hasTarget(player);
    source = data->from;
    return true;
  }
  return false;
}

bool invalid(const Skill&, const Player* player, const Skill& skill) {
  if (!skill.armorEquip || !player) return false;
  if (player->getMark(MarkEnum::MarkArmorNullified).intOr(0) > 0) return true;
  AbstractRoom* room = player->room();
  const RoomActions* actions = room ? room->actions() : nullptr;
  if (!actions) return false;
  Player* source = nullptr;
  bool unrelated = false;
  for (GameEvent* event = actions->queries().currentEvent(); event; event = event->parent())
    if (decides(*event, *player, source, unrelated)) break;
  if (unrelated || !source) return false;
  for (size_t i = 0; i < kInvalidTo.size(); ++i) {
    if (listsId(*source, kInvalidTo[i], player->id())) return true;
    if (listsId(*player, kInvalidFrom[i], source->id())) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "armor_invalidity"});
  skel->addEffect("invalidity", InvaliditySpec{.global = true, .invalidity_func = &invalid});
  return skel;
}

}  // namespace qd::standard_cards::armor_invalidity
