// ServerPlayer: the seat's face and chain with their timing points, the
// stack of connections that control it, its cards and piles, queued extra
// turns, voice lines, the clearing of marks and the burial of a dead seat.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "framework/server/event_class.h"
#include "framework/server/game_event.h"
#include "framework/server/log_message.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"
#include "ovra/server/server_player.h"

namespace qd {

// Carries out what happens to a seat in a running card game, reaching the room through its ruleset
// parts and throwing if the seat has none. Changes of face and chain share a pattern: a "before"
// event that may prevent them, the change, its broadcast and log, then an "after" event with the
// same record. Control is a stack of connections whose top drives the seat. Phase requests look up
// the enclosing turn or phase event and edit its data, while extra phases and turns may also run
// at once and then restore the earlier state. Burial strings the clearing methods together.
RulesetParts& ServerPlayer::roomParts() const {
  RulesetParts* parts = ServerPlayerBase::room ? ServerPlayerBase::room->rulesetParts() : nullptr;
  if (!parts) throw Error(fmt::format("{} sits in no card-game room", Player::toString()));
  return *parts;
}

Room& ServerPlayer::serverRoom() const { return roomParts().room; }

// ---- face and chain ----

RecordRef<SimpleChangeData> ServerPlayer::defaultChangeRecord() {
  // The reason is "game_rule" unless the current event runs a skill. An effect that belongs to a
  // main skill reports the main skill's name, so listeners see one name for all its effects.
  std::string reason = "game_rule";
  Room& room = serverRoom();
  if (room.logic) {
    if (const GameEvent* current = room.logic->getCurrentEvent()) {
      if (const Skill* skill = current->effectSkill())
        reason = (skill->main_skill ? skill->main_skill : skill)->name;
    }
  }
  return makeRecord<SimpleChangeData>(SimpleChangeDataSpec{.who = this, .reason = reason});
}

bool ServerPlayer::turnOver(RecordRef<SimpleChangeData> data) {
  if (!data) data = defaultChangeRecord();
  Room& room = serverRoom();
  room.flow().trigger(BeforeTurnOver(), this, recordValue(data));
  // A hook stops the change by setting prevented on the shared record. Nothing has been changed or
  // sent by then, and false tells the caller so.
  if (data->prevented) return false;
  setFaceup(!faceup());
  room.broadcastProperty(*this, "faceup");
  room.sendLog(LogMessage{
      .type = "#TurnOver", .from = Player::id(), .arg = Value(faceup() ? "face_up" : "face_down")});
  room.flow().trigger(TurnedOver(), this, recordValue(data));
  return true;
}

bool ServerPlayer::setChainState(bool isChained, RecordRef<SimpleChangeData> data) {
  if (!data) data = defaultChangeRecord();
  Room& room = serverRoom();
  // The present state is not compared with the wanted one: a call that asks for the state already
  // held still runs the events, log and sound. reset() therefore checks chained() first.
  room.flow().trigger(BeforeChainStateChange(), this, recordValue(data));
  if (data->prevented) return false;
  setChained(isChained);
  room.broadcastProperty(*this, "chained");
  room.sendLog(LogMessage{.type = "#ChainStateChange",
                          .from = Player::id(),
                          .arg = Value(isChained ? "chained" : "un-chained")});
  room.delay(150);
  room.media().broadcastPlaySound("./audio/system/chain");
  room.flow().trigger(ChainStateChanged(), this, recordValue(data));
  return true;
}

void ServerPlayer::reset() {
  // A seat that is face up and unchained has nothing to reset, and no log is sent for it.
  if (faceup() && !chained()) return;
  Room& room = serverRoom();
  room.sendLog(
      LogMessage{.type = "#ChainStateChange", .from = Player::id(), .arg = Value("reset-general")});
  auto faceUpQuietly = [&] {
    setFaceup(true);
    room.broadcastProperty(*this, "faceup");
  };
  // A dead seat is put right by plain setters and broadcasts, without the timing points, so no
  // hook can prevent it or react to it.
  if (dead()) {
    if (chained()) {
      setChained(false);
      room.broadcastProperty(*this, "chained");
    }
    if (!faceup()) faceUpQuietly();
    return;
  }
  if (chained()) setChainState(false);
  // Hooks in setChainState() may already have turned the seat up; calling turnOver() then would
  // flip it face down.
  if (faceup()) return;
  // A hook on the chain points may have killed the seat meanwhile.
  if (dead()) {
    faceUpQuietly();
  } else {
    turnOver();
  }
}

// ---- controllers ----

void ServerPlayer::controllerChanged() {
  // The top of the stack is the connection in charge. The stack must not be empty here, which
  // uncontrol() ensures by leaving the bottom entry in place.
  serverplayer = _controller_stack.back();
  Room& room = serverRoom();
  if (serverplayer == _splayer) {
    room.setPlayerMark(*this, "@ControledBy", Value(0), CardViewer::everyone());
    return;
  }
  for (ServerPlayerBase* seat : room.serverPlayers()) {
    // Finds the seat whose own connection is now in charge, so that the mark can point to that
    // player.
    if (seat->_splayer != serverplayer) continue;
    room.setPlayerMark(*this, "@ControledBy", Value::ref(room.asPlayer(seat)), CardViewer::everyone());
    return;
  }
  // A connection of no seat: the mark stays as it is.
}

void ServerPlayer::control(ServerPlayer& p) {
  // The same connection may be pushed more than once; each uncontrol() takes off one entry.
  p._controller_stack.push_back(initialController());
  p.serverplayer = p._controller_stack.back();
  serverRoom().sendLog(LogMessage{.type = "#ChangeController",
                                  .from = p.Player::id(),
                                  .arg = Value(p.serverplayer->getScreenName())});
  p.controllerChanged();
}

void ServerPlayer::uncontrol(ServerPlayer& p) {
  std::vector<NativeServerPlayer*>& stack = p._controller_stack;
  // With only the bottom entry left there is no control to give up, so neither log nor mark is
  // touched.
  if (stack.size() <= 1) return;
  NativeServerPlayer* mine = initialController();
  // The bottom is never taken off.
  auto found = std::find(stack.rbegin(), stack.rend() - 1, mine);
  const bool removed = found != stack.rend() - 1;
  // A reverse iterator's base() points one element past it, so it is advanced by one first to
  // erase the element that was found.
  if (removed) stack.erase(std::next(found).base());
  p.serverplayer = stack.back();
  if (removed) {
    serverRoom().sendLog(LogMessage{.type = "#QuitControl",
                                    .from = p.Player::id(),
                                    .arg = Value(mine->getScreenName()),
                                    .arg2 = Value(p.serverplayer->getScreenName())});
  }
  p.controllerChanged();
}

bool ServerPlayer::isControlling(const ServerPlayer& p) const {
  return p.serverplayer == initialController();
}

void ServerPlayer::setInitController(NativeServerPlayer& controller) {
  // Only the bottom is replaced. With a stack A, B and a new connection C the result is C, B, and
  // B stays in charge.
  _controller_stack.front() = &controller;
  controllerChanged();
}

// ---- cards ----

std::vector<int> ServerPlayer::drawCards(int num, std::optional<std::string> skillName,
                                         std::string fromPlace, Value moveMark) {
  return serverRoom().drawCards(*this, num,
                                {.skillName = std::move(skillName),
                                 .fromPlace = std::move(fromPlace),
                                 .moveMark = std::move(moveMark)});
}

void ServerPlayer::throwAllCards(std::string_view flag, std::string_view skillName) {
  std::vector<int> ids;
  // The flag is a set of letters: "he" takes hand and equipment but leaves the judge area. Cards
  // are gathered in the order of this table, whatever the order of the letters.
  for (const auto& [letter, area] :
       {std::pair{'h', PlayerCardArea::Hand}, std::pair{'e', PlayerCardArea::Equip},
        std::pair{'j', PlayerCardArea::Judge}}) {
    if (flag.find(letter) == std::string_view::npos) continue;
    for (int cid : getCardIds(area))
      if (dead() || !prohibitDiscard(cid)) ids.push_back(cid);
  }
  // All areas go in a single throw, and an empty list causes no throw at all.
  if (!ids.empty()) serverRoom().throwCard(ids, this, {.skillName = std::string(skillName)});
}

void ServerPlayer::addToPile(std::string_view pile_name, std::span<const int> ids,
                             const AddToPileOptions& options) {
  serverRoom().moves().addToPile(*this, pile_name, ids, options);
}

void ServerPlayer::addToPile(std::string_view pile_name, const Card& card,
                             const AddToPileOptions& options) {
  // A virtual card is put away as its subcards; a real one goes as its own id.
  if (card.isVirtual()) {
    addToPile(pile_name, card.subcards, options);
  } else {
    const int ids[] = {card.id};
    addToPile(pile_name, ids, options);
  }
}

void ServerPlayer::clearPiles() {
  std::vector<int> ids;
  // All piles are joined first so that they leave in one move rather than one move for each pile.
  for (const auto& [name, pile] : special_cards()) ids.insert(ids.end(), pile.begin(), pile.end());
  if (ids.empty()) return;
  serverRoom().moveCardTo(ids, CardArea::DiscardPile, nullptr,
                          {.reason = ReasonPutIntoDiscardPile, .visible = true});
}

void ServerPlayer::onAllSkillLose() {
  Room& room = serverRoom();
  // The effects of one skill share its skeleton, whose hook is about the
  // whole skill: it runs once for them.
  std::vector<const EffectSkeleton*> done;
  for (const Skill* skill : getAllSkills()) {
    const auto* skeleton = dynamic_cast<const EffectSkeleton*>(skill->getSkeleton());
    // Skills whose skeleton is missing or is no EffectSkeleton have no such hook and are passed
    // over.
    if (!skeleton || std::find(done.begin(), done.end(), skeleton) != done.end()) continue;
    done.push_back(skeleton);
    skeleton->onLose(room, *this, /*is_death=*/true);
  }
}

void ServerPlayer::bury() {
  // The loss hooks run first, while the seat's cards, marks and piles are still there for them to
  // use. reset() comes last and takes its quiet path if the seat is dead.
  onAllSkillLose();
  setCardUseHistory();
  setSkillUseHistory();
  throwAllCards();
  throwAllMarks();
  clearPiles();
  reset();
}

void ServerPlayer::showCards(const std::vector<int>& ids, Player* proposer) {
  Room& room = serverRoom();
  // The engine's quiet filter: showing plays no filter voice and sends no
  // "FilterCard"; the shown cards look as this player's filters make them.
  for (int cid : ids) rulesetEngine().filterCard(cid, this);
  // Without a proposer the seat counts as showing the cards itself.
  room.media().showCards(ids, this, proposer ? proposer : this);
}

void ServerPlayer::showCards(const Card& card, Player* proposer) {
  if (card.isVirtual()) {
    showCards(card.subcards, proposer);
  } else {
    showCards(std::vector<int>{card.id}, proposer);
  }
}

// ---- phases ----

namespace {

// The data of the event of that class enclosing the current one (the current
// one included), or null.
template <typename Data>
Data* enclosing(const Room& room, const EventClass& klass) {
  // Null comes back when the room has no logic, no event is running or no event of the class
  // encloses it, so callers must check.
  const GameEvent* current = room.logic ? room.logic->getCurrentEvent() : nullptr;
  GameEvent* found = current ? current->findParent(klass, {.includeSelf = true}) : nullptr;
  return found ? recordOf<Data>(found->data()) : nullptr;
}

}  // namespace

void ServerPlayer::gainAnExtraPhase(Phase newPhase, std::optional<std::string> skillName,
                                    bool delay, Value extra_data) {
  Room& room = serverRoom();
  std::string reason = skillName.value_or("game_rule");
  if (delay) {
    // A delayed phase is handed to the enclosing turn. Outside a turn there is nothing to hold it,
    // and it runs at once below.
    if (TurnData* turn = enclosing<TurnData>(room, executor::Turn())) {
      turn->gainAnExtraPhase(newPhase, std::move(reason), this, std::move(extra_data));
      return;
    }
  }
  QD_CHECK(room.logic != nullptr);
  // The running phase is set aside for the extra one and put back afterwards. Both switches are
  // broadcast, so clients follow the change in each direction.
  const Phase saved = phase();
  setPhase(Phase::PhaseNone);
  room.broadcastProperty(*this, "phase");
  auto data = makeRecord<PhaseData>(PhaseDataSpec{
      .who = this, .reason = std::move(reason), .phase = newPhase, .extra_data = extra_data});
  executor::Phase().create(*room.logic, {recordValue(data)}).exec();
  setPhase(saved);
  room.broadcastProperty(*this, "phase");
}

void ServerPlayer::skip(Phase skipped) {
  TurnData* turn = enclosing<TurnData>(serverRoom(), executor::Turn());
  if (!turn) return;
  // The scan starts at the current index, with a negative index taken as 0, so earlier entries
  // stay as they were. With index 2 and six entries, entries 2 to 5 are looked at, and each one of
  // the wanted phase is marked.
  for (size_t i = static_cast<size_t>(std::max(turn->phase_index, 0)); i < turn->phase_table.size();
       ++i) {
    if (turn->phase_table[i]->phase == skipped) turn->phase_table[i]->skipped = true;
  }
}

bool ServerPlayer::canSkip(Phase wanted) const {
  const TurnData* turn = enclosing<TurnData>(serverRoom(), executor::Turn());
  if (!turn) return false;
  for (size_t i = static_cast<size_t>(std::max(turn->phase_index, 0)); i < turn->phase_table.size();
       ++i) {
    const PhaseData& entry = *turn->phase_table[i];
    // An unset flag counts as not skipped. One open entry is enough, so a phase that appears twice
    // can still be skipped after one of them was.
    if (entry.phase == wanted && !entry.skipped.value_or(false)) return true;
  }
  return false;
}

void ServerPlayer::endCurrentPhase() {
  if (PhaseData* running = enclosing<PhaseData>(serverRoom(), executor::Phase()))
    running->phase_end = true;
}

void ServerPlayer::endPlayPhase() {
  // Does nothing in other phases, so a late call cannot cut short the phase that follows.
  if (phase() == Phase::Play) endCurrentPhase();
}

// ---- extra turns, voices, marks ----

void ServerPlayer::gainAnExtraTurn(bool delay, std::optional<std::string> skillName,
                                   std::vector<Phase> phases, Value extra_data) {
  Room& room = serverRoom();
  const std::string reason = skillName ? *skillName : defaultChangeRecord()->reason;
  if (delay) {
    // Goes in at the front, so of several queued turns the one asked for last stands first in the
    // list.
    room.extra_turn_list.insert(room.extra_turn_list.begin(),
                                Room::ExtraTurn{.who = this,
                                                .reason = reason,
                                                .phases = std::move(phases),
                                                .extra_data = std::move(extra_data)});
    return;
  }
  PlayerBase* previous = room.current();
  room.setCurrent(this);
  // The mark works as a stack of reasons. Should an extra turn start inside another, each adds its
  // reason before playing and takes one off afterwards, leaving the outer one's entry.
  room.board().addTableMark(*this, "_extra_turn_count", Value(reason));
  room.flow().playTurn(*this, reason, phases, extra_data);
  Value reasons = getMark("_extra_turn_count");
  if (reasons.isList() && !reasons.asList().empty()) {
    // Copied before the pop, so the stored list is not altered in place and the change goes
    // through setPlayerMark().
    Value rest = reasons.copy();
    rest.asList().pop_back();
    // An emptied list stays a list: the mark is not removed.
    room.setPlayerMark(*this, "_extra_turn_count", rest, CardViewer::everyone());
  }
  // The seat that was current before is put back only after the mark has been updated.
  room.setCurrent(previous);
}

void ServerPlayer::broadcastSkillInvoke(std::string_view skill_name, int index) {
  serverRoom().media().sendLogEvent("PlaySkillSound", Value::map({{"name", skill_name},
                                                                  {"i", index},
                                                                  {"general", general()},
                                                                  {"deputy", deputyGeneral()}}));
}

void ServerPlayer::hideEmotion() {
  serverRoom().doAnimate("HideEmotion", Value::map({{"player", Player::id()}}));
}

void ServerPlayer::throwAllMarks() {
  // Copy first: setting a mark to 0 removes it from the map.
  for (const std::string& name : getMarkNames()) {
    // A name with "-noclear" anywhere in it survives; "x-noclear" stays while "x" is set to 0.
    if (name.find("-noclear") == std::string::npos) serverRoom().setPlayerMark(*this, name, 0, CardViewer::everyone());
  }
}

}  // namespace qd
