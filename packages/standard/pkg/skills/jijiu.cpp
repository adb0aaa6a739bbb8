// First aid: outside his own turn, the owner may use a red card as a
// peach.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::jijiu {
namespace {

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  // Exactly one card makes the peach; with none or several the result is null, matching the
  // one-card bounds in the filter pattern set in declare.
  if (cards.size() != 1) return nullptr;
  std::shared_ptr<Card> card = hero::virtualCard("peach", "jijiu");
  card->addSubcards(cards);
  return card;
}

// The turn holder is compared by address, so a room where nobody holds the turn counts as outside,
// while a player without a room gets false.
bool outsideOwnTurn(const Player& player) {
  const AbstractRoom* room = player.room();
  return room && room->roomBase().current() != static_cast<const PlayerBase*>(&player);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jijiu"});
  skel->addEffect(
      "viewas",
      ViewAsSpec{.anim_type = "support",
                 .handly_pile = true,
                 .prompt = SkillPrompt(std::string("#jijiu")),
                 .view_as = &viewAs,
                 .pattern = "peach",
                 .filter_pattern = ViewAsPattern{.min_num = 1, .max_num = 1, .pattern = ".|.|red"},
                 .enabled_at_play = [](const Skill&, const Player&) { return false; },
                 .enabled_at_response =
                     [](const Skill&, const Player& player, std::optional<bool> response) {
                       // An absent flag counts as false, so only an explicit true refuses. Since
                       // enabled_at_play also refuses, the skill works solely when a peach is
                       // requested.
                       return !response.value_or(false) && outsideOwnTurn(player);
                     }});
  return skel;
}

}  // namespace qd::standard::jijiu
