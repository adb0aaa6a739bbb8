// MoveNotifier: what each view of a room sees of one batch of moved cards,
// and the "MoveCards" notification built from it, masked per view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ovra/core/card_move.h"

namespace qd {

class AbstractRoom;
class ServerRoomBase;
struct NotifyView;

// Streams [moves, event id]: each move's fields as set; each card as it is,
// or, where `seen` says the view may not see it, as -1 with its source only.
// An empty `seen` shows every card. Written straight, so a payload costs no
// value per card.
std::string moveCardsPayload(std::span<const MoveCardsData> moves, std::span<const uint8_t> seen,
                             int64_t eventId);
// The same, appended to `out`.
void appendMoveCardsPayload(std::string& out, std::span<const MoveCardsData> moves,
                            std::span<const uint8_t> seen, int64_t eventId);

// "SetCardFootnote" [[id], note, false] to every seat: the note under a
// card shown on the table (a judge or pindian card).
void notifyCardFootnote(ServerRoomBase& sender, int cardId, const Value& note);

// Owned by a room, whose card zones and broadcasts it is given; its buffers
// are reused, so a move allocates nothing for sight once they have grown.
class MoveNotifier {
 public:
  // Whether a view may see a card outside a move (the room's view rule).
  using VisibleTo = std::function<bool(const NotifyView& view, int cardId)>;

  MoveNotifier(const AbstractRoom& zones, ServerRoomBase& sender, VisibleTo visibleTo);
  MoveNotifier(const MoveNotifier&) = delete;
  MoveNotifier& operator=(const MoveNotifier&) = delete;

  // Judges, after the batch is applied, what each view sees of its cards.
  // Views 2i and 2i + 1 are seat i's own and its outside observers'.
  void judgeSight(std::span<const MoveCardsData> moves);
  // One cell per moved card of the last judged batch, in batch order.
  std::span<const uint8_t> row(size_t view) const {
    return {cells_.data() + view * cards_, cards_};
  }
  // "MoveCards" [moves, event id] to the players (every seat, dead ones
  // too, when empty), each view with the sight judged last; views with
  // equal sight share one encoding.
  void send(std::span<Player* const> players, std::span<const MoveCardsData> moves,
            int64_t eventId);
  // Both, for cards moved without the executor (the initial deal): sight
  // judged on the cards as they now lie, then "MoveCards" [moves, event id
  // or 0].
  void notify(std::span<Player* const> players, std::span<const MoveCardsData> moves,
              std::optional<int64_t> eventId = std::nullopt) {
    judgeSight(moves);
    send(players, moves, eventId.value_or(0));
  }
  // How many distinct payloads the last "MoveCards" was encoded as.
  int lastEncodings() const { return lastEncodings_; }

  // Which views see each marked card of the batch before it moves (a bit
  // per view), so that after the move a view that sees it for the first
  // time learns its marks ("SetCardMark"). Only under masking.
  void noteMarkedSight(std::span<const MoveCardsData> moves);
  void sendLearnedMarks();

 private:
  // The seat's index among the room's seats, or the seat count.
  size_t seatIndex(const NotifyView& view) const;

  const AbstractRoom& zones_;
  ServerRoomBase& sender_;
  VisibleTo visibleTo_;
  size_t cards_ = 0;
  std::vector<uint8_t> cells_;
  // Rows equal to an earlier one name that row as their key.
  std::vector<uint16_t> rowKey_;
  int lastEncodings_ = 0;
  // The bytes of each payload of the last "MoveCards", by key + 1; reused,
  // so a send allocates nothing for its bytes once they have grown.
  std::vector<std::string> payloadBytes_;
  struct MarkedCard {
    size_t cell;
    int cardId;
    uint32_t sawBefore;
  };
  std::vector<MarkedCard> marked_;
};

}  // namespace qd
