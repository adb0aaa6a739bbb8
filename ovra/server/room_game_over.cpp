// The card game's end of a game: winners by role or by player, the
// generals' win rates, the per-seat summary banner and every hand shown to
// every connection before the result.
#include <algorithm>
#include <limits>

#include "framework/core/string_helpers.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/movecard.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

namespace {

// The [main, deputy] generals a player started with: his last entry of the
// "InitialGeneral" banner, else his generals now.
std::pair<std::string, std::string> initialGenerals(const Value& banner, const Player& player) {
  std::pair<std::string, std::string> out{player.general(), player.deputyGeneral()};
  if (!banner.isList()) return out;
  for (const Value& entry : banner.asList()) {
    if (!entry.isList() || entry.size() < 3 || entry.at(0) != Value(int64_t{player.id()})) continue;
    out = {entry.at(1).textOr(""), entry.at(2).textOr("")};
  }
  return out;
}

}  // namespace

std::string Room::winnersText(const Winners& winners) const {
  if (!winners.players.empty()) return ServerRoomBase::winnersText(winners);
  const std::vector<std::string_view> roles = str::split(winners.text, "+");
  std::string text;
  for (const Player* p : cardPlayers()) {
    // A seat without a role is named by no text, the empty one included.
    if (p->role().empty() || std::find(roles.begin(), roles.end(), p->role()) == roles.end())
      continue;
    if (!text.empty()) text += '+';
    text += std::to_string(p->id());
  }
  return text;
}

Value Room::getGameSummary(std::string_view winners) const {
  Value summary = Value::list();
  const std::span<Player* const> seats = cardPlayers();
  for (const Player* p : seats) {
    // Seats never arranged: nothing to sum up.
    if (p->seat() == 0) return summary;
    const ServerPlayer* seat = dynamic_cast<const ServerPlayer*>(p);
    const char* result = winners.empty()                                ? "Game Draw"
                         : victoryResult(winners, p->id()) == ResultWin ? "Game Win"
                                                                        : "Game Lose";
    summary.asList().push_back(Value::map({
        {"turn", 0},
        {"recover", 0},
        {"recoverBy", 0},
        {"damage", 0},
        {"damaged", 0},
        {"kill", 0},
        {"killList", Value::list()},
        {"draw", 0},
        {"control", 0},
        {"scname", seat && seat->_splayer ? seat->_splayer->getScreenName() : std::string()},
        {"win", result},
    }));
  }
  if (!logic) return summary;

  // The record of a player, null for one who holds no seat.
  auto recordOf = [&](const Player* p) -> Value* {
    for (size_t i = 0; i < seats.size(); ++i)
      if (seats[i] == p) return &summary.asList()[i];
    return nullptr;
  };
  auto add = [](Value* record, std::string_view key, int64_t n) {
    if (record) record->asMap().set(key, record->get(key).intOr(0) + n);
  };

  for (GameEvent* e : logic->event_recorder(executor::Turn()))
    add(recordOf(executor::recordIn<TurnData>(*e).who), "turn", 1);
  for (GameEvent* e : logic->event_recorder(executor::Recover())) {
    const RecoverData& recover = executor::recordIn<RecoverData>(*e);
    if (recover.prevented) continue;
    add(recordOf(recover.who), "recover", recover.num);
    if (recover.recoverBy) add(recordOf(recover.recoverBy), "recoverBy", recover.num);
  }
  for (GameEvent* e : logic->event_recorder(executor::Death())) {
    const DeathData& death = executor::recordIn<DeathData>(*e);
    Value* killer = death.killer ? recordOf(death.killer) : nullptr;
    if (!killer || !death.who) continue;
    add(killer, "kill", 1);
    killer->get("killList").asList().push_back(Value(int64_t{death.who->id()}));
  }
  for (GameEvent* e :
       actualDamageEvents(*logic, std::numeric_limits<int>::max(), {}, HistoryScope::Game)) {
    const DamageData& damage = executor::recordIn<DamageData>(*e);
    if (damage.from) add(recordOf(damage.from), "damage", damage.damage);
    add(recordOf(damage.to), "damaged", damage.damage);
  }
  for (GameEvent* e : logic->event_recorder(executor::MoveCards())) {
    for (const MoveCardsData& move : executor::recordIn<CardsMoveBatch>(*e).moves) {
      if (move.to && move.toArea == CardArea::PlayerHand)
        add(recordOf(move.to), "draw", static_cast<int64_t>(move.moveInfo.size()));
      if (!move.from || !move.proposer || move.proposer == move.from) continue;
      const auto taken = std::count_if(move.moveInfo.begin(), move.moveInfo.end(), [](auto& info) {
        return info.fromArea == CardArea::PlayerHand || info.fromArea == CardArea::PlayerEquip;
      });
      add(recordOf(move.proposer), "control", taken);
    }
  }
  return summary;
}

void Room::summarizeGame(std::string_view winners) {
  // A room whose play never started records nothing.
  if (game_started && shouldUpdateWinRate()) {
    const Value mode = getSettings("gameMode");
    const std::string modeName = mode.isText() ? mode.asText() : std::string();
    const Value banner = getBanner("InitialGeneral");
    for (const Player* p : cardPlayers()) {
      if (p->id() <= 0) continue;
      const GameResult result = victoryResult(winners, p->id());
      const auto [general, deputy] = initialGenerals(banner, *p);
      room->updateGeneralWinRate(general, modeName, p->role(), result);
      if (!deputy.empty()) room->updateGeneralWinRate(deputy, modeName, p->role(), result);
    }
  }
  setBanner("GameSummary", getGameSummary(winners));

  // The result is shown with every card: every connection and outside
  // observer gets every hand and "$" pile unmasked. Only for a game decided
  // at the table, inside a game event: a room that never started may still
  // begin, and a game ended from outside (every seat gone, the root event
  // run out) has nobody to show the result to.
  if (!game_started || !logic || !logic->getCurrentEvent()) return;
  allCardsShown_ = true;
  SeatArray<Player*> owners;
  for (Player* p : cardPlayers()) owners.push_back(p);
  for (const Player* owner : owners) {
    sendHiddenAreas(*owner, [this](std::string_view command, const Value& data) {
      doBroadcastNotify(command, data);
    });
  }
}

}  // namespace qd
