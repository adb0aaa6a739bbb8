// The battle royal: once the game clock has added it late in a game, every
// turn ends with its owner paying two cards into the discard pile or 1 hp.
// While the rule resolves his own general skills are silenced, so nothing of
// his reacts to what it costs him.
#include <algorithm>
#include <span>
#include <vector>

#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::korvath_battle_royal {
namespace {

constexpr std::string_view kName = "#KorvathBattleRoyal";
constexpr std::string_view kResolving = "KorvathBattleRoyal-tmp";

bool turnOwnerInBattle(const Skill&, TriggerCall& c) {
  return c.target == &c.player && c.room.state().roomBase().getBanner("@[:]KorvathBattleRoyal").truthy();
}

// A turn owner who died during his turn holds nothing left to pay with: the
// rule passes him by.
bool payTheToll(const Skill&, TriggerCall& c) {
  Player& player = c.player;
  if (player.dead()) return false;
  RoomActions& room = c.room;
  // Asked before the mark silences them.
  const bool loseOnly = player.hasSkill("korz__weizhong");
  const bool mustPay = !loseOnly && player.hasSkill("korz__zhuiting");
  room.board().setPlayerMark(player, kResolving, int64_t{1});
  if (loseOnly) {
    room.hp().loseHp(player, 1, "game_rule");
  } else {
    AskToCardsParams ask{.skill_name = std::string(kName),
                         .prompt = "#KorvathBattleRoyal-ask",
                         .min_num = 2,
                         .max_num = 2,
                         .include_equip = true,
                         .cancelable = !mustPay};
    const std::vector<int> paid = room.asks().askToCards(player, ask);
    if (!paid.empty())
      room.moveCardTo(paid, CardArea::DiscardPile, nullptr,
                      {.reason = ReasonPutIntoDiscardPile,
                       .skillName = "game_rule",
                       .visible = true,
                       .proposer = &player});
    if (!mustPay && paid.size() < 2) room.hp().loseHp(player, 1, "game_rule");
  }
  room.board().setPlayerMark(player, kResolving, int64_t{0});
  return false;
}

// Only skills of his own list: the room's rules (game_rule among them) keep
// acting for him.
bool silenced(const Skill&, const Player* player, const Skill& skill) {
  if (!player || !skill.isPlayerSkill(*player)) return false;
  const Value resolving = player->getMark(kResolving);
  if (!resolving.isInt() || resolving.asInt() <= 0) return false;
  const std::span<Skill* const> own = player->player_skills();
  return std::find(own.begin(), own.end(), &skill) != own.end();
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect(
      TurnEnd(),
      TriggerSpec{.can_trigger = &turnOwnerInBattle, .on_trigger = &payTheToll, .priority = 0});
  skel->addEffect("invalidity", InvaliditySpec{.invalidity_func = &silenced});
  return skel;
}

}  // namespace qd::standard::korvath_battle_royal
