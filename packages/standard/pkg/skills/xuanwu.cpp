// The black tortoise's emblem: once, any one card serves as a peach, in the
// play phase or in a request to use a card.
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::xuanwu {
namespace {

constexpr std::string_view kName = "xuanwu_emblem&";

std::shared_ptr<Card> newPeach(std::span<const int> cards) {
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("peach", std::nullopt, std::nullopt);
  card->addSubcards(cards);
  card->setSkillName(std::string(kName));
  return card;
}

bool oneCard(const Skill&, const Player&, int, std::span<const int> selected,
             std::span<const int64_t>) {
  return selected.empty();
}

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  return cards.size() == 1 ? newPeach(cards) : nullptr;
}

// Whenever a peach may be used in the play phase.
bool atPlay(const Skill& skill, const Player& player) {
  return skill.isEffectable(&player) && player.canUse(*newPeach({}));
}

bool atUseRequest(const Skill& skill, const Player& player, std::optional<bool> responding) {
  return !responding.value_or(false) && skill.isEffectable(&player);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect("viewas", ViewAsSpec{.anim_type = "support",
                                       .handly_pile = true,
                                       .card_filter = &oneCard,
                                       .prompt = SkillPrompt(std::string("#xuanwu_emblem&")),
                                       .view_as = &viewAs,
                                       .pattern = "peach",
                                       .enabled_at_play = &atPlay,
                                       .enabled_at_response = &atUseRequest,
                                       .before_use = options::spentOnUse(std::string(kName))});
  skel->addEffect(TurnEnd(), options::emblemLapse(std::string(kName)));
  return skel;
}

}  // namespace qd::standard::xuanwu
