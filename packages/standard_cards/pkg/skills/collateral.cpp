// Collateral: a player who wields a weapon either slashes the victim the
// user chose or hands his weapons to the user.
#include <fmt/format.h>

#include <boost/container/small_vector.hpp>

#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::collateral {
namespace {

// Players are picked in a flat order, wielder first and victim second, and both target filters
// read the first selected id as the wielder. onUse folds that list into wielder targets carrying
// their victims as sub-targets, the shape onEffect relies on. onEffect asks the wielder for a
// slash at those sub-targets; handOver is the shared outcome when there is no victim or no slash
// comes back. The AI strategy models the transfer of weapons alone.
std::string prompt(const Skill&, const Player&, std::span<const int>,
                   std::span<const int64_t> targets, const Value&) {
  if (targets.empty()) return "#collateral_skill";
  if (targets.size() == 1) return fmt::format("#collateral_skill1:{}", targets[0]);
  return fmt::format("#collateral_skill2:{}:{}", targets[0], targets[1]);
}

// Whether the victim is within the wielder's attack range, the collateral's
// own cards left out.
bool inWieldersRange(const Player& player, int64_t wielderId, const Player& victim,
                     const Card& card) {
  // The wielder is known only by id here, so a player without a room or an id that finds nobody
  // counts as out of range.
  AbstractRoom* room = player.room();
  const Player* wielder = room ? room->playerById(wielderId) : nullptr;
  if (!wielder) return false;
  // A virtual collateral with sub-cards 12 and 15 and fake sub-card 20 excludes all three ids; a
  // real one with id 12 excludes 12 and its fake sub-cards.
  boost::container::small_vector<int, 8> own;
  if (card.isVirtual()) {
    own.assign(card.subcards.begin(), card.subcards.end());
  } else {
    own.push_back(card.id);
  }
  own.insert(own.end(), card.fake_subcards.begin(), card.fake_subcards.end());
  return wielder->inMyAttackRange(
      victim, 0, RangeQuery{.excludeIds = std::span<const int>(own.data(), own.size())});
}

bool modTargetFilter(const Skill&, const Player& player, const Player& to,
                     std::span<const int64_t> selected, const Card& card, const Value&) {
  // The first pick has to be another player with a weapon. The second is measured from that
  // wielder and not from the user, and nothing here bars the user from being the victim himself.
  if (selected.empty())
    return &to != &player && !to.getEquipments(CardSubtype::SubtypeWeapon).empty();
  return inWieldersRange(player, selected[0], to, card);
}

// The victim is no target of the collateral, so no prohibition applies to
// him.
bool targetFilter(const Skill& skill, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int> selectedCards,
                  const Card* card, const Value& extra) {
  // With none selected the default filter judges a wielder, with one selected the range test
  // judges a victim, and with two the pair is complete and everybody else is refused.
  if (!card || selected.size() >= 2) return false;
  if (selected.empty())
    return defaultTargetFilter(skill, player, to, selected, selectedCards, card, extra);
  return inWieldersRange(player, selected[0], to, *card);
}

// The chosen players in pairs: each wielder a target with his victim as its
// sub-target.
void onUse(const Skill&, RoomActions&, CardUseData& use) {
  // The copy comes before the removal, as the pairs are rebuilt from it once the use's own list
  // has been cleared.
  const TargetList chosen = use.tos;
  use.removeAllTargets();
  // Chosen players A, B, C, D become A with victim B and C with victim D. With A, B, C the last
  // one has no partner and is added without a victim.
  for (size_t i = 0; i < chosen.size(); i += 2) {
    if (i + 1 < chosen.size()) {
      use.addTarget(*chosen[i], *chosen[i + 1]);
    } else {
      use.addTarget(*chosen[i]);
    }
  }
}

// Every weapon of the wielder into a living user's hand, shown.
void handOver(RoomActions& room, CardEffectData& effect) {
  // Only the user is tested here: effect.to is dereferenced unchecked, so a caller must have ruled
  // out a null wielder, as onEffect does.
  if (!effect.from || effect.from->dead()) return;
  // The weapons are read at the moment of handing over, after the slash was asked for, so one that
  // left the wielder in between is not moved.
  const std::vector<int> weapons = effect.to->getEquipments(CardSubtype::SubtypeWeapon);
  if (weapons.empty()) return;
  room.obtainCard(*effect.from, weapons,
                  {.visible = true,
                   .reason = ReasonGive,
                   .proposer = effect.to,
                   .skillName = "collateral_skill"});
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  Player* wielder = effect.to;
  if (!wielder || wielder->dead()) return;
  if (effect.subTargets.empty()) return handOver(room, effect);
  // The request names the victims by their ids, while the effect holds them as players.
  ValueList victims;
  for (const Player* victim : effect.subTargets) victims.emplace_back(victim->id());
  AskToUseCardParams params{.skill_name = "slash",
                            .pattern = "slash",
                            .extra_data = Value::map({{"must_targets", Value(std::move(victims))},
                                                      {"bypass_times", true}}),
                            .event_data = &effect};
  // This prompt has room for one user and one victim, so it is set only when both exist; otherwise
  // params.prompt stays unset.
  if (effect.subTargets.size() == 1 && effect.from)
    params.prompt =
        fmt::format("#collateral-slash:{}:{}", effect.from->id(), effect.subTargets[0]->id());
  RecordRef<CardUseRecord> slash = room.asks().askToUseCard(*wielder, params);
  // A null record means no slash was made, and the wielder pays with his weapons instead.
  if (!slash) return handOver(room, effect);
  // The forced slash leaves the wielder's own slash limit untouched.
  slash->extraUse = true;
  room.uses().useCard(*slash);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "collateral_skill"});
  // The two targets counted here are the wielder and his victim; after onUse such a pair is a
  // single target with a sub-target.
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 2,
                                             .target_filter = &targetFilter,
                                             .prompt = SkillPrompt(&prompt),
                                             .mod_target_filter = &modTargetFilter,
                                             .on_use = &onUse,
                                             .on_effect = &onEffect});
  strategy::addCardStrategy(*skel, {.keep_value = 3.4, .use_value = 5.8, .use_priority = 2.75}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    Player* from = effect.from;
    Player* to = effect.to;
    if (!from || !to) return;
    const std::vector<int> weapons = to->getEquipments(CardSubtype::SubtypeWeapon);
    if (weapons.empty()) return;
    logic.obtainCard(*from, weapons, {.visible = true, .reason = ReasonGive, .proposer = to,
                                       .skillName = "collateral_skill"});
  });
  return skel;
}

}  // namespace qd::standard_cards::collateral
