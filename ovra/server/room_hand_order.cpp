// Hand order of the server room: a client may sort its hand; the room takes
// that order over only when the reply names exactly the cards the server
// holds for the hand, and bans or allows sorting with a mark.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/request.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"

namespace qd {
namespace {

constexpr std::string_view kGetHandcards = "GetPlayerHandcards";

Value idValues(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}

// The reply as the hand in a new order: the same cards as `hand`, each as
// often; none for anything else.
std::optional<std::vector<int>> reordering(const Value& reply, std::span<const int> hand) {
  // Longer than the hand cannot match; a list is refused before its items.
  if (!reply.isList() || reply.asList().size() != hand.size()) return std::nullopt;
  std::vector<int> got;
  got.reserve(hand.size());
  for (const Value& v : reply.asList()) {
    if (!v.isInt()) return std::nullopt;
    got.push_back(static_cast<int>(v.asInt()));
  }
  std::vector<int> sortedGot = got;
  std::vector<int> sortedHand(hand.begin(), hand.end());
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(sortedHand.begin(), sortedHand.end());
  if (sortedGot != sortedHand) return std::nullopt;
  return got;
}

}  // namespace

std::vector<int> Room::getPlayerClientCards(Player& player) {
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  ServerPlayerBase* seat = toSeat(&player);
  if (!seat) return hand;
  Value reply;
  {
    Request request(*seat, std::string(kGetHandcards));
    request.setDefaultReply(*seat, idValues(hand));
    // A reply naming a card the player does not hold would otherwise pass
    // into the hand list as it stands.
    request.setValidator(*seat, [hand](const Value& r) -> std::optional<std::string> {
      if (!reordering(r, hand)) return "the reply does not hold exactly the hand's cards";
      return std::nullopt;
    });
    reply = request.getResult(*seat);
  }
  // What arrives here passed the check or is the default.
  return reordering(reply, hand).value_or(hand);
}

std::vector<int> Room::syncPlayerClientCards(Player& player) {
  std::vector<int> order = getPlayerClientCards(player);
  // The hand may have changed while the room waited.
  std::vector<int>& hand = player.areaCards(PlayerCardArea::Hand);
  if (reordering(idValues(order), hand)) hand = order;
  const Value payload = Value::list({player.id(), idValues(hand)});
  if (!hostOptions().mask_hidden_cards) {
    doBroadcastNotify("SetPlayerHandCards", payload, {});
    return hand;
  }
  const std::string bytes = encodeCbor(payload);
  NotifyPayloads payloads(
      [this, &player](const NotifyView& view) -> int64_t {
        const Player* eyes = eyesOf(view);
        return eyes && eyes->isBuddy(&player) ? 1 : 0;
      },
      [&bytes](int64_t key) -> std::string_view { return key == 1 ? bytes : std::string_view(); });
  doBroadcastNotify("SetPlayerHandCards", payloads);
  return hand;
}

void RoomSeats::banSortingHandcards(Player& player, std::string_view suffix) {
  room_.setPlayerMark(player, fmt::format("{}{}", MarkEnum::SortProhibited, suffix), 1,
                      CardViewer::everyone());
  // From now on the client's order is the one that counts.
  room_.syncPlayerClientCards(player);
}

void RoomSeats::unbanSortingHandcards(Player& player, std::string_view suffix) {
  room_.setPlayerMark(player, fmt::format("{}{}", MarkEnum::SortProhibited, suffix), 0,
                      CardViewer::everyone());
}

}  // namespace qd
