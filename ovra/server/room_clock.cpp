// The game clock of the server room: the initial deal with the luck-card
// exchange, rounds, turns, phases and the four phase bodies.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/history_scope.h"
#include "framework/core/move_reason.h"
#include "framework/core/util.h"
#include "framework/host/host_services.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "ovra/core/ask_params.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/setting_bounds.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "ovra/server/use_replies.h"

namespace qd {
namespace {

constexpr std::string_view kGameRule = "game_rule";
constexpr int kInitialHand = 4;
// The round at which the game ends as a draw.
constexpr int64_t kDrawRound = 999;
// A rest of this many rounds or more never counts down.
constexpr int kEndlessRest = 999;
// A play phase whose replies start no game event ends after this many
// replies in all, or this many identical ones in a row.
constexpr int kIdleReplies = 10;
constexpr int kRepeatedReplies = 3;

// A phase the mapper has no name for gives an empty text instead of an error.
std::string phaseName(Phase phase) {
  return std::string(Util::PhaseStrMapper(static_cast<int>(phase)).value_or(""));
}

// An unset flag reads as false, so a phase whose skipped or phase_end was never written counts as
// neither skipped nor ended.
bool flag(const std::optional<bool>& value) { return value.value_or(false); }

// The empty reply (the End button, a time-out or a cancel) ends the play
// phase.
bool isEndReply(const Value& reply) {
  // A map is not an end reply; it goes on to be used as a play.
  return reply.isNil() ||
         (reply.isText() && (reply.asText().empty() || isCancelReply(reply.asText())));
}

}  // namespace

// ---- the initial deal ----

std::vector<int> Room::dealInitialHand(Player& player, int num,
                                       const std::optional<std::vector<int>>& pool) {
  std::vector<int> picked;
  if (pool) {
    // Keeps the pool's ids that still lie in the draw pile, once each: a pool of {5, 5, 9} with 9
    // already in a hand offers {5}.
    std::vector<int> offered;
    for (int id : *pool)
      if (cards().getCardArea(id) == CardArea::DrawPile &&
          std::find(offered.begin(), offered.end(), id) == offered.end())
        offered.push_back(id);
    picked = tableRandomPick(offered, num);
  }
  // A missing or too small pool is filled up from the rest of the pile: with num 4 and one card
  // picked, three more are drawn at random. Ids already picked are left out so that no card is
  // listed twice in the move.
  if (static_cast<int>(picked.size()) < num) {
    std::vector<int> rest;
    for (int id : cards().draw_pile())
      if (std::find(picked.begin(), picked.end(), id) == picked.end()) rest.push_back(id);
    for (int id : tableRandomPick(rest, num - static_cast<int64_t>(picked.size())))
      picked.push_back(id);
  }
  if (picked.empty()) return picked;
  MoveCardsData move{.to = &player, .toArea = CardArea::PlayerHand, .moveReason = ReasonDraw};
  for (int id : picked) move.moveInfo.push_back({.cardId = id, .fromArea = CardArea::DrawPile});
  // Placed before the notice: each view's sight is judged with the cards in
  // the hand.
  for (const MoveInfo& info : move.moveInfo) {
    cards().applyMoveInfo(move, info);
    // Filtering follows the placement of the same card, so the player's filters see it in the
    // hand.
    queries().filterCard(info.cardId, &player);
  }
  notifyMoveCards({}, std::span(&move, 1));
  moves().syncDrawPile();
  return picked;
}

void Room::returnInitialHand(Player& player) {
  // A copy of the ids, since the moves applied below take the cards out of the hand.
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  if (hand.empty()) return;
  MoveCardsData toPile{.from = &player,
                       .toArea = CardArea::DrawPile,
                       .moveReason = ReasonJustMove,
                       .drawPilePosition = -1};
  // Ids above 0 return to the pile, the others go to the void: a hand of {12, -3} puts 12 in the
  // pile and -3 in the void. A printed card thus does not enter the draw pile.
  MoveCardsData toVoid{.from = &player, .toArea = CardArea::Void, .moveReason = ReasonJustMove};
  for (int id : hand)
    (id > 0 ? toPile : toVoid).moveInfo.push_back({.cardId = id, .fromArea = CardArea::PlayerHand});
  std::vector<MoveCardsData> moves;
  for (MoveCardsData* m : {&toPile, &toVoid}) {
    // A hand of one sort leaves the other move empty; it is dropped so that the notice lists moves
    // with cards only.
    if (m->moveInfo.empty()) continue;
    for (const MoveInfo& info : m->moveInfo) {
      cards().applyMoveInfo(*m, info);
      // Outside the hand the card must not keep the filtered form it had there.
      filtered_cards.erase(info.cardId);
    }
    moves.push_back(std::move(*m));
  }
  notifyMoveCards({}, moves);
  // The local vector hides the member function of the same name, hence the explicit this.
  this->moves().syncDrawPile();
}

void Room::runDrawInitial(DrawInitialData& data) {
  std::vector<Player*> who = data.who;
  if (who.empty()) {
    const PlayerList alive = queries().getAlivePlayers();
    who.assign(alive.span().begin(), alive.span().end());
  }
  // Absent counts as no exchange.
  const int64_t luckTime = boundedSetting(*this, "luckTime").value_or(0);
  const bool luck = luckTime > 0 && !flag(data.disable_luck);

  std::vector<RecordRef<DrawInitialData>> records;
  records.reserve(who.size());
  for (Player* p : who) {
    auto record =
        makeRecord<DrawInitialData>(logic->recordPool(), DrawInitialDataSpec{.num = kInitialHand});
    // Runs before the deal so that a hook can change num or fix_ids in the record; both are read
    // afterwards.
    flow().trigger(DrawInitialCards(), p, recordValue(record));
    // Written after the hook, so a value set there is replaced. A player with a negative id gets
    // no exchanges, the others get the setting's number.
    record->luckTime = (p->id() < 0 || flag(data.disable_luck)) ? 0 : static_cast<int>(luckTime);
    if (record->num > 0) record->cards = dealInitialHand(*p, record->num, record->fix_ids);
    // One record per player in the same order: records[i] belongs to who[i], which the loops below
    // rely on.
    records.push_back(std::move(record));
  }

  if (luck) {
    std::vector<ServerPlayerBase*> seats;
    Request::LuckData offer;
    // The request redeals through the same function as the first deal. The adapter converts
    // between its 64-bit ids and the room's int ids, and an absent pool stays absent, so the whole
    // pile is used.
    offer.drawInit = [this](ServerRoomBase&, ServerPlayerBase& seat, int64_t num,
                            const std::optional<std::vector<int64_t>>& fixIds) {
      std::vector<int64_t> dealt;
      Player* p = asPlayer(&seat);
      if (!p) return dealt;
      std::optional<std::vector<int>> pool;
      if (fixIds) pool.emplace(fixIds->begin(), fixIds->end());
      for (int id : dealInitialHand(*p, static_cast<int>(num), pool)) dealt.push_back(id);
      return dealt;
    };
    offer.discardInit = [this](ServerRoomBase&, ServerPlayerBase& seat) {
      if (Player* p = asPlayer(&seat)) returnInitialHand(*p);
    };
    for (size_t i = 0; i < who.size(); ++i) {
      ServerPlayerBase* seat = toSeat(who[i]);
      // A player without a seat is not asked and keeps the first hand.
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
      request.luck_data = std::move(offer);
      request.ask();
      for (size_t i = 0; i < who.size(); ++i) {
        auto it = request.luck_data->entries.find(who[i]->id());
        if (it == request.luck_data->entries.end()) continue;
        // The entry holds the cards after the exchanges. Copying them back makes the records show
        // the final hands to the hooks of AfterDrawInitialCards.
        records[i]->cards.assign(it->second.cards.begin(), it->second.cards.end());
      }
    }
  }

  std::vector<int> pile = cards().draw_pile();
  // Shuffled after the exchanges, so cards put back by returnInitialHand are mixed in again
  // wherever they were placed.
  shuffleTable(pile);
  *cards().liveCardsByArea(CardArea::DrawPile) = pile;
  for (int id : pile) cards().setCardArea(id, CardArea::DrawPile);
  moves().syncDrawPile();

  for (size_t i = 0; i < who.size(); ++i) {
    // A second loop, so that all hands and the pile are settled before the first hook runs. The
    // exchange count is cleared because it has no meaning after the deal.
    records[i]->luckTime.reset();
    flow().trigger(AfterDrawInitialCards(), who[i], recordValue(records[i]));
  }
}

// ---- rounds ----

void Room::runRound(RoundData& round) {
  const Value before = getBanner("RoundCount");
  const int64_t count = (before.isInt() ? before.asInt() : 0) + 1;
  setBanner("RoundCount", count);
  // Checked before any event or turn of the round: 998 is the last round that is played, and
  // raising the count to 999 ends the game at once.
  if (count >= kDrawRound) {
    sendLog({.type = "#TimeOutDraw", .toast = true});
    gameOver("");
    return;
  }
  const Value table = Value::ref(&round);
  // First round only: the quick start and GameStart come before RoundStart.
  if (count == 1) {
    handleQuickStart();
    flow().trigger(GameStart(), asPlayer(current()), table);
    flow().actExtraTurn();
  }
  sendLog({.type = "$RoundStart", .arg = count});
  flow().trigger(RoundStart(), asPlayer(current()), table);
  flow().actExtraTurn();

  // A table filled before this point, for instance by a RoundStart hook, is kept as it is.
  if (round.turn_table.empty()) {
    // Seat order, dead seats included.
    const auto seats = cardPlayers();
    round.turn_table.assign(seats.begin(), seats.end());
    std::stable_sort(round.turn_table.begin(), round.turn_table.end(),
                     [](const Player* a, const Player* b) { return a->seat() < b->seat(); });
  }
  while (!round.turn_table.empty() && !game_finished) {
    round.to = round.turn_table.front();
    flow().trigger(EventTurnChanging(), round.to, table, {.refresh_only = true});
    // Read again after the event, since a hook may have named another player or none. With none,
    // no turn is played but the table entry is still used up.
    if (round.to) setCurrent(round.to);
    if (round.skipped) {
      // The flag works once: it costs the player at the front this turn, and the next entry is
      // played normally.
      round.skipped = false;
    } else if (round.to) {
      flow().playTurn(*round.to, kGameRule, {}, Value());
    }
    flow().actExtraTurn();
    // A hook may have emptied the table meanwhile.
    if (!round.turn_table.empty()) round.turn_table.erase(round.turn_table.begin());
    // At the next change of turn the hooks find the previous player here, also when that turn was
    // skipped.
    round.from = round.to;
  }

  flow().trigger(RoundEnd(), asPlayer(current()), table);
  flow().actExtraTurn();
  const size_t seats = cardPlayers().size();
  // With 8 seats this applies from round 4, with 6 or 7 seats from round 5, with 5 or fewer not at
  // all. It runs again at the end of each later round.
  if (getSettings("KorvathBattleRoyal").truthy() &&
      ((seats == 8 && count > 3) || (seats > 5 && count > 4))) {
    addSkill(std::string_view("#KorvathBattleRoyal"));
    setBanner("@[:]KorvathBattleRoyal", "KorvathBattleRoyal");
  }
}

// ---- turns ----

bool Room::prepareTurn(TurnData& turn) {
  // A result of true means that the turn is not to be played.
  Player* p = turn.who;
  if (!p) return true;
  // A rest of 2 becomes 1 and the player waits on; a rest of 1 becomes 0 and a dead player is
  // revived, who can then go on to this very turn. A player still dead leaves below.
  if (p->rest() > 0 && p->rest() < kEndlessRest) {
    p->setRest(p->rest() - 1);
    broadcastProperty(*p, "rest");
    if (p->rest() == 0 && p->dead())
      hp().revivePlayer(*p, true, "rest");
    else
      delay(50);
  }
  if (p->dead()) return true;
  // Cleared before the first hook, so what was counted between turns does not weigh on this one.
  flow().clearHistory(HistoryScope::Turn);
  const Value data = Value::ref(&turn);
  flow().trigger(PreTurnStart(), p, data);
  if (turn.turn_end) return true;
  if (!p->faceup()) {
    // Turned up, the player loses this turn.
    if (auto* seat = dynamic_cast<ServerPlayer*>(p)) seat->turnOver();
    return true;
  }
  flow().trigger(BeforeTurnStart(), p, data);
  return turn.turn_end;
}

void Room::runTurn(TurnData& turn) {
  Player& p = *turn.who;
  // The game rule's own turns and extra turns differ by the reason alone; an extra turn's log
  // names it.
  if (turn.reason == kGameRule)
    sendLog({.type = "$TurnStart", .from = p.id()});
  else
    sendLog({.type = "$ExtraTurnStart", .from = p.id(), .arg = turn.reason});
  p.setPhase(Phase::PhaseNone);
  broadcastProperty(p, "phase");
  flow().trigger(TurnStart(), &p, Value::ref(&turn));
  // Entries inserted after the running one during a phase run next.
  while (turn.phase_index < static_cast<int>(turn.phase_table.size())) {
    if (p.dead() || turn.turn_end) break;
    // Raised before the phase runs, so it counts from 1 and doubles as the position of the next
    // entry: during the first phase it is 1, and an entry inserted at position 1 follows directly.
    ++turn.phase_index;
    // Held as a reference of its own, because a hook may change the table while this phase runs.
    const RecordRef<PhaseData> entry = turn.phase_table[static_cast<size_t>(turn.phase_index - 1)];
    executor::Phase().create(*logic, {recordValue(entry)}).exec();
  }
}

void Room::clearTurn(TurnData& turn, bool interrupted) {
  Player& p = *turn.who;
  p.setPhase(Phase::PhaseNone);
  broadcastProperty(p, "phase");
  // The player stands in PhaseNone during this event and becomes NotActive after it. An
  // interrupted turn runs the refresh part alone.
  flow().trigger(TurnEnd(), &p, Value::ref(&turn), {.refresh_only = interrupted});
  p.setPhase(Phase::NotActive);
  broadcastProperty(p, "phase");
  if (turn.reason == kGameRule)
    sendLog({.type = "$TurnEnd", .from = p.id()});
  else
    sendLog({.type = "$ExtraTurnEnd", .from = p.id(), .arg = turn.reason});
  flow().clearHistory(HistoryScope::Turn);
}

// ---- phases ----

bool Room::preparePhase(PhaseData& phase) {
  Player* p = phase.who;
  if (!p) return true;
  const Value data = Value::ref(&phase);
  if (phase.reason != kGameRule)
    sendLog({.type = "#GainAnExtraPhase", .from = p->id(), .arg = phaseName(phase.phase)});
  // The flag is read anew at each step, as hooks may change it. EventPhaseChanging can set it,
  // EventPhaseSkipping can clear it again; cleared, the phase is played, otherwise the skip is
  // logged and true is returned.
  if (!flag(phase.skipped)) flow().trigger(EventPhaseChanging(), p, data);
  if (flag(phase.skipped)) flow().trigger(EventPhaseSkipping(), p, data);
  if (!flag(phase.skipped)) return false;
  sendLog({.type = "#PhaseSkipped", .from = p->id(), .arg = phaseName(phase.phase)});
  flow().trigger(EventPhaseSkipped(), p, data);
  return true;
}

void Room::runPhase(PhaseData& phase) {
  Player& p = *phase.who;
  const Value data = Value::ref(&phase);
  p.setPhase(phase.phase);
  broadcastProperty(p, "phase");
  flow().trigger(EventPhaseStart(), &p, data);
  // A hook of either starting event can end the phase before its body runs.
  if (flag(phase.phase_end)) return;
  flow().trigger(EventPhaseProceeding(), &p, data);
  if (flag(phase.phase_end)) return;
  switch (phase.phase) {
    case Phase::PhaseNone:
      throw Error("You should never proceed PhaseNone");
    case Phase::NotActive:
      throw Error("You should never proceed NotActive");
    case Phase::Judge:
      judgePhase(phase);
      break;
    case Phase::Draw:
      drawPhase(phase);
      break;
    case Phase::Play:
      playPhase(phase);
      break;
    case Phase::Discard:
      discardPhase(phase);
      break;
    // The remaining phases have no body: their content is what hooks do at the events.
    default:
      break;
  }
}

void Room::clearPhase(PhaseData& phase, bool interrupted) {
  Player& p = *phase.who;
  flow().trigger(EventPhaseEnd(), &p, Value::ref(&phase), {.refresh_only = interrupted});
  // A phase played outside the player's own turn leaves them NotActive; within it they return to
  // PhaseNone, between phases.
  p.setPhase(current() == &p ? Phase::PhaseNone : Phase::NotActive);
  broadcastProperty(p, "phase");
  flow().clearHistory(HistoryScope::Phase);
}

void Room::judgePhase(PhaseData& phase) {
  Player& p = *phase.who;
  // Cards that reach the judge area meanwhile wait for the next judge phase.
  const std::vector<int> placed = p.getCardIds(PlayerCardArea::Judge);
  // The last card placed is judged first: [a, b, c] runs c, b, a.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    if (flag(phase.phase_end)) break;
    const int id = *it;
    // Read again for each card, because the effect of an earlier one may have moved this one away.
    const std::vector<int> now = p.getCardIds(PlayerCardArea::Judge);
    if (std::find(now.begin(), now.end(), id) == now.end()) continue;
    std::shared_ptr<Card> virtualCard = virtualRecordOf(p, id);
    // A real card is only borrowed: the engine owns it.
    std::shared_ptr<Card> card =
        virtualCard ? virtualCard
                    : std::shared_ptr<Card>(std::shared_ptr<Card>(), cards().realCard(id));
    // A card without an effect of its own stays in the judge area.
    if (!card || !card->skill || card->skill->name == "default_card_skill") continue;
    // The card leaves the judge area before its effect runs, so the effect finds it in processing.
    moveCardTo(std::vector<int>{id}, CardArea::Processing, nullptr,
               {.reason = ReasonPut, .skillName = "phase_judge"});
    if (virtualCard) media().sendCardVirtName({id}, virtualCard->name);
    auto effect = makeRecord<CardEffectRecord>(
        logic->recordPool(), CardEffectData{.card = card, .to = &p, .tos = TargetList{&p}});
    uses().doCardEffect(effect);
    if (effect->isCancellOut) card->skill->onNullified(*this, *effect);
  }
}

void Room::drawPhase(PhaseData& phase) {
  Player& p = *phase.who;
  const Value data = Value::ref(&phase);
  // Set before DrawNCards so that hooks can change it: adding 1 draws three cards, while 0, a
  // negative number or an unset value draws none. AfterDrawNCards runs in each case.
  phase.n = 2;
  flow().trigger(DrawNCards(), &p, data);
  if (phase.n.value_or(0) > 0) drawCards(p, *phase.n, {.skillName = "phase_draw"});
  flow().trigger(AfterDrawNCards(), &p, data);
}

void Room::playPhase(PhaseData& phase) {
  Player& p = *phase.who;
  ServerPlayerBase* seat = toSeat(&p);
  if (!seat) return;
  const Value data = Value::ref(&phase);
  // Replies that started no game event: a refused answer that a computer
  // player keeps giving must not hold the phase for ever.
  int idle = 0;
  int repeated = 0;
  Value lastIdle;
  while (!p.dead()) {
    if (flag(phase.phase_end)) break;
    flow().trigger(BeforePlayCard(), &p, data);
    if (flag(phase.phase_end)) break;
    StartPlayCardData start(StartPlayCardDataSpec{.timeout = room->getTimeout()});
    const Value own = getBanner("Timeout").get(std::to_string(p.id()));
    // The room's timeout is the default, the player's own entry in the banner replaces it, and a
    // StartPlayCard hook has the last word.
    if (own.isInt()) start.timeout = static_cast<int>(own.asInt());
    flow().trigger(StartPlayCard(), &p, Value::ref(&start), {.refresh_only = true});

    Value reply;
    // Declared outside the block because the use decoded by the validator is read after the
    // request is gone.
    UseReplies checked;
    {
      Request request(*seat, "PlayCard");
      request.timeout = start.timeout;
      request.focus_text = "PlayCard";
      request.setValidator(*seat, checked.validator(p.id(), [this, &p](const UseReply& use) {
        return replayUseRefusal(*this, p, "PlayCard", Value(), use);
      }));
      reply = request.getResult(*seat);
    }
    if (isEndReply(reply)) break;

    // The event id tells whether the reply had an effect: if it is the same after the handling, no
    // game event was started.
    const int64_t eventsBefore = logic->current_event_id();
    const UseReply* decoded = reply.isMap() ? checked.accepted(p.id()) : nullptr;
    std::optional<CardUseData> use;
    if (decoded) use = handleUseCardReply(p, *decoded);
    if (use) uses().useCard(*use);
    if (logic->current_event_id() != eventsBefore) {
      idle = 0;
      repeated = 0;
      lastIdle = Value();
      continue;
    }
    ++idle;
    // Three equal replies give 1, 2, 3 and end the phase at the third. Replies alternating between
    // two values stay at 1 and end it when idle reaches 10. A started event resets both counts.
    repeated = (!lastIdle.isNil() && lastIdle == reply) ? repeated + 1 : 1;
    lastIdle = reply;
    if (idle >= kIdleReplies || repeated >= kRepeatedReplies) {
      hostServices().qWarning(fmt::format(
          "PlayCard of seat {}: {} replies in a row started nothing; the play phase ends", p.id(),
          repeated >= kRepeatedReplies ? repeated : idle));
      break;
    }
  }
}

void Room::discardPhase(PhaseData& phase) {
  Player& p = *phase.who;
  // With 7 counted cards and a limit of 4, exactly 3 must go: the minimum and maximum below are
  // equal and the request cannot be cancelled.
  const int over = p.getMaxCardsCountedNum() - p.getMaxCards();
  // Without a value: the clients refresh the limit themselves.
  broadcastProperty(p, "MaxCards");
  if (over <= 0) return;
  AskToDiscardParams params{.skill_name = "phase_discard",
                            .min_num = over,
                            .max_num = over,
                            .include_equip = false,
                            .cancelable = false};
  (void)asks().askToDiscard(p, params);
}

}  // namespace qd
