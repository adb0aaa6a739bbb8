// Room: card moves, forwarded to the move executor and the move notifier,
// which carry the work.
#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/room.h"

namespace qd {

std::optional<bool> Room::moveCards(std::vector<CardsMoveInfo> args) {
  QD_CHECK(logic != nullptr);
  return runCardsMoves(*logic, *this, std::move(args));
}

void Room::notifyMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                           std::optional<int64_t> eventId) {
  moveNotifier_.notify(players, moves, eventId);
}

}  // namespace qd
