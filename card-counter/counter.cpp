// The card counter's snapshot, its draw-pile memory of shown cards and its
// draw-pile order across card moves.
#include "card-counter/counter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "card-counter/counter_slot.h"
#include "ovra/core/extension.h"

namespace qd::counter {

namespace {

constexpr std::string_view kMessage = "未见含牌堆及未知手牌；数字按实体原始牌面统计";
constexpr std::string_view kWaitingForGame = "等待牌局数据";
constexpr std::string_view kWaitingForPile = "等待本局牌堆同步";
constexpr std::string_view kUnavailable = "记牌数据暂不可用";
constexpr int64_t kMaxDeckCount = 10000;

// The record carries none of the totals, viewer or knowledge fields of a full snapshot, so a
// reader must look at `ready` first. current() adds the error text to it.
Value notReady(std::string_view message) {
  return Value::map({{"ready", false}, {"rows", Value::list()}, {"message", message}});
}

// A whole number, also when it came as a real; none for anything else.
std::optional<int64_t> wholeNumber(const Value& v) {
  // Integers return before the detour through double, which would round large ones.
  if (v.isInt()) return v.asInt();
  if (!v.isNumber()) return std::nullopt;
  const double d = v.asNumber();
  // Turns away NaN, infinities and fractions: 3.0 gives 3, 3.5 gives none. The bound lies just
  // below 2^53, up to which a double holds each whole number exactly, and it keeps the cast below
  // in range.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return std::nullopt;
  return static_cast<int64_t>(d);
}

// A card id of a shown list: a whole number above 0 that fits an id.
std::optional<int> shownId(const Value& v) {
  const std::optional<int64_t> n = wholeNumber(v);
  if (!n || *n < 1 || *n > INT32_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

// Null means there is no viewer to count for; the callers test for it before touching a tracker.
const Player* viewerOf(const PlayerBase* self) { return asCardGamePlayer(self); }

void addOnce(std::vector<int>& list, int id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// ---- snapshot ----

enum Mark : uint8_t { kKnown = 1, kInHand = 2, kDiscarded = 4 };

// Counters by suit (spade, club, heart, diamond, no suit) and by suit and
// number (14 numbers, 0 to 13, per suit).
struct Distribution {
  std::array<int64_t, 5> suits{};
  std::array<int64_t, 70> points{};

  // Suits outside 1 to 5 count as no suit and numbers outside 0 to 13 as 0, so both indexes stay
  // in bounds. Suit 3 with number 12 lands in suits[2] and points[(3 - 1) * 14 + 12] = points[40];
  // the highest index is 4 * 14 + 13 = 69.
  void add(const Card& card) {
    int suit = static_cast<int>(card.suit);
    if (suit < 1 || suit > 5) suit = 5;
    int number = card.number;
    if (number < 0 || number > 13) number = 0;
    ++suits[static_cast<size_t>(suit - 1)];
    ++points[static_cast<size_t>((suit - 1) * 14 + number)];
  }
  static Value listOf(std::span<const int64_t> counts) {
    Value list = Value::list();
    list.asList().reserve(counts.size());
    for (int64_t n : counts) list.asList().emplace_back(n);
    return list;
  }
  Value toValue() const {
    return Value::map({{"suits", listOf(suits)}, {"points", listOf(points)}});
  }
};

// One distribution beside each row counter except `known`, which is the total less the unseen.
struct Details {
  Distribution unseen, discard, hand, total;
};

struct Row {
  std::string_view key;  // the card kind's name, owned by the engine
  int rank = 100;        // the fixed names' order
  int kind = 0;
  int64_t total = 0, unseen = 0, known = 0, hand = 0, discard = 0;
  // An index rather than a pointer, since the details vector moves its elements when it grows, and
  // the index still fits after the rows are sorted.
  int details = -1;  // index into the details, or -1 for a row without them
};

// Names outside the table share rank 100, behind the listed ones, and are then ordered by kind and
// name.
int priority(std::string_view key) {
  constexpr std::pair<std::string_view, int> kPriority[] = {
      {"slash", 1}, {"fire__slash", 2}, {"thunder__slash", 3}, {"jink", 4},
      {"peach", 5}, {"analeptic", 6},   {"nullification", 7},
  };
  for (const auto& [name, rank] : kPriority)
    if (name == key) return rank;
  return 100;
}

// Any other card type gives 0, which sorts before the basic cards among rows of equal rank.
int kindOf(const Card& card) {
  switch (card.type) {
    case CardType::TypeBasic:
      return 1;
    case CardType::TypeTrick:
      return 2;
    case CardType::TypeEquip:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

std::string playerLabel(const Player& player) {
  std::string name;
  // A standard exception from the native name leaves `name` empty, so the label falls through to
  // the record's fields and then to the seat.
  guardedCall([&] { name = player.screenName(); });
  if (!name.empty()) return name;
  for (std::string_view field : {"screenName", "screen_name"}) {
    const Value named = player.property(field);
    if (named.isText() && !named.asText().empty()) return named.asText();
  }
  if (player.seat() > 0) return "第 " + std::to_string(player.seat()) + " 位玩家";
  return "玩家";
}

namespace {

// The suit is folded to 5 as in Distribution::add, but the number is passed on as the card has it.
Value baseEntry(const Engine& engine, const Card& card, int id) {
  int suit = static_cast<int>(card.suit);
  if (suit < 1 || suit > 5) suit = 5;
  return Value::map({{"id", id},
                     {"key", card.name},
                     {"name", engine.translate(card.name)},
                     {"suit", suit},
                     {"number", card.number}});
}

Value handEntry(const Engine& engine, const Card& card, int id, const Player& owner,
                const std::string& label, bool uncertain) {
  Value entry = baseEntry(engine, card, id);
  ValueMap& m = entry.asMap();
  m.set("owner", label);
  // A hand card has no place in an order, so it gets 0; pile positions start at 1.
  m.set("position", 0);
  m.set("uncertain", uncertain);
  // Owner and card id together, for example "3:57", because the same card can be listed under two
  // players. A pile entry's token is the bare card id.
  m.set("token", std::to_string(owner.id()) + ":" + std::to_string(id));
  m.set("ownerId", owner.id());
  return entry;
}

Value pileEntry(const Engine& engine, const Card& card, int id, int position) {
  Value entry = baseEntry(engine, card, id);
  ValueMap& m = entry.asMap();
  m.set("owner", "");
  m.set("position", position);
  m.set("uncertain", false);
  m.set("token", std::to_string(id));
  return entry;
}

// The cards the viewer knows in other players' hands: the tracker's known
// cards, those it sees, then the tracker's uncertain ones; each id once per
// player.
Value knownHands(const AbstractRoom& room, const Engine& engine, const Player& viewer) {
  const KnownCardTracker& tracker = viewer.knownCards();
  Value hands = Value::list();
  std::vector<int> listed;
  for (const Player* p : room.cardPlayers()) {
    if (p == &viewer) continue;
    listed.clear();
    std::string label;
    // The first call for an id wins, so the order of the three loops below matters: a card that is
    // both certain and uncertain is listed as certain. Ids below 1 and ids the engine has no card
    // for are skipped.
    const auto add = [&](int id, bool uncertain) {
      if (id < 1 || std::find(listed.begin(), listed.end(), id) != listed.end()) return;
      const Card* card = engine.getCardById(id, /*ignoreFilter=*/true);
      if (!card) return;
      // Worked out at the player's first listed card, so players without known cards cost no name
      // lookup.
      if (label.empty()) label = playerLabel(*p);
      listed.push_back(id);
      hands.asList().push_back(handEntry(engine, *card, id, *p, label, uncertain));
    };
    const KnownCards record = tracker.getPlayerKnownCards(*p, CardArea::PlayerHand);
    for (int id : record.known_cards) add(id, false);
    for (int id : p->areaCards(PlayerCardArea::Hand))
      if (id != -1 && viewer.cardVisible(id)) add(id, false);
    for (int id : record.uncertain_cards) add(id, true);
  }
  return hands;
}

// The known run of the draw-pile order from one edge, up to the first
// position the viewer does not know.
template <typename It>
Value edgeRun(const Engine& engine, It begin, It end) {
  // With the order {12, 7, -1, 30}, the forward iterators give 12 at position 1 and 7 at position
  // 2, then stop at -1. The reverse iterators give 30 at position 1, counted from the bottom. When
  // the whole order is known, both runs list every card.
  Value list = Value::list();
  int position = 0;
  for (It it = begin; it != end; ++it) {
    const Card* card = *it >= 1 ? engine.getCardById(*it, /*ignoreFilter=*/true) : nullptr;
    if (!card) break;
    list.asList().push_back(pileEntry(engine, *card, *it, ++position));
  }
  return list;
}

}  // namespace

// Collects (id, marks) pairs from the pool, the catalog, the visible areas and the tracker, sorts
// them so that equal ids meet, and counts each id once in the row of its card name. The client
// object and viewer must be present, and the pool must have been captured; otherwise a not-ready
// record comes back. The counter slot is changed on the way, since the catalog learns the ids
// seen.
Value snapshot(CardClient* client, const Engine& engine, const Player* viewer,
               std::optional<std::string_view> detailKey) {
  if (!client || !viewer) return notReady(kWaitingForGame);
  const AbstractRoom* room = &client->cardRoom();
  CounterSlot& slot = counterSlot(*client);
  CounterSlot::Catalog& catalog = slot.catalog;
  // Pools are compared by pointer. The catalog holds its own reference to the old list, so a new
  // list can't turn up at the same address and pass for it. The id check catches another player
  // object at a reused address.
  if (catalog.viewer != viewer || catalog.viewerId != viewer->id() || catalog.pool != slot.pool)
    catalog = {.viewer = viewer, .viewerId = viewer->id(), .pool = slot.pool, .extra = {}};
  if (!slot.pool) return notReady(kWaitingForPile);

  // Every id of the pool with what the viewer knows of it; an id comes up
  // once per place it was found, merged below.
  std::vector<std::pair<int, uint8_t>> marks;
  marks.reserve(slot.pool->size() + catalog.extra.size() + 32);
  for (int id : *slot.pool) marks.emplace_back(id, 0);
  // Ids seen earlier but outside the pool stay counted. Without a fresh sighting below they carry
  // no mark and count as unseen.
  for (int id : catalog.extra) marks.emplace_back(id, 0);
  // Pairs from this index on are sightings of this run; only they are added to the catalog.
  const size_t unmarked = marks.size();
  // Each area passes the viewer's own visibility test, so a face-down card adds no pair here and
  // keeps its unmarked pool entry.
  const auto seenIn = [&](std::span<const int> ids, uint8_t also) {
    for (int id : ids)
      if (id != -1 && viewer->cardVisible(id)) marks.emplace_back(id, kKnown | also);
  };
  seenIn(room->cards().discard_pile(), kDiscarded);
  seenIn(room->cards().processing_area(), 0);
  for (const Player* p : room->cardPlayers()) {
    // Only the viewer's own hand gets kInHand. A card seen in another player's hand is known but
    // does not raise the hand count.
    seenIn(p->areaCards(PlayerCardArea::Hand), p == viewer ? kInHand : 0);
    seenIn(p->areaCards(PlayerCardArea::Equip), 0);
    seenIn(p->areaCards(PlayerCardArea::Judge), 0);
    for (const auto& [name, ids] : p->special_cards()) seenIn(ids, 0);
  }
  // The tracker's places of the players and the void; its common piles
  // are read from their public state above (its discard record can name
  // cards a reshuffle moved).
  const KnownCardTracker& tracker = viewer->knownCards();
  // Only certain records are used; a card the tracker merely suspects stays unseen unless it was
  // found elsewhere. The tracker's draw-pile record isn't read either, so a card known only to lie
  // in the draw pile still counts as unseen.
  for (int id : tracker.void_pile.known_cards) marks.emplace_back(id, kKnown);
  for (const auto& [pid, zones] : tracker.player_cards)
    for (const auto& [key, record] : zones)
      for (int id : record.known_cards) marks.emplace_back(id, kKnown);

  // The ids seen now stay in the catalog.
  if (marks.size() > unmarked) {
    std::vector<int>& extra = catalog.extra;
    for (size_t i = unmarked; i < marks.size(); ++i) extra.push_back(marks[i].first);
    // std::unique drops only neighbouring repeats, so the list must be sorted first.
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
  }
  // Brings the pairs of one id next to each other, which the merging loop below relies on.
  std::sort(marks.begin(), marks.end());

  // Each id once with its marks into the row of its name; rows are found
  // by the name's hash in a small open-addressed table.
  std::vector<Row> rows;
  rows.reserve(64);
  std::vector<Details> details;
  std::vector<int> slots(256, -1);
  // The returned reference holds only until the next call, because a new row may make `rows` move;
  // the same goes for pointers into `details`.
  const auto rowFor = [&](const Card& card) -> Row& {
    const std::string_view key = card.name;
    size_t at = std::hash<std::string_view>{}(key);
    for (;; ++at) {
      // A negative entry is a free place, so the name has no row yet. An entry with another key is
      // a collision, and the search moves on to the next place, wrapping round at the end.
      int& slot = slots[at % slots.size()];
      if (slot < 0) {
        slot = static_cast<int>(rows.size());
        Row row{.key = key, .rank = priority(key), .kind = kindOf(card)};
        // Without a detail key every row gets distributions, otherwise just the row of that name.
        if (!detailKey || *detailKey == key) {
          row.details = static_cast<int>(details.size());
          details.emplace_back();
        }
        rows.push_back(row);
        // Kept at most half full.
        if (rows.size() * 2 > slots.size()) {
          // The 129th row is the first to trigger this (258 > 256), and the table grows to 512. A
          // row's place depends on the table size, so all rows are entered again. The free places
          // left over are what ends the search for a name that has no row.
          slots.assign(slots.size() * 2, -1);
          for (size_t r = 0; r < rows.size(); ++r) {
            size_t h = std::hash<std::string_view>{}(rows[r].key);
            while (slots[h % slots.size()] >= 0) ++h;
            slots[h % slots.size()] = static_cast<int>(r);
          }
        }
        return rows.back();
      }
      if (rows[static_cast<size_t>(slot)].key == key) return rows[static_cast<size_t>(slot)];
    }
  };
  for (size_t i = 0; i < marks.size();) {
    const int id = marks[i].first;
    uint8_t flags = 0;
    // Joins the marks of one id. A pool card (0) that is visible in the discard pile (1 | 4) and
    // known to the tracker (1) ends with 5, and adds one each to total, known and discard.
    for (; i < marks.size() && marks[i].first == id; ++i) flags |= marks[i].second;
    const Card* card = engine.getCardById(id, /*ignoreFilter=*/true);
    // `i` is already past this id's pairs, so skipping an id without a card can't stall the loop.
    if (!card) continue;
    Row& row = rowFor(*card);
    Details* d = row.details >= 0 ? &details[static_cast<size_t>(row.details)] : nullptr;
    ++row.total;
    if (d) d->total.add(*card);
    // Known or unseen, never both: in each row the two add up to the total.
    if (flags & kKnown) {
      ++row.known;
    } else {
      ++row.unseen;
      if (d) d->unseen.add(*card);
    }
    if (flags & kInHand) {
      ++row.hand;
      if (d) d->hand.add(*card);
    }
    if (flags & kDiscarded) {
      ++row.discard;
      if (d) d->discard.add(*card);
    }
  }
  // The fixed names first, then by kind and name.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.key < b.key;
  });

  int64_t total = 0, unseen = 0, known = 0, discard = 0, hand = 0;
  Value rowList = Value::list();
  rowList.asList().reserve(rows.size());
  for (const Row& row : rows) {
    total += row.total;
    unseen += row.unseen;
    known += row.known;
    discard += row.discard;
    hand += row.hand;
    Value out = Value::map();
    ValueMap& m = out.asMap();
    m.reserve(11);
    m.append("key", row.key);
    m.append("name", engine.translate(row.key));
    m.append("kind", row.kind);
    m.append("total", row.total);
    m.append("unseen", row.unseen);
    m.append("known", row.known);
    m.append("hand", row.hand);
    m.append("discard", row.discard);
    if (row.details >= 0) {
      const Details& d = details[static_cast<size_t>(row.details)];
      m.append("details", Value::map({{"unseen", d.unseen.toValue()},
                                      {"discard", d.discard.toValue()},
                                      {"hand", d.hand.toValue()},
                                      {"total", d.total.toValue()}}));
      // The unseen suit counts once more at row level, present only in rows that have details.
      m.append("suits", Distribution::listOf(d.unseen.suits));
    } else {
      m.append("details", Value::map());
    }
    rowList.asList().push_back(std::move(out));
  }

  const std::vector<int>& order = tracker.draw_pile_order;
  Value knowledge = Value::map({{"hands", knownHands(*room, engine, *viewer)},
                                {"top", edgeRun(engine, order.begin(), order.end())},
                                {"bottom", edgeRun(engine, order.rbegin(), order.rend())}});
  // An empty pool with nothing seen still gives the full record, but with `ready` false.
  return Value::map({{"ready", total > 0},
                     {"rows", std::move(rowList)},
                     {"total", total},
                     {"unseen", unseen},
                     {"known", known},
                     {"discard", discard},
                     {"hand", hand},
                     {"viewer", viewer->id()},
                     {"knowledge", std::move(knowledge)},
                     {"message", kMessage}});
}

Value current(std::optional<std::string_view> detailKey) {
  std::string error;
  // Covers the lookups of client, engine and viewer as well as the build itself, since the
  // arguments are evaluated inside the try.
  try {
    return snapshot(currentCardClient(), rulesetEngine(), viewerOf(Self()), detailKey);
  } catch (const std::exception& e) {
    error = e.what();
  }
  Value failed = notReady(kUnavailable);
  failed.asMap().set("error", error);
  return failed;
}

// ---- shown cards ----

bool remember(const Value& ids, const Value& edge, const Value& deckCount) {
  CardClient* client = currentCardClient();
  const Player* viewer = viewerOf(Self());
  if (!client || !viewer) return false;
  const AbstractRoom* room = &client->cardRoom();
  KnownCardTracker& tracker = viewer->knownCards();

  bool edgeValid = edge.isText() && (edge.asText() == "top" || edge.asText() == "bottom");
  std::vector<int> shown;
  // Anything but a list counts as empty: nothing is recorded, and the result is still true.
  for (const Value& entry : ids.isList() ? ids.asList() : ValueList{}) {
    const std::optional<int> id = shownId(entry);
    if (!id) {
      // A bad id leaves a gap in the shown run, so the cards can't be placed at an edge any more.
      // The remaining ids are still recorded by area.
      edgeValid = false;
      continue;
    }
    CardArea area = room->cards().getCardArea(*id);
    // The client records no place for a card in the draw pile, whose ids
    // it is not sent.
    if (area == CardArea::Unknown && room->cards().isKnownCardId(*id)) area = CardArea::DrawPile;
    // A card outside the draw pile, or a repeated one, would shift the positions of the others, so
    // it also rules out the edge.
    if (area != CardArea::DrawPile || std::find(shown.begin(), shown.end(), *id) != shown.end())
      edgeValid = false;
    shown.push_back(*id);
    if (area == CardArea::PlayerHand) {
      if (const Player* owner = room->cards().getCardOwner(*id))
        tracker.setCardKnown(*id, owner, CardArea::PlayerHand);
    } else if (area == CardArea::DrawPile) {
      // Directly: the area is established, and the tracker's setter would
      // read the client's draw-pile ids.
      addOnce(tracker.draw_pile.known_cards, *id);
      // The card is certain now and must not be listed as uncertain as well.
      std::erase(tracker.draw_pile.uncertain_cards, *id);
    } else if (area == CardArea::Processing) {
      tracker.setCardKnown(*id, nullptr, CardArea::Processing);
    }
  }

  const std::optional<int64_t> count = wholeNumber(deckCount);
  // The areas recorded above stand even when the order can't be updated, hence true. The size is
  // compared as a signed number, so a negative count fails here, before the cast to size_t below.
  if (!edgeValid || !count || shown.empty() || static_cast<int64_t>(shown.size()) > *count ||
      *count > kMaxDeckCount)
    return true;
  const auto n = static_cast<size_t>(*count);
  // An order of another length doesn't match the pile as it is now, so it is dropped for one with
  // all positions unknown.
  std::vector<int> order =
      tracker.draw_pile_order.size() == n ? tracker.draw_pile_order : std::vector<int>(n, -1);
  // A newly seen position replaces an older one of the same card.
  for (int& at : order)
    if (std::find(shown.begin(), shown.end(), at) != shown.end()) at = -1;
  // Index 0 is the top. With 30 cards and 4 shown at the bottom, they fill 26 to 29 in display
  // order, so the last one shown is the lowest card.
  const size_t first = edge.asText() == "top" ? 0 : n - shown.size();
  std::copy(shown.begin(), shown.end(), order.begin() + static_cast<ptrdiff_t>(first));
  tracker.draw_pile_order = std::move(order);
  return true;
}

// Checks the whole request before recording anything, so one unfit entry leaves the tracker
// untouched.
bool rememberRevealedRequest(CardClient& client, const Value& data) {
  if (&client != currentCardClient()) return false;
  const AbstractRoom& room = client.cardRoom();
  if (data.at(0).textOr("") != "userealcard_skill" || data.at(1).textOr("") != "#guangu-use")
    return false;
  const Value& extra = data.at(3);
  if (!extra.isMap() || extra.get("skillName").textOr("") != "guangu") return false;
  const Value& pile = extra.get("expand_pile");
  if (!pile.isList() || pile.size() < 1 || pile.size() > 4) return false;
  std::vector<int> ids;
  bool allInDrawPile = true;
  for (const Value& entry : pile.asList()) {
    const std::optional<int> id = shownId(entry);
    if (!id || !room.cards().isKnownCardId(*id) ||
        std::find(ids.begin(), ids.end(), *id) != ids.end())
      return false;
    const CardArea area = room.cards().getCardArea(*id);
    if (area == CardArea::PlayerHand) {
      // A hand card among them means the list isn't a plain run from the top, so only the areas
      // are recorded, without positions.
      allInDrawPile = false;
    } else if (area != CardArea::DrawPile && area != CardArea::Unknown) {
      // Unknown passes because the client records no area for cards in the draw pile.
      return false;
    }
    ids.push_back(*id);
  }
  // Only the length of the client's draw pile is read, not its ids.
  if (allInDrawPile)
    return remember(pile, Value("top"),
                    Value(static_cast<int64_t>(room.cards().draw_pile().size())));
  // The empty edge makes remember() skip the order and record just where each card is.
  return remember(pile, Value{}, Value{});
}

// ---- moves ----

namespace {

bool trackerKnows(const KnownCardTracker& tracker, const MoveCardsData& move,
                  const MoveInfo& info) {
  switch (info.fromArea) {
    case CardArea::PlayerHand:
    case CardArea::PlayerEquip:
    case CardArea::PlayerJudge:
      // Cards in a player's areas are looked up under that player; a move without a source player
      // counts as not known.
      return move.from && tracker.knows(info.cardId, move.from, info.fromArea);
    case CardArea::PlayerSpecial:
      return move.from && info.fromSpecialName &&
             tracker.knows(info.cardId, move.from, info.fromArea, *info.fromSpecialName);
    case CardArea::Unknown:
      return false;
    default:
      // The common areas have no owner, so the tracker is asked with a null player.
      return tracker.knows(info.cardId, nullptr, info.fromArea);
  }
}

// Whether the move takes its cards from the top of the draw pile although
// it states no position: an ordinary draw, or the lift of "xinghun" into
// the processing area before its cards are arranged.
bool takesFromTop(const MoveCardsData& move) {
  if (move.drawPilePosition) return false;
  if (move.moveReason == ReasonDraw) return true;
  return move.moveReason == ReasonJustMove && move.skillName == "xinghun" &&
         move.toArea == CardArea::Processing;
}

}  // namespace

// Must run before the batch is applied: it asks about the cards at their old places, and
// afterwards the tracker and the areas may have changed.
std::optional<MoveBaseline> beforeMoves(CardClient& /*room*/,
                                        std::span<const MoveCardsData> moves) {
  const Player* viewer = viewerOf(Self());
  if (!viewer) return std::nullopt;
  bool touches = false;
  for (const MoveCardsData& move : moves) {
    if (move.toArea == CardArea::DrawPile && !move.moveInfo.empty()) touches = true;
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::DrawPile) touches = true;
  }
  if (!touches) return std::nullopt;
  const KnownCardTracker& tracker = viewer->knownCards();
  MoveBaseline before{.order = tracker.draw_pile_order, .visible = {}, .viewer = viewer};
  // Every moved card gets an entry, also one that never touches the draw pile, because
  // afterMoves() finds its entry by counting through the same batch.
  for (const MoveCardsData& move : moves)
    for (const MoveInfo& info : move.moveInfo)
      before.visible.push_back(info.cardId > 0 && (trackerKnows(tracker, move, info) ||
                                                   viewer->cardVisible(info.cardId, &move)));
  return before;
}

// Replays the batch on the saved order: works back to the pile's length before it, takes out the
// removed cards, then puts in the added ones. It needs the same moves in the same order as
// beforeMoves(), after the client has applied them. A changed viewer ends it, since the saved
// knowledge belongs to the former one.
void afterMoves(CardClient& client, std::span<const MoveCardsData> moves,
                const MoveBaseline& before) {
  const AbstractRoom& room = client.cardRoom();
  const Player* viewer = viewerOf(Self());
  if (!viewer || viewer != before.viewer) return;
  const size_t finalCount = room.cards().draw_pile().size();
  size_t removed = 0, added = 0;
  for (const MoveCardsData& move : moves) {
    if (move.toArea == CardArea::DrawPile) added += move.moveInfo.size();
    for (const MoveInfo& info : move.moveInfo)
      if (info.fromArea == CardArea::DrawPile) ++removed;
  }
  if (removed == 0 && added == 0) return;
  // If the pile has 28 cards after two were drawn, it had 28 + 2 - 0 = 30 before. The comparison
  // keeps the unsigned subtraction from wrapping round; the fallback is 0.
  const size_t initialCount = finalCount + removed >= added ? finalCount + removed - added : 0;
  std::vector<int> order = before.order;
  // A saved order of another length can't be lined up with the pile, so the replay starts with all
  // positions unknown.
  if (order.size() != initialCount) order.assign(initialCount, -1);

  // Removals first, in batch order.
  for (const MoveCardsData& move : moves) {
    for (const MoveInfo& info : move.moveInfo) {
      if (info.fromArea != CardArea::DrawPile) continue;
      auto at = info.cardId > 0 ? std::find(order.begin(), order.end(), info.cardId) : order.end();
      // A drawn card whose id is hidden or not in the order is taken off the top. Two hidden draws
      // from {7, 9, -1} remove 7, then 9.
      if (at == order.end() && !order.empty() && takesFromTop(move)) at = order.begin();
      if (at != order.end()) {
        order.erase(at);
      } else {
        // One card fewer, none of them placed.
        if (!order.empty()) order.pop_back();
        // The gap could be anywhere, so no remaining position can be trusted: a hidden card taken
        // from somewhere in {7, -1, 9} leaves {-1, -1}.
        std::fill(order.begin(), order.end(), -1);
      }
    }
  }
  // Then the insertions, each at its stated position.
  size_t entry = 0;
  for (const MoveCardsData& move : moves) {
    for (const MoveInfo& info : move.moveInfo) {
      const bool known = entry < before.visible.size() && before.visible[entry] != 0;
      // Counted before the skip below, so that the index stays in step with `visible` for moves to
      // other areas too.
      ++entry;
      if (move.toArea != CardArea::DrawPile) continue;
      const auto length = static_cast<int64_t>(order.size());
      // Positions count from 1 at the top, and -1 means the bottom. Without a position each card
      // goes on top of the one before, so 5 then 6 gives {6, 5, ...}. In an order of three cards,
      // position 2 inserts at index 1 and -1 becomes 4, behind the last card.
      const int64_t target = !move.drawPilePosition         ? 1
                             : *move.drawPilePosition == -1 ? length + 1
                                                            : *move.drawPilePosition;
      // The card went in at a place that can't be matched to this order, so all positions are
      // forgotten while the length still grows by one.
      if (target < 1 || target > length + 1) {
        order.assign(order.size() + 1, -1);
        continue;
      }
      // A card the viewer didn't know before the move goes in as -1: it takes up its place without
      // giving away its id.
      order.insert(order.begin() + (target - 1), known && info.cardId > 0 ? info.cardId : -1);
    }
  }
  // Keeps the order as long as the pile, on which remember() and the next batch depend to accept
  // it.
  if (order.size() != finalCount) order.assign(finalCount, -1);
  viewer->knownCards().draw_pile_order = std::move(order);
}

}  // namespace qd::counter
