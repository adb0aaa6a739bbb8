// "spin_skill": the request for a number. No cards and no players; the widget
// is a spinner from the request's `min` to its `max`, starting at `min`, and
// OK is always enabled. A request without whole-number bounds, or with `min`
// above `max`, shows no spinner, so the request takes its default reply.
#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

namespace qd::standard::spin_skill {

namespace {

Value spinner(const Skill& skill, const Player&) {
  const Value min = skill.extraField("min");
  const Value max = skill.extraField("max");
  if (!min.isInt() || !max.isInt() || min.asInt() > max.asInt()) return Value();
  return UI::Spin(Value::map({{"from", min}, {"to", max}}));
}

// ---- computer players ----

Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  auto* strategy = aux::askingStrategy<NumberStrategy>(ai, "spin_skill");
  if (!strategy) return {};
  Outcome<int> number = strategy->chooseInteraction(ai);
  if (!number.result) return {};
  return {.result = ActiveDecision{.interaction = Value(int64_t{*number.result})},
          .value = number.value.value_or(0)};
}

// A number drawn evenly from the bounds; nothing when the request may be
// declined or its bounds hold no number.
Outcome<int> randomNumber(NumberStrategy&, SmartAI& ai) {
  if (aux::requestCancelable(ai)) return {};
  const Value& data = aux::requestData(ai);
  const Value min = data.isMap() ? data.get("min") : Value();
  const Value max = data.isMap() ? data.get("max") : Value();
  if (!min.isInt() || !max.isInt() || min.asInt() > max.asInt()) {
    hostServices().qWarning("spin_skill: no number between the bounds; the request's default applies");
    return {};
  }
  const int64_t n = min.asInt() - 1 + globalRandom().random(max.asInt() - min.asInt() + 1);
  return {.result = static_cast<int>(n), .value = 0};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "spin_skill"});
  skel->addEffect("active", ActiveSpec{.interaction = &spinner});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newNumberStrategy({.choose_interaction = &randomNumber}));
  return skel;
}

}  // namespace qd::standard::spin_skill
