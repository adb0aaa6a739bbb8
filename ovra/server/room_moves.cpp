// The server room's card moves: batches for the move executor, the draw
// pile's shuffle and sync, the processing area's clean-up and the kill
// rewards; and the room's "MoveCards" notice, which the notifier sends.
#include "ovra/server/room_moves.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/move_reason.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

// The payload of a pile announcement: the ids, or a -1 for each.
Value pileIds(const std::vector<int>& pile, bool masked) {
  Value out = Value::list();
  // Masking keeps the length, so clients still learn the pile's size: 4, 9 becomes -1, -1.
  for (int id : pile) out.asList().push_back(Value(masked ? -1 : id));
  return out;
}

}  // namespace

void RoomMoves::drawCards(PlayerBase& player, int num, std::string_view skillName) {
  if (Player* p = refs_.zones.asPlayer(&player))
    refs_.actions.drawCards(*p, num, {.skillName = std::string(skillName)});
}

void RoomMoves::throwAllCards(PlayerBase& player, std::string_view flag) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(refs_.zones.asPlayer(&player)))
    seat->throwAllCards(flag);
}

void RoomMoves::shuffleDrawPile() {
  CardManager& cards = refs_.zones.cards();
  if (cards.draw_pile().empty() && cards.discard_pile().empty()) return;
  // A copy, because it is shuffled here and must outlast the changes to the card layer's own
  // lists.
  std::vector<int> beneath = cards.discard_pile();
  refs_.record.shuffleTable(beneath);
  std::vector<int> pile = cards.draw_pile();
  // With 1, 2 left to draw and the discards shuffled to 7, 5, 6, the new pile is 1, 2, 7, 5, 6.
  pile.insert(pile.end(), beneath.begin(), beneath.end());
  for (int id : beneath) cards.setCardArea(id, CardArea::DrawPile);
  cards.shuffleDrawPile(std::move(pile));
  // Clients get the new pile before the timing point fires, so anything triggered there acts on a
  // pile they have been told about.
  refs_.record.doBroadcastNotify("ShuffleDrawPile",
                                 pileIds(cards.draw_pile(), hostOptions().mask_hidden_cards), {});
  refs_.actions.flow().trigger(AfterDrawPileShuffle(), nullptr, Value::map());
}

void RoomMoves::syncDrawPile() {
  refs_.record.doBroadcastNotify(
      "SyncDrawPile", pileIds(refs_.zones.cards().draw_pile(), hostOptions().mask_hidden_cards),
      {});
}

std::optional<bool> RoomMoves::moveCards(std::vector<CardsMoveInfo> args) {
  // A move needs the running game's logic, so calling this before the game has started fails here.
  QD_CHECK(refs_.record.logic != nullptr);
  return runCardsMoves(*refs_.record.logic, refs_.zones, std::move(args));
}

void RoomMoves::cleanProcessingArea(std::span<const int> ids, std::string_view skillName) {
  std::vector<int> left;
  // A reference to the live list. The ids are copied into `left`, since the move below takes cards
  // out of this area.
  const std::vector<int>& area = refs_.zones.cards().processing_area();
  if (ids.empty()) {
    // No ids means the whole area, so a caller that wants only its own cards cleaned must not pass
    // an empty list.
    left = area;
  } else {
    // Ids no longer in processing are passed over, so cards that have already moved on are not
    // pulled into the discard pile.
    for (int id : ids)
      if (std::find(area.begin(), area.end(), id) != area.end()) left.push_back(id);
  }
  if (left.empty()) return;
  refs_.actions.moveCardTo(
      left, CardArea::DiscardPile, nullptr,
      {.reason = ReasonPutIntoDiscardPile, .skillName = std::string(skillName)});
}

void Room::notifyMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                           std::optional<int64_t> eventId) {
  moveNotifier_.notify(players, moves, eventId);
}

}  // namespace qd
