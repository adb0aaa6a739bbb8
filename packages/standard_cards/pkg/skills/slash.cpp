// Slash: one normal damage to a player within the user's attack range, once
// per play phase; the target may answer with jinks before it takes effect.
#include <fmt/format.h>

#include <algorithm>

#include "packages/standard_cards/pkg/skills/slash_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::slash {
namespace {

// The phase limit of slashes, with `to` as the target when given (an
// allowance may hold for one target only).
bool withinLimit(const Skill& skill, const Player& player, const Card& card,
                 const Player* to = nullptr) {
  return cardSkill(skill).withinTimesLimit(player, HistoryScope::Phase, &card, "slash", to);
}

}  // namespace

bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra) {
  if (player.prohibitUse(card)) return false;
  if (flagOf(extra, "bypass_times") || player.phase() != Phase::Play) return true;
  if (withinLimit(skill, player, card)) return true;
  AbstractRoom* room = player.room();
  if (!room) return false;
  for (PlayerBase* base : room->alive_players()) {
    const Player* other = room->asPlayer(base);
    if (other != &player && withinLimit(skill, player, card, other)) return true;
  }
  return false;
}

// The slash's own cards lend no range: a weapon turned into the slash is
// gone once it is used.
bool modTargetFilter(const Skill& skill, const Player& player, const Player& to,
                     std::span<const int64_t>, const Card& card, const Value& extra) {
  if (&to == &player) return false;
  return flagOf(extra, "bypass_distances") ||
         cardSkill(skill).withinDistanceLimit(player, true, card, &to);
}

// Only the first target is held to the times limit.
bool targetFilter(const Skill& skill, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int> selectedCards,
                  const Card* card, const Value& extra) {
  if (!card) return false;
  if (!util::CardTargetFilter(cardSkill(skill), player, to, selected, selectedCards, *card, extra))
    return false;
  return !selected.empty() || player.phase() != Phase::Play || flagOf(extra, "bypass_times") ||
         withinLimit(skill, player, *card, &to);
}

// The multi-target text only while two or more others can really be aimed
// at.
std::string kindPrompt(std::string_view kind, const Skill& skill, const Player& player,
                       std::span<const int> selectedCards) {
  std::shared_ptr<Card> card = rulesetEngine().cloneCard(kind, std::nullopt, std::nullopt);
  card->addSubcards(selectedCards);
  int max = cardSkill(skill).getMaxTargetNum(player, *card);
  if (max > 1) {
    int others = 0;
    if (AbstractRoom* room = player.room()) {
      for (PlayerBase* base : room->alive_players()) {
        const Player* p = room->asPlayer(base);
        if (p != &player && !player.isProhibited(*p, *card)) ++others;
      }
    }
    max = std::min(max, others);
  }
  return max > 1 ? fmt::format("#{}_skill_multi:::{}", kind, max) : fmt::format("#{}_skill", kind);
}

namespace {

std::string prompt(const Skill& skill, const Player& player, std::span<const int> selectedCards,
                   std::span<const int64_t>, const Value&) {
  return kindPrompt("slash", skill, player, selectedCards);
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (!effect.to || effect.to->dead()) return;
  room.hp().damage(cardDamage(effect.from, *effect.to, effect.card, "slash_skill"));
}

// An unanswerable slash on the other seat costs him 1 hp, and the slash
// used in the play phase leaves no second one usable there.
void selfTest(RoomActions& room, Player& self) {
  Player* other = room.queries().getOtherPlayers(self)[0];
  other->setHp(4), other->setMaxHp(other->hp());
  self.setPhase(Phase::Play);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("slash", Suit::Spade, 7);
  QD_CHECK(self.canUse(*card));
  QD_CHECK(card->getSkill(&self)->targetFilter(self, *other, {}, {}, *card, Value()));
  CardUseData use{.from = &self, .card = card};
  use.addTarget(*other);
  use.unoffsetableList.push_back(other);
  room.uses().useCard(use);
  QD_CHECK_EQ(other->hp(), 3);
  QD_CHECK(!self.canUse(*card));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "slash_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.max_phase_use_time = 1,
                                             .target_num = 1,
                                             .target_filter = &targetFilter,
                                             .prompt = SkillPrompt(&prompt),
                                             .can_use = &canUse,
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 3.6, .use_value = 4.5, .use_priority = 2.6}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    strategy::simulateDamage(logic, effect, "slash_skill");
  });
  return skel;
}

}  // namespace qd::standard_cards::slash
