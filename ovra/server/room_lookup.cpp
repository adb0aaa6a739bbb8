// The server room's reads for content: owners, seats in action order, the
// draw pile's top, filtered cards and the event history.
#include "ovra/server/room_lookup.h"

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

// Answers content's questions about seats, cards, piles and event history, largely by forwarding
// to the card layer, the record or its logic. The sorted seat lists walk the `next` ring from the
// current player and fall back to the seat list when there is no ring to walk; getOtherPlayers
// filters their result. Pile reads return ids and do not take the cards out, though getNCards may
// reshuffle the draw pile or end the game. filterCard is the read that also broadcasts what it
// found.
PlayerList copyOf(std::span<Player* const> players) {
  PlayerList out;
  for (Player* p : players) out.push_back(p);
  return out;
}

}  // namespace

void endForEmptyPile(ServerRoomBase& record, std::string_view logType) {
  LogMessage log;
  log.type = std::string(logType);
  log.toast = true;
  record.sendLog(log);
  record.gameOver("");
}

Player* RoomLookup::getCardOwner(int cardId) const {
  return refs_.zones.cards().getCardOwner(cardId);
}

Player* RoomLookup::getPlayerById(int64_t id) const {
  return refs_.zones.asPlayer(refs_.record.RoomBase::getPlayerById(id));
}

std::vector<int> RoomLookup::getSubcardsByRule(const Card& card,
                                               std::span<const CardArea> fromAreas) const {
  return refs_.zones.cards().getSubcardsByRule(card, fromAreas);
}

// The front of the pile vector is its top. The ids come back in pile order from either end: with
// ten cards, two from the bottom are those at indices 8 and 9, in that order. A from other than
// "top" or "bottom" fails the check.
std::vector<int> RoomLookup::getNCards(int num, std::string_view from) {
  QD_CHECK(from == "top" || from == "bottom");
  const CardManager& cards = refs_.zones.cards();
  if (static_cast<int>(cards.draw_pile().size()) < num) {
    refs_.actions.moves().shuffleDrawPile();
    // The size is tested again because the reshuffle may not have brought enough cards. With the
    // banner set the call goes on and gives what there is, so a caller asking for 5 may get 3.
    if (static_cast<int>(cards.draw_pile().size()) < num &&
        !refs_.record.getBanner("SkipNoCardDraw").truthy()) {
      endForEmptyPile(refs_.record, "#NoCardDraw");
      return {};
    }
  }
  const std::vector<int>& pile = cards.draw_pile();
  // A negative num counts as 0 here; cast to size_t directly, it would become huge and take the
  // whole pile.
  const size_t n = std::min(pile.size(), static_cast<size_t>(std::max(num, 0)));
  if (from == "top") return {pile.begin(), pile.begin() + static_cast<std::ptrdiff_t>(n)};
  return {pile.end() - static_cast<std::ptrdiff_t>(n), pile.end()};
}

void RoomLookup::sortByAction(std::vector<Player*>& players, const Player* player) const {
  std::sort(players.begin(), players.end(),
            [](const Player* a, const Player* b) { return a->seat() < b->seat(); });
  const Player* start = player ? player : refs_.zones.asPlayer(refs_.record.current());
  // When no listed seat reaches the start seat, plain ascending order is already the order round
  // the table. Past this line find_if below is certain to find a player. For seats 1, 3, 5 and a
  // start at seat 3, the rotation gives 3, 5, 1; for a start at seat 6 the list stays 1, 3, 5.
  if (!start || players.empty() || players.back()->seat() < start->seat()) return;
  // The list then runs round the table from the start player's seat.
  auto first = std::find_if(players.begin(), players.end(),
                            [start](const Player* p) { return p->seat() >= start->seat(); });
  std::rotate(players.begin(), first, players.end());
}

PlayerList RoomLookup::getAllPlayers(bool sortBySeat) const {
  const AbstractRoom& zones = refs_.zones;
  Player* start = zones.asPlayer(refs_.record.current());
  if (!refs_.record.game_started || !sortBySeat || !start || !start->next())
    return copyOf(zones.cardPlayers());
  PlayerList out;
  const PlayerBase* p = start;
  do {
    out.push_back(zones.asPlayer(p));
    // A null link or the return to the start ends the walk. The capacity test also ends it if the
    // links loop without passing the start again, before the list could overflow.
    p = p->next();
  } while (p && p != start && out.size() < out.capacity());
  return out;
}

PlayerList RoomLookup::getAlivePlayers(bool sortBySeat) const {
  const AbstractRoom& zones = refs_.zones;
  if (!sortBySeat) {
    PlayerList out;
    for (PlayerBase* p : zones.alive_players()) out.push_back(zones.asPlayer(p));
    return out;
  }
  Player* start = zones.asPlayer(refs_.record.current());
  if (!start || !start->next()) return copyOf(zones.cardPlayers());
  PlayerList out;
  const PlayerBase* p = start;
  // Steps are counted apart from the list size because dead seats are walked over without being
  // added, so the size alone would not bound a faulty ring.
  size_t steps = 0;
  do {
    Player* player = zones.asPlayer(p);
    if (!player->dead()) out.push_back(player);
    p = p->next();
  } while (p && p != start && ++steps < PlayerList::capacity());
  return out;
}

PlayerList RoomLookup::getOtherPlayers(const Player& player, bool sortBySeat,
                                       bool includeDead) const {
  PlayerList all = includeDead ? getAllPlayers(sortBySeat) : getAlivePlayers(sortBySeat);
  PlayerList out;
  bool dropped = false;
  for (Player* p : all) {
    // The match is by id, not by address, and drops the first hit alone. A player who is not in
    // the list leaves it unchanged.
    if (!dropped && p->id() == player.id()) {
      dropped = true;
      continue;
    }
    out.push_back(p);
  }
  return out;
}

Player* RoomLookup::getLord() const {
  const auto players = refs_.zones.cardPlayers();
  if (!players.empty() && players[0]->role() == "lord") return players[0];
  for (Player* p : players)
    if (p->role() == "lord") return p;
  return nullptr;
}

GameEvent* RoomLookup::currentEvent() const {
  return refs_.record.logic ? refs_.record.logic->getCurrentEvent() : nullptr;
}

std::vector<GameEvent*> RoomLookup::getEventsOfScope(const EventClass& kind, int n,
                                                     const GameEvent::Filter& filter,
                                                     HistoryScope scope) const {
  if (!refs_.record.logic) return {};
  return refs_.record.logic->getEventsOfScope(kind, n, filter, scope);
}

Card* RoomLookup::filterCard(int id, const Player* player, bool judgeEvent) {
  Card* card = refs_.zones.applyFilters(id, player, judgeEvent);
  // The player slot stays nil when no player was given, so the list keeps its three positions.
  const Value payload = Value::list(
      {int64_t{id}, player ? Value::ref(const_cast<Player*>(player)) : Value(), judgeEvent});
  // A card in a public place is no secret; elsewhere the filter would tell
  // a view that may not see the card which card it is.
  if (!hostOptions().mask_hidden_cards || cardVisibleFor(refs_.zones, nullptr, id)) {
    refs_.record.doBroadcastNotify("FilterCard", payload, {});
    return card;
  }
  // The payload is encoded once and shared by the views that may see the card. The second lambda
  // refers to these bytes, so they must outlive the payloads object and its broadcast.
  const std::string bytes = encodeCbor(payload);
  // Views are sorted under two keys: 1 for those that see the card, which get the encoded payload,
  // and 0 for the rest, which get an empty one.
  NotifyPayloads payloads(
      [this, id](const NotifyView& view) -> int64_t { return refs_.sees(view, id) ? 1 : 0; },
      [&bytes](int64_t key) -> std::string_view { return key == 1 ? bytes : std::string_view(); });
  refs_.record.doBroadcastNotify("FilterCard", payloads);
  return card;
}

bool RoomLookup::hasRoomSkill(std::string_view skillName) const {
  return refs_.record.hasSkill(skillName);
}

std::vector<const Card*> RoomLookup::getEquipCards(const Player& player) const {
  std::vector<const Card*> out;
  for (int id : player.getCardIds(PlayerCardArea::Equip)) {
    // A virtual equip stands in for the real card with the same id, so the result has one entry
    // per equipped id.
    const Card* virtualEquip = player.getVirtualEquip(id);
    out.push_back(virtualEquip ? virtualEquip : refs_.zones.cards().realCard(id));
  }
  return out;
}

Value RoomLookup::getTag(std::string_view name) const { return refs_.record.getTag(name); }

int64_t RoomLookup::generalPileCount() const {
  return static_cast<int64_t>(refs_.generalPile.size());
}

std::vector<int> RoomLookup::getCardsFromPileByRule(std::string_view pattern, int num,
                                                    std::string_view fromPile) {
  const CardManager& cards = refs_.zones.cards();
  std::vector<int> pile;
  // Any name but "discardPile" starts from the draw pile; "allPiles" then adds the discards. The
  // local copy leaves the real piles untouched.
  if (fromPile != "discardPile") pile = cards.draw_pile();
  if (fromPile == "discardPile" || fromPile == "allPiles") {
    const std::vector<int>& discards = cards.discard_pile();
    pile.insert(pile.end(), discards.begin(), discards.end());
  }
  if (pile.empty()) return {};
  const std::shared_ptr<const Exppattern> exp = Exppattern::ParseCached(pattern);
  std::vector<int> matches;
  for (int id : pile)
    if (exp->match(id)) matches.push_back(id);
  std::vector<int> picked;
  // Picked ids leave matches, so none of its entries is drawn twice. With fewer matches than num,
  // they are all returned in random order, and there is no reshuffle to find more.
  while (static_cast<int>(picked.size()) < num && !matches.empty()) {
    // The draw is treated as counting from 1: with three matches, a result of 3 becomes index 2,
    // the last one.
    const int64_t at = refs_.record.random(static_cast<int64_t>(matches.size())) - 1;
    picked.push_back(matches[static_cast<size_t>(at)]);
    matches.erase(matches.begin() + at);
  }
  return picked;
}

bool RoomLookup::isControlling(const Player& controller, const Player& target) const {
  // Both seats are looked up again by id in this room, and an id that finds no ServerPlayer makes
  // the answer false.
  const auto* from = dynamic_cast<const ServerPlayer*>(getPlayerById(controller.id()));
  const auto* to = dynamic_cast<const ServerPlayer*>(getPlayerById(target.id()));
  return from && to && from->isControlling(*to);
}

}  // namespace qd
