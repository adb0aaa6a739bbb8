// The wild role's draw button: each use spends one token for 2 cards or,
// when wounded, 1 hp; the button goes with the last token.
#include "ovra/core/extension.h"
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::m_role_wild_draw {
namespace {

// An active skill without cards or targets whose uses are paid from a counter kept as a player
// mark. The mark gates the button, the option box offers what the player's health allows, and the
// use applies the choice, takes one token and drops the skill at zero.
constexpr std::string_view kName = "m_role_wild_draw&";
constexpr std::string_view kTokens = "@!!m_role_wild";

int64_t tokens(const Player& player) {
  const Value mark = player.getMark(kTokens);
  // A mark that holds no integer counts as no tokens.
  return mark.isInt() ? mark.asInt() : 0;
}

bool hasToken(const Skill&, const Player& player) { return tokens(player) > 0; }

Value choiceBox(const Skill&, const Player& player) {
  // Only "recover" depends on a wound; all_options still lists both choices.
  Value offered = Value::list({"draw2"});
  if (player.isWounded()) offered.asList().push_back(Value("recover"));
  return UI::OptionBox(
      Value::map({{"options", offered}, {"all_options", Value::list({"draw2", "recover"})}}));
}

void spendToken(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& p = *use.from;
  // The wound is tested again here, so "recover" from an unwounded player, like any other answer,
  // draws 2 cards.
  if (use.interaction_data == Value("recover") && p.isWounded())
    room.hp().recover(makeRecord<RecoverData>(
        RecoverDataSpec{.who = &p, .num = 1, .recoverBy = &p, .skillName = std::string(kName)}));
  else
    room.drawCards(p, 2, {.skillName = std::string(kName)});
  room.board().removePlayerMark(p, kTokens, 1);
  // Read after the removal: from 2 tokens one remains and the skill stays, from 1 it reaches 0 and
  // the skill goes.
  if (tokens(p) == 0) options::loseSilently(room, p, kName);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  options::loadUnitTexts(kName);
  auto skel = CreateSkill({.name = std::string(kName)});
  skel->addEffect("active", ActiveSpec{.anim_type = "drawcard",
                                       .target_num = 0,
                                       .card_num = 0,
                                       .interaction = &choiceBox,
                                       .prompt = SkillPrompt(std::string("#m_role_wild_draw&")),
                                       .on_use = &spendToken,
                                       .can_use = &hasToken});
  return skel;
}

}  // namespace qd::standard::m_role_wild_draw
