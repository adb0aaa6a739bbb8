// Pindians: the pindian executor's steps, the card request and number
// changes.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

constexpr std::string_view kAskCommand = "AskForUseActiveSkill";

Value cardArg(const Card* card) { return Value::ref(const_cast<Card*>(card)); }

// The first sub-card of a reply's card; none when the reply has none.
std::optional<int> firstSubcard(const Value& reply) {
  const Value& id = reply.get("card").get("subcards").at(0);
  if (!id.isInt() || id.asInt() < 1 || id.asInt() > INT32_MAX) return std::nullopt;
  return static_cast<int>(id.asInt());
}

}  // namespace

void Room::pindian(const RecordRef<PindianData>& data) {
  (void)runAction(*logic, executor::Pindian(), data);
}

void Room::runPindian(PindianData& d) {
  const Value record = Value::ref(&d);
  for (Player* to : d.tos) d.results.try_emplace(to);
  trigger(StartPindian(), d.from, record);
  if (!d.reason.empty())
    sendLog({.type = "#StartPindianReason", .from = d.from->id, .arg = Value(d.reason)});

  // Moves in the order collected: cards given in advance, then chosen ones,
  // each id once.
  std::vector<CardsMoveInfo> moves;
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
  auto collect = [&](Player& who, const Card*& card) {
    if (card) {
      card = makePindianCopy(d, *card);
      std::optional<int> id = card->getEffectiveId();
      if (id && getCardArea(*id) != CardArea::Processing) addMove(*id, getCardOwner(*id));
    } else if (!who.getCardIds(PlayerCardArea::Hand).empty()) {
      asked.push_back(&who);
    } else {
      throw Error(fmt::format("{} takes part in a pindian without a card", who.toString()));
    }
  };
  collect(*d.from, d.fromCard);
  for (Player* to : d.tos) collect(*to, d.results[to].toCard);

  if (!asked.empty()) {
    std::vector<ServerPlayerBase*> seats;
    for (Player* p : asked) seats.push_back(toSeat(p));
    Request request(seats, std::string(kAskCommand));
    request.focus_text = "AskForPindian";
    for (Player* p : asked) {
      ServerPlayerBase& seat = *toSeat(p);
      auto listed = d.expandCards.find(p);
      const Value extra = listed != d.expandCards.end() ? listed->second
                                                        : Value::map({{"num", 1},
                                                                      {"min_num", 1},
                                                                      {"include_equip", false},
                                                                      {"pattern", "."},
                                                                      {"reason", d.reason}});
      const Value payload =
          Value::list({"choose_cards_skill", "#askForPindian:::" + d.reason, false, extra});
      const Value& given = extra.get("defaultReply");
      const int fallback = given.isInt() ? static_cast<int>(given.asInt())
                                         : p->getCardIds(PlayerCardArea::Hand).front();
      request.setData(seat, payload);
      request.setDefaultReply(
          seat, Value::map({{"card", Value::map({{"subcards", Value::list({fallback})}})}}));
      // A reply counts only when a fresh handler of the request builds it.
      request.setValidator(seat, [this, p, payload](const Value& reply) {
        return replayRefusal(*this, *p, kAskCommand, payload, reply);
      });
    }
    request.ask();
    for (Player* p : asked) {
      const Value& fallbackReply = request.default_reply[p->id];
      std::optional<int> id = firstSubcard(request.getResult(*toSeat(p)));
      if (!id || !realCard(*id)) id = firstSubcard(fallbackReply);
      if (!id || !realCard(*id)) throw Error("a pindian card request gave no card");
      const Card* card = makePindianCopy(d, *realCard(*id));
      if (p == d.from) {
        d.fromCard = card;
      } else {
        d.results[p].toCard = card;
      }
      addMove(*id, p);
    }
  }

  trigger(PindianCardsDisplaying(), nullptr, record);
  if (!moves.empty()) (void)moveCards(std::move(moves));

  sendLog({.type = "#ShowPindianCard", .from = d.from->id, .arg = cardArg(d.fromCard)});
  for (Player* to : d.tos)
    sendLog({.type = "#ShowPindianCard", .from = to->id, .arg = cardArg(d.results[to].toCard)});
  auto footnote = [this](const Card* card, const Player& owner) {
    std::optional<int> id = card ? card->getEffectiveId() : std::nullopt;
    if (id) sendFootnote({*id}, Value::map({{"type", "##PindianCard"}, {"from", owner.id}}));
  };
  footnote(d.fromCard, *d.from);
  for (Player* to : d.tos) footnote(d.results[to].toCard, *to);

  trigger(PindianCardsDisplayed(), nullptr, record);

  for (Player* to : d.tos) {
    PindianResult& result = d.results[to];
    if (!d.fromCard || !result.toCard) continue;
    if (d.fromCard->number > result.toCard->number) {
      result.winner = d.from;
    } else if (d.fromCard->number < result.toCard->number) {
      result.winner = to;
    }
    sendLog({.type = "#ShowPindianResult",
             .from = d.from->id,
             .to = {to->id},
             .arg = Value(result.winner == d.from ? "pindianwin" : "pindiannotwin")});
    auto single = makeRecord<SinglePindianData>(SinglePindianDataSpec{.from = d.from,
                                                                      .to = to,
                                                                      .fromCard = d.fromCard,
                                                                      .toCard = result.toCard,
                                                                      .reason = d.reason,
                                                                      .winner = result.winner});
    trigger(PindianResultConfirmed(), nullptr, recordValue(single));
  }

  if (trigger(PindianFinished(), d.from, record).broken) logic->breakEvent();
}

void Room::clearPindian(PindianData& d) {
  std::vector<int> ids;
  auto add = [&](const Card* card) {
    std::optional<int> id = card ? card->getEffectiveId() : std::nullopt;
    if (id && getCardArea(*id) == CardArea::Processing &&
        std::find(ids.begin(), ids.end(), *id) == ids.end())
      ids.push_back(*id);
  };
  add(d.fromCard);
  for (Player* to : d.tos) {
    auto it = d.results.find(to);
    if (it != d.results.end()) add(it->second.toCard);
  }
  if (!ids.empty()) moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = ReasonPindian});
}

void Room::changePindianNumber(PindianData& d, Player& player, int number,
                               std::string_view skillName) {
  const Card** slot = nullptr;
  if (&player == d.from) {
    slot = &d.fromCard;
  } else if (auto it = d.results.find(&player); it != d.results.end()) {
    slot = &it->second.toCard;
  }
  Value before = "";
  Value after = "";
  if (slot && *slot) {
    // Numbers change on the record's own copy, never on a real card.
    auto owned = std::find_if(d.copies.begin(), d.copies.end(),
                              [card = *slot](const auto& c) { return c.get() == card; });
    if (owned == d.copies.end()) {
      *slot = makePindianCopy(d, **slot);
      owned = d.copies.end() - 1;
    }
    Card& copy = **owned;
    before = copy.number;
    copy.number = std::clamp(copy.number + number, 1, 13);
    after = copy.number;
  }
  sendLog({.type = "#ChangePindianNumber",
           .to = {player.id},
           .arg = Value(std::string(skillName)),
           .arg2 = before,
           .arg3 = after,
           .toast = true});
}

RecordRef<PindianData> ServerPlayer::pindian(std::vector<Player*> tos, std::string_view reason,
                                             const Card* fromCard) {
  auto data = makeRecord<PindianData>(PindianDataSpec{
      .from = this, .tos = std::move(tos), .fromCard = fromCard, .reason = std::string(reason)});
  serverRoom().pindian(data);
  return data;
}

}  // namespace qd
