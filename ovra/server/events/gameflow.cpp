// The game clock's executors: rounds, turns, phases and the four phase
// bodies, carried out on the card room's parts.
#include "ovra/server/events/gameflow.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/history_scope.h"
#include "framework/core/move_reason.h"
#include "framework/core/util.h"
#include "framework/host/host_services.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/ask_params.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room_media.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/room_uses.h"
#include "ovra/server/ruleset_parts.h"
#include "ovra/server/server_player.h"
#include "ovra/server/use_replies.h"

namespace qd {
namespace {

// Runs the game clock as nested events: a round plays a table of turns, a turn walks its phase
// table, and a phase goes to one of four bodies. For turns and phases, prepare can refuse by
// returning true, main does the work, and clear fires the closing trigger and then wipes the
// history of its scope. State passes through shared records that trigger handlers change in place,
// so flags such as turn_end, phase_end and skipped are read again after the triggers that may set
// them.
constexpr std::string_view kGameRule = "game_rule";
// The round at which the game ends as a draw.
constexpr int64_t kDrawRound = 999;
// A rest of this many rounds or more never counts down.
constexpr int kEndlessRest = 999;
// A play phase whose replies start no game event ends after this many
// replies in all, or this many identical ones in a row.
constexpr int kIdleReplies = 10;
constexpr int kRepeatedReplies = 3;

// A phase the mapper does not know gives an empty name instead of an error.
std::string phaseName(Phase phase) {
  return std::string(Util::PhaseStrMapper(static_cast<int>(phase)).value_or(""));
}

bool flag(const std::optional<bool>& value) { return value.value_or(false); }

// The empty reply (the End button, a time-out or a cancel) ends the play
// phase.
bool isEndReply(const Value& reply) {
  // Other text does not end the phase here; playPhase counts it as an idle reply.
  return reply.isNil() ||
         (reply.isText() && (reply.asText().empty() || isCancelReply(reply.asText())));
}

// The event's record of that kind; an event created without one gets an
// empty record as its data.
template <typename Spec>
PlainRecord<Spec>& recordOrEmpty(GameEvent& event) {
  using Record = PlainRecord<Spec>;
  if (Record* record = recordOf<Record>(event.data())) return *record;
  // The local handle goes away on return, but the reference stays valid because the event now
  // holds the record. A later call finds that same record.
  auto made = makeRecord<Record>(Spec{});
  event.setData(recordValue(made));
  return *made;
}

// ---- the phase bodies ----

void judgePhase(RulesetParts& parts, PhaseData& phase) {
  Player& p = *phase.who;
  RoomActions& actions = parts.actions;
  // Cards that reach the judge area meanwhile wait for the next judge phase.
  const std::vector<int> placed = p.getCardIds(PlayerCardArea::Judge);
  // Runs from the last card back to the first: with {5, 8, 11} in the area, 11 is judged first,
  // then 8, then 5.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    if (flag(phase.phase_end)) break;
    const int id = *it;
    // The effect of one card may have moved another out of the area, so the area is read afresh
    // for each id.
    const std::vector<int> now = p.getCardIds(PlayerCardArea::Judge);
    if (std::find(now.begin(), now.end(), id) == now.end()) continue;
    // Looked up while the card still lies in the judge area, before the move to Processing.
    std::shared_ptr<Card> virtualCard = virtualRecordOf(p, id);
    // A real card is only borrowed: the engine owns it.
    std::shared_ptr<Card> card =
        virtualCard
            ? virtualCard
            : std::shared_ptr<Card>(std::shared_ptr<Card>(), parts.zones.cards().realCard(id));
    // Skipped before the move, so a card without a skill of its own stays in the judge area.
    if (!card || !card->skill || card->skill->name == "default_card_skill") continue;
    actions.moveCardTo(std::vector<int>{id}, CardArea::Processing, nullptr,
                       {.reason = ReasonPut, .skillName = "phase_judge"});
    if (virtualCard) parts.media.sendCardVirtName({id}, virtualCard->name);
    auto effect =
        makeRecord<CardEffectRecord>(parts.record.logic->recordPool(),
                                     CardEffectData{.card = card, .to = &p, .tos = TargetList{&p}});
    actions.uses().doCardEffect(effect);
    // The effect is a shared record, so a cancellation set during doCardEffect can be seen here.
    if (effect->isCancellOut) card->skill->onNullified(actions, *effect);
  }
}

// Draws what phase.n holds after the DrawNCards handlers have run. It starts at 2, so a handler
// that adds 1 makes it 3; zero, a negative number or an unset n draws nothing. AfterDrawNCards
// fires in each case.
void drawPhase(RulesetParts& parts, PhaseData& phase) {
  Player& p = *phase.who;
  FlowActions& flow = parts.actions.flow();
  const Value data = Value::ref(&phase);
  phase.n = 2;
  flow.trigger(DrawNCards(), &p, data);
  if (phase.n.value_or(0) > 0) parts.actions.drawCards(p, *phase.n, {.skillName = "phase_draw"});
  flow.trigger(AfterDrawNCards(), &p, data);
}

// Asks the player for one use after another. The loop ends when the player is dead, phase_end is
// set, an end reply comes in, or the replies keep starting nothing. A player without a seat cannot
// be asked, so the phase passes at once.
void playPhase(RulesetParts& parts, PhaseData& phase) {
  Player& p = *phase.who;
  ServerRoomBase& server = parts.record;
  ServerPlayerBase* seat = server.toSeat(&p);
  if (!seat) return;
  FlowActions& flow = parts.actions.flow();
  const Value data = Value::ref(&phase);
  // Replies that started no game event: a refused answer that a computer
  // player keeps giving must not hold the phase for ever.
  int idle = 0;
  int repeated = 0;
  Value lastIdle;
  while (!p.dead()) {
    if (flag(phase.phase_end)) break;
    flow.trigger(BeforePlayCard(), &p, data);
    // Read a second time because a BeforePlayCard handler can end the phase before the player is
    // asked.
    if (flag(phase.phase_end)) break;
    StartPlayCardData start(StartPlayCardDataSpec{.timeout = server.room->getTimeout()});
    // An integer under the player's id in the Timeout banner overrides the room's timeout. The
    // StartPlayCard handlers run after that and can still change it, since the request takes
    // start.timeout only afterwards.
    const Value own = server.getBanner("Timeout").get(std::to_string(p.id()));
    if (own.isInt()) start.timeout = static_cast<int>(own.asInt());
    flow.trigger(StartPlayCard(), &p, Value::ref(&start), {.refresh_only = true});

    Value reply;
    // Declared outside the request's block because the accepted reply is read from it after the
    // request is gone.
    UseReplies checked;
    {
      Request request(*seat, "PlayCard");
      request.timeout = start.timeout;
      request.focus_text = "PlayCard";
      AbstractRoom& zones = parts.zones;
      request.setValidator(*seat, checked.validator(p.id(), [&zones, &p](const UseReply& use) {
        return replayUseRefusal(zones, p, "PlayCard", Value(), use);
      }));
      reply = request.getResult(*seat);
    }
    if (isEndReply(reply)) break;

    // An event refused in prepare takes no id, so a use that never got going leaves this number
    // unchanged and counts as idle.
    const int64_t eventsBefore = server.logic->current_event_id();
    const UseReply* decoded = reply.isMap() ? checked.accepted(p.id()) : nullptr;
    std::optional<CardUseData> use;
    if (decoded) use = parts.useReplies.handleUseCardReply(p, *decoded);
    if (use) parts.actions.uses().useCard(*use);
    if (server.logic->current_event_id() != eventsBefore) {
      idle = 0;
      repeated = 0;
      lastIdle = Value();
      continue;
    }
    ++idle;
    // Three equal replies A, A, A bring repeated to 3 and end the phase. Alternating A, B, A, B
    // keeps it at 1, and the phase runs on until idle reaches 10. A reply that starts an event
    // sets both back to 0.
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

// Makes the player discard down to the limit. With 7 counted cards and a limit of 4, over is 3,
// and the equal minimum and maximum without a cancel demand exactly 3. At or under the limit
// nothing is asked.
void discardPhase(RulesetParts& parts, PhaseData& phase) {
  Player& p = *phase.who;
  const int over = p.getMaxCardsCountedNum() - p.getMaxCards();
  // Without a value: the clients refresh the limit themselves.
  parts.record.broadcastProperty(p, "MaxCards");
  if (over <= 0) return;
  AskToDiscardParams params{.skill_name = "phase_discard",
                            .min_num = over,
                            .max_num = over,
                            .include_equip = false,
                            .cancelable = false};
  (void)parts.actions.asks().askToDiscard(p, params);
}

}  // namespace

// A kind derived from an executor that brings a step function of its own (a
// test's or a content's), or a turn or phase made without its record, runs
// the base step.

DrawInitialExecutor::DrawInitialExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), parts_(&rulesetPartsOf(logic)) {}

DrawInitialData& DrawInitialExecutor::record() { return recordOrEmpty<DrawInitialDataSpec>(*this); }

// ---- rounds ----

RoundExecutor::RoundExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), parts_(&rulesetPartsOf(logic)) {}

RoundData& RoundExecutor::record() { return recordOrEmpty<RoundDataSpec>(*this); }

// Plays one round. The count lives in the RoundCount banner and so carries over from one round
// event to the next. actExtraTurn follows GameStart, RoundStart, each entry of the table and
// RoundEnd, so extra turns gained there come before the next step.
Value RoundExecutor::main() {
  if (event().main_func) return GameEvent::main();
  RulesetParts& parts = *parts_;
  ServerRoomBase& server = parts.record;
  AbstractRoom& zones = parts.zones;
  FlowActions& flow = parts.actions.flow();
  RoundData& round = record();
  const Value before = server.getBanner("RoundCount");
  // A banner not yet set counts as 0, which makes the first round number 1.
  const int64_t count = (before.isInt() ? before.asInt() : 0) + 1;
  server.setBanner("RoundCount", count);
  // Checked before RoundStart and the turns, so 998 is the last round that can be played.
  if (count >= kDrawRound) {
    server.sendLog({.type = "#TimeOutDraw", .toast = true});
    server.gameOver("");
    return {};
  }
  const Value table = Value::ref(&round);
  if (count == 1) {
    parts.seats.handleQuickStart();
    flow.trigger(GameStart(), zones.asPlayer(server.current()), table);
    flow.actExtraTurn();
  }
  server.sendLog({.type = "$RoundStart", .arg = count});
  flow.trigger(RoundStart(), zones.asPlayer(server.current()), table);
  flow.actExtraTurn();

  // A table already filled, by whoever made the record or by a start handler, is kept as it is.
  if (round.turn_table.empty()) {
    // Seat order, dead seats included.
    const auto seats = zones.cardPlayers();
    round.turn_table.assign(seats.begin(), seats.end());
    std::stable_sort(round.turn_table.begin(), round.turn_table.end(),
                     [](const Player* a, const Player* b) { return a->seat() < b->seat(); });
  }
  // The front entry is read at the start of a pass and erased at its end, so handlers can add or
  // remove later turns while the loop runs.
  while (!round.turn_table.empty() && !server.game_finished) {
    round.to = round.turn_table.front();
    // A handler may put another player in round.to or clear it; the current player and the turn
    // follow the value it leaves.
    flow.trigger(EventTurnChanging(), round.to, table, {.refresh_only = true});
    if (round.to) server.setCurrent(round.to);
    // A skip holds for one entry only, so it is reset once used. The current player has moved on
    // to the skipped one all the same.
    if (round.skipped) {
      round.skipped = false;
    } else if (round.to) {
      flow.playTurn(*round.to, kGameRule, {}, Value());
    }
    flow.actExtraTurn();
    // A hook may have emptied the table meanwhile.
    if (!round.turn_table.empty()) round.turn_table.erase(round.turn_table.begin());
    round.from = round.to;
  }

  flow.trigger(RoundEnd(), zones.asPlayer(server.current()), table);
  flow.actExtraTurn();
  // Dead seats count here too. With 8 seats the condition first holds at the end of round 4, with
  // 6 or 7 at the end of round 5, and with 5 or fewer it never does.
  const size_t seats = zones.cardPlayers().size();
  if (server.getSettings("KorvathBattleRoyal").truthy() &&
      ((seats == 8 && count > 3) || (seats > 5 && count > 4))) {
    server.addSkill(std::string_view("#KorvathBattleRoyal"));
    server.setBanner("@[:]KorvathBattleRoyal", "KorvathBattleRoyal");
  }
  return {};
}

// Wiped here and not in main, so RoundEnd handlers can still read what happened in the round.
void RoundExecutor::clear() {
  if (event().clear_func) return GameEvent::clear();
  parts_->actions.flow().clearHistory(HistoryScope::Round);
}

// ---- turns ----

TurnExecutor::TurnExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), parts_(&rulesetPartsOf(logic)) {}

// Returns true to refuse the turn. The rest countdown comes before the check for a dead player
// because it may revive that very player in time for this turn.
bool TurnExecutor::prepare() {
  if (event().prepare_func || !recordOf<TurnData>(data())) return GameEvent::prepare();
  TurnData& turn = record();
  Player* p = turn.who;
  if (!p) return true;
  ServerRoomBase& server = parts_->record;
  FlowActions& flow = parts_->actions.flow();
  // A dead player with rest 2 drops to 1 and is refused below; at the next turn rest drops to 0
  // and the player is revived. Rest 0 and endless rest are not counted down.
  if (p->rest() > 0 && p->rest() < kEndlessRest) {
    p->setRest(p->rest() - 1);
    server.broadcastProperty(*p, "rest");
    if (p->rest() == 0 && p->dead())
      parts_->actions.hp().revivePlayer(*p, true, "rest");
    else
      server.delay(50);
  }
  if (p->dead()) return true;
  // Cleared before the first trigger, so PreTurnStart handlers start from an empty turn history.
  flow.clearHistory(HistoryScope::Turn);
  const Value data = Value::ref(&turn);
  flow.trigger(PreTurnStart(), p, data);
  // Checked before the face-down test: a turn cancelled here does not turn the player up.
  if (turn.turn_end) return true;
  if (!p->faceup()) {
    // Turned up, the player loses this turn.
    if (auto* seat = dynamic_cast<ServerPlayer*>(p)) seat->turnOver();
    return true;
  }
  flow.trigger(BeforeTurnStart(), p, data);
  return turn.turn_end;
}

// Runs the entries of the phase table as nested events of their own. prepare refuses a record
// without a player, so who is used unchecked.
Value TurnExecutor::main() {
  if (event().main_func || !recordOf<TurnData>(data())) return GameEvent::main();
  TurnData& turn = record();
  Player& p = *turn.who;
  ServerRoomBase& server = parts_->record;
  if (turn.reason == kGameRule)
    server.sendLog({.type = "$TurnStart", .from = p.id()});
  else
    server.sendLog({.type = "$ExtraTurnStart", .from = p.id(), .arg = turn.reason});
  p.setPhase(Phase::PhaseNone);
  server.broadcastProperty(p, "phase");
  parts_->actions.flow().trigger(TurnStart(), &p, Value::ref(&turn));
  // Entries inserted after the running one during a phase run next.
  while (turn.phase_index < static_cast<int>(turn.phase_table.size())) {
    if (p.dead() || turn.turn_end) break;
    // Moved on before the entry runs, so phase_index already points at the next slot: while the
    // third entry runs it is 3, and a phase inserted at position 3 follows directly.
    ++turn.phase_index;
    // A handle of its own keeps the record alive if an insertion during the phase makes the table
    // reallocate.
    const RecordRef<PhaseData> entry = turn.phase_table[static_cast<size_t>(turn.phase_index - 1)];
    // The result is not read, so a skipped phase just lets the loop go on to the next entry.
    executor::Phase().create(*server.logic, {recordValue(entry)}).exec();
  }
  return {};
}

// Closes the turn, also when it was interrupted, in which case TurnEnd is a refresh only. Its
// handlers see PhaseNone, and NotActive is set after them. Turn history goes last, so they can
// still count what was done.
void TurnExecutor::clear() {
  if (event().clear_func || !recordOf<TurnData>(data())) return GameEvent::clear();
  TurnData& turn = record();
  Player& p = *turn.who;
  ServerRoomBase& server = parts_->record;
  FlowActions& flow = parts_->actions.flow();
  p.setPhase(Phase::PhaseNone);
  server.broadcastProperty(p, "phase");
  flow.trigger(TurnEnd(), &p, Value::ref(&turn), {.refresh_only = interrupted()});
  p.setPhase(Phase::NotActive);
  server.broadcastProperty(p, "phase");
  if (turn.reason == kGameRule)
    server.sendLog({.type = "$TurnEnd", .from = p.id()});
  else
    server.sendLog({.type = "$ExtraTurnEnd", .from = p.id(), .arg = turn.reason});
  flow.clearHistory(HistoryScope::Turn);
}

// ---- phases ----

PhaseExecutor::PhaseExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), parts_(&rulesetPartsOf(logic)) {}

bool PhaseExecutor::prepare() {
  if (event().prepare_func || !recordOf<PhaseData>(data())) return GameEvent::prepare();
  PhaseData& phase = record();
  Player* p = phase.who;
  if (!p) return true;
  ServerRoomBase& server = parts_->record;
  FlowActions& flow = parts_->actions.flow();
  const Value data = Value::ref(&phase);
  if (phase.reason != kGameRule)
    server.sendLog({.type = "#GainAnExtraPhase", .from = p->id(), .arg = phaseName(phase.phase)});
  // skipped is read three times because each trigger can change it. A phase marked beforehand goes
  // straight to EventPhaseSkipping, whose handlers may clear the flag and let the phase run after
  // all.
  if (!flag(phase.skipped)) flow.trigger(EventPhaseChanging(), p, data);
  if (flag(phase.skipped)) flow.trigger(EventPhaseSkipping(), p, data);
  if (!flag(phase.skipped)) return false;
  server.sendLog({.type = "#PhaseSkipped", .from = p->id(), .arg = phaseName(phase.phase)});
  flow.trigger(EventPhaseSkipped(), p, data);
  return true;
}

// The player's phase is set before EventPhaseStart, so its handlers find the new phase in place. A
// phase_end set by either trigger leaves out the body.
Value PhaseExecutor::main() {
  if (event().main_func || !recordOf<PhaseData>(data())) return GameEvent::main();
  PhaseData& phase = record();
  Player& p = *phase.who;
  FlowActions& flow = parts_->actions.flow();
  const Value data = Value::ref(&phase);
  p.setPhase(phase.phase);
  parts_->record.broadcastProperty(p, "phase");
  flow.trigger(EventPhaseStart(), &p, data);
  if (flag(phase.phase_end)) return {};
  flow.trigger(EventPhaseProceeding(), &p, data);
  if (flag(phase.phase_end)) return {};
  switch (phase.phase) {
    case Phase::PhaseNone:
      // PhaseNone and NotActive mark a player between or outside phases, so an entry with either
      // of them is an error.
      throw Error("You should never proceed PhaseNone");
    case Phase::NotActive:
      throw Error("You should never proceed NotActive");
    case Phase::Judge:
      judgePhase(*parts_, phase);
      break;
    case Phase::Draw:
      drawPhase(*parts_, phase);
      break;
    case Phase::Play:
      playPhase(*parts_, phase);
      break;
    case Phase::Discard:
      discardPhase(*parts_, phase);
      break;
    // Other phases have no body and consist of their triggers alone.
    default:
      break;
  }
  return {};
}

void PhaseExecutor::clear() {
  if (event().clear_func || !recordOf<PhaseData>(data())) return GameEvent::clear();
  PhaseData& phase = record();
  Player& p = *phase.who;
  ServerRoomBase& server = parts_->record;
  parts_->actions.flow().trigger(EventPhaseEnd(), &p, Value::ref(&phase),
                                 {.refresh_only = interrupted()});
  // Within the player's own turn the gap between phases is PhaseNone; a phase played during
  // someone else's turn goes back to NotActive. Set after EventPhaseEnd, whose handlers thus still
  // see the phase that is ending.
  p.setPhase(server.current() == &p ? Phase::PhaseNone : Phase::NotActive);
  server.broadcastProperty(p, "phase");
  parts_->actions.flow().clearHistory(HistoryScope::Phase);
}

}  // namespace qd
