// The initial deal's executor: each player's opening hand, then the
// luck-card exchange, then the draw pile shuffled once more.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/move_reason.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/setting_bounds.h"
#include "ovra/server/events/gameflow.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// Deals opening hands from the draw pile, lets the seated players trade them in through one shared
// request, then shuffles what is left in the pile. DrawInitialExecutor::main drives it, with one
// record per player that carries the hand size, the optional pool and the dealt ids from the first
// trigger to the last. dealInitialHand and returnInitialHand are the two halves of an exchange,
// reached through callbacks handed to the request. Both change the card zones first, notify second
// and sync the pile last.
constexpr int kInitialHand = 4;

}  // namespace

// Picks from the pool first and tops up from the rest of the draw pile. With num 4 and a pool that
// yields 2 cards, the second pick asks for 2 more among the pile's other cards.
std::vector<int> dealInitialHand(RulesetParts& parts, Player& player, int num,
                                 const std::optional<std::vector<int>>& pool) {
  ServerRoomBase& record = parts.record;
  CardManager& cards = parts.zones.cards();
  std::vector<int> picked;
  if (pool) {
    // Pool ids count only while they lie in the draw pile, and a repeated id counts once: {7, 7,
    // 9} with 9 already in a hand offers just 7.
    std::vector<int> offered;
    for (int id : *pool)
      if (cards.getCardArea(id) == CardArea::DrawPile &&
          std::find(offered.begin(), offered.end(), id) == offered.end())
        offered.push_back(id);
    picked = record.tableRandomPick(offered, num);
  }
  if (static_cast<int>(picked.size()) < num) {
    // Cards already picked are left out, or one card could be dealt twice.
    std::vector<int> rest;
    for (int id : cards.draw_pile())
      if (std::find(picked.begin(), picked.end(), id) == picked.end()) rest.push_back(id);
    // The number still wanted is worked out once, before the loop starts, so growing picked inside
    // does not change it.
    for (int id : record.tableRandomPick(rest, num - static_cast<int64_t>(picked.size())))
      picked.push_back(id);
  }
  // With nothing to deal, as when num is 0 and there is no pool, no empty move is announced.
  if (picked.empty()) return picked;
  MoveCardsData move{.to = &player, .toArea = CardArea::PlayerHand, .moveReason = ReasonDraw};
  for (int id : picked) move.moveInfo.push_back({.cardId = id, .fromArea = CardArea::DrawPile});
  // Placed before the notice: each view's sight is judged with the cards in
  // the hand.
  for (const MoveInfo& info : move.moveInfo) {
    cards.applyMoveInfo(move, info);
    parts.actions.queries().filterCard(info.cardId, &player);
  }
  parts.moveNotifier.notify({}, std::span(&move, 1));
  parts.actions.moves().syncDrawPile();
  return picked;
}

// Empties the hand through at most two moves, announced together in one notify call. An empty hand
// changes nothing.
void returnInitialHand(RulesetParts& parts, Player& player) {
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  if (hand.empty()) return;
  MoveCardsData toPile{.from = &player,
                       .toArea = CardArea::DrawPile,
                       .moveReason = ReasonJustMove,
                       .drawPilePosition = -1};
  MoveCardsData toVoid{.from = &player, .toArea = CardArea::Void, .moveReason = ReasonJustMove};
  // Ids above zero go back to the pile and the others to the void: a hand of {12, -3, 40} returns
  // 12 and 40 and sends -3 away.
  for (int id : hand)
    (id > 0 ? toPile : toVoid).moveInfo.push_back({.cardId = id, .fromArea = CardArea::PlayerHand});
  std::vector<MoveCardsData> moves;
  for (MoveCardsData* m : {&toPile, &toVoid}) {
    if (m->moveInfo.empty()) continue;
    for (const MoveInfo& info : m->moveInfo) {
      parts.zones.cards().applyMoveInfo(*m, info);
      // The entry kept under this id must not outlast the card's stay in this hand;
      // dealInitialHand filters the card again for whoever gets it next.
      parts.zones.filtered_cards.erase(info.cardId);
    }
    // applyMoveInfo reads *m above, so it is moved from only once its cards are placed.
    moves.push_back(std::move(*m));
  }
  parts.moveNotifier.notify({}, moves);
  parts.actions.moves().syncDrawPile();
}

// Handlers of DrawInitialCards can change a player's num and fix_ids before the deal, and those of
// AfterDrawInitialCards see the final hand with the pile already shuffled.
Value DrawInitialExecutor::main() {
  if (event().main_func) return GameEvent::main();
  RulesetParts& parts = *parts_;
  ServerRoomBase& server = parts.record;
  FlowActions& flow = parts.actions.flow();
  DrawInitialData& data = record();
  // An empty list stands for the living players. The copy also fixes the index that ties who[i] to
  // records[i] for the rest of the step.
  std::vector<Player*> who = data.who;
  if (who.empty()) {
    const PlayerList alive = parts.actions.queries().getAlivePlayers();
    who.assign(alive.span().begin(), alive.span().end());
  }
  // Absent counts as no exchange.
  const int64_t luckTime = boundedSetting(server, "luckTime").value_or(0);
  const bool luck = luckTime > 0 && !data.disable_luck.value_or(false);

  std::vector<RecordRef<DrawInitialData>> records;
  records.reserve(who.size());
  for (Player* p : who) {
    auto dealt = makeRecord<DrawInitialData>(server.logic->recordPool(),
                                             DrawInitialDataSpec{.num = kInitialHand});
    flow.trigger(DrawInitialCards(), p, recordValue(dealt));
    // Set after the trigger, so it overwrites a luckTime that a handler put there. A player with a
    // negative id gets 0.
    dealt->luckTime =
        (p->id() < 0 || data.disable_luck.value_or(false)) ? 0 : static_cast<int>(luckTime);
    if (dealt->num > 0) dealt->cards = dealInitialHand(parts, *p, dealt->num, dealt->fix_ids);
    records.push_back(std::move(dealt));
  }

  if (luck) {
    std::vector<ServerPlayerBase*> seats;
    Request::LuckData offer;
    // Both callbacks hold parts by reference, which works because the request that takes them over
    // is local to the block below.
    offer.drawInit = [&parts](ServerRoomBase&, ServerPlayerBase& seat, int64_t num,
                              const std::optional<std::vector<int64_t>>& fixIds) {
      std::vector<int64_t> dealt;
      Player* p = parts.zones.asPlayer(&seat);
      if (!p) return dealt;
      std::optional<std::vector<int>> pool;
      if (fixIds) pool.emplace(fixIds->begin(), fixIds->end());
      for (int id : dealInitialHand(parts, *p, static_cast<int>(num), pool)) dealt.push_back(id);
      return dealt;
    };
    offer.discardInit = [&parts](ServerRoomBase&, ServerPlayerBase& seat) {
      if (Player* p = parts.zones.asPlayer(&seat)) returnInitialHand(parts, *p);
    };
    for (size_t i = 0; i < who.size(); ++i) {
      ServerPlayerBase* seat = server.toSeat(who[i]);
      // A player without a seat is not asked and keeps the hand dealt above.
      if (!seat) continue;
      seats.push_back(seat);
      const DrawInitialData& r = *records[i];
      Request::LuckEntry entry;
      entry.luckTime = *r.luckTime;
      entry.num = r.num;
      if (r.fix_ids) entry.fix_ids.emplace(r.fix_ids->begin(), r.fix_ids->end());
      entry.cards.assign(r.cards.begin(), r.cards.end());
      offer.entries[seat->id()] = std::move(entry);
    }
    if (!seats.empty()) {
      Request request(seats, "AskForSkillInvoke");
      request.focus_text = "AskForLuckCard";
      request.accept_cancel = true;
      for (ServerPlayerBase* seat : seats)
        request.setData(
            *seat, Value::list({"AskForLuckCard", fmt::format("#AskForLuckCard:::{}", luckTime)}));
      // The offer moves into the request here, so the hands are read back from request.luck_data
      // after ask, no longer from offer.
      request.luck_data = std::move(offer);
      request.ask();
      for (size_t i = 0; i < who.size(); ++i) {
        auto it = request.luck_data->entries.find(who[i]->id());
        if (it == request.luck_data->entries.end()) continue;
        records[i]->cards.assign(it->second.cards.begin(), it->second.cards.end());
      }
    }
  }

  // Cards handed back during the exchange are mixed in by this shuffle. It works on a copy, writes
  // the new order back and marks the ids as lying in the pile.
  CardManager& cards = parts.zones.cards();
  std::vector<int> pile = cards.draw_pile();
  server.shuffleTable(pile);
  *cards.liveCardsByArea(CardArea::DrawPile) = pile;
  for (int id : pile) cards.setCardArea(id, CardArea::DrawPile);
  parts.actions.moves().syncDrawPile();

  for (size_t i = 0; i < who.size(); ++i) {
    // luckTime served the exchange only and is dropped before the last trigger.
    records[i]->luckTime.reset();
    flow.trigger(AfterDrawInitialCards(), who[i], recordValue(records[i]));
  }
  return {};
}

}  // namespace qd
