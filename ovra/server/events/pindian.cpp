// The pindian executor's text form and steps: the cards given in advance
// or asked for, their display, the results and the clean-up.
#include "ovra/server/events/pindian.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// The request and the replay of its reply must name the same command, so both take it from here.
constexpr std::string_view kAskCommand = "AskForUseActiveSkill";

Value cardArg(const Card* card) { return Value::ref(const_cast<Card*>(card)); }

// The first sub-card of a reply's card; none when the reply has none.
std::optional<int> firstSubcard(const Value& reply) {
  // The id must be an integer from 1 to INT32_MAX, so the cast cannot overflow; an id of 0 counts
  // as no card.
  const Value& id = reply.get("card").get("subcards").at(0);
  if (!id.isInt() || id.asInt() < 1 || id.asInt() > INT32_MAX) return std::nullopt;
  return static_cast<int>(id.asInt());
}

}  // namespace

PindianExecutor::PindianExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass),
      zones_(rulesetPartsOf(logic).zones),
      actions_(rulesetPartsOf(logic).actions),
      sender_(rulesetPartsOf(logic).record) {}

std::string PindianExecutor::toString() const {
  // data() fills itself on first asking; the text form only reads it.
  auto* self = const_cast<PindianExecutor*>(this);
  const PindianData* d = recordOf<PindianData>(self->data());
  if (!d) return fmt::format("<Pindian #{}>", id());
  std::string tos;
  for (const Player* to : d->tos) {
    if (!tos.empty()) tos += ", ";
    tos += to ? to->toString() : "nil";
  }
  return fmt::format("<Pindian {}: {} => [{}] #{}>", d->reason,
                     d->from ? d->from->toString() : "nil", tos, id());
}

Value PindianExecutor::main() {
  PindianData& d = record();
  const Value shared = Value::ref(&d);
  // Gives each target a result entry without touching one that already holds a card, so cards
  // given in advance survive. The trigger below runs before the cards are collected, so its hooks
  // can still supply one.
  for (Player* to : d.tos) d.results.try_emplace(to);
  actions_.flow().trigger(StartPindian(), d.from, shared);
  if (!d.reason.empty())
    actions_.media().sendLog(
        {.type = "#StartPindianReason", .from = d.from->id(), .arg = Value(d.reason)});

  // Moves in the order collected: cards given in advance, then chosen ones,
  // each id once.
  std::vector<CardsMoveInfo> moves;
  // Each move holds exactly one id, so comparing the front is enough. If two participants' cards
  // both resolve to id 12, only the first adds a move.
  auto addMove = [&](int id, Player* from) {
    for (const CardsMoveInfo& m : moves)
      if (m.ids.front() == id) return;
    moves.push_back({.ids = {id},
                     .from = from,
                     .toArea = CardArea::Processing,
                     .moveReason = ReasonPindian,
                     .skillName = d.reason,
                     .moveVisible = true});
  };
  std::vector<Player*> asked;
  // The card parameter refers to the record's own field, so the copy replaces the given card there
  // and later steps compare the copy. A card already in processing is not moved again.
  auto collect = [&](Player& who, const Card*& card) {
    if (card) {
      card = makePindianCopy(d, *card);
      std::optional<int> id = card->getEffectiveId();
      if (id && zones_.cards().getCardArea(*id) != CardArea::Processing)
        addMove(*id, zones_.cards().getCardOwner(*id));
    } else if (!who.getCardIds(PlayerCardArea::Hand).empty()) {
      asked.push_back(&who);
    } else {
      // Thrown before any request goes out: a participant has neither a given card nor a hand to
      // choose from.
      throw Error(fmt::format("{} takes part in a pindian without a card", who.toString()));
    }
  };
  collect(*d.from, d.fromCard);
  for (Player* to : d.tos) collect(*to, d.results[to].toCard);

  if (!asked.empty()) {
    std::vector<ServerPlayerBase*> seats;
    for (Player* p : asked) seats.push_back(sender_.toSeat(p));
    Request request(seats, std::string(kAskCommand));
    request.focus_text = "AskForPindian";
    for (Player* p : asked) {
      ServerPlayerBase& seat = *sender_.toSeat(p);
      // Options listed for the player replace the default set as a whole, they are not merged with
      // it. The default asks for exactly one card, without equipment.
      auto listed = d.expandCards.find(p);
      const Value extra = listed != d.expandCards.end() ? listed->second
                                                        : Value::map({{"num", 1},
                                                                      {"min_num", 1},
                                                                      {"include_equip", false},
                                                                      {"pattern", "."},
                                                                      {"reason", d.reason}});
      const Value payload =
          Value::list({"choose_cards_skill", "#askForPindian:::" + d.reason, false, extra});
      // The front of the hand exists, because only players with cards in hand were put on the
      // asked list.
      const Value& given = extra.get("defaultReply");
      const int fallback = given.isInt() ? static_cast<int>(given.asInt())
                                         : p->getCardIds(PlayerCardArea::Hand).front();
      request.setData(seat, payload);
      // The default has the same shape as a real reply, so firstSubcard reads both in the same
      // way.
      request.setDefaultReply(
          seat, Value::map({{"card", Value::map({{"subcards", Value::list({fallback})}})}}));
      // A reply counts only when a fresh handler of the request builds it.
      request.setValidator(seat, [this, p, payload](const Value& reply) {
        // The player and the payload are captured by value, since the validator can run after this
        // pass of the loop has ended.
        return replayRefusal(zones_, *p, kAskCommand, payload, reply);
      });
    }
    request.ask();
    for (Player* p : asked) {
      const Value& fallbackReply = request.default_reply[p->id()];
      std::optional<int> id = firstSubcard(request.getResult(*sender_.toSeat(p)));
      // A reply without a usable id, or with one the room has no card for, falls back to the
      // default; if that fails as well, the pindian stops with an error.
      if (!id || !zones_.cards().realCard(*id)) id = firstSubcard(fallbackReply);
      if (!id || !zones_.cards().realCard(*id)) throw Error("a pindian card request gave no card");
      const Card* card = makePindianCopy(d, *zones_.cards().realCard(*id));
      if (p == d.from) {
        d.fromCard = card;
      } else {
        d.results[p].toCard = card;
      }
      // The asked player is the source here, while a card given in advance takes its owner from
      // the room.
      addMove(*id, p);
    }
  }

  actions_.flow().trigger(PindianCardsDisplaying(), nullptr, shared);
  // The result is dropped on purpose: the pindian goes on with the recorded cards even if the move
  // broke or moved nothing.
  if (!moves.empty()) (void)actions_.moves().moveCards(std::move(moves));

  actions_.media().sendLog(
      {.type = "#ShowPindianCard", .from = d.from->id(), .arg = cardArg(d.fromCard)});
  for (Player* to : d.tos)
    actions_.media().sendLog(
        {.type = "#ShowPindianCard", .from = to->id(), .arg = cardArg(d.results[to].toCard)});
  // Ties a note with the owner's id to the shown card; a card without an effective id gets none.
  auto footnote = [this](const Card* card, const Player& owner) {
    std::optional<int> id = card ? card->getEffectiveId() : std::nullopt;
    if (id)
      notifyCardFootnote(sender_, *id,
                         Value::map({{"type", "##PindianCard"}, {"from", owner.id()}}));
  };
  footnote(d.fromCard, *d.from);
  for (Player* to : d.tos) footnote(d.results[to].toCard, *to);

  actions_.flow().trigger(PindianCardsDisplayed(), nullptr, shared);

  for (Player* to : d.tos) {
    PindianResult& result = d.results[to];
    // A target with a card missing on either side gets no log line and no result trigger.
    if (!d.fromCard || !result.toCard) continue;
    // Only a strictly higher number wins. 9 against 7 makes the initiator the winner and 7 against
    // 9 the target; 7 against 7 sets nobody.
    if (d.fromCard->number > result.toCard->number) {
      result.winner = d.from;
    } else if (d.fromCard->number < result.toCard->number) {
      result.winner = to;
    }
    // The line is told from the initiator's side, so a tie is logged as "pindiannotwin" just like
    // a loss.
    actions_.media().sendLog(
        {.type = "#ShowPindianResult",
         .from = d.from->id(),
         .to = {to->id()},
         .arg = Value(result.winner == d.from ? "pindianwin" : "pindiannotwin")});
    auto single = makeRecord<SinglePindianData>(SinglePindianDataSpec{.from = d.from,
                                                                      .to = to,
                                                                      .fromCard = d.fromCard,
                                                                      .toCard = result.toCard,
                                                                      .reason = d.reason,
                                                                      .winner = result.winner});
    actions_.flow().trigger(PindianResultConfirmed(), nullptr, recordValue(single));
  }

  // A break asked for by a hook of the last trigger becomes a break of the pindian event itself.
  if (actions_.flow().trigger(PindianFinished(), d.from, shared).broken) logic().breakEvent();
  return {};
}

void PindianExecutor::clear() {
  PindianData& d = record();
  std::vector<int> ids;
  auto add = [&](const Card* card) {
    std::optional<int> id = card ? card->getEffectiveId() : std::nullopt;
    // Only cards still in processing are taken, so one that a hook has moved elsewhere stays
    // there. An id shared by two participants is listed once.
    if (id && zones_.cards().getCardArea(*id) == CardArea::Processing &&
        std::find(ids.begin(), ids.end(), *id) == ids.end())
      ids.push_back(*id);
  };
  add(d.fromCard);
  for (Player* to : d.tos) {
    // Looked up without adding an entry, since main may have ended before the results were filled.
    auto it = d.results.find(to);
    if (it != d.results.end()) add(it->second.toCard);
  }
  if (!ids.empty()) actions_.moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = ReasonPindian});
}

}  // namespace qd
