// Silent placement of the server room: cards placed among the draw pile,
// discard pile and void without a move, and a private pile re-ordered, each
// told to a view only as far as it may see the cards.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/server/room_moves.h"

namespace qd {
namespace {

Value idValues(std::span<const int> ids, bool masked = false) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{masked ? -1 : id}));
  return out;
}

}  // namespace

void RoomMoves::changeCardArea(std::span<const int> cards, CardArea area,
                               std::optional<std::vector<int>> areaCards) {
  // The old areas, for the notification: placing changes them.
  std::vector<CardArea> fromAreas;
  fromAreas.reserve(cards.size());
  for (int id : cards) fromAreas.push_back(refs_.zones.cards().getCardArea(id));
  if (!areaCards) {
    const std::vector<int>* target = refs_.zones.cards().liveCardsByArea(area);
    std::vector<int> list;
    if (target) {
      // A card already there is placed anew, not twice.
      for (int id : *target)
        if (std::find(cards.begin(), cards.end(), id) == cards.end()) list.push_back(id);
    }
    for (int id : cards) {
      const int64_t at = refs_.zones.roomRandom()->random(static_cast<int64_t>(list.size()) + 1);
      list.insert(list.begin() + (at - 1), id);
    }
    areaCards = std::move(list);
  }
  // Raises before anything changes when a card or the target is no pile.
  const std::vector<int>& now =
      refs_.zones.cards().changeCardArea(cards, area, std::move(*areaCards));

  if (!hostOptions().mask_hidden_cards) {
    refs_.record.doBroadcastNotify(
        "ChangeCardArea", Value::list({idValues(cards), static_cast<int64_t>(area), idValues(now)}),
        {});
    return;
  }
  // The discard pile is public: a card leaving or entering it shows its id;
  // any other card is a -1, and the draw pile and void lists are -1s.
  bool drawPileTookPart = area == CardArea::DrawPile;
  Value shown = Value::list();
  for (size_t i = 0; i < cards.size(); ++i) {
    const CardArea from = fromAreas[i];
    drawPileTookPart = drawPileTookPart || from == CardArea::DrawPile;
    const bool open = from == CardArea::DiscardPile || area == CardArea::DiscardPile;
    shown.asList().push_back(Value(int64_t{open ? cards[i] : -1}));
  }
  refs_.record.doBroadcastNotify("ChangeCardArea",
                                 Value::list({shown, static_cast<int64_t>(area),
                                              idValues(now, area != CardArea::DiscardPile)}),
                                 {});
  // A client cannot take a -1 out of its draw pile: the whole list follows.
  if (drawPileTookPart) syncDrawPile();
}

void RoomMoves::setPlayerPile(Player& player, std::string_view pile, std::span<const int> ids) {
  std::vector<int>* list = player.findPile(pile);
  QD_CHECK(list != nullptr);
  for (int id : ids)
    if (std::find(list->begin(), list->end(), id) == list->end())
      throw Error(fmt::format("card {} is not in {}'s pile {}", id, player.id(), pile));
  list->assign(ids.begin(), ids.end());

  const std::string name(pile);
  if (!pile.starts_with("$") || !hostOptions().mask_hidden_cards) {
    refs_.record.doBroadcastNotify("SetPlayerPile", Value::list({player.id(), name, idValues(ids)}),
                                   {});
    return;
  }
  // A "$" pile is seen by its owner and the owner's buddies alone; the
  // others learn its size.
  const std::string open = encodeCbor(Value::list({player.id(), name, idValues(ids)}));
  const std::string masked = encodeCbor(Value::list({player.id(), name, idValues(ids, true)}));
  NotifyPayloads payloads(
      [this, &player](const NotifyView& view) -> int64_t {
        const Player* eyes = refs_.eyes(view);
        return eyes && eyes->isBuddy(&player) ? 1 : 0;
      },
      [&](int64_t key) -> std::string_view { return key == 1 ? open : masked; });
  refs_.record.doBroadcastNotify("SetPlayerPile", payloads);
}

}  // namespace qd
