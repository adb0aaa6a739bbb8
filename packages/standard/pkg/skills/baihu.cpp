// The white tiger's emblem: once, any one card serves as a slash or a jink,
// to use or to play; a card-name box picks which.
#include <string>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::baihu {
namespace {

constexpr std::string_view kName = "baihu_emblem&";

const std::vector<std::string>& kNames() {
  static const std::vector<std::string> names{"slash", "jink"};
  return names;
}

Value textList(const std::vector<std::string>& names) {
  Value out = Value::list();
  for (const std::string& n : names) out.asList().push_back(Value(n));
  return out;
}

// The names the owner could use or play through the emblem right now; no
// box when there is none.
Value nameBox(const Skill&, const Player& player) {
  const std::vector<std::string> names = player.getViewAsCardNames(kName, kNames());
  if (names.empty()) return Value();
  return UI::CardNameBox(
      Value::map({{"choices", textList(names)}, {"all_choices", textList(kNames())}}));
}

bool oneCard(const Skill&, const Player&, int, std::span<const int> selected,
             std::span<const int64_t>) {
  return selected.empty();
}

std::shared_ptr<Card> viewAs(const Skill& skill, const Player& player, std::span<const int> cards,
                             std::span<const Card* const>) {
  if (cards.size() != 1) return nullptr;
  const auto* button = skillAs<ButtonSkill>(skill);
  const Value name = button ? button->interactionData(player) : Value();
  if (!name.isText() || (name.asText() != "slash" && name.asText() != "jink")) return nullptr;
  std::shared_ptr<Card> card = rulesetEngine().cloneCard(name.asText(), std::nullopt, std::nullopt);
  card->addSubcards(cards);
  card->setSkillName(std::string(kName));
  return card;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect("viewas", ViewAsSpec{.handly_pile = true,
                                       .interaction = &nameBox,
                                       .card_filter = &oneCard,
                                       .prompt = SkillPrompt(std::string("#baihu_emblem&")),
                                       .view_as = &viewAs,
                                       .pattern = "slash,jink",
                                       .before_use = options::spentOnUse(std::string(kName))});
  skel->addEffect(TurnEnd(), options::emblemLapse(std::string(kName)));
  return skel;
}

}  // namespace qd::standard::baihu
