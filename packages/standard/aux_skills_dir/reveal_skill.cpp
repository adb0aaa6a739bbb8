// "reveal_skill&": the play action that shows a hidden general carrying a
// compulsory skill the player holds as his own. The widget offers the places
// that qualify, main first; the use reveals the chosen one.
#include <string>

#include "ovra/core/extension.h"

namespace qd::standard::reveal_skill {

namespace {

// The hidden general's name at the place, when that place qualifies: it
// shows "anjiang", its reveal is not barred, and the general named by the
// place's mark has a compulsory skill, not tied to the other place, that the
// player holds among his own skills.
std::optional<std::string> qualifyingGeneral(const Player& player, bool deputy) {
  const std::string& shown = deputy ? player.deputyGeneral() : player.general();
  if (shown != "anjiang" || player.prohibitReveal(deputy)) return std::nullopt;
  const Value hidden = player.getMark(deputy ? "__heg_deputy" : "__heg_general");
  if (!hidden.isText()) return std::nullopt;
  const General* general = rulesetEngine().getGeneral(hidden.asText());
  if (!general) return std::nullopt;
  const SkillTag otherPlace = deputy ? SkillTag::MainPlace : SkillTag::DeputyPlace;
  for (const std::string& name : general->getSkillNameList(true)) {
    for (const Skill* own : player.player_skills()) {
      if (own->name == name && own->hasTag(SkillTag::Compulsory, true, &player) &&
          !own->hasTag(otherPlace, false))
        return hidden.asText();
    }
  }
  return std::nullopt;
}

Value choices(const Player& player) {
  ValueList entries;
  if (auto main = qualifyingGeneral(player, false)) entries.emplace_back("revealMain:::" + *main);
  if (auto deputy = qualifyingGeneral(player, true))
    entries.emplace_back("revealDeputy:::" + *deputy);
  return Value(std::move(entries));
}

Value widget(const Skill&, const Player& player) {
  Value list = choices(player);
  if (list.asList().empty()) return Value();
  return UI::ComboBox(Value::map({{"choices", list}}));
}

bool usable(const Skill&, const Player& player) {
  return qualifyingGeneral(player, false) || qualifyingGeneral(player, true);
}

void reveal(const Skill&, RoomActions& room, SkillUseData& use) {
  if (!use.from || !use.interaction_data.isText()) return;
  const std::string& entry = use.interaction_data.asText();
  if (entry.starts_with("revealMain")) {
    room.seats().revealGeneral(*use.from, false);
  } else if (entry.starts_with("revealDeputy")) {
    room.seats().revealGeneral(*use.from, true);
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "reveal_skill&"});
  skel->addEffect("active", ActiveSpec{.interaction = &widget,
                                       .prompt = SkillPrompt(std::string("#reveal_skill&")),
                                       .on_use = &reveal,
                                       .can_use = &usable});
  return skel;
}

}  // namespace qd::standard::reveal_skill
