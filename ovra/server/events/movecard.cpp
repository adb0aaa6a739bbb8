// The card-move executor: the building of a batch from the callers' moves,
// its text form, and its main step (staleness, destruction, placing,
// virtual equipment, marks, sight, trackers, equipment skills, filters).
#include "ovra/server/events/movecard.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_types.h"
#include "ovra/core/engine.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// The enumerator's number is the index into the names, so the order of the table is fixed and a
// new area needs its name at its own position. A number past the end gives "Unknown" too; a
// negative one turns into a huge index and ends there as well.
std::string_view areaText(CardArea area) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "Unknown",    "PlayerHand", "PlayerEquip", "PlayerJudge", "PlayerSpecial",
      "Processing", "DrawPile",   "DiscardPile", "Void"};
  const auto i = static_cast<size_t>(area);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

// A move may lack a source or a target player, as one from the draw pile to the discard pile does,
// so null has a text of its own.
std::string playerText(const Player* player) { return player ? player->toString() : "nil"; }

// Decides the owner handed to the card filter after a move: the target player for these four
// areas, nobody for the piles, processing and the void.
bool isPlayerArea(CardArea area) {
  return area == CardArea::PlayerHand || area == CardArea::PlayerEquip ||
         area == CardArea::PlayerJudge || area == CardArea::PlayerSpecial;
}

// The fields a move must hold, checked when the batch is built and again
// after qd.BeforeCardsMove, whose hooks may change them. The reason is an
// enumerator, so it is always a number.
void checkMoveFields(CardArea toArea, const std::optional<std::string>& specialName) {
  // The bounds leave out 0, which areaText calls "Unknown", so a move without a real target area
  // does not pass. A special pile is told apart by its name only, hence the second check.
  const int area = static_cast<int>(toArea);
  QD_CHECK(area >= 1 && area <= 8);
  if (toArea == CardArea::PlayerSpecial) QD_CHECK(specialName.has_value());
}

// The executor takes a mark away by writing 0, so 0 has to count as unset here.
bool nonZero(const Value& mark) { return mark.truthy() && mark != Value(0); }

// The value must be a list, which the caller tests first; entries that are not integers are passed
// over.
bool listHolds(const Value& list, CardArea area) {
  for (const Value& v : list.asList())
    if (v.isInt() && v.asInt() == static_cast<int64_t>(area)) return true;
  return false;
}

// Whether the card's destruction marks send it to the void instead.
bool destroyedBy(const Card& printed, CardArea fromArea, CardArea toArea) {
  // The discard mark looks at the target only, so the card may come from anywhere.
  if (toArea == CardArea::DiscardPile && nonZero(printed.getMark(MarkEnum::DestructIntoDiscard)))
    return true;
  // This mark looks at the source only: moving from one player's equipment area to another's
  // destroys the card too.
  if (fromArea == CardArea::PlayerEquip && nonZero(printed.getMark(MarkEnum::DestructOutMyEquip)))
    return true;
  // Equipment and processing count as one place for the third mark. Processing to PlayerEquip
  // keeps the card, Processing to DrawPile destroys it; the judge area lies outside.
  const auto board = [](CardArea a) {
    return a == CardArea::PlayerEquip || a == CardArea::Processing;
  };
  return board(fromArea) && !board(toArea) && nonZero(printed.getMark(MarkEnum::DestructOutEquip));
}

}  // namespace

// Gives the first virtual card that has the id among its sub-cards. The handle shares ownership,
// so the card lives on when the executor takes it off its old owner and hands it to the next.
std::shared_ptr<Card> virtualRecordOf(const Player& player, int id) {
  for (const std::shared_ptr<Card>& card : player.virtual_equips())
    if (std::find(card->subcards.begin(), card->subcards.end(), id) != card->subcards.end())
      return card;
  return nullptr;
}

// ---- building a batch ----

std::optional<bool> runCardsMoves(GameLogic& logic, const AbstractRoom& zones,
                                  std::vector<CardsMoveInfo> args) {
  const Engine& e = rulesetEngine();
  auto batch = makeRecord<CardsMoveBatch>(logic.recordPool(), CardsMoveBatchSpec{});
  std::vector<MoveCardsData>& moves = batch->moves;
  for (CardsMoveInfo& arg : args) {
    // A move without cards adds nothing to the batch; if all are like that, the batch stays empty
    // and no event is made.
    if (arg.ids.empty()) continue;
    checkMoveFields(arg.toArea, arg.specialName);
    // The argument becomes the move record itself: its cards go into
    // moveInfo, one record each, and the per-card virtual cards with them.
    const std::vector<int> ids = std::move(arg.ids);
    // A moved-from vector has no promised content, so it is cleared before the argument is kept as
    // a move record.
    arg.ids.clear();
    const std::shared_ptr<Card> virtualEquip = std::move(arg.virtualEquip);
    arg.virtualEquip.reset();
    // Takes the cards whose target is sealed. It keeps the source player, but has no target player
    // and a reason of its own in place of the caller's.
    MoveCardsData sealed{.from = arg.from,
                         .toArea = CardArea::DiscardPile,
                         .moveReason = ReasonPutIntoDiscardPile,
                         .moveVisible = true};
    arg.moveInfo.clear();
    arg.moveInfo.reserve(ids.size());
    for (int id : ids) {
      // The source area is read from the room, not taken from the caller. The executor compares it
      // with the room again later to find cards that have moved in the meantime.
      MoveInfo info{.cardId = id, .fromArea = zones.cards().getCardArea(id)};
      if (arg.from)
        if (auto pile = arg.from->getPileNameOfId(id)) info.fromSpecialName = std::string(*pile);
      // The card as it counts now: its owner's virtual record, else its
      // filtered face; the snapshot keeps that face and those marks.
      const Player* owner = zones.cards().getCardOwner(id);
      const Card* record = owner ? owner->getVirtualEquip(id) : nullptr;
      const Card* seen = e.getCardById(id);
      const Card* before = record ? record : seen;
      if (before) {
        // A virtual record's own marks win over those the room holds for the id; the pointer stays
        // null when there are neither.
        const ValueMap* marks = nullptr;
        if (record) {
          marks = &record->marks();
        } else if (auto it = zones.cards().card_marks().find(id);
                   it != zones.cards().card_marks().end()) {
          marks = &it->second;
        }
        // A plain face shares the room's copy; a card with marks, or one
        // leaving an equipment area (whose uninstall hook is handed the
        // snapshot), gets a copy of its own.
        if ((marks && !marks->empty()) || info.fromArea == CardArea::PlayerEquip) {
          std::shared_ptr<Card> copy = e.cloneCard(before->name, before->suit, before->number);
          // The clone is made from name, suit and number alone, so the marks are copied over by
          // hand.
          if (marks)
            for (const auto& [name, value] : *marks) copy->setMark(name.toString(), value);
          info.beforeCard = std::move(copy);
        } else {
          info.beforeCard =
              zones.cards().faceSnapshot(id, before->name, before->suit, before->number);
        }
      }
      const Card* printed = e.getCardById(id, true);
      const bool toBoard =
          arg.toArea == CardArea::PlayerJudge || arg.toArea == CardArea::PlayerEquip;
      // A virtual card given by the caller comes first and is shared by all cards of the move;
      // next comes the one the card already stands for.
      if (virtualEquip) {
        info.virtualEquip = virtualEquip;
      } else if (toBoard && info.fromArea == arg.toArea && arg.to && arg.from) {
        // A virtual card moved between areas of one kind stays itself.
        info.virtualEquip = virtualRecordOf(*arg.from, id);
      }
      // Otherwise a card whose current name differs from its printed one gets a virtual card with
      // that face and the id as its sub-card. A change of suit or number alone makes none.
      if (!info.virtualEquip && before && printed && printed->name != before->name)
        info.virtualEquip = e.cloneCard(before->name, before->suit, before->number, std::nullopt,
                                        Value::list({id}));
      // Decided card by card. With ids 5, 6 and 7 bound for PlayerEquip and no slot open for the
      // type of 6, the move keeps 5 and 7 while 6 goes to the discard pile. A sealed hand or judge
      // area turns away the whole move.
      bool redirect = false;
      if (arg.to) {
        const Card* going = virtualEquip ? virtualEquip.get() : seen;
        if (arg.toArea == CardArea::PlayerEquip) {
          redirect = going && going->type == CardType::TypeEquip &&
                     arg.to->getAvailableEquipSlots(going->sub_type).empty();
        } else if (arg.toArea == CardArea::PlayerJudge) {
          redirect = arg.to->isJudgeAreaSealed();
        } else if (arg.toArea == CardArea::PlayerHand) {
          redirect = arg.to->isHandAreaSealed();
        }
      }
      (redirect ? sealed.moveInfo : arg.moveInfo).push_back(std::move(info));
    }
    // The kept cards go in ahead of the redirected ones, and a part without cards is left out.
    if (!arg.moveInfo.empty()) moves.push_back(std::move(arg));
    if (!sealed.moveInfo.empty()) moves.push_back(std::move(sealed));
  }
  if (moves.empty()) return false;
  return actionTruth(runAction(logic, executor::MoveCards(), batch));
}

// ---- the executor ----

MoveCardsExecutor::MoveCardsExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass),
      zones_(rulesetPartsOf(logic).zones),
      actions_(rulesetPartsOf(logic).actions),
      notifier_(rulesetPartsOf(logic).moveNotifier) {}

std::string MoveCardsExecutor::toString() const {
  std::string out = "<MoveCards ";
  // data() fills itself on first asking; the text form only reads it.
  auto* self = const_cast<MoveCardsExecutor*>(this);
  if (const CardsMoveBatch* batch = recordOf<CardsMoveBatch>(self->data())) {
    for (const MoveCardsData& move : batch->moves) {
      size_t i = 0;
      // Each pass takes one run of neighbours with the same source area, at least one card, so the
      // loop ends. Sources hand, hand, equip print two groups; hand, equip, hand print three.
      while (i < move.moveInfo.size()) {
        const CardArea from = move.moveInfo[i].fromArea;
        std::string cards;
        for (; i < move.moveInfo.size() && move.moveInfo[i].fromArea == from; ++i) {
          const int id = move.moveInfo[i].cardId;
          // The printed face is asked for, so filters do not change the dump; an unknown id is
          // shown as its number.
          const Card* card = rulesetEngine().getCardById(id, true);
          if (!cards.empty()) cards += ", ";
          cards += card ? card->toString() : std::to_string(id);
        }
        out += fmt::format("[{}]: {} of {} => {} of {}", cards, areaText(from),
                           playerText(move.from), areaText(move.toArea), playerText(move.to));
      }
    }
  }
  return out + fmt::format(" #{}>", id());
}

Value MoveCardsExecutor::main() {
  const Engine& e = rulesetEngine();
  // The hooks may change the batch or move cards themselves, so the staleness and destruction
  // tests have to come after this.
  actions_.flow().trigger(BeforeCardsMove(), nullptr, data());
  std::vector<MoveCardsData>& moves = batch().moves;

  // Stale and destroyed cards.
  std::vector<MoveCardsData> voids;
  for (MoveCardsData& move : moves) {
    std::vector<MoveInfo> destroyed;
    // Surviving entries slide forward in place. Of four entries with the second stale and the
    // third destroyed, the fourth moves to slot 1, kept ends at 2 and the resize cuts the rest.
    size_t kept = 0;
    for (size_t i = 0; i < move.moveInfo.size(); ++i) {
      MoveInfo& info = move.moveInfo[i];
      const int id = info.cardId;
      // Both area and owner must still match. A card that fails is dropped without a log line.
      if (zones_.cards().getCardArea(id) != info.fromArea ||
          zones_.cards().getCardOwner(id) != move.from)
        continue;
      Card* printed = zones_.cards().realCard(id);
      // A move that already leads to the void is not tested, so it keeps its own record and its
      // marks stay.
      if (move.toArea != CardArea::Void && printed &&
          destroyedBy(*printed, info.fromArea, move.toArea)) {
        // All three marks go, whichever one matched, so an old mark cannot destroy the card again
        // should it come back from the void.
        for (std::string_view mark : {MarkEnum::DestructIntoDiscard, MarkEnum::DestructOutMyEquip,
                                      MarkEnum::DestructOutEquip})
          actions_.board().setCardMark(*printed, mark, Value(0));
        destroyed.push_back(std::move(info));
        continue;
      }
      // The test avoids moving an entry onto itself, which could empty its strings and handles.
      if (kept != i) move.moveInfo[kept] = std::move(info);
      ++kept;
    }
    move.moveInfo.resize(kept);
    if (destroyed.empty()) continue;
    LogMessage log{.type = "#DestructCards"};
    for (const MoveInfo& info : destroyed) log.card.push_back(info.cardId);
    actions_.media().sendLog(log);
    voids.push_back(MoveCardsData{.moveInfo = std::move(destroyed),
                                  .from = move.from,
                                  .toArea = CardArea::Void,
                                  .moveReason = move.moveReason,
                                  .proposer = move.proposer,
                                  .skillName = move.skillName,
                                  .moveVisible = true});
  }
  // Added only after the loop, since growing the vector during it would invalidate its references.
  // Destroyed cards are thus placed after all the others.
  for (MoveCardsData& v : voids) moves.push_back(std::move(v));
  std::erase_if(moves, [](const MoveCardsData& m) { return m.moveInfo.empty(); });
  if (moves.empty()) {
    // With nothing left, no view is told of a move and AfterCardsMove does not fire.
    logic().breakEvent();
    return Value();
  }

  // Who saw the marked cards before they move, for the catch-up below.
  notifier_.noteMarkedSight(moves);

  // Apply, move by move.
  std::vector<std::pair<std::shared_ptr<Card>, Player*>> uninstalls, installs;
  std::vector<std::pair<int, Player*>> refilter;
  for (MoveCardsData& move : moves) {
    checkMoveFields(move.toArea, move.specialName);
    for (MoveInfo& info : move.moveInfo) {
      const int id = info.cardId;
      // Read before the card is placed. It can differ from info.fromArea when one batch moves a
      // card twice, as every staleness test ran before the first placing.
      const CardArea realFrom = zones_.cards().getCardArea(id);
      zones_.cards().applyMoveInfo(move, info);
      // The old owner lets go of the virtual card before the target takes it further down; the
      // other way round, a move within one player's areas would lose it.
      if (move.from && move.from->getVirtualEquip(id)) move.from->removeVirtualEquip(id);
      if (realFrom == CardArea::PlayerEquip && move.from && info.beforeCard &&
          info.beforeCard->type == CardType::TypeEquip)
        // Its own copy (see the batch builder), so the hook may be given it.
        uninstalls.emplace_back(std::const_pointer_cast<Card>(info.beforeCard), move.from);
      // Marks shared by every version of the card: the temporary ones that
      // end with this move, then the move's own.
      Card* card = zones_.cards().realCard(id);
      if (card) {
        if (auto it = zones_.cards().card_marks().find(id);
            it != zones_.cards().card_marks().end() && !it->second.empty()) {
          for (const std::string& name : card->getMarkNames()) {
            bool clear = false;
            // Leaving a hand is enough to clear these, even when the card goes to another hand.
            if (name.find("-inhand") != std::string::npos) {
              clear = realFrom == CardArea::PlayerHand && move.from;
            } else if (name.find("-inarea") != std::string::npos) {
              // Such a mark lists the areas it lives in. With PlayerEquip and Processing listed,
              // going from one to the other keeps it and going on to DiscardPile clears it.
              const Value areas = card->getMark(name);
              clear =
                  areas.isList() && listHolds(areas, realFrom) && !listHolds(areas, move.toArea);
            }
            if (clear) actions_.board().setCardMark(*card, name, Value(0));
          }
        }
        // The move's own marks are set after the clearing, so an "-inhand" mark given by this move
        // survives it. Plain text sets that mark to 1.
        if (move.moveMark.isText()) {
          actions_.board().setCardMark(*card, move.moveMark.asText(), Value(1));
        } else if (move.moveMark.isList()) {
          const ValueList& pairs = move.moveMark.asList();
          // The list alternates names and values: "a", 2, "b" sets a to 2 and ignores the b that
          // has no value.
          for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i].isText())
              actions_.board().setCardMark(*card, pairs[i].asText(), pairs[i + 1]);
        }
      }
      refilter.emplace_back(id, isPlayerArea(move.toArea) ? move.to : nullptr);
      const Card* seen = e.getCardById(id);
      const Card* printed = e.getCardById(id, true);
      if (!info.virtualEquip && seen && printed && seen->type == CardType::TypeEquip &&
          printed->type != CardType::TypeEquip)
        info.virtualEquip =
            e.cloneCard(seen->name, std::nullopt, std::nullopt, std::nullopt, Value::list({id}));
      // Only the first sub-card stands for the virtual card. With sub-cards 5 and 6 moved
      // together, 5 places it and 6 does not add it again.
      const bool standsFor = info.virtualEquip && !info.virtualEquip->subcards.empty() &&
                             info.virtualEquip->subcards.front() == id;
      const bool toBoard =
          move.toArea == CardArea::PlayerEquip || move.toArea == CardArea::PlayerJudge;
      if (standsFor && toBoard && move.to) move.to->addVirtualEquip(info.virtualEquip);
      // A dead target may still receive the card, but gets no install hook.
      if (move.toArea == CardArea::PlayerEquip && move.to && !move.to->dead()) {
        std::shared_ptr<Card> equip;
        if (standsFor) {
          equip = info.virtualEquip;
        } else if (auto f = zones_.filtered_cards.find(id); f != zones_.filtered_cards.end()) {
          equip = f->second;
        } else if (card) {
          // The engine's card lives as long as the engine: no ownership.
          equip = std::shared_ptr<Card>(std::shared_ptr<Card>(), card);
        }
        if (equip && equip->type == CardType::TypeEquip) installs.emplace_back(equip, move.to);
      }
    }
  }

  notifier_.judgeSight(moves);
  notifier_.send({}, moves, id());
  // A view that sees a marked card for the first time learns its marks.
  notifier_.sendLearnedMarks();

  // Every seat's tracker, dead ones too, from its own row.
  const auto seats = zones_.cardPlayers();
  // Row 2 * s belongs to the seat at index s, so the third seat reads row 4. The rows are filled
  // by judgeSight, which must have run.
  for (size_t s = 0; s < seats.size(); ++s)
    seats[s]->knownCards().applyMoveDatas(moves, notifier_.row(2 * s));

  // All uninstall hooks run before the first install hook, so equipment passing between players in
  // one batch leaves the old one first.
  for (auto& [card, player] : uninstalls)
    if (auto* equip = dynamic_cast<EquipCard*>(card.get())) equip->onUninstall(actions_, *player);
  for (auto& [card, player] : installs)
    if (auto* equip = dynamic_cast<EquipCard*>(card.get())) equip->onInstall(actions_, *player);
  // Filters run last, with the equipment hooks already done. For an id moved twice, the later
  // owner is applied last.
  for (const auto& [id, owner] : refilter) e.filterCard(id, owner);

  actions_.flow().trigger(AfterCardsMove(), nullptr, data());
  return true;
}

}  // namespace qd
