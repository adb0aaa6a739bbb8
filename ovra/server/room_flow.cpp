// The server room's game flow: timing points through the logic, the
// clearing at a scope's end, turns and extra turns run by the seats, skips,
// the generator and the game's end.
#include "ovra/server/room_flow.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"

namespace qd {

TriggerResult RoomFlow::trigger(const TriggerEventClass& event, Player* target, Value data,
                                TriggerOptions options) {
  QD_CHECK(refs_.record.logic != nullptr);
  return refs_.record.logic->trigger(event, target, std::move(data), options);
}

void RoomFlow::playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                        const Value& extra_data) {
  GameLogic* logic = refs_.record.logic.get();
  QD_CHECK(logic != nullptr);
  auto turn = std::make_shared<TurnData>(&who, std::string(reason), phases);
  turn->TurnDataSpec::extra_data = extra_data;
  executor::Turn().create(*logic, {recordValue(turn)}).exec();
}

void RoomFlow::endTurn() {
  const GameLogic* logic = refs_.record.logic.get();
  const GameEvent* current = logic ? logic->getCurrentEvent() : nullptr;
  if (!current) return;
  if (GameEvent* phase = current->findParent(executor::Phase(), {.includeSelf = true}))
    if (PhaseData* data = recordOf<PhaseData>(phase->data())) data->phase_end = true;
  if (GameEvent* turn = current->findParent(executor::Turn(), {.includeSelf = true}))
    if (TurnData* data = recordOf<TurnData>(turn->data())) data->turn_end = true;
}

void RoomFlow::skip(Player& player, Phase phase) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(&player)) seat->skip(phase);
}

void RoomFlow::gameOver(const Winners& winners) {
  refs_.record.gameOver(refs_.record.winnersText(winners));
}

int64_t RoomFlow::random(int64_t m) { return refs_.record.random(m); }

void RoomFlow::gainAnExtraTurn(Player& player, std::string_view skillName) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(refs_.actions.queries().getPlayerById(player.id())))
    seat->gainAnExtraTurn(/*delay=*/true, std::string(skillName));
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

}  // namespace

void RoomFlow::clearHistory(HistoryScope scope) {
  ServerRoomBase& record = refs_.record;
  AbstractRoom& zones = refs_.zones;
  const std::string_view suffix = scopeSuffix(scope);
  for (Player* player : zones.cardPlayers()) {
    // A player with nothing counted in the scope has nothing to reset, and
    // no client needs telling.
    if (player->hasUseCounts(scope)) {
      player->setCardUseHistory({}, 0, scope);
      player->setSkillUseHistory({}, 0, scope);
      player->setSkillBranchUseHistory({}, {}, 0, scope);
    }
    for (const std::string& name : namesHolding(player->mark(), suffix))
      record.setPlayerMark(*player, name, 0, CardViewer::everyone());
  }
  // In card id order. Clearing a mark changes only that card's own map (its
  // entry stays), so the walk goes on over the live map.
  for (const auto& [id, marks] : zones.cards().card_marks()) {
    if (marks.empty()) continue;
    const std::vector<std::string> names = namesHolding(marks, suffix);
    if (names.empty()) continue;
    Card* card = zones.cards().realCard(id);
    if (!card) continue;
    for (const std::string& name : names)
      refs_.actions.board().setCardMark(*card, name, Value(0));
  }
  for (const std::string& name : namesHolding(record.banners(), suffix)) record.setBanner(name, 0);
  for (const std::string& name : namesHolding(record.tag, suffix)) record.tag.erase(name);
  // Filter skills may read what was just cleared.
  for (Player* player : zones.cardPlayers()) player->filterHandcards();
}

void RoomFlow::actExtraTurn() {
  std::vector<ExtraTurn>& extra_turn_list = refs_.extraTurns;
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
