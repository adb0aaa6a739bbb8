// Board upkeep of the server room: the processing area's clean-up, skill
// invalidation, the search for a card that may move on the board, the
// clearing at a scope's end and the queued extra turns.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/move_reason.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/room.h"
#include "ovra/server/room_board.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::cleanProcessingArea(std::span<const int> ids, std::string_view skillName) {
  std::vector<int> left;
  const std::vector<int>& area = cards().processing_area();
  if (ids.empty()) {
    left = area;
  } else {
    for (int id : ids)
      if (std::find(area.begin(), area.end(), id) != area.end()) left.push_back(id);
  }
  if (left.empty()) return;
  moveCardTo(left, CardArea::DiscardPile, nullptr,
             {.reason = ReasonPutIntoDiscardPile, .skillName = std::string(skillName)});
}

void RoomBoard::invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                                std::string_view suffix) {
  const std::string markName = fmt::format("{}{}", MarkEnum::InvalidSkills, suffix);
  const Value old = player.getMark(markName);
  // Written back whole: the clients and the effectiveness check read the map.
  Value mark = old.isMap() ? old.deepCopy() : Value::map();
  const Value& sources = mark.asMap().get(skillName);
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
  Value list = mark.asMap().get(skillName);
  list.asList().erase(list.asList().begin() + (hit - oldList.begin()));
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
  const PlayerList alive = getAlivePlayers();
  const std::span<Player* const> froms = players ? *players : alive.span();
  const std::span<Player* const> tos = targets ? *targets : froms;
  for (Player* from : froms)
    for (Player* to : tos)
      if (to != from && from->canMoveCardsInBoardTo(*to, flag, excludeIds)) return {from, to};
  return {};
}

namespace {

// The suffix a scope's end clears; only phase, turn and round end.
std::string_view scopeSuffix(HistoryScope scope) {
  switch (scope) {
    case HistoryScope::Phase:
      return "-phase";
    case HistoryScope::Turn:
      return "-turn";
    case HistoryScope::Round:
      return "-round";
    default:
      throw Error(fmt::format("clearHistory: no clearing for scope {}", static_cast<int>(scope)));
  }
}

// The names of the map's entries holding the suffix anywhere: a plain text
// match, so "x-turn-noclear" is taken too. Collected first because clearing
// an entry changes the map.
std::vector<std::string> namesHolding(const ValueMap& map, std::string_view suffix) {
  std::vector<std::string> names;
  for (const auto& [key, value] : map) {
    if (key.isText() && key.asText().find(suffix) != std::string::npos)
      names.push_back(key.asText());
  }
  return names;
}

// Whether any count of the scope's slot is not 0.
bool counts(const HistoryMap& map, size_t slot) {
  return std::any_of(map.begin(), map.end(), [slot](const auto& e) { return e.second[slot] != 0; });
}
bool counts(const BranchHistoryMap& map, size_t slot) {
  return std::any_of(map.begin(), map.end(),
                     [slot](const auto& e) { return counts(e.second, slot); });
}

}  // namespace

void Room::clearHistory(HistoryScope scope) {
  const std::string_view suffix = scopeSuffix(scope);
  // The scope's place in a history record; the scope is checked above.
  const auto slot = static_cast<size_t>(static_cast<int>(scope) - 1);
  for (Player* player : cardPlayers()) {
    // A player with nothing counted in the scope has nothing to reset, and
    // no client needs telling.
    if (counts(player->cardUsedHistory(), slot) || counts(player->skillUsedHistory(), slot) ||
        counts(player->skillBranchUsedHistory(), slot)) {
      player->setCardUseHistory({}, 0, scope);
      player->setSkillUseHistory({}, 0, scope);
      player->setSkillBranchUseHistory({}, {}, 0, scope);
    }
    for (const std::string& name : namesHolding(player->mark(), suffix))
      setPlayerMark(*player, name, 0, CardViewer::everyone());
  }
  // Card ids first: clearing a card's last mark may drop its entry.
  std::vector<int> marked;
  marked.reserve(cards().card_marks().size());
  for (const auto& [id, marks] : cards().card_marks())
    if (!marks.empty()) marked.push_back(id);
  for (int id : marked) {
    Card* card = cards().realCard(id);
    if (!card) continue;
    for (const std::string& name : namesHolding(card->marks(), suffix))
      board().setCardMark(*card, name, Value(0));
  }
  for (const std::string& name : namesHolding(banners(), suffix)) setBanner(name, 0);
  for (const std::string& name : namesHolding(tag, suffix)) tag.erase(name);
  // Filter skills may read what was just cleared.
  for (Player* player : cardPlayers()) player->filterHandcards();
}

void Room::actExtraTurn() {
  // Each turn may queue more at the front; the loop runs them too.
  while (!extra_turn_list.empty()) {
    ExtraTurn next = std::move(extra_turn_list.front());
    extra_turn_list.erase(extra_turn_list.begin());
    auto* seat = dynamic_cast<ServerPlayer*>(next.who);
    if (!seat) continue;
    seat->gainAnExtraTurn(false, next.reason, std::move(next.phases), std::move(next.extra_data));
  }
}

}  // namespace qd
