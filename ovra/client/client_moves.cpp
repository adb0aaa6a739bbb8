// The client's card moves: a "MoveCards" batch applied to the client's copy
// of the card areas, fed to the known-card trackers, shown to the UI with
// each card's visibility and the moves merged for display, and described in
// the game log; card footnotes and the display of shown cards.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/host/host_services.h"
#include "ovra/client/client.h"
#include "ovra/core/engine.h"
#include "ovra/core/known_cards.h"

namespace qd {

namespace {

void warn(std::string_view command, std::string_view why) {
  hostServices().qWarning(fmt::format("{}: {}", command, why));
}

// A value that is missing or not text gives nullopt, not an empty string. The difference matters
// later: ShownMove compares these optionals when grouping and leaves unset ones out of the UI's
// map.
std::optional<std::string> textField(const Value& map, std::string_view key) {
  const Value& v = map.get(key);
  if (!v.isText()) return std::nullopt;
  return v.asText();
}

std::optional<std::string> textOf(const Value& v) {
  if (!v.isText()) return std::nullopt;
  return v.asText();
}

// One received move as the card layer's record, read in one pass over its
// fields (a lookup per field would cost more than the move); player ids
// that name no player of this room read as absent.
MoveCardsData decodeMove(const Client& c, const ValueMap& m) {
  MoveCardsData data;
  const auto player = [&](const Value& v) -> Player* {
    return v.isInt() ? c.playerById(v.asInt()) : nullptr;
  };
  for (const auto& [key, v] : m) {
    // Keys that are not text, or that match no branch below, are skipped, so an unfamiliar field
    // does not spoil the rest of the move.
    if (!key.isText()) continue;
    const std::string_view k = key.asText();
    if (k == "moveInfo") {
      if (!v.isList()) continue;
      data.moveInfo.reserve(v.asList().size());
      for (const Value& i : v.asList()) {
        // An entry that is not a map adds no card at all, while a map without an integer cardId
        // still counts as one card with id -1, the id treated as unknown from here on.
        if (!i.isMap()) continue;
        data.moveInfo.push_back({.cardId = static_cast<int>(i.get("cardId").intOr(-1)),
                                 .fromArea = static_cast<CardArea>(i.get("fromArea").intOr(0)),
                                 .fromSpecialName = textField(i, "fromSpecialName")});
      }
    } else if (k == "from") {
      data.from = player(v);
    } else if (k == "to") {
      data.to = player(v);
    } else if (k == "proposer") {
      data.proposer = player(v);
    } else if (k == "toArea") {
      data.toArea = static_cast<CardArea>(v.intOr(0));
    } else if (k == "moveReason") {
      data.moveReason = static_cast<MoveReason>(v.intOr(ReasonJustMove));
    } else if (k == "skillName") {
      data.skillName = textOf(v);
    } else if (k == "specialName") {
      data.specialName = textOf(v);
    } else if (k == "drawPilePosition") {
      // Left unset when no integer is given. Unset has its own meaning further on: mergeMoves
      // keeps it unset and the log reads it as the top of the pile.
      if (v.isInt()) data.drawPilePosition = static_cast<int>(v.asInt());
    } else if (k == "moveVisible") {
      if (v.isBool()) data.moveVisible = v.asBool();
    } else if (k == "specialVisible") {
      data.specialVisible = v.truthy();
    } else if (k == "visiblePlayers") {
      for (const Value& id : v.isList() ? v.asList() : ValueList{})
        if (id.isInt()) data.visiblePlayers.push_back(id.asInt());
    } else if (k == "moveMark") {
      data.moveMark = v;
    }
  }
  return data;
}

// A move as the logs show it: one card of a move, or a group of such cards
// that share the eight fields of the merge key.
struct ShownMove {
  std::vector<int> ids{};
  Player* from = nullptr;
  Player* to = nullptr;
  Player* proposer = nullptr;
  CardArea fromArea = CardArea::Unknown;
  CardArea toArea = CardArea::Unknown;
  std::optional<std::string> specialName{}, fromSpecialName{}, skillName{};
  MoveReason reason = ReasonJustMove;
  // None the top, -1 the bottom, 1 any other given position.
  std::optional<int> position{};

  // Players are compared by pointer, which works because decodeMove took them all from the same
  // client. Reason and skill name stay out of the comparison, so cards moved for different reasons
  // can share a group.
  bool sameGroup(const ShownMove& o) const {
    return from == o.from && to == o.to && fromArea == o.fromArea && toArea == o.toArea &&
           specialName == o.specialName && fromSpecialName == o.fromSpecialName &&
           proposer == o.proposer && position == o.position;
  }

  Value toValue() const {
    Value list = Value::list();
    list.asList().reserve(ids.size());
    for (int id : ids) list.asList().emplace_back(id);
    // Built at its full size, from distinct keys.
    Value out = Value::map();
    ValueMap& m = out.asMap();
    m.reserve(10);
    m.append("ids", list);
    m.append("fromArea", static_cast<int>(fromArea));
    m.append("toArea", static_cast<int>(toArea));
    m.append("moveReason", static_cast<int>(reason));
    // Unset fields are left out of the map instead of being sent as nil, so a reader has to test
    // for the key.
    if (from) m.append("from", from->id());
    if (to) m.append("to", to->id());
    if (proposer) m.append("proposer", proposer->id());
    if (specialName) m.append("specialName", *specialName);
    if (fromSpecialName) m.append("fromSpecialName", *fromSpecialName);
    if (skillName) m.append("skillName", *skillName);
    if (position) m.append("drawPilePosition", *position);
    return out;
  }
};

// Split and merge in one pass: every info a single-card move, joined to the
// first group of its key; groups keep the order of their first member, and
// a group's reason and skill name are its first member's.
std::vector<ShownMove> mergeMoves(std::span<const MoveCardsData> moves) {
  std::vector<ShownMove> groups;
  for (const MoveCardsData& move : moves) {
    for (const MoveInfo& info : move.moveInfo) {
      ShownMove one{.from = move.from,
                    .to = move.to,
                    .proposer = move.proposer,
                    .fromArea = info.fromArea,
                    .toArea = move.toArea,
                    .specialName = move.specialName,
                    .fromSpecialName = info.fromSpecialName,
                    .skillName = move.skillName,
                    .reason = move.moveReason};
      // The exact depth is dropped so that it cannot split a group: positions 5 and 12 both become
      // 1 and may merge, -1 stays -1, and an unset position stays unset.
      if (move.drawPilePosition) one.position = *move.drawPilePosition == -1 ? -1 : 1;
      // The search covers all groups so far, not just the last one. If cards 1, 2 and 3 of one
      // move come from hand, equipment and hand, the result is two groups, {1, 3} and {2}.
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const ShownMove& g) { return g.sameGroup(one); });
      if (group == groups.end()) {
        one.ids.push_back(info.cardId);
        groups.push_back(std::move(one));
      } else {
        group->ids.push_back(info.cardId);
      }
    }
  }
  return groups;
}

bool seenIn(const Value& visible, int id) { return visible.get(CardIdText(id).view()).truthy(); }

// The log line of one merged move by the move-log table, its footnotes
// included.
void sendMoveCardLog(Client& c, const ShownMove& m, const Value& visible) {
  if (m.ids.empty()) return;
  const EngineBase& engine = Qd();
  // One unseen card is enough to make the whole group hidden. Only the draw pile to Processing
  // case below uses this; the other lines leave it to cardText to judge card by card.
  const bool hidden =
      std::any_of(m.ids.begin(), m.ids.end(), [&](int id) { return !seenIn(visible, id); });
  const int count = static_cast<int>(m.ids.size());

  // Log cards: into an equipment or judge area, the receiver's virtual card
  // that holds the id stands for it.
  ValueList cards;
  // This relies on the batch being already placed, since it looks in the receiver's area as it is
  // after the move. An id that no virtual card holds stays a plain integer, which cardText
  // resolves through the engine.
  for (int id : m.ids) {
    Value card(id);
    if (m.to && (m.toArea == CardArea::PlayerEquip || m.toArea == CardArea::PlayerJudge)) {
      for (const std::shared_ptr<Card>& v : m.to->virtual_equips()) {
        if (std::find(v->subcards.begin(), v->subcards.end(), id) != v->subcards.end()) {
          card = Value(std::static_pointer_cast<Object>(v));
          break;
        }
      }
    }
    cards.push_back(std::move(card));
  }
  const std::string skill = m.skillName ? engine.translate(*m.skillName) : std::string();
  // The tag reaches the text as an argument, which argumentText wraps in a bold element. It
  // therefore closes that element first and opens a new one at its end, which keeps the markup
  // balanced around the grey text.
  const std::string tag =
      skill.empty() ? std::string() : "</b><font color='gray'>(" + skill + ")</font><b>";

  const auto write = [&](std::string_view type, const Player* from, const Player* to,
                         Value logCards, Value arg, Value arg3) {
    Value msg = Value::map();
    ValueMap& map = msg.asMap();
    map.reserve(7);
    map.append("type", type);
    // Appended even when there is no skill: parseMsg stops at the first numbered argument that is
    // missing, so without arg2 the arg3 below would never be filled in.
    map.append("arg2", tag);
    if (from) map.append("from", from->id());
    // A list even for one player, because parseMsg reads "to" as a list of ids and would show no
    // name for a bare integer.
    if (to) map.append("to", Value::list({to->id()}));
    if (!logCards.isNil()) map.append("card", std::move(logCards));
    if (!arg.isNil()) map.append("arg", std::move(arg));
    if (!arg3.isNil()) map.append("arg3", std::move(arg3));
    // With the visibility map passed along, cardText decides by what Self sees. Without it, any id
    // other than -1 would count as known and be named in the log.
    c.appendLog(msg, &visible);
  };
  const auto each = [&](std::string_view type, const Player* from, const Player* to) {
    for (const Value& card : cards) write(type, from, to, Value::list({card}), {}, {});
  };
  const auto note = [&](std::string_view type, const Player* from) {
    Value msg = Value::map({{"type", type}});
    if (from) msg.asMap().set("from", from->id());
    c.setCardNote(m.ids, msg, false);
  };
  const Value all(cards);
  const Player* source = m.from;
  const Player* receiver = m.to;

  switch (m.toArea) {
    case CardArea::PlayerHand:
      // The area tests come before the test for a source player, so a card taken from a special
      // pile is logged as such even when the move also names its owner.
      if (m.fromArea == CardArea::PlayerSpecial) {
        write("$GetCardsFromPile", receiver, nullptr, all, count,
              m.fromSpecialName ? Value(*m.fromSpecialName) : Value{});
      } else if (m.fromArea == CardArea::DrawPile) {
        write("$DrawCards", receiver, nullptr, all, count, {});
      } else if (m.fromArea == CardArea::Processing) {
        write("$GotCardBack", receiver, nullptr, all, count, {});
      } else if (m.fromArea == CardArea::DiscardPile) {
        write("$RecycleCard", receiver, nullptr, all, count, {});
      } else if (source) {
        write(m.reason == ReasonGive ? "$GiveCards" : "$MoveCards", source, receiver, all, count,
              {});
      } else {
        write("$PreyCardsFromPile", receiver, nullptr, all, count, {});
      }
      break;
    case CardArea::PlayerEquip:
      for (const Value& card : cards) {
        // True only when the card passes from one player's equipment area to another's. A move
        // within the same player's area is logged as an ordinary install.
        const bool lightning = source != receiver && m.fromArea == CardArea::PlayerEquip;
        write(lightning ? "$LightningMove" : "$InstallEquip", lightning ? source : receiver,
              lightning ? receiver : nullptr, Value::list({card}), {}, {});
      }
      break;
    case CardArea::PlayerJudge:
      // A card from another player's judge area is logged as passed on. Otherwise the line needs a
      // source player, and without one nothing is written.
      if (source != receiver && m.fromArea == CardArea::PlayerJudge)
        each("$LightningMove", source, receiver);
      else if (source)
        each("$PasteCard", source, receiver);
      break;
    case CardArea::PlayerSpecial:
      write("$AddToPile", receiver, nullptr, all, count,
            m.specialName ? Value(*m.specialName) : Value{});
      break;
    case CardArea::DrawPile: {
      // Each card went on top in turn: the last one is the top card.
      ValueList ordered = cards;
      // Ids 3, 7, 9 put on top in turn leave 9 uppermost, so the log lists 9, 7, 3. With a given
      // position the order is kept. The reversal works on a copy, so the ids used for footnotes
      // are untouched.
      if (!m.position) std::reverse(ordered.begin(), ordered.end());
      const char* where = !m.position ? "Top" : (*m.position == -1 ? "Bottom" : "Pile");
      write(source ? "$PutCard" : "$PutCardNoFrom", source, nullptr, Value(std::move(ordered)),
            count, where);
      note("$$PutCard", source);
      break;
    }
    case CardArea::Processing:
    case CardArea::DiscardPile:
    case CardArea::Void:
      // Tested before the target area and the reason, so equipment leaving for any of these three
      // areas gets the uninstall line, even when it is discarded.
      if (m.fromArea == CardArea::PlayerEquip) {
        write("$UninstallEquip", source, nullptr, all, {}, {});
      } else if (m.toArea == CardArea::Processing) {
        // Cards entering Processing are logged only when they come off the draw pile by a put or a
        // plain move. The break leaves the switch, not the function, so the discard footnote after
        // it is still considered.
        if (m.fromArea != CardArea::DrawPile ||
            (m.reason != ReasonPut && m.reason != ReasonJustMove))
          break;
        // If one of three cards is unseen, the line gives only the count 3 and no card is listed
        // or footnoted.
        if (hidden) {
          write("$ViewCardFromDrawPile", m.proposer, nullptr, {}, count, {});
        } else {
          write("$TurnOverCardFromDrawPile", m.proposer, nullptr, all, count, {});
          note("$$TurnOverCard", m.proposer);
        }
      } else if (m.toArea == CardArea::DiscardPile) {
        // The proposer is named as the second player only when someone other than the cards' owner
        // made the discard. With no proposer it reads as the owner's own discard.
        if (m.reason == ReasonDiscard && m.proposer && m.proposer != source)
          write("$DiscardOther", source, m.proposer, all, count, {});
        else if (m.reason == ReasonDiscard)
          write("$DiscardCards", source, nullptr, all, count, {});
        else if (m.reason == ReasonPutIntoDiscardPile)
          write("$PutToDiscard", nullptr, nullptr, all, count, {});
      }
      break;
    default:
      break;
  }
  // Outside the switch, so it depends on the reason alone: discarded cards get their footnote even
  // where no log line was written.
  if (m.reason == ReasonDiscard) note("$$DiscardCards", source);
}

}  // namespace

// The data holds the list of moves, then an event id that is only passed on to the UI. The steps
// build on each other: visibility is judged on the placed cards, and the logs need both the
// placement and the visibility map.
void Client::moveCards(const Value& data) {
  std::vector<MoveCardsData> moves;
  const Value& list = data.at(0);
  if (list.isList()) moves.reserve(list.asList().size());
  for (const Value& m : list.isList() ? list.asList() : ValueList{})
    if (m.isMap()) moves.push_back(decodeMove(*this, m.asMap()));

  // The hooks around the batch: each one's after-part, in their order,
  // once the batch is applied.
  std::vector<ClientHooks::AfterMoves> after;
  // Hooks run here before any card is placed. One that returns an empty function simply has no
  // after-part.
  if (ClientHooks* h = hooks()) {
    for (size_t i = 0; i < h->moveCards.size(); ++i)
      if (ClientHooks::AfterMoves a = h->moveCards[i](*this, moves)) after.push_back(std::move(a));
  }

  // 1. Placement and each card's filtered form for its receiver.
  size_t refused = 0;
  std::string error;
  for (const MoveCardsData& move : moves) {
    for (const MoveInfo& info : move.moveInfo) {
      // Caught per card, so a failure on one card does not keep the rest of the batch from being
      // applied.
      try {
        if (!applyClientMoveInfo(move, info)) ++refused;
        // Filtering follows placement and is done for the receiver, who is null when the move
        // names no player. Id -1 and ids the client does not know have no card to filter.
        if (info.cardId != -1 && cards().isKnownCardId(info.cardId))
          applyFilters(info.cardId, move.to);
      } catch (const std::exception& e) {
        ++refused;
        error = e.what();
      }
    }
  }
  if (refused > 0)
    warn("MoveCards", fmt::format("{} card(s) not where this client has them {}", refused, error));

  // 2. Every player's tracker takes the whole batch, judged once per
  // player; Self's row also gives the visibility map.
  const auto seats = cardPlayers();
  const PlayerBase* me = Self();
  const Player* self = nullptr;
  // Self is normally one of the seats, and then its row is judged just once. The cast below covers
  // a Self that is not among them.
  for (const Player* p : seats)
    if (static_cast<const PlayerBase*>(p) == me) self = p;
  if (!self && me) self = dynamic_cast<const Player*>(me);
  // From here on the name cards means this count and hides the member function cards() used above.
  size_t cards = 0;
  for (const MoveCardsData& move : moves) cards += move.moveInfo.size();
  // One row per seat plus a spare one for a Self without a seat, and one column per card. With 4
  // seats and 3 cards that is 15 cells: seat 2 starts at cell 6 and the spare row at 12. Cells
  // start at 0, so with no Self at all each card counts as unseen.
  moveSight_.assign((seats.size() + 1) * cards, 0);
  const auto judge = [&](const Player* viewer, size_t row) {
    // Cells are filled in the order of moves and then of their infos. Step 3 walks the same order
    // without an index, so the two loops must change together.
    uint8_t* cell = moveSight_.data() + row * cards;
    for (const MoveCardsData& move : moves)
      for (const MoveInfo& info : move.moveInfo)
        *cell++ = info.cardId != -1 && cardVisibleFor(*this, viewer, info.cardId, &move);
  };
  size_t selfRow = seats.size();
  for (size_t s = 0; s < seats.size(); ++s) {
    judge(seats[s], s);
    if (seats[s] == self) selfRow = s;
  }
  if (selfRow == seats.size() && self) judge(self, selfRow);
  // A separate loop, so that all rows are judged before the first tracker changes. Each tracker
  // gets a view into moveSight_, not a copy.
  for (size_t s = 0; s < seats.size(); ++s)
    seats[s]->knownCards().applyMoveDatas(moves, {moveSight_.data() + s * cards, cards});

  // 3. What Self sees of each card, on the placed state.
  Value shown = Value::map();
  shown.asMap().reserve(cards + 2);
  const uint8_t* selfSees = moveSight_.data() + selfRow * cards;
  // Keyed by card id, so all unknown cards share the one entry for -1, which is false.
  for (const MoveCardsData& move : moves)
    for (const MoveInfo& info : move.moveInfo)
      shown.asMap().set(CardIdText(info.cardId).view(), *selfSees++ != 0);

  // 4, 5. Split and merge.
  const std::vector<ShownMove> merged = mergeMoves(moves);

  // 6. The UI's command. The logs read the same map: they look up ids
  // only, which the two extra keys never match.
  Value mergedList = Value::list();
  mergedList.asList().reserve(merged.size());
  for (const ShownMove& m : merged) mergedList.asList().push_back(m.toValue());
  shown.asMap().set("merged", std::move(mergedList));
  shown.asMap().set("event_id", data.at(1).intOr(0));
  notifyUI("MoveCards", shown);

  // 7. The logs.
  for (const ShownMove& m : merged) sendMoveCardLog(*this, m, shown);

  // Last of all, so the after-parts find the trackers updated and the UI and log already notified.
  for (const ClientHooks::AfterMoves& a : after) a(*this, moves);
}

// The message is parsed at the first real id and the text reused for the others; if all ids are -1
// it is not parsed. Parsing with nocolor makes the names and arguments white.
void Client::setCardNote(std::span<const int> ids, const Value& message, bool isVirtual) {
  std::string text;
  for (int id : ids) {
    if (id == -1) continue;
    if (text.empty()) text = parseMsg(message, /*nocolor=*/true);
    notifyUI("SetCardFootnote", Value::list({id, text, isVirtual}));
  }
}

void Client::showCard(const Value& data) {
  const Value& ids = data.at(0);
  Player* shower = data.at(1).isInt() ? playerById(data.at(1).asInt()) : nullptr;
  const Engine& engine = rulesetEngine();
  ValueList copies;
  std::vector<int> shownIds;
  std::string refused;
  for (const Value& v : ids.isList() ? ids.asList() : ValueList{}) {
    const int id = static_cast<int>(v.intOr(-1));
    // Unknown ids are dropped without a warning, unlike cards that fail with an exception below.
    if (!cards().isKnownCardId(id)) continue;
    try {
      const Card* printed = engine.getCardById(id, /*ignoreFilter=*/true);
      if (!printed) continue;
      // The display gets a clone of the printed card, so the marks set below do not touch the
      // engine's own card, and a filter on the card does not change what is shown.
      std::shared_ptr<Card> copy = engine.cloneCard(printed->name, printed->suit, printed->number);
      // Only marks with "-public" somewhere in their name are copied; the others stay off the
      // displayed card.
      for (const auto& [name, value] : cards().cardMarks(id))
        if (name.isText() && name.asText().find("-public") != std::string::npos)
          copy->setMark(name.asText(), value);
      // Both lists grow only after the clone and its marks have succeeded, so they stay in step
      // and a failed card is neither displayed nor reported as shown.
      copies.emplace_back(std::static_pointer_cast<Object>(copy));
      shownIds.push_back(id);
    } catch (const std::exception& e) {
      refused = e.what();
    }
  }
  if (!refused.empty()) warn("ShowCard", refused);
  Value note = Value::map({{"type", "##ShowCard"}});
  // Without a known shower the cards are still displayed, with player id 0 and a note without
  // "from", but showCardsToAll is not called.
  if (shower) {
    note.asMap().set("from", shower->id());
    showCardsToAll(*this, *shower, shownIds);
  }
  Value display =
      Value::list({Value(std::move(copies)), shower ? shower->id() : 0, note, data.at(2).intOr(0)});
  showVirtualCard(display);
}

void Client::showVirtualCard(const Value& data) {
  Value cards = data.at(0);
  // A single card is accepted too and wrapped, so the UI receives a list either way.
  if (!cards.isList()) cards = Value::list({cards});
  const Value& note = data.at(2);
  // The note arrives as a message map and leaves as finished text. Anything other than a map is
  // sent as nil.
  const Value text = note.isMap() ? Value(parseMsg(note, /*nocolor=*/true)) : Value{};
  notifyUI("ShowVirtualCard", Value::list({cards, data.at(1), text, data.at(3)}));
}

}  // namespace qd
