// Changing a player's general, deputy, gender or kingdom: the options show
// once a target is chosen; a new general comes from the room's general pile.
#include <fmt/format.h>

#include "ovra/core/extension.h"
#include "packages/test/skills/debug_common.h"

namespace qd::test::change_hero {
namespace {

// Serves as the skill's name, the key its texts are loaded by and the skill name of its questions.
constexpr std::string_view kName = "change_hero";
constexpr std::string_view kRemoveDeputy = "removeDeputyGeneral";
// The order matters: onUse turns a position here into a Gender by adding 1.
constexpr std::string_view kGenders[] = {"male", "female", "bigender", "agender"};

// Lists all five options without knowing the target; refreshOptions narrows them once one is
// selected.
Value optionBox(const Skill&, const Player&) {
  const Value all =
      Value::list({"mainGeneral", "deputyGeneral", kRemoveDeputy, "Gender", "Kingdom"});
  return UI::OptionBox(Value::map({{"options", all}, {"direct_send", true}}));
}

// The options for the target: removing the deputy only when there is one.
std::vector<std::string_view> optionsFor(const Player& target) {
  std::vector<std::string_view> out = {"mainGeneral", "deputyGeneral"};
  if (!target.deputyGeneral().empty()) out.push_back(kRemoveDeputy);
  out.push_back("Gender");
  out.push_back("Kingdom");
  return out;
}

// Turns the selection into a player by id. Null unless exactly one is selected, without a room, or
// when no player has that id.
const Player* targetOf(const Player& player, std::span<const int64_t> selected) {
  if (selected.size() != 1) return nullptr;
  const AbstractRoom* room = player.room();
  if (!room) return nullptr;
  for (const Player* p : room->cardPlayers())
    if (p->id() == selected.front()) return p;
  return nullptr;
}

Value refreshOptions(const Skill&, const Player& player, std::span<const int>,
                     std::span<const int64_t> selected, const Value&) {
  // Without a single valid target the list stays empty, so no option is offered yet.
  Value out = Value::list();
  if (const Player* target = targetOf(player, selected))
    for (std::string_view option : optionsFor(*target)) out.asList().push_back(Value(option));
  return out;
}

// Any player will do, the user included, as long as nobody is selected yet.
bool targetFilter(const Skill&, const Player&, const Player&, std::span<const int64_t> selected,
                  std::span<const int>, const Card*, const Value&) {
  return selected.empty();
}

// One target, and an option that target is offered.
bool feasible(const Skill& skill, const Player& player, std::span<const int64_t> selected,
              std::span<const int> cards, const Card*) {
  const Player* target = targetOf(player, selected);
  if (!target || !cards.empty()) return false;
  // The option is checked against this target's own list: "removeDeputyGeneral" is not feasible
  // for a target without a deputy.
  const std::string chosen = chosenOption(skill, player);
  const std::vector<std::string_view> offered = optionsFor(*target);
  return std::find(offered.begin(), offered.end(), chosen) != offered.end();
}

// 8 generals drawn from the pile, all put back with the old one, the chosen
// one (or one of its true name) taken out again, and the slot changed.
void changeGeneral(RoomActions& room, Player& user, Player& target, bool deputy) {
  // An empty draw ends the change before anything is asked or returned.
  std::vector<std::string> drawn = room.seats().getNGenerals(8);
  if (drawn.empty()) return;
  const std::vector<std::string> picked =
      room.asks().askToChooseGeneral(user, {.generals = drawn, .n = 1});
  // Without an answer the first general drawn is taken.
  const std::string chosen = picked.empty() ? drawn.front() : picked.front();
  std::vector<std::string> back = drawn;
  const std::string& old = deputy ? target.deputyGeneral() : target.general();
  if (!old.empty()) back.push_back(old);
  // The return must come before findGeneral, as the chosen one is among those drawn. With an old
  // general, 8 leave the pile, 9 go back and 1 is taken out, so its size is unchanged; filling an
  // empty deputy slot leaves it one smaller.
  room.seats().returnToGeneralPile(back, "random");
  (void)room.seats().findGeneral(chosen);
  room.seats().changeHero(target, chosen, {.full = false, .isDeputy = deputy, .sendLog = true});
}

// The four kingdoms first, then those of generals not totally hidden, in
// registration order, each once.
std::vector<std::string> kingdomChoices() {
  std::vector<std::string> out = {"wei", "shu", "wu", "qun"};
  for (const General* g : rulesetEngine().generalsInOrder()) {
    if (g->total_hidden || g->kingdom.empty()) continue;
    // The search covers the four fixed kingdoms too, so a general of "wei" adds no second "wei".
    if (std::find(out.begin(), out.end(), g->kingdom) == out.end()) out.push_back(g->kingdom);
  }
  return out;
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* user = use.from;
  if (!user || use.tos.size() != 1) return;
  Player& target = *use.tos.front();
  // A missing answer becomes "", which matches no branch, so the use changes nothing.
  const std::string option = use.interaction_data.textOr("");
  if (option == "mainGeneral" || option == "deputyGeneral") {
    changeGeneral(room, *user, target, option == "deputyGeneral");
  } else if (option == kRemoveDeputy) {
    room.seats().removeDeputy(target);
  } else if (option == "Gender") {
    const std::vector<std::string> genders(std::begin(kGenders), std::end(kGenders));
    const std::string picked =
        room.asks().askToChoice(*user, {.choices = genders, .skill_name = std::string(kName)});
    // The index plus 1 is the Gender value: "male" at 0 gives 1 and "agender" at 3 gives 4. A pick
    // outside the list changes nothing.
    for (size_t i = 0; i < genders.size(); ++i)
      if (genders[i] == picked)
        room.board().changeGender(target, static_cast<Gender>(i + 1), /*sendLog=*/true);
  } else if (option == "Kingdom") {
    const std::vector<std::string> kingdoms = kingdomChoices();
    const std::string picked =
        room.asks().askToChoice(*user, {.choices = kingdoms, .skill_name = std::string(kName)});
    // Only a kingdom from the offered list goes through; any other answer ends the use.
    if (std::find(kingdoms.begin(), kingdoms.end(), picked) == kingdoms.end()) return;
    // For a target whose kingdom is "wild" the pick is applied through changeRole, for others
    // through changeKingdom.
    if (target.kingdom() == "wild")
      room.board().changeRole(target, picked, /*sendLog=*/true);
    else
      room.board().changeKingdom(target, picked, /*sendLog=*/true);
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts(kName);
  auto skel = CreateSkill({.name = std::string(kName)});
  // No cards are used, in line with feasible, which refuses a selection holding any. The
  // interaction starts from optionBox and is refreshed per target, and onUse reads the chosen
  // option from the use's interaction data.
  skel->addEffect("active", ActiveSpec{.target_num = 1,
                                       .card_num = 0,
                                       .interaction = &optionBox,
                                       .refresh_interaction = &refreshOptions,
                                       .target_filter = &targetFilter,
                                       .feasible = &feasible,
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::test::change_hero
