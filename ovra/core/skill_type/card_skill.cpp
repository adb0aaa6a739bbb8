// The default answers of the card-skill and view-as hooks, the view-as
// card filter's estimate and its widget protocol.
#include "ovra/core/skill_type/card_skill.h"

#include <algorithm>

#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/decided_widget.h"

namespace qd {

CardSkill::CardSkill(std::string n) : ActiveSkill(std::move(n)) { cardSkill = true; }

bool CardSkill::canUse(const Player&, const Card&, const Value&) const { return true; }

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player&, std::span<const int>,
                                                          const Card&, const Value&) const {
  return std::nullopt;
}

int CardSkill::getMaxTargetNum(const Player&, const Card&) const { return 0; }

bool CardSkill::modTargetFilter(const Player&, const Player&, std::span<const int64_t>, const Card&,
                                const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player&, const Player&, std::span<const int64_t>,
                             std::span<const int>, const Card&, const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player& player, const Player& to,
                             std::span<const int64_t> selected, std::span<const int> selectedCards,
                             const Card* card, const Value& extraData) const {
  return card && targetFilter(player, to, selected, selectedCards, *card, extraData);
}

bool CardSkill::canUse(const Player& player, const Card* card, const Value& extraData) const {
  return card && canUse(player, *card, extraData);
}

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player& player,
                                                          std::span<const int> selectedCards,
                                                          const Card* card,
                                                          const Value& extraData) const {
  if (!card) return std::nullopt;
  return fixTargets(player, selectedCards, *card, extraData);
}

// ---- view-as ----

namespace {

bool matches(const std::string& pattern, int id) {
  return Exppattern::ParseCached(pattern)->match(id);
}

}  // namespace

bool ViewAsSkill::muteCard() const {
  if (mute_card) return *mute_card;
  return pattern.find_first_of("|,") == std::string::npos && pattern != ".";
}

std::optional<ViewAsPattern> ViewAsSkill::filterPattern(const Player&, std::string_view,
                                                        std::span<const int>) const {
  return std::nullopt;
}

std::span<const std::string> ViewAsSkill::patternNames() const {
  const Engine& engine = rulesetEngine();
  NameCache& c = nameCache_;
  if (c.valid && c.text == pattern && c.kinds == engine.all_card_types.size()) return c.names;
  c.text = pattern;
  c.kinds = engine.all_card_types.size();
  c.valid = true;
  c.names.clear();
  std::string_view rest = pattern;
  while (true) {
    const size_t end = rest.find(';');
    std::string_view alternative = rest.substr(0, end);
    std::string_view first = alternative.substr(0, alternative.find('|'));
    while (true) {
      const size_t comma = first.find(',');
      std::string_view name = first.substr(0, comma);
      if (engine.hasCardKind(name) &&
          std::find(c.names.begin(), c.names.end(), name) == c.names.end())
        c.names.emplace_back(name);
      if (comma == std::string_view::npos) break;
      first.remove_prefix(comma + 1);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return c.names;
}

bool ViewAsSkill::cardFilter(const Player& player, int to_select, std::span<const int> selected,
                             std::span<const int64_t>) const {
  std::vector<int> cards(selected.begin(), selected.end());
  cards.push_back(to_select);
  const std::shared_ptr<Card> viewed = viewAs(player, cards, {});
  const std::optional<ViewAsPattern> vp =
      filterPattern(player, viewed ? std::string_view(viewed->name) : std::string_view(), selected);
  if (!vp || vp->subcards) return false;
  const auto chosen = static_cast<int>(selected.size());
  if (chosen >= vp->max_num || !matches(vp->pattern, to_select)) return false;
  if (interaction_helper) return true;
  if (chosen == vp->max_num - 1) return viewed && player.canUseOrResponseInCurrent(*viewed);
  if (viewed) {
    if (viewed->isVirtual()) viewed->setVSPattern(name, &player);
    return player.canUseOrResponseInCurrent(*viewed);
  }

  // Nothing viewed yet: some card name the skill makes must be usable.
  const Engine& engine = rulesetEngine();
  std::span<const std::string> names;
  const Value value = interactionData(player);
  std::string chosenName;
  if (interaction && value.isText() && engine.hasCardKind(value.asText())) {
    chosenName = value.asText();
    names = std::span<const std::string>(&chosenName, 1);
  } else {
    names = patternNames();
  }
  if (names.empty()) return true;
  for (const std::string& cardName : names) {
    const std::optional<ViewAsPattern> named = filterPattern(player, cardName, selected);
    if (!named || !matches(named->pattern, to_select)) continue;
    std::shared_ptr<Card> card = engine.cloneCard(cardName, std::nullopt, std::nullopt);
    card->addSubcards(cards);
    card->setVSPattern(name, &player);
    if (player.canUseOrResponseInCurrent(*card)) return true;
  }
  return false;
}

std::shared_ptr<Card> ViewAsSkill::viewAs(const Player&, std::span<const int>,
                                          std::span<const Card* const>) const {
  return nullptr;
}

bool ViewAsSkill::subCardFilter(const Player&, const Card&, std::span<const Card* const> selected,
                                std::span<const int>, const Value&) const {
  return selected.empty();
}

std::optional<std::vector<int64_t>> ViewAsSkill::fixTargets(const Player& player,
                                                            std::span<const int> selected_cards,
                                                            const Card*,
                                                            const Value& extra_data) const {
  const std::shared_ptr<Card> viewed = viewAs(player, selected_cards, {});
  if (!viewed || viewed->is_passive || viewed->getFixedTargets(player, extra_data))
    return std::vector<int64_t>{};
  return std::nullopt;
}

bool ViewAsSkill::feasible(const Player& player, std::span<const int64_t> selected,
                           std::span<const int> selected_cards) const {
  return feasible(player, selected, selected_cards, nullptr);
}

bool ViewAsSkill::feasible(const Player&, std::span<const int64_t>, std::span<const int>,
                           const Card*) const {
  return false;
}

ViewAsUseResult ViewAsSkill::onUse(RoomActions&, const SkillUseData& use,
                                   std::shared_ptr<Card> card, const Value&) const {
  if (!card) return std::string();
  CardUseData spec{.from = use.from, .card = std::move(card), .tos = use.tos};
  if (use.from) {
    if (std::optional<std::string> refusal = beforeUse(*use.from, spec)) return *refusal;
  }
  return spec;
}

bool ViewAsSkill::enabledAtPlay(const Player& player) const { return isEffectable(&player); }

bool ViewAsSkill::enabledAtResponse(const Player& player, std::optional<bool>) const {
  return isEffectable(&player);
}

bool ViewAsSkill::enabledAtNullification(const Player& player, const CardEffectData*) const {
  return enabledAtResponse(player, false);
}

std::optional<std::string> ViewAsSkill::beforeUse(Player&, CardUseData&) const {
  return std::nullopt;
}

void ViewAsSkill::afterUse(Player&, const CardUseData&) const {}

void ViewAsSkill::afterResponse(Player&, const CardUseData&) const {}

void ViewAsSkill::updateInteraction(const Player& player, std::span<const int> selected_cards,
                                    std::span<const int64_t> selected_targets) const {
  decided::update(*this, player, selected_cards, selected_targets,
                  {.optionNames = false, .recheckTargets = false});
}

Value ViewAsSkill::refreshInteraction(const Player& player, std::span<const int> selected_cards,
                                      std::span<const int64_t> selected_targets) const {
  if (!interaction) return Value();
  const Value spec = interactionSpec(player);
  if (spec.get("type").textOr("") != "ToBeDecided") return Value();
  const std::optional<ViewAsPattern> vp = filterPattern(player, {}, selected_cards);
  if (!vp) return Value();
  const std::vector<int64_t> targets = decided::restoreTargets(player, selected_targets, spec);
  if (!interaction_helper) return Value();
  const Value widget = interaction_helper(*this, player, selected_cards, targets, extraData());
  if (widget.get("type").textOr("") != "cardname") return Value();

  ValueList parts;
  for (int id : vp->subcards ? std::span<const int>(*vp->subcards) : selected_cards)
    parts.emplace_back(id);
  const Value subcards(std::move(parts));
  return decided::refreshNames(
      player, selected_cards, spec, widget,
      {.maxNum = vp->max_num,
       .minNum = vp->min_num,
       .cardOf =
           [&](std::string_view cardName) {
             return rulesetEngine().cloneCard(cardName, std::nullopt, std::nullopt, name, subcards);
           },
       .ready =
           [&] {
             const std::shared_ptr<Card> viewed = viewAs(player, selected_cards, {});
             return viewed && viewed->getSkill(&player)->feasible(player, targets, selected_cards);
           }});
}

}  // namespace qd
