// Room: card moves. Building a batch from the callers' moves, the move
// executor's main step (staleness, destruction, placing, virtual equipment,
// marks, sight, trackers, equipment skills, filters) and the "MoveCards"
// notification masked per view.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "ovra/core/card_types.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

bool isPlayerArea(CardArea area) {
  return area == CardArea::PlayerHand || area == CardArea::PlayerEquip ||
         area == CardArea::PlayerJudge || area == CardArea::PlayerSpecial;
}

// The fields a move must hold, checked when the batch is built and again
// after qd.BeforeCardsMove, whose hooks may change them. The reason is an
// enumerator, so it is always a number.
void checkMoveFields(CardArea toArea, const std::optional<std::string>& specialName) {
  const int area = static_cast<int>(toArea);
  QD_CHECK(area >= 1 && area <= 8);
  if (toArea == CardArea::PlayerSpecial) QD_CHECK(specialName.has_value());
}

bool nonZero(const Value& mark) { return mark.truthy() && mark != Value(0); }

bool listHolds(const Value& list, CardArea area) {
  for (const Value& v : list.asList())
    if (v.isInt() && v.asInt() == static_cast<int64_t>(area)) return true;
  return false;
}

Value cardValue(const std::shared_ptr<Card>& card) {
  return Value(std::static_pointer_cast<Object>(card));
}

// Streams [moves, event id]: each move's fields as set; each card as it is,
// or, where `seen` says the view may not see it, as -1 with its source only.
// An empty `seen` shows every card. Written straight, so a payload costs no
// value per card.
std::string moveCardsPayload(std::span<const MoveCardsData> moves, std::span<const uint8_t> seen,
                             int64_t eventId) {
  constexpr uint8_t kArray = 4, kMap = 5;
  std::string out;
  size_t cards = 0;
  for (const MoveCardsData& move : moves) cards += move.moveInfo.size();
  out.reserve(16 + 96 * moves.size() + 48 * cards);
  auto key = [&out](std::string_view name) { appendCborText(out, name); };
  auto integer = [&out](int64_t v) { encodeCbor(Value(v), out); };
  appendCborHead(out, kArray, 2);
  appendCborHead(out, kArray, moves.size());
  size_t k = 0;
  for (const MoveCardsData& move : moves) {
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
      ++k;
      const bool before = visible && info.beforeCard;
      const bool virt = visible && info.virtualEquip;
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
      if (before) {
        key("beforeCard");
        encodeCbor(cardValue(info.beforeCard), out);
      }
      if (virt) {
        key("virtualEquip");
        encodeCbor(cardValue(info.virtualEquip), out);
      }
    }
    if (move.from) {
      key("from");
      integer(move.from->id);
    }
    if (move.to) {
      key("to");
      integer(move.to->id);
    }
    key("toArea");
    integer(static_cast<int>(move.toArea));
    key("moveReason");
    integer(static_cast<int>(move.moveReason));
    if (move.proposer) {
      key("proposer");
      integer(move.proposer->id);
    }
    if (move.skillName) {
      key("skillName");
      appendCborText(out, *move.skillName);
    }
    if (move.specialName) {
      key("specialName");
      appendCborText(out, *move.specialName);
    }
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
  integer(eventId);
  return out;
}

}  // namespace

// ---- building a batch ----

std::shared_ptr<Card> Room::virtualRecordOf(const Player& player, int id) {
  for (const std::shared_ptr<Card>& card : player.virtual_equips())
    if (std::find(card->subcards.begin(), card->subcards.end(), id) != card->subcards.end())
      return card;
  return nullptr;
}

std::optional<bool> Room::moveCards(std::vector<CardsMoveInfo> args) {
  QD_CHECK(logic != nullptr);
  const Engine& e = rulesetEngine();
  auto batch = makeRecord<CardsMoveBatch>(logic->recordPool(), CardsMoveBatchSpec{});
  std::vector<MoveCardsData>& moves = batch->moves;
  for (CardsMoveInfo& arg : args) {
    if (arg.ids.empty()) continue;
    checkMoveFields(arg.toArea, arg.specialName);
    MoveCardsData kept{.from = arg.from,
                       .to = arg.to,
                       .toArea = arg.toArea,
                       .moveReason = arg.moveReason,
                       .proposer = arg.proposer,
                       .skillName = arg.skillName,
                       .specialName = arg.specialName,
                       .drawPilePosition = arg.drawPilePosition,
                       .moveVisible = arg.moveVisible,
                       .specialVisible = arg.specialVisible,
                       .visiblePlayers = arg.visiblePlayers,
                       .moveMark = arg.moveMark,
                       .extra_data = arg.extra_data};
    MoveCardsData sealed{.from = arg.from,
                         .toArea = CardArea::DiscardPile,
                         .moveReason = ReasonPutIntoDiscardPile,
                         .moveVisible = true};
    kept.moveInfo.reserve(arg.ids.size());
    for (int id : arg.ids) {
      MoveInfo info{.cardId = id, .fromArea = getCardArea(id)};
      if (arg.from)
        if (auto pile = arg.from->getPileNameOfId(id)) info.fromSpecialName = std::string(*pile);
      // The card as it counts now: its owner's virtual record, else its
      // filtered face; the snapshot keeps that face and those marks.
      const Player* owner = getCardOwner(id);
      const Card* record = owner ? owner->getVirtualEquip(id) : nullptr;
      const Card* seen = e.getCardById(id);
      const Card* before = record ? record : seen;
      if (before) {
        info.beforeCard = e.cloneCard(before->name, before->suit, before->number);
        const ValueMap* marks = nullptr;
        if (record) {
          marks = &record->marks();
        } else if (auto it = card_marks().find(id); it != card_marks().end()) {
          marks = &it->second;
        }
        if (marks)
          for (const auto& [name, value] : *marks) info.beforeCard->setMark(name.toString(), value);
      }
      const Card* printed = e.getCardById(id, true);
      const bool toBoard =
          arg.toArea == CardArea::PlayerJudge || arg.toArea == CardArea::PlayerEquip;
      if (arg.virtualEquip) {
        info.virtualEquip = arg.virtualEquip;
      } else if (toBoard && info.fromArea == arg.toArea && arg.to && arg.from) {
        // A virtual card moved between areas of one kind stays itself.
        info.virtualEquip = virtualRecordOf(*arg.from, id);
      }
      if (!info.virtualEquip && before && printed && printed->name != before->name)
        info.virtualEquip = e.cloneCard(before->name, before->suit, before->number, std::nullopt,
                                        Value::list({id}));
      bool redirect = false;
      if (arg.to) {
        const Card* going = arg.virtualEquip ? arg.virtualEquip.get() : seen;
        if (arg.toArea == CardArea::PlayerEquip) {
          redirect = going && going->type == CardType::TypeEquip &&
                     arg.to->getAvailableEquipSlots(going->sub_type).empty();
        } else if (arg.toArea == CardArea::PlayerJudge) {
          redirect = arg.to->isJudgeAreaSealed();
        } else if (arg.toArea == CardArea::PlayerHand) {
          redirect = arg.to->isHandAreaSealed();
        }
      }
      (redirect ? sealed : kept).moveInfo.push_back(std::move(info));
    }
    if (!kept.moveInfo.empty()) moves.push_back(std::move(kept));
    if (!sealed.moveInfo.empty()) moves.push_back(std::move(sealed));
  }
  if (moves.empty()) return false;
  return actionTruth(runAction(*logic, executor::MoveCards(), batch));
}

// ---- the executor's main step ----

namespace {

// Whether the card's destruction marks send it to the void instead.
bool destroyedBy(const Card& printed, CardArea fromArea, CardArea toArea) {
  if (toArea == CardArea::DiscardPile && nonZero(printed.getMark(MarkEnum::DestructIntoDiscard)))
    return true;
  if (fromArea == CardArea::PlayerEquip && nonZero(printed.getMark(MarkEnum::DestructOutMyEquip)))
    return true;
  const auto board = [](CardArea a) {
    return a == CardArea::PlayerEquip || a == CardArea::Processing;
  };
  return board(fromArea) && !board(toArea) && nonZero(printed.getMark(MarkEnum::DestructOutEquip));
}

// Which views saw a marked card at its old place, a bit per view.
struct MarkedCard {
  size_t cell;
  int cardId;
  uint32_t sawBefore;
};

}  // namespace

Value Room::runCardsMove(GameEvent& event, CardsMoveBatch& batch) {
  const Engine& e = rulesetEngine();
  trigger(BeforeCardsMove(), nullptr, event.data());
  std::vector<MoveCardsData>& moves = batch.moves;

  // Stale and destroyed cards.
  std::vector<MoveCardsData> voids;
  for (MoveCardsData& move : moves) {
    std::vector<MoveInfo> destroyed;
    size_t kept = 0;
    for (size_t i = 0; i < move.moveInfo.size(); ++i) {
      MoveInfo& info = move.moveInfo[i];
      const int id = info.cardId;
      if (getCardArea(id) != info.fromArea || getCardOwner(id) != move.from) continue;
      Card* printed = realCard(id);
      if (move.toArea != CardArea::Void && printed &&
          destroyedBy(*printed, info.fromArea, move.toArea)) {
        for (std::string_view mark : {MarkEnum::DestructIntoDiscard, MarkEnum::DestructOutMyEquip,
                                      MarkEnum::DestructOutEquip})
          setCardMark(*printed, mark, Value(0));
        destroyed.push_back(std::move(info));
        continue;
      }
      if (kept != i) move.moveInfo[kept] = std::move(info);
      ++kept;
    }
    move.moveInfo.resize(kept);
    if (destroyed.empty()) continue;
    LogMessage log{.type = "#DestructCards"};
    for (const MoveInfo& info : destroyed) log.card.push_back(info.cardId);
    sendLog(log);
    voids.push_back(MoveCardsData{.moveInfo = std::move(destroyed),
                                  .from = move.from,
                                  .toArea = CardArea::Void,
                                  .moveReason = move.moveReason,
                                  .proposer = move.proposer,
                                  .skillName = move.skillName,
                                  .moveVisible = true});
  }
  for (MoveCardsData& v : voids) moves.push_back(std::move(v));
  std::erase_if(moves, [](const MoveCardsData& m) { return m.moveInfo.empty(); });
  if (moves.empty()) {
    logic->breakEvent();
    return Value();
  }

  // Who saw the marked cards before they move, for the catch-up below.
  const auto seats = cardPlayers();
  const bool masked = hostOptions().mask_hidden_cards;
  std::vector<MarkedCard> marked;
  if (masked) {
    size_t cell = 0;
    for (const MoveCardsData& move : moves) {
      for (const MoveInfo& info : move.moveInfo) {
        auto it = card_marks().find(info.cardId);
        if (it != card_marks().end() && !it->second.empty()) {
          uint32_t bits = 0;
          for (size_t s = 0; s < seats.size(); ++s) {
            for (bool observer : {false, true})
              if (visibleTo(NotifyView{serverPlayers()[s], observer}, info.cardId))
                bits |= 1u << (2 * s + (observer ? 1 : 0));
          }
          marked.push_back({cell, info.cardId, bits});
        }
        ++cell;
      }
    }
  }

  // Apply, move by move.
  std::vector<std::pair<std::shared_ptr<Card>, Player*>> uninstalls, installs;
  std::vector<std::pair<int, Player*>> refilter;
  for (MoveCardsData& move : moves) {
    checkMoveFields(move.toArea, move.specialName);
    for (MoveInfo& info : move.moveInfo) {
      const int id = info.cardId;
      const CardArea realFrom = getCardArea(id);
      applyMoveInfo(move, info);
      if (move.from && move.from->getVirtualEquip(id)) move.from->removeVirtualEquip(id);
      if (realFrom == CardArea::PlayerEquip && move.from && info.beforeCard &&
          info.beforeCard->type == CardType::TypeEquip)
        uninstalls.emplace_back(info.beforeCard, move.from);
      // Marks shared by every version of the card: the temporary ones that
      // end with this move, then the move's own.
      Card* card = realCard(id);
      if (card) {
        if (auto it = card_marks().find(id); it != card_marks().end() && !it->second.empty()) {
          for (const std::string& name : card->getMarkNames()) {
            bool clear = false;
            if (name.find("-inhand") != std::string::npos) {
              clear = realFrom == CardArea::PlayerHand && move.from;
            } else if (name.find("-inarea") != std::string::npos) {
              const Value areas = card->getMark(name);
              clear =
                  areas.isList() && listHolds(areas, realFrom) && !listHolds(areas, move.toArea);
            }
            if (clear) setCardMark(*card, name, Value(0));
          }
        }
        if (move.moveMark.isText()) {
          setCardMark(*card, move.moveMark.asText(), Value(1));
        } else if (move.moveMark.isList()) {
          const ValueList& pairs = move.moveMark.asList();
          for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i].isText()) setCardMark(*card, pairs[i].asText(), pairs[i + 1]);
        }
      }
      refilter.emplace_back(id, isPlayerArea(move.toArea) ? move.to : nullptr);
      const Card* seen = e.getCardById(id);
      const Card* printed = e.getCardById(id, true);
      if (!info.virtualEquip && seen && printed && seen->type == CardType::TypeEquip &&
          printed->type != CardType::TypeEquip)
        info.virtualEquip =
            e.cloneCard(seen->name, std::nullopt, std::nullopt, std::nullopt, Value::list({id}));
      const bool standsFor = info.virtualEquip && !info.virtualEquip->subcards.empty() &&
                             info.virtualEquip->subcards.front() == id;
      const bool toBoard =
          move.toArea == CardArea::PlayerEquip || move.toArea == CardArea::PlayerJudge;
      if (standsFor && toBoard && move.to) move.to->addVirtualEquip(info.virtualEquip);
      if (move.toArea == CardArea::PlayerEquip && move.to && !move.to->dead) {
        std::shared_ptr<Card> equip;
        if (standsFor) {
          equip = info.virtualEquip;
        } else if (auto f = filtered_cards.find(id); f != filtered_cards.end()) {
          equip = f->second;
        } else if (card) {
          // The engine's card lives as long as the engine: no ownership.
          equip = std::shared_ptr<Card>(std::shared_ptr<Card>(), card);
        }
        if (equip && equip->type == CardType::TypeEquip) installs.emplace_back(equip, move.to);
      }
    }
  }

  judgeMoveSight(moves);
  sendMoveCards({}, moves, event.id());

  // A view that sees a marked card for the first time learns its marks.
  for (const MarkedCard& m : marked) {
    uint32_t learns = 0;
    for (size_t v = 0; v < 2 * seats.size(); ++v)
      if (moveSight_.row(v)[m.cell] && !(m.sawBefore & (1u << v))) learns |= 1u << v;
    auto it = card_marks().find(m.cardId);
    if (!learns || it == card_marks().end()) continue;
    const ValueMap marks = it->second;
    for (const auto& [name, value] : marks) {
      const Value payload = Value::list({m.cardId, name.toValue(), value});
      NotifyPayloads payloads(
          [this, learns](const NotifyView& view) -> int64_t {
            const auto all = serverPlayers();
            const size_t s =
                static_cast<size_t>(std::find(all.begin(), all.end(), view.seat) - all.begin());
            return (learns >> (2 * s + (view.observer ? 1 : 0))) & 1u;
          },
          [&payload](int64_t key) { return key == 1 ? encodeCbor(payload) : std::string(); });
      doBroadcastNotify("SetCardMark", payloads);
    }
  }

  // Every seat's tracker, dead ones too, from its own row.
  for (size_t s = 0; s < seats.size(); ++s)
    seats[s]->knownCards().applyMoveDatas(moves, moveSight_.row(2 * s));

  for (auto& [card, player] : uninstalls)
    if (auto* equip = dynamic_cast<EquipCard*>(card.get())) equip->onUninstall(*this, *player);
  for (auto& [card, player] : installs)
    if (auto* equip = dynamic_cast<EquipCard*>(card.get())) equip->onInstall(*this, *player);
  for (const auto& [id, owner] : refilter) e.filterCard(id, owner);

  trigger(AfterCardsMove(), nullptr, event.data());
  return true;
}

// ---- sight and the notification ----

void Room::judgeMoveSight(std::span<const MoveCardsData> moves) {
  size_t n = 0;
  for (const MoveCardsData& move : moves) n += move.moveInfo.size();
  const auto seats = cardPlayers();
  const size_t views = 2 * seats.size();
  MoveSight& sight = moveSight_;
  sight.cards = n;
  sight.cells.assign(views * n, 0);
  sight.rowKey.assign(views, 0);
  if (n == 0) return;
  const bool observersAsSeat = getSettings("enableObserverViewCard").truthy();
  auto judge = [&](const Player* viewer, uint8_t* row) {
    size_t k = 0;
    for (const MoveCardsData& move : moves)
      for (const MoveInfo& info : move.moveInfo)
        row[k++] = cardVisibleFor(*this, viewer, info.cardId, &move) ? 1 : 0;
  };
  for (size_t s = 0; s < seats.size(); ++s) {
    uint8_t* own = sight.cells.data() + 2 * s * n;
    uint8_t* watched = own + n;
    judge(seats[s], own);
    // Observers without sight of a seat's cards all share the public row.
    if (observersAsSeat)
      std::copy(own, own + n, watched);
    else if (s == 0)
      judge(nullptr, watched);
    else
      std::copy(sight.cells.data() + n, sight.cells.data() + 2 * n, watched);
  }
  for (size_t v = 0; v < views; ++v) {
    sight.rowKey[v] = static_cast<uint16_t>(v);
    for (size_t u = 0; u < v; ++u) {
      if (std::equal(sight.row(u).begin(), sight.row(u).end(), sight.row(v).begin())) {
        sight.rowKey[v] = sight.rowKey[u];
        break;
      }
    }
  }
}

void Room::sendMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                         int64_t eventId) {
  const bool masked = hostOptions().mask_hidden_cards;
  NotifyPayloads payloads(
      [this, masked](const NotifyView& view) -> int64_t {
        if (!masked) return 0;
        const auto all = serverPlayers();
        const size_t s =
            static_cast<size_t>(std::find(all.begin(), all.end(), view.seat) - all.begin());
        if (s >= all.size()) return -1;
        return moveSight_.rowKey[2 * s + (view.observer ? 1 : 0)];
      },
      [this, masked, moves, eventId](int64_t key) {
        // A view of no seat of this room sees as the public.
        std::vector<uint8_t> none;
        std::span<const uint8_t> row;
        if (masked && key >= 0) row = moveSight_.row(static_cast<size_t>(key));
        if (masked && key < 0) {
          none.assign(moveSight_.cards, 0);
          row = none;
        }
        return moveCardsPayload(moves, row, eventId);
      });
  SeatArray<ServerPlayerBase*> to;
  for (Player* p : players) to.push_back(toSeat(p));
  doBroadcastNotify("MoveCards", payloads, to.span());
  lastMoveCardsEncodings_ = payloads.encodings();
}

void Room::notifyMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                           std::optional<int64_t> eventId) {
  judgeMoveSight(moves);
  sendMoveCards(players, moves, eventId.value_or(0));
}

}  // namespace qd
