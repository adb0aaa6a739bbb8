// "spin_skill": the request for a number. No cards and no players; the widget
// is a spinner from the request's `min` to its `max`, starting at `min`, and
// OK is always enabled. A request without whole-number bounds, or with `min`
// above `max`, shows no spinner, so the request takes its default reply.
#include "ovra/core/extension.h"
#include "ovra/core/skill_type/widget_specs.h"

namespace qd::standard::spin_skill {

namespace {

Value spinner(const Skill& skill, const Player&) {
  const Value min = skill.extraField("min");
  const Value max = skill.extraField("max");
  if (!min.isInt() || !max.isInt() || min.asInt() > max.asInt()) return Value();
  return UI::Spin(Value::map({{"from", min}, {"to", max}}));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "spin_skill"});
  skel->addEffect("active", ActiveSpec{.interaction = &spinner});
  return skel;
}

}  // namespace qd::standard::spin_skill
