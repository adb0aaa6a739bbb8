// The azure dragon's emblem: once, any two cards serve as a nullification,
// in a request to use a card or in the nullification race, while the holder
// has more than one card.
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::qinglong {
namespace {

constexpr std::string_view kName = "qinglong_emblem&";

// Hand, equipment and the handly cards kept outside the hand.
size_t cardsAtHand(const Player& player) {
  return player.getCardIds(PlayerCardArea::Hand).size() +
         player.getCardIds(PlayerCardArea::Equip).size() + player.getHandlyIds(false).size();
}

bool twoCards(const Skill&, const Player&, int, std::span<const int> selected,
              std::span<const int64_t>) {
  return selected.size() < 2;
}

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  if (cards.size() != 2) return nullptr;
  std::shared_ptr<Card> card =
      rulesetEngine().cloneCard("nullification", std::nullopt, std::nullopt);
  card->addSubcards(cards);
  card->setSkillName(std::string(kName));
  return card;
}

bool neverAtPlay(const Skill&, const Player&) { return false; }

// Using, never playing out.
bool atUseRequest(const Skill& skill, const Player& player, std::optional<bool> responding) {
  return !responding.value_or(false) && skill.isEffectable(&player) && cardsAtHand(player) > 1;
}

bool inRace(const Skill& skill, const Player& player, const CardEffectData*) {
  return skill.isEffectable(&player) && cardsAtHand(player) > 1;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect("viewas", ViewAsSpec{.anim_type = "control",
                                       .handly_pile = true,
                                       .card_filter = &twoCards,
                                       .prompt = SkillPrompt(std::string("#qinglong_emblem&")),
                                       .view_as = &viewAs,
                                       .pattern = "nullification",
                                       .enabled_at_play = &neverAtPlay,
                                       .enabled_at_response = &atUseRequest,
                                       .enabled_at_nullification = &inRace,
                                       .before_use = options::spentOnUse(std::string(kName))});
  skel->addEffect(TurnEnd(), options::emblemLapse(std::string(kName)));
  return skel;
}

}  // namespace qd::standard::qinglong
