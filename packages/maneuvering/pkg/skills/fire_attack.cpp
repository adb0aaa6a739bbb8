// Fire attack: the target shows a hand card; when the user discards a hand
// card of its suit, the target takes 1 fire damage.
#include "packages/maneuvering/pkg/skills/fire_attack.h"

#include <fmt/format.h>

#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::fire_attack {
namespace {

// Resolves the card in two asks, one to the target and one to the user, and keeps a record of both
// in effect.extra_data. The shown id is stored under "fire_attack_show" and the discarded ids
// under "fire_attack_discard". Between the asks, rewritten() lets the entries under "extra_effect"
// change what the user is asked for.
constexpr std::string_view kSkill = "fire_attack_skill";

// Tested while targets are chosen; onEffect tests the hand again, since it may have been emptied
// by then.
bool withHandCards(const Skill&, const Player&, const Player& to, std::span<const int64_t>,
                   const Card&, const Value&) {
  return !to.isKongcheng();
}

// The prepared request passed through every rewrite of extra_effect, in
// order; a rewrite that drops the skill name gets it back.
AskToDiscardParams rewritten(RoomActions& room, CardEffectData& effect, const Card& shown,
                             AskToDiscardParams params) {
  // Reads extra_data as a map, which onEffect makes sure of before calling. With neither a list
  // nor a map under the key, the request passes through unchanged.
  const Value& entries = effect.extra_data.get("extra_effect");
  auto apply = [&](const Value& entry) {
    // An object of another type gives null and is skipped. The request is moved in and replaced by
    // the result, so each rewrite sees what the one before it made.
    if (const auto* rewrite = objectAs<FireAttackDiscardRewrite>(entry))
      params = (*rewrite)(room, effect, shown, std::move(params));
  };
  if (entries.isList()) {
    for (const Value& entry : entries.asList())
      if (entry.isObject()) apply(entry);
  } else if (entries.isMap()) {
    for (const auto& [key, entry] : entries.asMap())
      if (entry.isObject()) apply(entry);
  }
  if (params.skill_name.empty()) params.skill_name = std::string(kSkill);
  return params;
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  Player* from = effect.from;
  Player* to = effect.to;
  if (!to || to->dead() || to->isKongcheng()) return;
  // The set() calls below need a map, and extra_data may still hold something else here.
  if (!effect.extra_data.isMap()) effect.extra_data = Value::map();
  // The target cannot decline, and the last field of the pattern limits the choice to the hand.
  // Without a user the prompt carries id 0.
  AskToCardsParams show{.skill_name = std::string(kSkill),
                        .prompt = fmt::format("#fire_attack-show:{}", from ? from->id() : 0),
                        .min_num = 1,
                        .max_num = 1,
                        .pattern = std::string(".|.|.|hand"),
                        .cancelable = false};
  const std::vector<int> shownIds = room.asks().askToCards(*to, show);
  // Even a forced ask may come back empty, and front() needs an element.
  if (shownIds.empty()) return;
  const int shownId = shownIds.front();
  room.media().showCards({shownId}, to);
  effect.extra_data.asMap().set("fire_attack_show", Value::list({Value(int64_t{shownId})}));
  const Card* shown = rulesetEngine().getCardById(shownId);
  // Tested only now, so a target still shows a card, and the record keeps it, when the user is
  // missing or dead.
  if (!shown || !from || from->dead()) return;
  const std::string suit = shown->getSuitString();
  // With target 3 and the suit string "heart", the prompt becomes "#fire_attack-discard:3::heart"
  // and the pattern ".|.|heart". The user may decline.
  AskToDiscardParams discard{.skill_name = std::string(kSkill),
                             .prompt = fmt::format("#fire_attack-discard:{}::{}", to->id(), suit),
                             .min_num = 1,
                             .max_num = 1,
                             .pattern = ".|.|" + suit,
                             .cancelable = true};
  discard = rewritten(room, effect, *shown, std::move(discard));
  const std::vector<int> thrown = room.asks().askToDiscard(*from, discard);
  // No discard means no damage, and the target may have died while the user was being asked.
  if (thrown.empty() || to->dead()) return;
  Value ids = Value::list();
  // Kept as a list because a rewrite may have raised max_num above 1; the damage is still dealt
  // once, however many cards went.
  for (int id : thrown) ids.asList().push_back(Value(int64_t{id}));
  effect.extra_data.asMap().set("fire_attack_discard", std::move(ids));
  RecordRef<DamageData> damage = standard_cards::cardDamage(from, *to, effect.card, kSkill);
  // The nature has to be set before the record is handed to damage().
  damage->damageType = kFireDamage;
  room.hp().damage(damage);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = std::string(kSkill)});
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &standard_cards::defaultTargetFilter,
                                             .prompt = SkillPrompt("#fire_attack_skill"),
                                             .mod_target_filter = &withHandCards,
                                             .on_effect = &onEffect});
  // The estimate goes straight to the fire damage and models neither ask, so it does not weigh
  // whether the user holds a card of the shown suit.
  strategy::addCardStrategy(*skel, {.keep_value = 3.3, .use_value = 4.8, .use_priority = 4.5}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    strategy::simulateDamage(logic, effect, kSkill, kFireDamage);
  });
  return skel;
}

}  // namespace qd::maneuvering::fire_attack
