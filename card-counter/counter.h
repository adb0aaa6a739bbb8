// The card counter: for the local viewer, a count of every card name of the
// game (unseen, known, in hand, discarded, with suit and number
// distributions), the cards it knows in other hands and at the draw pile's
// edges, and its knowledge of the draw-pile order kept across card moves
// and seeded from cards a skill showed face up. It learns cards only from
// the viewer's visibility test, the viewer's card tracker, the counter pool
// (membership only), the public fields of moves and shown ids: never from
// the ids or order of the client's copy of the draw pile, nor from another
// player's tracker.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/extension.h"

namespace qd {

class CardClient;
class Engine;
class Player;
struct MoveCardsData;

namespace counter {

// The snapshot for the current client object and Self; never fails (a
// failed build gives a record with `ready` false and the error).
Value current(std::optional<std::string_view> detailKey = std::nullopt);
// The snapshot for a client object and viewer. `detailKey` (a card name)
// keeps the distributions to that row; without it every row has them.
Value snapshot(CardClient* room, const Engine& engine, const Player* viewer,
               std::optional<std::string_view> detailKey = std::nullopt);

// How the counter names a player: the native player's screen name, else
// the record's "screenName" or "screen_name" field (the first non-empty
// text), else "第 <seat> 位玩家", else "玩家" for a player without a seat.
std::string playerLabel(const Player& player);

// Records cards the viewer was shown face up, in display order; with edge
// "top" or "bottom" and the draw pile's public length, also where they lie
// in the draw pile. False without a client object, Self or tracker.
bool remember(const Value& ids, const Value& edge, const Value& deckCount);
// The one use-card request that shows draw-pile or hand cards as an
// expanded pile ("guangu"): remembers them. False for any other request.
bool rememberRevealedRequest(CardClient& room, const Value& data);

// The viewer's draw-pile order before a batch, and which moved cards the
// viewer knew, one entry per moved card in batch order.
struct MoveBaseline {
  std::vector<int> order;
  std::vector<uint8_t> visible;
  const Player* viewer = nullptr;
};
// Before the client applies a batch; none when the batch leaves the draw
// pile alone or there is no viewer.
std::optional<MoveBaseline> beforeMoves(CardClient& room, std::span<const MoveCardsData> moves);
// After the batch: writes the viewer's draw-pile order, which always has
// the draw pile's length.
void afterMoves(CardClient& room, std::span<const MoveCardsData> moves, const MoveBaseline& before);

}  // namespace counter
}  // namespace qd
