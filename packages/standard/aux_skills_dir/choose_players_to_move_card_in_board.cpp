// "choose_players_to_move_card_in_board": the request to pick two players,
// the first the one a board card moves from, the second the one it moves
// to. `flag` "e" means the equipment area, "j" the judge area, anything
// else both; cards in `excludeIds` never count. The first pick is one of
// `froms` that has such a card, the second one of `tos` that can receive
// one of the first pick's. No cards; exactly two players, in that order.
#include "packages/standard/aux_skills_dir/request_fields.h"

namespace qd::standard::choose_players_to_move_card_in_board {

namespace {

// The areas `flag` names, in the form the board-move rule takes. The result
// views a literal, never the flag: callers pass a temporary Value.
std::optional<std::string_view> areasOf(const Value& flag) {
  const std::string_view text = aux::textOf(flag);
  if (text == "e") return "e";
  if (text == "j") return "j";
  return std::nullopt;
}

bool hasBoardCard(const Player& player, std::optional<std::string_view> areas,
                  std::span<const int> excluded) {
  for (PlayerCardArea area : {PlayerCardArea::Equip, PlayerCardArea::Judge}) {
    if (areas && (*areas == "e") != (area == PlayerCardArea::Equip)) continue;
    for (int id : player.areaCards(area))
      if (std::find(excluded.begin(), excluded.end(), id) == excluded.end()) return true;
  }
  return false;
}

bool targetFilter(const Skill& skill, const Player&, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  const std::optional<std::string_view> areas = areasOf(skill.extraField("flag"));
  const std::vector<int> excluded = aux::cardIdsOf(skill.extraField("excludeIds"));
  if (selected.empty())
    return aux::playerInList(skill.extraField("froms"), to) && hasBoardCard(to, areas, excluded);
  if (selected.size() != 1 || !aux::playerInList(skill.extraField("tos"), to)) return false;
  const AbstractRoom* room = to.room();
  const Player* from = room ? room->playerById(selected.front()) : nullptr;
  return from != nullptr && from->canMoveCardsInBoardTo(to, areas, excluded);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "choose_players_to_move_card_in_board"});
  skel->addEffect("active",
                  ActiveSpec{.target_num = 2, .card_num = 0, .target_filter = &targetFilter});
  return skel;
}

}  // namespace qd::standard::choose_players_to_move_card_in_board
