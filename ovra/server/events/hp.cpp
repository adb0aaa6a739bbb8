// The hp executors: each fires its family's points around one change of
// hp, max hp or shield and gives true, false or breaks off (prevented).
#include "ovra/server/events/hp.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/player.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd::executor {
namespace {

// The executors' room: the card game's server room.
Room& roomOf(const GameEvent& event) { return dynamic_cast<Room&>(event.logic().room()); }

template <typename T>
RecordRef<T> handleOf(GameEvent& event) {
  triggerData<T>(event.data());  // raises for another record
  return std::static_pointer_cast<T>(event.data().objectHandle());
}

// "" without a skill; else the translated name in gray parentheses.
std::string skillSuffix(const Room& room, std::string_view skillName) {
  if (skillName.empty()) return {};
  return fmt::format("</b><font color='gray'>({})</font><b>", room.translate(skillName));
}

void logWho(Room& room, std::string_view type, const Player& who, Value arg, Value arg2 = {}) {
  LogMessage log{.type = std::string(type), .from = who.id};
  log.arg = std::move(arg);
  log.arg2 = std::move(arg2);
  room.sendLog(log);
}

void showHp(Room& room, const Player& who) {
  logWho(room, "#ShowHPAndMaxHP", who, Value(int64_t{who.hp}), Value(int64_t{who.maxHp}));
}

class ChangeHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  Value main() override {
    HpChangedData& d = triggerData<HpChangedData>(data());
    Room& room = roomOf(*this);
    const int requested = d.num;
    if (requested == 0) return Value(false);
    const std::string& reason = d.reason;
    if (!reason.empty() && reason != "loseHp" && reason != "damage" && reason != "recover")
      throw Error(fmt::format("unknown hp change reason {}", reason));
    if (reason == "damage") throw Error("Room::damage is not available yet");
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    logic().trigger(BeforeHpChanged(), &who, data());
    if (d.prevented) logic().breakEvent();

    if (reason == "recover" && d.num < 0) throw Error("a recovery cannot lower hp");
    room.setPlayerProperty(who, "hp", Value(int64_t{std::min(who.hp + d.num, who.maxHp)}));
    if (reason == "loseHp") {
      logWho(room, "#LoseHP", who, Value(int64_t{-d.num}), Value(skillSuffix(room, d.skillName)));
      room.sendLogEvent("LoseHP", Value::map());
    } else if (reason == "recover") {
      logWho(room, "#HealHP", who, Value(int64_t{d.num}), Value(skillSuffix(room, d.skillName)));
    }
    showHp(room, who);

    logic().trigger(HpChanged(), &who, data());
    if (who.hp < 1) {
      if (requested < 0 && !d.preventDying) {
        room.enterDying(makeRecord<DyingData>(
            logic().recordPool(),
            DyingDataSpec{.who = &who,
                          .killer = d.damageEvent ? d.damageEvent->from : nullptr,
                          .damage = d.damageEvent,
                          .hpLost = d.hpLostEvent}));
      }
    } else if (who.dying) {
      room.setPlayerProperty(who, "dying", Value(false));
    }
    return Value(true);
  }
};

class LoseHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  Value main() override {
    HpLostData& d = triggerData<HpLostData>(data());
    QD_CHECK(d.who != nullptr);
    if (!d.proposer) d.proposer = d.who;
    if (d.num < 1) return Value(false);
    logic().trigger(PreHpLost(), d.who, data());
    if (d.num < 1) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    const std::optional<bool> changed = roomOf(*this).changeHp(
        *d.who, -d.num, "loseHp", d.skillName, {}, handleOf<HpLostData>(*this));
    if (changed != true) logic().breakEvent();
    logic().trigger(HpLost(), d.who, data());
    return Value(true);
  }
};

class RecoverEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  bool prepare() override {
    const RecoverData& d = triggerData<RecoverData>(data());
    return d.who && d.who->hp > d.who->maxHp;
  }
  Value main() override {
    RecoverData& d = triggerData<RecoverData>(data());
    QD_CHECK(d.who != nullptr);
    if (d.card) {
      if (GameEvent* effect = findParent(executor::CardEffect()))
        if (const auto* record = recordOf<CardEffectRecord>(effect->data()))
          d.num += record->additionalRecover;
    }
    logic().trigger(PreHpRecover(), d.who, data());
    d.num = std::min(d.num, d.who->maxHp - d.who->hp);
    if (d.num < 1) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    if (roomOf(*this).changeHp(*d.who, d.num, "recover", d.skillName) != true) logic().breakEvent();
    logic().trigger(HpRecover(), d.who, data());
    return Value(true);
  }
};

class ChangeMaxHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  Value main() override {
    MaxHpChangedData& d = triggerData<MaxHpChangedData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    Room& room = roomOf(*this);
    logic().trigger(BeforeMaxHpChanged(), &who, data());
    if (d.num == 0) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    const int maxHp = std::max(who.maxHp + d.num, 0);
    // Hp follows a lower maximum without an hp event.
    if (who.hp > maxHp) room.setPlayerProperty(who, "hp", Value(int64_t{maxHp}));
    room.setPlayerProperty(who, "maxHp", Value(int64_t{maxHp}));
    room.sendLogEvent("ChangeMaxHp",
                      Value::map({{"player", Value(who.id)}, {"num", Value(int64_t{d.num})}}));
    logWho(room, d.num > 0 ? "#HealMaxHP" : "#LoseMaxHP", who, Value(int64_t{std::abs(d.num)}));
    showHp(room, who);
    if (who.maxHp == 0) {
      room.killPlayer(makeRecord<DeathData>(logic().recordPool(), DeathDataSpec{.who = &who}));
      return Value(false);
    }
    logic().trigger(MaxHpChanged(), &who, data());
    return Value(true);
  }
};

// The change clamped into what the player's shield can take.
int clampShield(const Player& who, int num) {
  return std::clamp(num, -who.shield, std::max(who.getMaxShield() - who.shield, 0));
}

class ChangeShieldEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  Value main() override {
    ShieldChangedData& d = triggerData<ShieldChangedData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    if (d.num == 0) return Value(false);
    logic().trigger(BeforeShieldChanged(), &who, data());
    d.num = clampShield(who, d.num);
    if (d.num == 0) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    Room& room = roomOf(*this);
    logWho(room, d.num > 0 ? "#AddShield" : "#LoseShield", who, Value(int64_t{std::abs(d.num)}));
    room.setPlayerProperty(who, "shield", Value(int64_t{who.shield + d.num}));
    logic().trigger(ShieldChanged(), &who, data());
    return Value(true);
  }
};

}  // namespace

GameEvent& makeChangeHp(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ChangeHpEvent>(logic, klass);
}
GameEvent& makeLoseHp(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<LoseHpEvent>(logic, klass);
}
GameEvent& makeRecover(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<RecoverEvent>(logic, klass);
}
GameEvent& makeChangeMaxHp(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ChangeMaxHpEvent>(logic, klass);
}
GameEvent& makeChangeShield(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ChangeShieldEvent>(logic, klass);
}

}  // namespace qd::executor
