// The global rule of barred reveals: while "RevealProhibited" (or a temporary
// variant) lists the place of a hidden general ("m" main, "d" deputy), none
// of that general's skills work for the player, held as own or fake skills.
#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/mark_sums.h"

namespace qd::standard::reveal_prohibited {

namespace {

// Whether the hidden general at one place has the skill: the place shows
// "anjiang" and the mark names a general whose skills (lord skills included)
// hold it.
bool hiddenGeneralHas(const Player& player, bool deputy, std::string_view skillName) {
  const std::string& shown = deputy ? player.deputyGeneral() : player.general();
  if (shown != "anjiang") return false;
  const Value hidden = player.getMark(deputy ? "__heg_deputy" : "__heg_general");
  if (!hidden.isText()) return false;
  const General* general = rulesetEngine().getGeneral(hidden.asText());
  if (!general) return false;
  for (const std::string& name : general->getSkillNameList(true))
    if (name == skillName) return true;
  return false;
}

bool invalidates(const Skill&, const Player* player, const Skill& skill) {
  if (!player) return false;
  bool main = false, deputy = false;
  forEachMarkVariant(*player, MarkEnum::RevealProhibited, [&](const Value& value) {
    if (!value.isList()) return;
    for (const Value& place : value.asList()) {
      if (!place.isText()) continue;
      if (place.asText() == "m") main = true;
      if (place.asText() == "d") deputy = true;
    }
  });
  return (main && hiddenGeneralHas(*player, false, skill.name)) ||
         (deputy && hiddenGeneralHas(*player, true, skill.name));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "reveal_prohibited"});
  skel->addEffect("invalidity", InvaliditySpec{.global = true, .invalidity_func = &invalidates});
  return skel;
}

}  // namespace qd::standard::reveal_prohibited
