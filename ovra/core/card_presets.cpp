// The ready-made card hooks: target filter, usability tests, the targets of
// cards that affect everybody, and the slash and trick offsets.
#include "ovra/core/card_presets.h"

#include <algorithm>

#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd::util {

namespace {

// The ids of a list field of the extra data; none when it is no list. The
// key is looked up as a view: a filter asked per seat allocates nothing
// while the extra data holds no list.
std::optional<std::vector<int64_t>> idsOf(const Value& extra, std::string_view key) {
  const Value& v = extra.get(key);
  if (!v.isList()) return std::nullopt;
  std::vector<int64_t> ids;
  for (const Value& e : v.asList())
    if (e.isNumeric()) ids.push_back(e.asInt());
  return ids;
}

bool holds(const std::vector<int64_t>& ids, int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The room the player sits in.
AbstractRoom& roomOf(const Player& player) {
  AbstractRoom* r = player.room();
  if (!r) throw Error("card presets need the player seated in a card-game room");
  return *r;
}

bool someTargetable(const Player& player, const Card* card, bool includeSelf) {
  AbstractRoom& r = roomOf(player);
  for (PlayerBase* base : r.alive_players()) {
    const Player* p = r.asPlayer(base);
    if (!includeSelf && p == &player) continue;
    if (!card || !player.isProhibited(*p, *card)) return true;
  }
  return false;
}

}  // namespace

bool CardTargetFilter(const CardSkill& skill, const Player& player, const Player& to_select,
                      std::span<const int64_t> selected, std::span<const int>, const Card& card,
                      const Value& extra_data) {
  // The count first: with every target taken, no other rule needs asking
  // (each is a plain check, so the order changes no answer). Nothing chosen
  // yet is never every target, so the limit is asked only after a choice.
  if (!selected.empty()) {
    const int max = skill.getMaxTargetNum(player, card);
    if (max > 0 && static_cast<int>(selected.size()) >= max) return false;
  }
  if (!skill.modTargetFilter(player, to_select, selected, card, extra_data)) return false;
  if (player.isProhibited(to_select, card)) return false;
  if (auto must = idsOf(extra_data, "must_targets"))
    if (selected.size() < must->size() && !holds(*must, to_select.id())) return false;
  if (auto include = idsOf(extra_data, "include_targets")) {
    const bool met = std::any_of(selected.begin(), selected.end(),
                                 [&](int64_t id) { return holds(*include, id); });
    if (!met && !holds(*include, to_select.id())) return false;
  }
  if (auto exclusive = idsOf(extra_data, "exclusive_targets"))
    if (!holds(*exclusive, to_select.id())) return false;
  return true;
}

bool GlobalCanUse(const Skill&, const Player& player, const Card* card) {
  return someTargetable(player, card, true);
}

bool AoeCanUse(const Skill&, const Player& player, const Card* card) {
  return someTargetable(player, card, false);
}

bool CanUseToSelf(const Skill&, const Player& player, const Card& card, const Value& extra_data) {
  const std::optional<std::vector<Player*>> fixed = card.getFixedTargets(player, extra_data);
  if (!fixed) return false;
  const CardSkill& skill = *card.getSkill(&player);
  return std::any_of(fixed->begin(), fixed->end(), [&](const Player* to) {
    return !player.isProhibited(*to, card) &&
           CardTargetFilter(skill, player, *to, {}, card.subcards, card, extra_data);
  });
}

bool CanUseFixedTarget(const Skill& skill, const Player& player, const Card& card,
                       const Value& extra_data) {
  return CanUseToSelf(skill, player, card, extra_data);
}

void AoeCardOnUse(const Skill&, const Player& player, CardUseData& use, bool include_self) {
  if (!use.tos.empty()) return;
  AbstractRoom& r = roomOf(player);
  for (PlayerBase* base : r.alive_players()) {
    Player* p = r.asPlayer(base);
    if (!include_self && p == &player) continue;
    if (!use.card || !player.isProhibited(*p, *use.card)) use.addTarget(*p);
  }
}

namespace {

AskToUseCardParams offsetParams(std::string_view name, const CardEffectData& effect) {
  AskToUseCardParams params;
  params.skill_name = std::string(name);
  params.pattern = rulesetEngine().currentResponsePattern().value_or(std::string(name));
  params.prompt = effect.extra_data.get("prompt").textOr("");
  params.cancelable = true;
  return params;
}

}  // namespace

bool SlashOffsetFunc(RoomActions& actions, CardEffectData& effect) {
  if (!effect.to) return false;
  AskToUseCardParams params = offsetParams("jink", effect);
  params.event_data = &effect;
  RecordRef<CardUseRecord> use = actions.asks().askToUseCard(*effect.to, params);
  if (!use) return false;
  actions.uses().useCard(*use);
  return effect.isCancellOut;
}

bool TrickOffsetFunc(RoomActions& actions, CardEffectData& effect) {
  const AbstractRoom& r = actions.state();
  std::vector<Player*> players;
  const Value ids = effect.extra_data.get("players");
  if (ids.isList())
    for (const Value& id : ids.asList())
      if (Player* p = id.isNumeric() ? r.playerById(id.asInt()) : nullptr) players.push_back(p);
  AskToUseCardParams params = offsetParams("nullification", effect);
  params.extra_data = effect.extra_data;
  params.event_data = &effect;
  RecordRef<CardUseRecord> use = actions.asks().askToNullification(players, params);
  if (!use) return false;
  use->toCard = effect.card;
  use->responseToEvent = EffectRef(effect);
  actions.uses().useCard(*use);
  return effect.isCancellOut;
}

}  // namespace qd::util
