// "virtual_viewas": the request to use a virtual card of one of some names.
// With one name (`all_choices` holds one and `namebox` is not set) the card
// is that name at once; with several, a two-step "ToBeDecided" widget first
// takes the cards (`card_filter`: ids `cards`, counts `n` = {min, max},
// `pattern`, `fake_subcards`), then shows one card per name and takes the
// name. The card is marked with `skillName`; fixed `subcards` replace the
// chosen cards. The widget's step result, pending event and pending item
// live in the room's copy of its spec, never on the skill.
#include <algorithm>
#include <string>

#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/request_fields.h"

namespace qd::standard::virtual_viewas {

namespace {

// `n` of the card filter; a bound that is not a whole number reads 0.
struct Bounds {
  int64_t min = 0;
  int64_t max = 0;
};

Bounds boundsOf(const Skill& skill) {
  const Value n = skill.extraField("card_filter").get("n");
  const auto bound = [&](size_t i) { return n.at(i).isInt() ? n.at(i).asInt() : int64_t{0}; };
  return {.min = bound(0), .max = bound(1)};
}

bool oneName(const Skill& skill) {
  const Value all = skill.extraField("all_choices");
  return all.isList() && all.size() == 1 && !skill.extraField("namebox").truthy();
}

// The fixed sub-cards; empty when none are given.
std::vector<int> fixedSubcards(const Skill& skill) {
  return aux::cardIdsOf(skill.extraField("subcards"));
}

std::optional<std::string> markOf(const Skill& skill) {
  const Value name = skill.extraField("skillName");
  return name.isText() ? std::optional<std::string>(name.asText()) : std::nullopt;
}

Value idValues(std::span<const int> ids) {
  ValueList out;
  out.reserve(ids.size());
  for (int id : ids) out.emplace_back(int64_t{id});
  return Value(std::move(out));
}

// Cards of `cards` the player does not hold, spread beside the hand when
// the request needs cards at all and fixes none.
PileRef spreadPile(const Skill& skill, const Player& player) {
  std::vector<int> out;
  if (!fixedSubcards(skill).empty() || boundsOf(skill).min <= 0) return out;
  for (int id : aux::cardIdsOf(skill.extraField("card_filter").get("cards")))
    if (!aux::inOwnHandOrEquip(player, id)) out.push_back(id);
  return out;
}

bool cardFilter(const Skill& skill, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  if (!fixedSubcards(skill).empty()) return false;
  if (static_cast<int64_t>(selected.size()) >= boundsOf(skill).max) return false;
  const Value filter = skill.extraField("card_filter");
  if (!aux::idInList(filter.get("cards"), id)) return false;
  const std::string_view pattern = aux::textOf(filter.get("pattern"));
  if (pattern.empty()) return true;
  const Card* card = rulesetEngine().getCardById(id);
  return card != nullptr && aux::matchesPattern(pattern, *card);
}

// The card of the one name, or of the name chosen in the widget; none for a
// name that is no card kind or a count of chosen cards outside `n`.
std::shared_ptr<Card> viewAs(const Skill& skill, const Player& player, std::span<const int> cards,
                             std::span<const Card* const>) {
  Value name;
  if (oneName(skill)) {
    name = skill.extraField("all_choices").at(0);
  } else if (const auto* button = skillAs<ButtonSkill>(skill)) {
    name = button->interactionData(player);
  }
  const Engine& engine = rulesetEngine();
  if (!name.isText() || !engine.hasCardKind(name.asText())) return nullptr;
  const std::vector<int> fixed = fixedSubcards(skill);
  const Bounds n = boundsOf(skill);
  const auto chosen = static_cast<int64_t>(cards.size());
  if (fixed.empty() && (chosen < n.min || chosen > n.max)) return nullptr;
  std::shared_ptr<Card> card =
      engine.cloneCard(name.asText(), std::nullopt, std::nullopt, markOf(skill));
  if (!fixed.empty())
    card->addSubcards(fixed);
  else if (skill.extraField("card_filter").get("fake_subcards").truthy())
    card->addFakeSubcards(cards);
  else
    card->addSubcards(cards);
  return card;
}

Value interaction(const Skill& skill, const Player&) {
  return oneName(skill) ? Value() : UI::ToBeDecided(Value::map());
}

// The widget event is recorded and the chosen name becomes the widget's
// value; leaving the card step keeps the cards chosen in it.
void updateInteraction(const Skill& skill, const Player& player, std::span<const int> cards,
                       std::span<const int64_t> targets, const Value&) {
  const auto* button = skillAs<ButtonSkill>(skill);
  if (button == nullptr || oneName(skill)) return;
  decided::update(*button, player, cards, targets, {.optionNames = false, .recheckTargets = false});
  const Value spec = button->interactionSpec(player);
  const Value& event = spec.get("UIrequest");
  if (event.get("elemType") != Value("OptionBox") || event.get("option") == Value("Cancel")) return;
  if (const Value& result = spec.get("result"); result.isMap())
    result.asMap().set("cards", idValues(cards));
}

// One item per name of `all_choices`, in order, each the card that name
// would be; selectable when offered in `choices` and usable now.
ValueList nameItems(const Skill& skill, const Player& player, const Value& result) {
  const Engine& engine = rulesetEngine();
  const Value all = skill.extraField("all_choices");
  const Value choices = skill.extraField("choices");
  const std::vector<int> fixed = fixedSubcards(skill);
  const Value subcards = !fixed.empty() ? idValues(fixed)
                         : skill.extraField("card_filter").get("fake_subcards").truthy()
                             ? Value()
                             : result.get("cards");
  ValueList items;
  if (!all.isList()) return items;
  for (const Value& name : all.asList()) {
    if (!name.isText() || !engine.hasCardKind(name.asText())) continue;
    std::shared_ptr<Card> card =
        engine.cloneCard(name.asText(), std::nullopt, std::nullopt, markOf(skill), subcards);
    const bool offered =
        choices.isList() && std::any_of(choices.asList().begin(), choices.asList().end(),
                                        [&](const Value& c) { return c == name; });
    const bool selectable = offered && player.canUseOrResponseInCurrent(*card);
    Value prop = Value::map({{"type", "card"},
                             {"card", Value(std::shared_ptr<Object>(std::move(card)))},
                             {"additional_prop", Value::map({{"selectable", selectable}})}});
    items.push_back(Value::map(
        {{"prop", prop}, {"name", name}, {"cid", static_cast<int64_t>(items.size() + 1)}}));
  }
  return items;
}

// Whether the card of the chosen name may be used on the chosen players.
bool nameReady(const Skill& skill, const Player& player, std::span<const int> cards,
               std::span<const int64_t> targets) {
  const std::shared_ptr<Card> viewed = viewAs(skill, player, cards, {});
  if (!viewed) return false;
  const CardSkill* use = viewed->getSkill(&player);
  const int ids[] = {viewed->id};
  return use != nullptr && use->feasible(player, targets, ids, *viewed);
}

Value refreshInteraction(const Skill& skill, const Player& player, std::span<const int> cards,
                         std::span<const int64_t> targets, const Value&) {
  const auto* button = skillAs<ButtonSkill>(skill);
  if (button == nullptr || oneName(skill)) return Value();
  const Value spec = button->interactionSpec(player);
  if (spec.get("type") != Value("ToBeDecided")) return Value();
  ValueMap& kept = spec.asMap();
  const Bounds n = boundsOf(skill);
  const auto chosen = static_cast<int64_t>(cards.size());
  Value event = kept.get("UIrequest");
  // With the most cards chosen the widget moves on to the names by itself.
  if (event.isNil() && !kept.get("result").isMap() && chosen == n.max) {
    kept.set("result", Value::map({{"cards", idValues(cards)}}));
    event = Value::map({{"elemType", "OptionBox"}, {"option", "OK"}});
  }

  ValueMap out;
  const std::string elem = event.get("elemType").textOr("");
  if (elem == "OptionBox") {
    ValueList items;
    if (event.get("option") != Value("Cancel"))
      items = nameItems(skill, player, kept.get("result"));
    out.set("expandItems", Value(std::move(items)));
  } else if (elem == "ExpandItem") {
    out.set("pendings", kept.get("pendings"));
  }
  if (n.max > 0) {
    Value box = Value::map({{"all_options", Value::list({"OK"})}});
    bool ok = chosen >= n.min;
    if (kept.get("result").isMap()) {
      box.asMap().set("direct_send", true);
      box.asMap().set("cancelable", true);
      ok = nameReady(skill, player, cards, targets);
    }
    box.asMap().set("options", ok ? Value::list({"OK"}) : Value::list());
    out.set("optionBox", UI::OptionBox(std::move(box)));
  }
  kept.erase("UIrequest");
  return Value(std::move(out));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "virtual_viewas"});
  skel->addEffect("viewas", ViewAsSpec{.expand_pile = PileSource(&spreadPile),
                                       .interaction = &interaction,
                                       .update_interaction = &updateInteraction,
                                       .refresh_interaction = &refreshInteraction,
                                       .card_filter = &cardFilter,
                                       .view_as = &viewAs});
  return skel;
}

}  // namespace qd::standard::virtual_viewas
