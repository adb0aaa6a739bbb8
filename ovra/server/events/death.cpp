// The death executors: the dying player's rescue framed by its points, the
// death that reveals the role and gives the rule its game-over and burial
// points, and revival.
#include "ovra/core/events/death.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/host/server_host.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/room_board.h"
#include "ovra/server/room_media.h"
#include "ovra/server/ruleset_parts.h"

namespace qd::executor {
namespace {

// Carries a player through dying, death and revival, as three events built by the make functions
// at the end. The dying event raises its flag in main and lowers it in clear, with the rescue in
// between. The death event takes the player out of the alive list before its first trigger and
// then runs its points in a fixed order; revival puts the player back on the list with hp at the
// maximum. The died flag lives on the seat's _splayer, so for a player without a seat it is not
// set.
void setDied(ServerRoomBase& server, const Player& player, bool died) {
  if (ServerPlayerBase* seat = server.toSeat(&player)) seat->_splayer->setDied(died);
}

class DyingEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const DyingData& d = recordIn<DyingData>(*this);
    return fmt::format("<Dying {} <= {} #{}>", textOf(d.who), textOf(d.killer), id());
  }
  // Savers are asked only if hp is still below 1 after EnterDying, so a handler that heals the
  // player to 1 there skips both AskForPeaches and AskForPeachesDone.
  Value main() override {
    DyingData& d = triggerData<DyingData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    RulesetParts& parts = rulesetPartsOf(logic());
    // Raised before the first trigger, so that handlers already see the player as dying.
    who.setDying(true);
    broadcastPlayerState(parts.record, who, "dying", Value(true));
    parts.record.sendLog(LogMessage{.type = "#EnterDying", .from = who.id()});
    logic().trigger(EnterDying(), &who, data());
    if (who.hp() < 1) {
      // Fixed now: the living in action order from the current player.
      const PlayerList savers = parts.actions.queries().getAlivePlayers();
      for (Player* saver : savers) {
        // A saver on the fixed list may have died while an earlier one was asked.
        if (saver->dead()) continue;
        // hp must rise above 0 to stop the asking: from -1, a gain of one leaves 0 and the next
        // saver is asked, while a gain of two leaves 1 and ends the loop.
        if (who.hp() > 0 || who.dead()) break;
        if (logic().trigger(AskForPeaches(), saver, data()).broken) break;
      }
      // Fired whether the player was rescued, died or ran out of savers.
      logic().trigger(AskForPeachesDone(), &who, data());
    }
    return Value();
  }
  void clear() override {
    GameEvent::clear();
    DyingData& d = triggerData<DyingData>(data());
    if (!d.who) return;
    // ReviveEvent lowers the flag itself, so it is lowered and broadcast here only if it is still
    // up.
    if (d.who->dying()) {
      d.who->setDying(false);
      broadcastPlayerState(rulesetPartsOf(logic()).record, *d.who, "dying", Value(false));
    }
    // AfterDying is fired for an interrupted event too, but then as a refresh only.
    logic().trigger(AfterDying(), d.who, data(), {.refresh_only = interrupted()});
  }
};

class DeathEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const DeathData& d = recordIn<DeathData>(*this);
    return fmt::format("<Death {} <= {} #{}>", textOf(d.who), textOf(d.killer), id());
  }
  // Returning true refuses the event. A second death of a player already dead therefore does
  // nothing, and main can use d.who unchecked.
  bool prepare() override {
    const DeathData& d = triggerData<DeathData>(data());
    return !d.who || d.who->dead();
  }
  Value main() override {
    DeathData& d = triggerData<DeathData>(data());
    Player& who = *d.who;
    RulesetParts& parts = rulesetPartsOf(logic());
    ServerRoomBase& room = parts.record;
    who.setDead(true);
    // A player with rest rounds left can still be brought back by the countdown in
    // TurnExecutor::prepare, so died is set only when none are left.
    if (who.rest() <= 0) setDied(room, who, true);
    // Rebuilt before the first trigger, so handlers from BeforeGameOverJudge on find the player
    // gone from the table's living.
    SeatArray<PlayerBase*> alive;
    for (PlayerBase* p : parts.zones.alive_players())
      if (p != &who) alive.push_back(p);
    parts.zones.setAlivePlayers(alive.span());
    logic().trigger(BeforeGameOverJudge(), &who, data());

    // With rest rounds left or hideRole set, the log gives the role as unknown and role_shown is
    // not touched.
    const bool reveal = who.rest() == 0 && !d.hideRole;
    LogMessage log{.type = d.killer ? "#KillPlayer" : "#KillPlayerWithNoKiller", .from = who.id()};
    if (d.killer) log.to = {d.killer->id()};
    log.arg = Value(reveal ? who.role() : std::string("unknown"));
    room.sendLog(log);
    parts.media.sendLogEvent("Death", Value::map({{"to", Value(who.id())}}));
    if (reveal) room.setPlayerProperty(who, "role_shown", Value(true));
    // The flag itself was set at the top; it is broadcast only here, after the log of the death.
    room.broadcastProperty(who, "dead");
    who.setDrank(0);
    broadcastPlayerState(room, who, "drank", Value(int64_t{0}));
    room.setPlayerProperty(who, "shield", Value(int64_t{0}));
    parts.board.updateAllLimitSkillUI(who);

    // GameOverJudge comes before the burial points. The trigger results are not read, so a break
    // in one point does not keep the next from running.
    for (const TriggerEventClass* point : {&GameOverJudge(), &Death(), &BuryVictim(), &Deathed()})
      logic().trigger(*point, &who, data());
    return Value();
  }
};

class ReviveEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    return fmt::format("<Revive {} #{}>", textOf(recordIn<ReviveData>(*this).who), id());
  }
  // A living player is left untouched. For a dead one the flags and hp are put right before the
  // alive list, and AfterPlayerRevived comes last, so its handlers see the finished state.
  Value main() override {
    ReviveData& d = triggerData<ReviveData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    if (!who.dead()) return Value();
    RulesetParts& parts = rulesetPartsOf(logic());
    ServerRoomBase& room = parts.record;
    room.setPlayerProperty(who, "dead", Value(false));
    setDied(room, who, false);
    who.setDying(false);
    broadcastPlayerState(room, who, "dying", Value(false));
    room.setPlayerProperty(who, "hp", Value(int64_t{who.maxHp()}));
    const auto alive = parts.zones.alive_players();
    // Added only when absent, or the player would stand in the alive list twice.
    if (std::find(alive.begin(), alive.end(), &who) == alive.end()) {
      SeatArray<PlayerBase*> list;
      for (PlayerBase* p : alive) list.push_back(p);
      list.push_back(&who);
      parts.zones.setAlivePlayers(list.span());
    }
    parts.board.updateAllLimitSkillUI(who);
    // send_log governs the log line alone; the trigger below fires either way.
    if (d.send_log) room.sendLog(LogMessage{.type = "#Revive", .from = who.id()});
    logic().trigger(AfterPlayerRevived(), &who, data());
    return Value();
  }
};

}  // namespace

GameEvent& makeDying(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<DyingEvent>(logic, klass);
}
GameEvent& makeDeath(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<DeathEvent>(logic, klass);
}
GameEvent& makeRevive(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ReviveEvent>(logic, klass);
}

}  // namespace qd::executor
