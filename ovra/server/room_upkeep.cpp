// Board upkeep of the server room: skill invalidation and the search for a
// card that may move on the board.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/move_reason.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/room.h"
#include "ovra/server/room_board.h"
#include "ovra/server/server_player.h"

namespace qd {

// Invalidation is kept in a player mark: a map from skill name to the list of sources that
// switched the skill off, with one separate mark per suffix. Invalidating appends a source and
// validating takes one away, so the two must be called with the same source and suffix to cancel
// out. The card search at the end is independent of this and only reads the board.
void RoomBoard::invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                                std::string_view suffix) {
  const std::string markName = fmt::format("{}{}", MarkEnum::InvalidSkills, suffix);
  const Value old = player.getMark(markName);
  // Written back whole: the clients and the effectiveness check read the map.
  Value mark = old.isMap() ? old.deepCopy() : Value::map();
  const Value& sources = mark.asMap().get(skillName);
  // Sources are not made unique: invalidating twice from "a" stores two entries, and two
  // validations are needed to clear them.
  Value list = sources.isList() ? sources : Value::list();
  list.asList().push_back(Value(std::string(source)));
  mark.asMap().set(skillName, std::move(list));
  refs_.record.setPlayerMark(player, markName, mark, CardViewer::everyone());
}

void RoomBoard::validateSkill(Player& player, std::string_view skillName, std::string_view source,
                              std::string_view suffix) {
  const std::string markName = fmt::format("{}{}", MarkEnum::InvalidSkills, suffix);
  const Value old = player.getMark(markName);
  if (!old.isMap()) return;
  const Value& oldSources = old.asMap().get(skillName);
  if (!oldSources.isList()) return;
  const auto& oldList = oldSources.asList();
  const auto hit = std::find_if(oldList.begin(), oldList.end(),
                                [&](const Value& s) { return s.isText() && s.asText() == source; });
  // Nothing to lift: nothing is sent.
  if (hit == oldList.end()) return;
  Value mark = old.deepCopy();
  // The index found in the old list also fits the deep copy. With ["a", "b", "a"] and source "a",
  // the first entry goes and ["b", "a"] stays.
  Value list = mark.asMap().get(skillName);
  list.asList().erase(list.asList().begin() + (hit - oldList.begin()));
  // A skill whose last source is gone loses its key, so no empty list is left under its name.
  if (list.asList().empty())
    mark.asMap().erase(skillName);
  else
    mark.asMap().set(skillName, std::move(list));
  // An emptied map stays the mark's value.
  refs_.record.setPlayerMark(player, markName, mark, CardViewer::everyone());
}

std::vector<Player*> Room::canMoveCardInBoard(
    std::optional<std::string_view> flag, std::optional<std::span<Player* const>> players,
    std::span<const int> excludeIds, std::optional<std::span<Player* const>> targets) const {
  const PlayerList alive = queries().getAlivePlayers();
  const std::span<Player* const> froms = players ? *players : alive.span();
  // Without targets, cards are sought between members of the first group only.
  const std::span<Player* const> tos = targets ? *targets : froms;
  // The first fitting ordered pair wins: for A, B, C the tries run A to B, A to C, B to A and so
  // on. The result is {from, to}, or empty when no pair fits.
  for (Player* from : froms)
    for (Player* to : tos)
      if (to != from && from->canMoveCardsInBoardTo(*to, flag, excludeIds)) return {from, to};
  return {};
}

}  // namespace qd
