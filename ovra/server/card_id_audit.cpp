// CardIdAudit: the views of the connections and the ids in their packets.
#include "ovra/server/card_id_audit.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_manager.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

bool announcesCardsOnTheTable(const Value& log) {
  static constexpr std::string_view kTypes[] = {"#UseCard", "#UseCardToTargets", "#UseCardToCard",
                                                "#CardUseCollaborator", "#ResponsePlayCard"};
  const std::string type = log.isMap() ? log.get("type").textOr("") : std::string();
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

std::map<std::string, CardIdAudit::IdFields, std::less<>>& idFieldTable() {
  static std::map<std::string, CardIdAudit::IdFields, std::less<>> table = [] {
    std::map<std::string, CardIdAudit::IdFields, std::less<>> t;
    auto wholeList = [](const Value& payload, std::vector<int>& ids) {
      if (!payload.isList()) return;
      for (const Value& v : payload.asList())
        if (v.isInt()) ids.push_back(static_cast<int>(v.asInt()));
    };
    t.emplace("ShuffleDrawPile", wholeList);
    t.emplace("SyncDrawPile", wholeList);
    auto firstId = [](const Value& payload, std::vector<int>& ids) {
      if (payload.isList() && !payload.asList().empty() && payload.at(0).isInt())
        ids.push_back(static_cast<int>(payload.at(0).asInt()));
    };
    t.emplace("SetCardMark", firstId);
    t.emplace("FilterCard", firstId);
    t.emplace("GameLog", [wholeList](const Value& payload, std::vector<int>& ids) {
      if (payload.isMap()) wholeList(payload.get("card"), ids);
    });
    // The id list at a position of a list payload.
    auto listAt = [wholeList](size_t at) {
      return [wholeList, at](const Value& payload, std::vector<int>& ids) {
        if (payload.isList() && payload.size() > at) wholeList(payload.at(at), ids);
      };
    };
    t.emplace("ShowCard", listAt(0));
    t.emplace("SetPlayerHandCards", listAt(1));
    t.emplace("SetPlayerPile", listAt(2));
    // The card box: its cards, and the card of a take.
    t.emplace("FillAG", listAt(0));
    t.emplace("TakeAG", [](const Value& payload, std::vector<int>& ids) {
      if (payload.isList() && payload.at(1).isInt())
        ids.push_back(static_cast<int>(payload.at(1).asInt()));
    });
    // The target's new list only: a moved card shows its id for having
    // left the public discard pile, which is past when the packet arrives.
    t.emplace("ChangeCardArea", listAt(2));
    return t;
  }();
  return table;
}

// The view a connection of the room has: the seat whose viewers hold it,
// else the seat it watches as an outside observer; none for a stranger.
std::optional<NotifyView> viewOf(const Room& room, int64_t connectionId) {
  for (ServerPlayerBase* seat : room.serverPlayers()) {
    for (const NativeServerPlayer* viewer : seat->_observers)
      if (viewer->getId() == connectionId) return NotifyView{seat, false};
  }
  for (const ObserverEntry& entry : room.observers) {
    if (entry.connectionId != connectionId) continue;
    if (ServerPlayerBase* seat = room.findSeat(entry.watchedId)) return NotifyView{seat, true};
  }
  return std::nullopt;
}

// The audit point of the room's host room.
std::shared_ptr<PacketAuditPoint> auditPointOf(Room& room) {
  auto* host = dynamic_cast<AuditedHostRoom*>(room.room);
  if (!host) throw Error("the room's host cannot audit the packets to its connections");
  return host->packetAudit();
}

// The ids a decoded virtual card map holds as sub-cards.
void subcardsOf(const Value& card, std::vector<int>& ids) {
  const Value subs = card.isMap() ? card.get(6) : Value();
  if (!subs.isList()) return;
  for (const Value& v : subs.asList())
    if (v.isInt()) ids.push_back(static_cast<int>(v.asInt()));
}

}  // namespace

void CardIdAudit::checkMoveCards(const NativeServerPlayer& to, const NotifyView& view,
                                 std::string_view data) {
  // Cards keep their tag content, so each entry's ids are judged with the
  // move they take part in: a card seen from its source stays seen.
  CborTagTable tags;
  tags.set(kCardCborTag, [](uint64_t, const Value& content) { return content; });
  tags.set(kVirtualCardCborTag, [](uint64_t, const Value& content) { return content; });
  CborDecodeOptions options;
  options.tags = &tags;
  const std::optional<Value> payload = decodeCbor(data, options);
  if (!payload || !payload->isList() || !payload->at(0).isList()) {
    failures_.push_back(fmt::format("MoveCards to {}: undecodable payload", to.getId()));
    return;
  }
  for (const Value& m : payload->at(0).asList()) {
    MoveCardsData move;
    auto player = [this](const Value& id) {
      return id.isInt() ? room_.playerById(id.asInt()) : nullptr;
    };
    move.from = player(m.get("from"));
    move.to = player(m.get("to"));
    move.toArea = static_cast<CardArea>(m.get("toArea").intOr(0));
    if (m.get("moveVisible").isBool()) move.moveVisible = m.get("moveVisible").asBool();
    move.specialVisible = m.get("specialVisible").boolOr(false);
    if (m.get("specialName").isText()) move.specialName = m.get("specialName").asText();
    if (m.get("visiblePlayers").isList())
      for (const Value& v : m.get("visiblePlayers").asList())
        if (v.isInt()) move.visiblePlayers.push_back(v.asInt());
    std::vector<std::vector<int>> entryIds;
    if (m.get("moveInfo").isList()) {
      for (const Value& e : m.get("moveInfo").asList()) {
        MoveInfo info{.cardId = static_cast<int>(e.get("cardId").intOr(-1)),
                      .fromArea = static_cast<CardArea>(e.get("fromArea").intOr(0))};
        if (e.get("fromSpecialName").isText())
          info.fromSpecialName = e.get("fromSpecialName").asText();
        std::vector<int> ids{info.cardId};
        subcardsOf(e.get("beforeCard"), ids);
        subcardsOf(e.get("virtualEquip"), ids);
        move.moveInfo.push_back(std::move(info));
        entryIds.push_back(std::move(ids));
      }
    }
    for (size_t i = 0; i < entryIds.size(); ++i) {
      for (int id : entryIds[i]) {
        if (id <= 0 || disclosed_.count({to.getId(), id})) continue;
        // A card that is not the entry's own is judged at its place.
        const bool seen = id == move.moveInfo[i].cardId ? room_.visibleTo(view, id, &move)
                                                        : room_.visibleTo(view, id);
        if (!seen) failures_.push_back(fmt::format("MoveCards to {}: card {}", to.getId(), id));
      }
    }
  }
}

CardIdAudit::CardIdAudit(Room& room) : room_(room), scope_(auditPointOf(room), *this) {}

CardIdAudit::~CardIdAudit() = default;

void CardIdAudit::disclose(int64_t connectionId, int cardId) {
  disclosed_.emplace(connectionId, cardId);
}

void CardIdAudit::addIdFields(std::string_view command, IdFields fields) {
  idFieldTable().insert_or_assign(std::string(command), std::move(fields));
}

void CardIdAudit::onNotify(const NativeServerPlayer& to, std::string_view command,
                           std::string_view data) {
  ++packets_;
  std::vector<int> ids;
  CborTagTable tags;
  tags.set(kCardCborTag, [&ids](uint64_t, const Value& content) {
    if (content.isInt()) ids.push_back(static_cast<int>(content.asInt()));
    return Value();
  });
  tags.set(kVirtualCardCborTag, [&ids](uint64_t, const Value& content) {
    if (!content.isMap()) return Value();
    const Value subs = content.get(6);
    if (subs.isList()) {
      for (const Value& v : subs.asList())
        if (v.isInt()) ids.push_back(static_cast<int>(v.asInt()));
    }
    return Value();
  });
  CborDecodeOptions options;
  options.tags = &tags;
  const std::optional<Value> payload = decodeCbor(data, options);
  if (!payload) {
    failures_.push_back(fmt::format("{} to {}: undecodable payload", command, to.getId()));
    return;
  }
  auto fields = idFieldTable().find(command);
  if (fields != idFieldTable().end()) fields->second(*payload, ids);

  // A use or a play is announced just before its cards go onto the table in
  // front of everybody: its log names them while they still lie in a hand.
  if (command == "GameLog" && announcesCardsOnTheTable(*payload)) return;

  const std::optional<NotifyView> view = viewOf(room_, to.getId());
  if (command == "MoveCards") {
    checkMoveCards(to, view.value_or(NotifyView{}), data);
    return;
  }
  for (int id : ids) {
    // -1 is a hidden card; 0 and printed cards (-2 …) tell nothing.
    if (id <= 0) continue;
    if (disclosed_.count({to.getId(), id})) continue;
    const bool seen = view ? room_.visibleTo(*view, id) : room_.visibleTo(NotifyView{}, id);
    if (!seen) failures_.push_back(fmt::format("{} to {}: card {}", command, to.getId(), id));
  }
}

}  // namespace qd
