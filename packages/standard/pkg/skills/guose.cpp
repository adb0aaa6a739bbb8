// National beauty: a diamond card may be used as an indulgence.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::guose {
namespace {

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  // The diamond test is left to filter_pattern below; here only the count matters, and no card or
  // two cards give null.
  if (cards.size() != 1) return nullptr;
  // The indulgence itself has no physical card, so the chosen one must be attached as its subcard.
  std::shared_ptr<Card> card = hero::virtualCard("indulgence", "guose");
  card->addSubcards(cards);
  return card;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "guose"});
  skel->addEffect(
      "viewas",
      ViewAsSpec{
          .anim_type = "control",
          .handly_pile = true,
          .prompt = SkillPrompt(std::string("#guose")),
          .view_as = &viewAs,
          .pattern = "indulgence",
          .filter_pattern = ViewAsPattern{.min_num = 1, .max_num = 1, .pattern = ".|.|diamond"},
          // To use, never to play out.
          .enabled_at_response = [](const Skill&, const Player&, std::optional<bool> response) {
            // A missing value counts as a use: nullopt and false both enable the skill, and only
            // true turns it off.
            return !response.value_or(false);
          }});
  return skel;
}

}  // namespace qd::standard::guose
