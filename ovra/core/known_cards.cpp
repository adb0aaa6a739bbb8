// The known-card tracker: updates a viewer's knowledge of every area after
// each batch of moves and when cards are shown.
#include "ovra/core/known_cards.h"

#include <algorithm>

#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_manager.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// Keeps one viewer's card records in step with the room. A batch is first applied to the room,
// then applyMoveDatas sorts its cards by visibility into one losing and one gaining side per area,
// and applies all losses before the gains. Each side updates the area's known and uncertain ids,
// and for the draw pile also the order kept parallel to it. Cards shown outside a move come in
// through setCardKnown. The working lists and the process-wide id set are reused, so their
// contents hold only within one step.
bool contains(const std::vector<int>& list, int id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void addOnce(std::vector<int>& list, int id) {
  if (!contains(list, id)) list.push_back(id);
}

void removeAll(std::vector<int>& list, int id) { std::erase(list, id); }

// Which ids a list holds, answered in constant time: a flag per card
// number, rebuilt from the list before a run of questions.
class IdSet {
 public:
  // Keeps a pointer to the list, which must stay alive and unchanged while questions are asked.
  // For {5, -1, 2} the flags grow to six entries with 2 and 5 set; -1 gets no flag and is searched
  // in the list.
  void assign(const std::vector<int>& list) {
    list_ = &list;
    std::fill(flags_.begin(), flags_.end(), uint8_t{0});
    for (int id : list) {
      if (id < 0) continue;
      const auto at = static_cast<size_t>(id);
      if (at >= flags_.size()) flags_.resize(at + 1, 0);
      flags_[at] = 1;
    }
  }
  // Needs an earlier assign, because a negative id is looked up through list_. An id beyond the
  // flags was not in the list and answers false.
  bool contains(int id) const {
    // A negative id is no card number, so the list itself answers.
    if (id < 0) return qd::contains(*list_, id);
    const auto at = static_cast<size_t>(id);
    return at < flags_.size() && flags_[at] != 0;
  }

 private:
  const std::vector<int>* list_ = nullptr;
  std::vector<uint8_t> flags_;
};

// The ids of the pile order of the tracker being updated. One serves the
// process: one thread runs every room, the set is rebuilt before each run of
// questions, and nothing yields in between.
IdSet& pileOrderIds() {
  static IdSet set;
  return set;
}

// The side of the batch for an area: one of the first `used` sides, or the
// next one reset to that area.
TrackerMoveInfo& sideFor(std::vector<TrackerMoveInfo>& sides, size_t& used, Player* player,
                         CardArea area, const std::optional<std::string>& pile) {
  for (size_t i = 0; i < used; ++i) {
    TrackerMoveInfo& s = sides[i];
    if (s.player == player && s.area == area && s.specialName == pile) return s;
  }
  // Growing the vector can move its sides, so a reference from an earlier call on the same vector
  // must not be kept. The caller holds one side from each of two vectors, which do not disturb
  // each other.
  if (used == sides.size()) sides.emplace_back();
  TrackerMoveInfo& s = sides[used++];
  // Clearing keeps the capacity from earlier batches, so a reused side seldom allocates.
  s.ids.clear();
  s.visible_ids.clear();
  s.unknown_ids.clear();
  s.player = player;
  s.area = area;
  s.specialName = pile;
  return s;
}

// The room's list of an area, read in place; a private pile the owner lacks
// and an area without a list read empty.
std::span<const int> cardsIn(const AbstractRoom& r, CardArea area, const Player* owner,
                             std::optional<std::string_view> pile) {
  switch (area) {
    case CardArea::Processing:
      return r.cards().processing_area();
    case CardArea::DrawPile:
      return r.cards().draw_pile();
    case CardArea::DiscardPile:
      return r.cards().discard_pile();
    case CardArea::Void:
      return r.cards().void_pile();
    default:
      break;
  }
  const std::optional<PlayerCardArea> playerArea = toPlayerArea(area);
  if (!playerArea || !owner) return {};
  if (*playerArea != PlayerCardArea::Special) return owner->areaCards(*playerArea);
  const std::vector<int>* list = pile ? owner->findPile(*pile) : nullptr;
  return list ? std::span<const int>(*list) : std::span<const int>();
}

}  // namespace

AbstractRoom& KnownCardTracker::room() const {
  AbstractRoom* r = player.room();
  if (!r) throw Error("the known-card tracker needs its player seated in a card-game room");
  return *r;
}

KnownCards* KnownCardTracker::getKnownCardsByArea(CardArea area, const Player* owner,
                                                  std::optional<std::string_view> special_name) {
  switch (area) {
    case CardArea::Processing:
      return &processing_area;
    case CardArea::DrawPile:
      return &draw_pile;
    case CardArea::DiscardPile:
      return &discard_pile;
    case CardArea::Void:
      return &void_pile;
    case CardArea::PlayerHand:
    case CardArea::PlayerEquip:
    case CardArea::PlayerJudge:
    case CardArea::PlayerSpecial: {
      if (!owner) throw Error("getKnownCardsByArea: a player area needs a player");
      if (area == CardArea::PlayerSpecial && !special_name)
        throw Error("getKnownCardsByArea: the special area needs a pile name");
      // Named piles are keyed by text and the other areas by number, so a pile called "1" cannot
      // collide with the hand's key 1.
      const KnownCardsKey key = area == CardArea::PlayerSpecial
                                    ? KnownCardsKey(std::string(*special_name))
                                    : KnownCardsKey(static_cast<int>(area));
      // Both lookups insert what is missing. Map entries do not move on later insertions, so the
      // returned pointer stays valid until the entry is erased.
      return &player_cards[owner->id()][key];
    }
    default:
      return nullptr;
  }
}

// Returns a copy, so changing the result does not touch the tracker. A special area without a name
// does not raise here, unlike in getKnownCardsByArea.
KnownCards KnownCardTracker::getPlayerKnownCards(
    const Player& to, CardArea area, std::optional<std::string_view> specialName) const {
  auto p = player_cards.find(to.id());
  if (p == player_cards.end()) return {};
  const KnownCardsKey key = area == CardArea::PlayerSpecial
                                ? KnownCardsKey(std::string(specialName.value_or("")))
                                : KnownCardsKey(static_cast<int>(area));
  auto r = p->second.find(key);
  return r == p->second.end() ? KnownCards{} : r->second;
}

bool KnownCardTracker::knows(int cardId, const Player* owner, CardArea area,
                             std::optional<std::string_view> specialName) const {
  const KnownCards* record = nullptr;
  switch (area) {
    case CardArea::Processing:
      record = &processing_area;
      break;
    case CardArea::DrawPile:
      record = &draw_pile;
      break;
    case CardArea::DiscardPile:
      record = &discard_pile;
      break;
    case CardArea::Void:
      record = &void_pile;
      break;
    case CardArea::PlayerHand:
    case CardArea::PlayerEquip:
    case CardArea::PlayerJudge:
    case CardArea::PlayerSpecial: {
      if (!owner) return false;
      auto p = player_cards.find(owner->id());
      if (p == player_cards.end()) return false;
      auto r = p->second.find(area == CardArea::PlayerSpecial
                                  ? KnownCardsKey(std::string(specialName.value_or("")))
                                  : KnownCardsKey(static_cast<int>(area)));
      if (r == p->second.end()) return false;
      record = &r->second;
      break;
    }
    default:
      return false;
  }
  // Ids that are merely uncertain do not count as known.
  return contains(record->known_cards, cardId);
}

void KnownCardTracker::applyMoveDatas(std::span<const MoveCardsData> moves) {
  AbstractRoom& r = room();
  // The flags are written in the same nested order in which the other overload reads them; the two
  // loops must stay alike.
  seen_.clear();
  for (const MoveCardsData& move : moves)
    for (const MoveInfo& info : move.moveInfo)
      seen_.push_back(cardVisibleFor(r, &player, info.cardId, &move) ? 1 : 0);
  applyMoveDatas(moves, seen_);
}

void KnownCardTracker::applyMoveDatas(std::span<const MoveCardsData> moves,
                                      std::span<const uint8_t> seenRow) {
  loseCount_ = addCount_ = 0;
  std::optional<int> direction;  // 1 top, -1 bottom
  size_t at = 0;
  // The pile order does not change before the sides are applied below.
  bool orderIndexed = false;
  for (const MoveCardsData& move : moves) {
    // The direction is shared by the whole batch and the last move that sets one wins. A move into
    // the draw pile without a position counts as going on top; a position other than 1 or -1
    // leaves the direction as it was.
    if (move.drawPilePosition == -1)
      direction = -1;
    else if (move.drawPilePosition == 1 ||
             (!move.drawPilePosition && move.toArea == CardArea::DrawPile))
      direction = 1;
    for (const MoveInfo& info : move.moveInfo) {
      // Stops before reading past a row that has too few entries.
      QD_CHECK_LT(at, seenRow.size());
      // Visibility is judged against the room after the batch.
      bool seen = seenRow[at++] != 0;
      TrackerMoveInfo& lose =
          sideFor(loses_, loseCount_, move.from, info.fromArea, info.fromSpecialName);
      TrackerMoveInfo& add = sideFor(adds_, addCount_, move.to, move.toArea, move.specialName);
      // Leaving the draw pile without a stated position is taken as drawing from the top.
      if (info.fromArea == CardArea::DrawPile && !move.drawPilePosition) direction = 1;
      // A card whose place in the pile the viewer knows stays known; a -1
      // names no card, whatever -1 holes the pile order has.
      if (direction && info.cardId != -1) {
        if (!orderIndexed) pileOrderIds().assign(draw_pile_order);
        orderIndexed = true;
        if (pileOrderIds().contains(info.cardId)) seen = true;
      }
      // Both sides get the same judgement: a seen card is struck from its old area and known in
      // its new one, an unseen card casts doubt on the old area.
      for (TrackerMoveInfo* side : {&lose, &add}) {
        side->ids.push_back(info.cardId);
        (seen ? side->visible_ids : side->unknown_ids).push_back(info.cardId);
      }
    }
  }
  // Losses go first so that a card leaving and re-entering the same area in one batch ends up
  // known there; the other order would strike it out again.
  for (size_t i = 0; i < loseCount_; ++i) applyLose(loses_[i], direction.has_value());
  for (size_t i = 0; i < addCount_; ++i) applyAdd(adds_[i], direction);
}

void KnownCardTracker::applyLose(const TrackerMoveInfo& side, bool directionSet) {
  AbstractRoom& r = room();
  KnownCards* record = getKnownCardsByArea(side.area, side.player, side.specialName);
  if (!record) return;
  // This is the area after the whole batch, so the lost cards are normally no longer in it.
  const std::span<const int> now = cardsIn(r, side.area, side.player, side.specialName);
  for (int id : side.visible_ids) {
    removeAll(record->known_cards, id);
    removeAll(record->uncertain_cards, id);
  }
  // An unseen card left, and it may be any of the known ones. With 3 and 5 known and neither
  // visible now, both become uncertain and the known list ends empty.
  if (!side.unknown_ids.empty()) {
    std::vector<int>& visibleNow = scratch_;
    visibleNow.clear();
    visibleCardsIn(r, &player, now, side.area, side.player, side.specialName, visibleNow);
    for (int id : record->known_cards)
      if (!contains(visibleNow, id)) addOnce(record->uncertain_cards, id);
    // Must follow the loop above, which still reads the old known ids.
    record->known_cards.assign(visibleNow.begin(), visibleNow.end());
  }
  // When the known ids account for every card in the area, no hidden card is left to be uncertain
  // about. An emptied area ends here too, with 0 equal to 0.
  if (record->known_cards.size() == now.size()) record->uncertain_cards.clear();
  if (side.area != CardArea::DrawPile) return;
  // An order that knows no place keeps knowing none, whatever left the pile.
  const bool knowsNoPlace =
      std::all_of(draw_pile_order.begin(), draw_pile_order.end(), [](int id) { return id == -1; });
  // Places are forgotten when unseen cards left from an unstated position. An empty order also
  // counts as knowing no place, so this branch gives it its first full length.
  if (!(directionSet || side.unknown_ids.empty()) || knowsNoPlace) {
    draw_pile_order.assign(r.cards().draw_pile().size(), -1);
  } else {
    std::vector<int>& order = scratch_;
    order.clear();
    IdSet& known = pileOrderIds();
    known.assign(draw_pile_order);
    // The real pile supplies the positions, but only ids already in the old order are kept. Order
    // {4, -1, 9} with pile {30, 9} after drawing 4 becomes {-1, 9}; 30 stays unknown.
    for (int id : r.cards().draw_pile()) order.push_back(id != -1 && known.contains(id) ? id : -1);
    // The swap leaves the old buffer in scratch_ for the next batch.
    draw_pile_order.swap(order);
  }
}

void KnownCardTracker::applyAdd(const TrackerMoveInfo& side, std::optional<int> direction) {
  AbstractRoom& r = room();
  KnownCards* record = getKnownCardsByArea(side.area, side.player, side.specialName);
  if (!record) return;
  for (int id : side.visible_ids) record->known_cards.push_back(id);
  if (side.area != CardArea::DrawPile) return;
  const std::vector<int>& pile = r.cards().draw_pile();
  // The old order plus the new cards must match the pile's length, or old places can no longer be
  // trusted and all are reset. Order {8, 9} with 10 put on top becomes {-1, 8, 9}, then {10, 8, 9}
  // if 10 was seen.
  if (draw_pile_order.size() + side.ids.size() != pile.size() || !direction) {
    draw_pile_order.assign(pile.size(), -1);
  } else if (*direction == 1) {
    draw_pile_order.insert(draw_pile_order.begin(), side.ids.size(), -1);
  } else {
    draw_pile_order.insert(draw_pile_order.end(), side.ids.size(), -1);
  }
  // Without a direction, seen cards are known to be in the pile but not where.
  if (!direction) return;
  for (int id : side.visible_ids) {
    auto it = std::find(pile.begin(), pile.end(), id);
    // Each branch above leaves the order as long as the pile, so the position found in the pile is
    // a valid index here.
    if (it != pile.end()) draw_pile_order[static_cast<size_t>(it - pile.begin())] = id;
  }
}

void KnownCardTracker::setCardKnown(int cardId, const Player* owner, CardArea area,
                                    std::optional<std::string_view> specialName) {
  KnownCards* record = getKnownCardsByArea(area, owner, specialName);
  if (!record) return;
  // Read in place: every player's tracker is told of each shown card.
  const std::span<const int> now = cardsIn(room(), area, owner, specialName);
  // Checked against the room, so a stale or wrong id adds no knowledge. The area's record may
  // already have been created by then.
  if (std::find(now.begin(), now.end(), cardId) == now.end()) return;
  addOnce(record->known_cards, cardId);
  removeAll(record->uncertain_cards, cardId);
  if (record->known_cards.size() == now.size()) record->uncertain_cards.clear();
}

// The owner's own tracker is told too, and an id not in the hand is passed over by setCardKnown. A
// player left out here would miss what was shown.
void showCardsToAll(AbstractRoom& room, const Player& owner, std::span<const int> ids) {
  for (PlayerBase* base : room.roomBase().players())
    for (int id : ids)
      room.asPlayer(base)->knownCards().setCardKnown(id, &owner, CardArea::PlayerHand);
}

}  // namespace qd
