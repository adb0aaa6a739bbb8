// Analeptic: once per turn a drink that the user's next slash adds to its
// damage; in a rescue, one hp back for the dying user instead. Two global
// effects carry the drink over to the slash and pour it away at turn end.
#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::analeptic {
namespace {

using standard_cards::flagOf;

void setDrank(RoomActions& room, Player& player, int drank) {
  player.setDrank(drank);
  room.board().broadcastProperty(player, "drank");
}

bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra) {
  if (!util::CanUseToSelf(skill, player, card, extra)) return false;
  return flagOf(extra, "bypass_times") || flagOf(extra, "analepticRecover") ||
         standard_cards::cardSkill(skill).withinTimesLimit(player, HistoryScope::Turn, &card,
                                                           "analeptic", &player);
}

bool anybody(const Skill&, const Player&, const Player&, std::span<const int64_t>, const Card&,
             const Value&) {
  return true;
}

std::string prompt(const Skill&, const Player&, std::span<const int>, std::span<const int64_t>,
                   const Value& extra) {
  return flagOf(extra, "analepticRecover") ? "#peach_skill" : "#analeptic_skill";
}

// A rescue's drink is not the turn's drink.
void onUse(const Skill&, RoomActions&, CardUseData& use) {
  if (flagOf(use.extra_data, "analepticRecover")) use.extraUse = true;
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  Player* to = effect.to;
  if (!to) return;
  if (flagOf(effect.extra_data, "analepticRecover")) {
    standard_cards::recoverTarget(room, effect, "analeptic_skill");
    return;
  }
  const int more =
      effect.extra_data.isMap() ? effect.extra_data.get("additionalDrank").intOr(0) : 0;
  setDrank(room, *to, to->drank() + 1 + static_cast<int>(more));
}

// The drink goes into the user's slash, whether or not it hits.
bool drinkIntoSlash(const Skill&, TriggerCall& c) {
  const CardUseData& use = c.data<CardUseRecord>();
  return c.target == &c.player && use.from == &c.player &&
         standard_cards::isSlash(use.card.get()) && c.player.drank() > 0;
}

void pourIntoSlash(const Skill&, TriggerCall& c) {
  CardUseData& use = c.data<CardUseRecord>();
  const int drank = c.player.drank();
  use.additionalDamage += drank;
  if (!use.extra_data.isMap()) use.extra_data = Value::map();
  use.extra_data.asMap().set("drankBuff", Value(int64_t{drank}));
  setDrank(c.room, c.player, 0);
}

bool stillDrunk(const Skill&, TriggerCall& c) { return c.player.drank() > 0; }

void soberUp(const Skill&, TriggerCall& c) { setDrank(c.room, c.player, 0); }

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "analeptic_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.max_turn_use_time = 1,
                                             .prompt = SkillPrompt(&prompt),
                                             .can_use = &canUse,
                                             .mod_target_filter = &anybody,
                                             .on_use = &onUse,
                                             .on_effect = &onEffect});
  skel->addEffect(
      PreCardUse(),
      TriggerSpec{.global = true, .can_refresh = &drinkIntoSlash, .on_refresh = &pourIntoSlash});
  // Late: after whatever acts at the turn's end.
  skel->addEffect(TurnEnd(), TriggerSpec{.global = true,
                                         .can_refresh = &stillDrunk,
                                         .on_refresh = &soberUp,
                                         .late_refresh = true});
  strategy::addCardStrategy(*skel, {.keep_value = 4.1, .use_value = 5.98, .use_priority = 3.0}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    if (standard_cards::flagOf(effect.extra_data, "analepticRecover"))
      strategy::simulateRecover(logic, effect, /*woundedOnly=*/false);
  });
  return skel;
}

}  // namespace qd::maneuvering::analeptic
