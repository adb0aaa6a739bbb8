// Rouse: the lord skill of liubei. He may have the other Shu players, in
// turn, play a slash that he then uses or plays as his own. When nobody
// answers in his play phase, the skill rests until the phase ends; at a
// request, the request is asked again without it.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::jijiang {
namespace {

constexpr std::string_view kFailed = "jijiang_failed-phase";

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  if (!cards.empty()) return nullptr;
  return hero::virtualCard("slash", "jijiang");
}

std::optional<std::string> beforeUse(const Skill&, Player& owner, CardUseData& use) {
  AbstractRoom* state = owner.room();
  RoomActions* room = state ? state->actions() : nullptr;
  if (!room) return std::nullopt;
  std::vector<int64_t> tos;
  for (const Player* p : use.tos) tos.push_back(p->id());
  if (!tos.empty()) room->media().doIndicate(owner.id(), tos);
  const std::string prompt = fmt::format("#jijiang-ask:{}", owner.id());
  for (Player* p : room->queries().getOtherPlayers(owner)) {
    if (p->dead() || p->kingdom() != "shu") continue;
    std::optional<RespondCardData> response = room->asks().askToResponse(
        *p, {.skill_name = "jijiang", .pattern = "slash", .prompt = prompt, .cancelable = true});
    if (!response) continue;
    response->skipDrop = true;
    room->uses().responseCard(*response);
    use.card = response->card;
    return std::nullopt;
  }
  room->board().setPlayerMark(owner, kFailed, Value(int64_t{1}));
  return std::string("jijiang");
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jijiang", .tags = {"Lord"}});
  skel->addEffect(
      "viewas", ViewAsSpec{.anim_type = "offensive",
                           .card_filter = [](const Skill&, const Player&, int, std::span<const int>,
                                             std::span<const int64_t>) { return false; },
                           .view_as = &viewAs,
                           .pattern = "slash",
                           .enabled_at_play =
                               [](const Skill&, const Player& player) {
                                 return player.getMark(kFailed).intOr(0) == 0 &&
                                        hero::otherOfKingdom(player, "shu");
                               },
                           .enabled_at_response =
                               [](const Skill&, const Player& player, std::optional<bool>) {
                                 return hero::otherOfKingdom(player, "shu");
                               },
                           .before_use = &beforeUse});
  return skel;
}

}  // namespace qd::standard::jijiang
