// Seat changes of the server room: swaps and moves in the seat list, each
// numbered again at once, and the re-planning of the current round's
// remaining turns after the new order.
#include "ovra/server/room_seats.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

using SeatOrder = SeatArray<PlayerBase*>;

SeatOrder seatOrder(std::span<Player* const> players) {
  SeatOrder order;
  for (Player* p : players) order.push_back(p);
  return order;
}

// The player's position in the order; the player must be seated.
size_t positionOf(const SeatOrder& order, const PlayerBase& player) {
  const auto it = std::find(order.begin(), order.end(), &player);
  QD_CHECK(it != order.end());
  return static_cast<size_t>(it - order.begin());
}

void takeOut(SeatOrder& order, const PlayerBase& player) {
  SeatOrder rest;
  for (PlayerBase* p : order)
    if (p != &player) rest.push_back(p);
  order = rest;
}

void insertAt(SeatOrder& order, size_t at, PlayerBase& player) {
  SeatOrder out;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == at) out.push_back(&player);
    out.push_back(order[i]);
  }
  if (at >= order.size()) out.push_back(&player);
  order = out;
}

}  // namespace

void Room::adjustSeats() { logic->adjustSeats(); }

void RoomSeats::swapSeat(Player& a, Player& b, SeatMoveOptions options) {
  SeatOrder order = seatOrder(room_.cardPlayers());
  std::swap(order[positionOf(order, a)], order[positionOf(order, b)]);
  room_.arrangeSeats(order.span());
  if (options.arrange_turn) room_.arrangeTurn();
}

void RoomSeats::moveSeatTo(Player& player, int seat, SeatMoveOptions options) {
  SeatOrder order = seatOrder(room_.cardPlayers());
  QD_CHECK(seat >= 1 && static_cast<size_t>(seat) <= order.size());
  // The held seat: no numbering, no notification, the turns stay.
  if (positionOf(order, player) == static_cast<size_t>(seat - 1)) return;
  takeOut(order, player);
  insertAt(order, static_cast<size_t>(seat - 1), player);
  room_.arrangeSeats(order.span());
  if (options.arrange_turn) room_.arrangeTurn();
}

void RoomSeats::moveSeatToNext(Player& player, Player& target, SeatMoveOptions options) {
  SeatOrder order = seatOrder(room_.cardPlayers());
  (void)positionOf(order, player);
  if (!options.is_last && target.next() != &player) {
    takeOut(order, player);
    insertAt(order, positionOf(order, target) + 1, player);
  } else if (options.is_last && player.next() != &target) {
    takeOut(order, player);
    // Before seat 1 round the table is the end of the list.
    insertAt(order, target.seat() == 1 ? order.size() : positionOf(order, target), player);
  }
  // Numbered again in every case, even when nobody moved.
  room_.arrangeSeats(order.span());
  if (options.arrange_turn) room_.arrangeTurn();
}

void Room::arrangeTurn(std::optional<std::span<Player* const>> players) {
  if (!current() || !logic) return;
  GameEvent* event = logic->getCurrentEvent();
  GameEvent* round = event ? event->findParent(executor::Round(), {.includeSelf = true}) : nullptr;
  RoundData* data = round ? recordOf<RoundData>(round->data()) : nullptr;
  if (!data) return;
  if (players) {
    data->turn_table.assign(players->begin(), players->end());
    return;
  }
  if (!data->to) return;
  const std::span<Player* const> seats = cardPlayers();
  const auto from = std::find(seats.begin(), seats.end(), data->to);
  if (from == seats.end()) return;
  data->turn_table.assign(from, seats.end());
}

}  // namespace qd
