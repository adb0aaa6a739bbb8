// Dragon's courage: a slash may serve as a jink and a jink as a slash.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::longdan {
namespace {

std::optional<ViewAsPattern> filterPattern(const Skill&, const Player&, std::string_view name,
                                           std::span<const int>) {
  // The wanted card is made of the other name.
  const char* from = name == "slash" ? "jink" : name == "jink" ? "slash" : "slash,jink";
  return ViewAsPattern{.min_num = 1, .max_num = 1, .pattern = from};
}

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  if (cards.size() != 1) return nullptr;
  const Card* card = rulesetEngine().getCardById(cards.front());
  if (!card) return nullptr;
  std::shared_ptr<Card> out;
  if (card->trueName == "slash")
    out = hero::virtualCard("jink", "longdan");
  else if (card->name == "jink")
    out = hero::virtualCard("slash", "longdan");
  else
    return nullptr;
  out->addSubcards(cards);
  return out;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "longdan"});
  // Two names: not card-muted; no animation kind.
  skel->addEffect("viewas", ViewAsSpec{.handly_pile = true,
                                       .prompt = SkillPrompt(std::string("#longdan")),
                                       .view_as = &viewAs,
                                       .pattern = "slash,jink",
                                       .filter_pattern = FilterPatternSource(&filterPattern)});
  return skel;
}

}  // namespace qd::standard::longdan
