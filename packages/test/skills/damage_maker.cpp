// Any hp change on demand: damage of any registered nature, hp and max-hp
// changes, shield, a rest, a kill or a revival, for a victim and a source
// (the user by default), with an amount from 1 to 99.
#include <fmt/format.h>

#include "ovra/core/extension.h"
#include "packages/test/skills/debug_common.h"

namespace qd::test::damage_maker {
namespace {

// The same constant names the skill, its text unit, and the skill field of the asks, hp calls and
// notices below, so they stay in step. The prompt keys spell the name out separately.
constexpr std::string_view kName = "damage_maker";
// After the natures, in this order.
constexpr std::string_view kActions[] = {"lose_hp", "heal_hp", "lose_max_hp", "heal_max_hp",
                                         "shield",  "rest",    "kill",        "revive"};
constexpr std::string_view kTip1 = "damage_maker_tip_1";
constexpr std::string_view kTip2 = "damage_maker_tip_2";

// The natures' names in the engine's order, then the actions; kept in the
// player's plain mark "damageNatures" once built. The mark is a local
// cache, never told to anybody.
Value choices(const Player& player) {
  // Both the combo box and the check in onUse come through here, so the user is judged by the list
  // he was shown. A nature registered after the first call for a player does not join his cached
  // list.
  const Value cached = player.getMark("damageNatures");
  if (cached.isList()) return cached;
  Value out = Value::list();
  for (const auto& [id, nature] : rulesetEngine().getDamageNatures())
    out.asList().push_back(Value(nature.name));
  for (std::string_view action : kActions) out.asList().push_back(Value(action));
  // The interaction callback hands over a const Player, so the cast is what lets the first build
  // be stored from there.
  const_cast<Player&>(player).setMark("damageNatures", out);
  return out;
}

// The nature id of a nature name; kept in the source's plain mark
// "natureToKey" once built.
std::optional<int64_t> natureOf(Player& source, std::string_view name) {
  // A mark that holds no map means that nothing was built for this player yet.
  Value map = source.getMark("natureToKey");
  if (!map.isMap()) {
    map = Value::map();
    // Nature ids are variants, and only integer ones fit the damageType of the damage record. A
    // nature with another kind of id stays out of the map, and its name then resolves to nullopt.
    for (const auto& [id, nature] : rulesetEngine().getDamageNatures())
      if (const int64_t* number = std::get_if<int64_t>(&id)) map.asMap().set(nature.name, *number);
    source.setMark("natureToKey", map);
  }
  const Value id = map.get(name);
  if (!id.isInt()) return std::nullopt;
  return id.asInt();
}

Value comboBox(const Skill&, const Player& player) {
  return UI::ComboBox(Value::map({{"choices", choices(player)}}));
}

// Reads the widget's current value, so the target callbacks below follow the option while the user
// is still choosing. onUse reads the submitted interaction_data instead.
bool reviving(const Skill& skill, const Player& player) {
  return chosenOption(skill, player) == "revive";
}

// A revival takes no targets, since the dead are offered by a later question. Any other action
// takes one or two: the victim, then an optional source.
int minTargets(const Skill& skill, const Player& player) { return reviving(skill, player) ? 0 : 1; }
int maxTargets(const Skill& skill, const Player& player) { return reviving(skill, player) ? 0 : 2; }

// The candidate itself is not looked at, so the user may be picked as the victim too. The limit of
// two must agree with maxTargets.
bool targetFilter(const Skill& skill, const Player& player, const Player&,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  return !reviving(skill, player) && selected.size() < 2;
}

// The two results differ: an empty list fixes the targets to nobody, while nullopt fixes nothing
// and leaves the choice to the user.
std::optional<std::vector<int64_t>> fixTargets(const Skill& skill, const Player& player,
                                               std::span<const int>, const Card*, const Value&) {
  if (reviving(skill, player)) return std::vector<int64_t>{};
  return std::nullopt;
}

// The first chosen player is tested before selectable, so he keeps the victim's tip even when he
// can't be picked any more. With player 5 chosen first, 5 shows kTip1 and a selectable player 7
// shows kTip2.
Value targetTip(const Skill&, const Player&, const Player& to, std::span<const int64_t> selected,
                std::span<const int>, const Card*, bool selectable, const Value&) {
  if (!selected.empty() && selected.front() == to.id()) return Value(kTip1);
  if (!selectable) return Value();
  return Value(selected.empty() ? kTip1 : kTip2);
}

// The dead, offered as "seat#" + seat in seat order, and the one revived.
void revive(RoomActions& room, Player& user) {
  std::vector<Player*> dead;
  for (Player* p : room.state().cardPlayers())
    if (p->dead()) dead.push_back(p);
  if (dead.empty()) return;
  // The sort has to come before the offers are built, because offer[i] and dead[i] are matched by
  // index afterwards.
  std::sort(dead.begin(), dead.end(),
            [](const Player* a, const Player* b) { return a->seat() < b->seat(); });
  std::vector<std::string> offer;
  for (const Player* p : dead) offer.push_back(fmt::format("seat#{}", p->seat()));
  const std::string picked = room.asks().askToChoice(
      user, {.choices = offer, .skill_name = std::string(kName), .prompt = "#revive-ask"});
  // Dead players in seats 5 and 2 are offered as "seat#2" and "seat#5", so the answer "seat#5"
  // matches at index 1 and revives dead[1]. An answer that is not on offer revives nobody.
  for (size_t i = 0; i < offer.size(); ++i)
    if (offer[i] == picked) room.hp().revivePlayer(*dead[i], /*sendLog=*/true);
}

// Checks the action, announces it, then carries it out. Revive and kill need no amount and return
// early; the other actions share the question for a number.
void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* user = use.from;
  if (!user) return;
  const std::string action = use.interaction_data.textOr("");
  const Value offered = choices(*user);
  // The submitted action must be one of the offered choices before anything is announced or
  // changed.
  if (!UI::acceptsValue(Value::map({{"type", "combo"}, {"choices", offered}}), Value(action)))
    return;
  room.media().broadcastSkillInvoke(*user, kName);
  std::vector<int64_t> tos;
  for (const Player* p : use.tos) tos.push_back(p->id());
  // Only the two heals and the revival are shown as support; shield and rest go out as offensive
  // like the rest.
  const bool support = action == "heal_hp" || action == "heal_max_hp" || action == "revive";
  room.media().notifySkillInvoked(*user, kName, support ? "support" : "offensive", tos);
  // Handled before the check for empty targets, because a revival comes without them.
  if (action == "revive") {
    revive(room, *user);
    return;
  }
  if (use.tos.empty()) return;
  Player& victim = *use.tos[0];
  // The order of the targets decides the roles: with A alone the user is the source, with A then B
  // the source is B and the victim A.
  Player& source = use.tos.size() > 1 ? *use.tos[1] : *user;
  if (action == "kill") {
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &victim, .killer = &source}));
    return;
  }

  std::vector<std::string> amounts;
  amounts.reserve(99);
  for (int i = 1; i <= 99; ++i) amounts.push_back(std::to_string(i));
  const std::string picked = room.asks().askToChoice(
      *user, {.choices = amounts,
              .skill_name = std::string(kName),
              .prompt = fmt::format("#damage_maker_choose_number:::{}", action)});
  const auto at = std::find(amounts.begin(), amounts.end(), picked);
  // The position gives the number: "7" lies at index 6 and yields 7. An answer outside the list
  // counts as 1.
  const int amount = at == amounts.end() ? 1 : static_cast<int>(at - amounts.begin()) + 1;

  if (action == "heal_hp") {
    room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{
        .who = &victim, .num = amount, .recoverBy = &source, .skillName = std::string(kName)}));
  } else if (action == "heal_max_hp") {
    room.hp().changeMaxHp(victim, amount);
  } else if (action == "lose_max_hp") {
    // changeMaxHp takes a signed change, so a loss is the negated amount, whereas loseHp below
    // takes the amount as it is.
    room.hp().changeMaxHp(victim, -amount);
  } else if (action == "lose_hp") {
    room.hp().loseHp(victim, amount, kName);
  } else if (action == "shield") {
    room.hp().changeShield(victim, amount);
  } else if (action == "rest") {
    // Dead without a killer, yet the connection stays in the game: the rest
    // counts down at the victim's turns and revives him at 0.
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &victim}));
    room.seats().setPlayerDied(victim, false);
    room.seats().setPlayerRest(victim, amount);
  } else if (std::optional<int64_t> nature = natureOf(source, action)) {
    // Reached only by names that match no action above, so an action's name wins over a nature of
    // the same name. The source is credited here, in a recovery and in a kill; the remaining
    // actions ignore it.
    room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.from = &source,
                                                           .to = &victim,
                                                           .damage = amount,
                                                           .damageType = static_cast<int>(*nature),
                                                           .skillName = std::string(kName)}));
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts(kName);
  auto skel = CreateSkill({.name = std::string(kName)});
  // The target limits are functions rather than numbers because they change with the option picked
  // in the combo box. The effect is mute, and onUse sends the voice and the notice itself, with an
  // animation type chosen by the action.
  skel->addEffect("active", ActiveSpec{.mute = true,
                                       .anim_type = "offensive",
                                       .min_target_num = &minTargets,
                                       .max_target_num = &maxTargets,
                                       .card_num = 0,
                                       .interaction = &comboBox,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#damage_maker")),
                                       .on_use = &onUse,
                                       .target_tip = &targetTip,
                                       .fix_targets = &fixTargets});
  return skel;
}

}  // namespace qd::test::damage_maker
