// The sight of moved cards per view, the "MoveCards" payload and its
// sending, and the marks a view learns when it first sees a marked card.
#include "ovra/server/move_notifier.h"

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/player.h"

namespace qd {
namespace {

// The card is stored as a shared object handle, so the value shares ownership rather than copying
// the card.
Value cardValue(const std::shared_ptr<Card>& card) {
  return Value(std::static_pointer_cast<Object>(card));
}
// A snapshot goes into the value only to be encoded.
Value cardValue(const std::shared_ptr<const Card>& card) {
  return cardValue(std::const_pointer_cast<Card>(card));
}

}  // namespace

// Writes a two-element array: the list of moves, then the event id. The seen span holds one byte
// per card, counted through all moves in order; an empty span means that every card is visible.
void appendMoveCardsPayload(std::string& out, std::span<const MoveCardsData> moves,
                            std::span<const uint8_t> seen, int64_t eventId) {
  // These are the CBOR major types for arrays and maps.
  constexpr uint8_t kArray = 4, kMap = 5;
  size_t cards = 0;
  for (const MoveCardsData& move : moves) cards += move.moveInfo.size();
  // An estimate that only saves reallocations: two moves with three cards in total reserve 16 +
  // 192 + 144 = 352 extra bytes.
  out.reserve(out.size() + 16 + 96 * moves.size() + 48 * cards);
  auto key = [&out](CborAsciiText name) { appendCborAscii(out, name); };
  auto integer = [&out](int64_t v) { appendCborInt(out, v); };
  appendCborHead(out, kArray, 2);
  appendCborHead(out, kArray, moves.size());
  size_t k = 0;
  for (const MoveCardsData& move : moves) {
    // The map head states its length in advance, so this sum must match the pairs written below; a
    // new optional field needs the same condition in both places. The constant 3 covers moveInfo,
    // toArea and moveReason, so a move that adds from, to and skillName has 6.
    const uint64_t fields = 3 + (move.from ? 1 : 0) + (move.to ? 1 : 0) + (move.proposer ? 1 : 0) +
                            (move.skillName ? 1 : 0) + (move.specialName ? 1 : 0) +
                            (move.moveVisible ? 1 : 0) + (move.specialVisible ? 1 : 0) +
                            (move.drawPilePosition ? 1 : 0) + (move.moveMark.isNil() ? 0 : 1) +
                            (move.visiblePlayers.empty() ? 0 : 1) +
                            (move.extra_data.isNil() ? 0 : 1);
    appendCborHead(out, kMap, fields);
    key("moveInfo");
    appendCborHead(out, kArray, move.moveInfo.size());
    for (const MoveInfo& info : move.moveInfo) {
      const bool visible = seen.empty() || seen[k] != 0;
      // Advances for hidden cards too and is not reset between moves; otherwise later cards would
      // be judged by the wrong byte.
      ++k;
      const bool before = visible && info.beforeCard;
      const bool virt = visible && info.virtualEquip;
      // cardId and fromArea are always present. A hidden card taken from a named pile thus has
      // three pairs: cardId as -1, fromArea and fromSpecialName.
      appendCborHead(out, kMap,
                     2 + (info.fromSpecialName ? 1 : 0) + (before ? 1 : 0) + (virt ? 1 : 0));
      key("cardId");
      integer(visible ? info.cardId : -1);
      key("fromArea");
      integer(static_cast<int>(info.fromArea));
      if (info.fromSpecialName) {
        key("fromSpecialName");
        appendCborText(out, *info.fromSpecialName);
      }
      // The payload is this view's already: a card it may not see has no
      // entry here, and one it sees is written as it is.
      if (before) {
        key("beforeCard");
        encodeCbor(cardValue(info.beforeCard), out, CardViewer::everyone());
      }
      if (virt) {
        key("virtualEquip");
        encodeCbor(cardValue(info.virtualEquip), out, CardViewer::everyone());
      }
    }
    if (move.from) {
      key("from");
      integer(move.from->id());
    }
    if (move.to) {
      key("to");
      integer(move.to->id());
    }
    key("toArea");
    integer(static_cast<int>(move.toArea));
    key("moveReason");
    integer(static_cast<int>(move.moveReason));
    if (move.proposer) {
      key("proposer");
      integer(move.proposer->id());
    }
    if (move.skillName) {
      key("skillName");
      appendCborText(out, *move.skillName);
    }
    if (move.specialName) {
      key("specialName");
      appendCborText(out, *move.specialName);
    }
    // Presence is tested, not the value, so an explicit false is written and stays distinct from
    // an unset field.
    if (move.moveVisible) {
      key("moveVisible");
      encodeCbor(Value(*move.moveVisible), out);
    }
    if (move.specialVisible) {
      key("specialVisible");
      encodeCbor(Value(true), out);
    }
    if (move.drawPilePosition) {
      key("drawPilePosition");
      integer(*move.drawPilePosition);
    }
    if (!move.moveMark.isNil()) {
      key("moveMark");
      encodeCbor(move.moveMark, out);
    }
    if (!move.visiblePlayers.empty()) {
      key("visiblePlayers");
      appendCborHead(out, kArray, move.visiblePlayers.size());
      for (int64_t id : move.visiblePlayers) integer(id);
    }
    if (!move.extra_data.isNil()) {
      key("extra_data");
      encodeCbor(move.extra_data, out);
    }
  }
  // The second element of the outer array, which completes the payload.
  integer(eventId);
}

std::string moveCardsPayload(std::span<const MoveCardsData> moves, std::span<const uint8_t> seen,
                             int64_t eventId) {
  std::string out;
  appendMoveCardsPayload(out, moves, seen, eventId);
  return out;
}

void notifyCardFootnote(ServerRoomBase& sender, int cardId, const Value& note) {
  // A footnote is put on a card that lies in the open.
  sender.doBroadcastNotifyWith("SetCardFootnote", Value::list({Value::list({cardId}), note, false}),
                           CardViewer::everyone());
}

// The visibleTo callback is asked only by noteMarkedSight; judgeSight uses cardVisibleFor together
// with the move itself.
MoveNotifier::MoveNotifier(const AbstractRoom& zones, ServerRoomBase& sender, VisibleTo visibleTo)
    : zones_(zones), sender_(sender), visibleTo_(std::move(visibleTo)) {}

// A view whose seat is not in the room yields the number of seats, one past the last valid index;
// send() tests for that.
size_t MoveNotifier::seatIndex(const NotifyView& view) const {
  const auto all = sender_.serverPlayers();
  return static_cast<size_t>(std::find(all.begin(), all.end(), view.seat) - all.begin());
}

// Fills the sight table that send() and sendLearnedMarks() read, so it must run before them on the
// same moves. Each seat has two rows, its own and its observers', with one byte per card. Three
// seats and four cards make 6 rows and 24 cells; the observers of seat 1 have row 3, starting at
// cell 12.
void MoveNotifier::judgeSight(std::span<const MoveCardsData> moves) {
  size_t n = 0;
  for (const MoveCardsData& move : moves) n += move.moveInfo.size();
  const auto seats = zones_.cardPlayers();
  const size_t views = 2 * seats.size();
  cards_ = n;
  cells_.assign(views * n, 0);
  rowKey_.assign(views, 0);
  // With no cards there is nothing to tell views apart: all keys stay 0 and the views share one
  // payload.
  if (n == 0) return;
  const bool observersAsSeat = zones_.roomBase().getSettings("enableObserverViewCard").truthy();
  // The move is passed along so that sight is judged for this movement; a null viewer stands for
  // the public.
  auto judge = [&](const Player* viewer, uint8_t* row) {
    size_t k = 0;
    for (const MoveCardsData& move : moves)
      for (const MoveInfo& info : move.moveInfo)
        row[k++] = cardVisibleFor(zones_, viewer, info.cardId, &move) ? 1 : 0;
  };
  for (size_t s = 0; s < seats.size(); ++s) {
    uint8_t* own = cells_.data() + 2 * s * n;
    uint8_t* watched = own + n;
    judge(seats[s], own);
    // Observers without sight of a seat's cards all share the public row.
    if (observersAsSeat)
      std::copy(own, own + n, watched);
    else if (s == 0)
      judge(nullptr, watched);
    else
      std::copy(cells_.data() + n, cells_.data() + 2 * n, watched);
  }
  // Gives each row the index of the first row with the same content, so equal views share an
  // encoding. Rows with contents A, B, A, B get the keys 0, 1, 0, 1.
  for (size_t v = 0; v < views; ++v) {
    rowKey_[v] = static_cast<uint16_t>(v);
    for (size_t u = 0; u < v; ++u) {
      if (std::equal(row(u).begin(), row(u).end(), row(v).begin())) {
        rowKey_[v] = rowKey_[u];
        break;
      }
    }
  }
}

// Expects judgeSight() to have run on these same moves, since the keys and rows come from its
// table. Without masking, every view has key 0 and the payload shows all cards.
void MoveNotifier::send(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                        int64_t eventId) {
  const bool masked = hostOptions().mask_hidden_cards;
  const size_t seatCount = sender_.serverPlayers().size();
  NotifyPayloads payloads(
      [this, masked, seatCount](const NotifyView& view) -> int64_t {
        if (!masked) return 0;
        const size_t s = seatIndex(view);
        // Views that belong to no seat share the key -1.
        if (s >= seatCount) return -1;
        return rowKey_[2 * s + (view.observer ? 1 : 0)];
      },
      [this, masked, moves, eventId](int64_t key) -> std::string_view {
        // A view of no seat of this room sees as the public.
        std::vector<uint8_t> none;
        // Left empty when masking is off, which the encoder takes as full sight.
        std::span<const uint8_t> seen;
        // A key is itself the index of a row with that content, so it leads straight to the sight
        // bytes.
        if (masked && key >= 0) seen = row(static_cast<size_t>(key));
        if (masked && key < 0) {
          // One zero per card hides each id. An empty span would mean the opposite, so the size
          // has to follow the judged card count.
          none.assign(cards_, 0);
          seen = none;
        }
        // Keys run from -1 (no seat) up to the last view's row.
        const size_t slot = static_cast<size_t>(key + 1);
        // Shifting by one makes room for the -1 key: it uses slot 0, and key 3 uses slot 4. The
        // buffers are members, so a later send can reuse their storage.
        if (payloadBytes_.size() <= slot) payloadBytes_.resize(slot + 1);
        std::string& out = payloadBytes_[slot];
        out.clear();
        appendMoveCardsPayload(out, moves, seen, eventId);
        return out;
      });
  SeatArray<ServerPlayerBase*> to;
  for (Player* p : players) to.push_back(sender_.toSeat(p));
  sender_.doBroadcastNotify("MoveCards", payloads, to.span());
  // Read after the broadcast, because payloads are encoded on demand through the callback above.
  lastEncodings_ = payloads.encodings();
}

// Must run before the cards change place, as it records who could already see each marked card.
// With masking off nothing is noted, so sendLearnedMarks() has nothing to send.
void MoveNotifier::noteMarkedSight(std::span<const MoveCardsData> moves) {
  marked_.clear();
  if (!hostOptions().mask_hidden_cards) return;
  const auto seats = sender_.serverPlayers();
  const auto& marks = zones_.cards().card_marks();
  // Counts unmarked cards as well, so that it matches the column judgeSight() uses for the same
  // card.
  size_t cell = 0;
  for (const MoveCardsData& move : moves) {
    for (const MoveInfo& info : move.moveInfo) {
      auto it = marks.find(info.cardId);
      if (it != marks.end() && !it->second.empty()) {
        // One bit per view at 2 * seat + observer, the same order as the sight rows; 32 bits cover
        // 16 seats. The room's card players and the sender's players must therefore list the seats
        // in the same order.
        uint32_t bits = 0;
        for (size_t s = 0; s < zones_.cardPlayers().size(); ++s)
          for (bool observer : {false, true})
            if (visibleTo_(NotifyView{seats[s], observer}, info.cardId))
              bits |= 1u << (2 * s + (observer ? 1 : 0));
        marked_.push_back({cell, info.cardId, bits});
      }
      ++cell;
    }
  }
}

// Runs after judgeSight() and compares the new sight with the bits noted earlier, so views that
// already saw a card are not told its marks again.
void MoveNotifier::sendLearnedMarks() {
  const size_t views = 2 * zones_.cardPlayers().size();
  for (const MarkedCard& m : marked_) {
    uint32_t learns = 0;
    // A view learns the marks if it sees the card now and did not before. If views 0, 2 and 3 see
    // it now and only view 0 did earlier, the mask is binary 1100.
    for (size_t v = 0; v < views; ++v)
      if (row(v)[m.cell] && !(m.sawBefore & (1u << v))) learns |= 1u << v;
    // Looked up again because the marks may have gone since they were noted; such a card is
    // skipped.
    auto it = zones_.cards().card_marks().find(m.cardId);
    if (!learns || it == zones_.cards().card_marks().end()) continue;
    // A copy, so the loop does not depend on the room's map staying unchanged while messages go
    // out.
    const ValueMap marks = it->second;
    for (const auto& [name, value] : marks) {
      const Value payload = Value::list({m.cardId, name.toValue(), value});
      // Learning views have key 1 and get the mark; the others have key 0 and an empty payload
      // that carries neither the card id nor the mark.
      NotifyPayloads payloads(
          [this, learns](const NotifyView& view) -> int64_t {
            const size_t s = seatIndex(view);
            return (learns >> (2 * s + (view.observer ? 1 : 0))) & 1u;
          },
          [&payload](int64_t key) { return key == 1 ? encodeCbor(payload) : std::string(); });
      sender_.doBroadcastNotify("SetCardMark", payloads);
    }
  }
  // Emptied so that a second call does not announce the same marks again.
  marked_.clear();
}

}  // namespace qd
