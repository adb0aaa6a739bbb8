// The hp executors: each fires its family's points around one change of
// hp, max hp or shield and gives true, false or breaks off (prevented).
#include "ovra/server/events/hp.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/player.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"

namespace qd::executor {
namespace {

// Runs each change of hp, max hp or shield as an event around one record: hooks fired before the
// change may edit its num or set prevented, and main reads the record again after them. Damage,
// loss and recovery do not write hp themselves but go through changeHp, and a result other than
// true breaks off the outer event as well. A damage also builds a table of chained players during
// its hp change, which its exit step then serves one by one.
template <typename T>
RecordRef<T> handleOf(GameEvent& event) {
  triggerData<T>(event.data());  // raises for another record
  // The cast itself checks nothing; it relies on the typed access above having raised for a record
  // of another type.
  return std::static_pointer_cast<T>(event.data().objectHandle());
}

// What the hp executors use of their room: its actions, its media part and
// its record's broadcasts and translations.
struct HpRoom {
  explicit HpRoom(const GameEvent& event) : HpRoom(rulesetPartsOf(event.logic())) {}
  explicit HpRoom(RulesetParts& parts)
      : actions(parts.actions), media(parts.media), record(parts.record) {}
  // References only, so a step can build this anew whenever it needs one, but it must not outlive
  // the room's parts.
  RoomActions& actions;
  RoomMedia& media;
  ServerRoomBase& record;
};

std::string natureName(int damageType) {
  return rulesetEngine().getDamageNatureName(DamageNatureId(int64_t{damageType}));
}

// "" without a skill; else the translated name in gray parentheses.
std::string skillSuffix(const HpRoom& room, std::string_view skillName) {
  if (skillName.empty()) return {};
  // The text closes a bold run and opens it again around the name, so it is meant to be placed
  // inside bold text.
  return fmt::format("</b><font color='gray'>({})</font><b>", room.record.translate(skillName));
}

void logWho(HpRoom& room, std::string_view type, const Player& who, Value arg, Value arg2 = {}) {
  LogMessage log{.type = std::string(type), .from = who.id()};
  log.arg = std::move(arg);
  log.arg2 = std::move(arg2);
  room.media.sendLog(log);
}

// Reads hp and max hp at the moment of the call, so it has to follow the property changes it
// reports.
void showHp(HpRoom& room, const Player& who) {
  logWho(room, "#ShowHPAndMaxHP", who, Value(int64_t{who.hp()}), Value(int64_t{who.maxHp()}));
}

// One signed change of hp: a negative num lowers it. For a damage the shield takes its share
// first, and num keeps only what is left for hp.
class ChangeHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const HpChangedData& d = recordIn<HpChangedData>(*this);
    return fmt::format("<ChangeHp {} : {} <= {} {} #{}>", d.num, textOf(d.who), d.reason,
                       d.skillName, id());
  }
  Value main() override {
    HpChangedData& d = triggerData<HpChangedData>(data());
    HpRoom room(*this);
    // Kept apart because the shield may bring num to 0 below, while afterChange still has to know
    // that a loss was asked for.
    const int requested = d.num;
    if (requested == 0) return Value(false);
    const std::string& reason = d.reason;
    // An empty reason passes too; such a change gets the plain hp line in the log but no line of
    // its own.
    if (!reason.empty() && reason != "loseHp" && reason != "damage" && reason != "recover")
      throw Error(fmt::format("unknown hp change reason {}", reason));
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    DamageData* damage = nullptr;
    if (reason == "damage") {
      if (!d.damageEvent) throw Error("an hp change for a damage needs its damage record");
      damage = d.damageEvent.get();
      // Comes before the trigger, so the victim is un-chained and the chain table is filled even
      // if a hook then prevents the hp change.
      unchain(room, who, *damage);
      // With a request of -3 and 2 shield, shield_lost is 2 and num becomes -1; with 5 shield,
      // shield_lost is 3 and num is 0.
      d.shield_lost = std::max(0, std::min(-requested, who.shield()));
      d.num = requested + d.shield_lost;
    }
    logic().trigger(BeforeHpChanged(), &who, data());
    // A num of 0 alone is normal for a hit the shield takes whole. Only when no shield loss is
    // left either has the damage come to nothing, which counts as prevented.
    if (damage && d.num == 0 && d.shield_lost == 0) d.prevented = true;
    // Nothing below tests prevented again, so breakEvent has to leave main here.
    if (d.prevented) logic().breakEvent();

    if (damage) {
      // A virtual damage keeps shield_lost in its record but leaves the shield alone. The result
      // is dropped: a shield change that is refused does not move its share over to hp.
      if (d.shield_lost > 0 && !damage->isVirtualDMG)
        (void)room.actions.hp().changeShield(who, -d.shield_lost);
      logDamage(room, *damage);
    }
    // A damage that shield ate wholly, or a virtual one, leaves hp alone.
    if (!damage || (d.num != 0 && !damage->isVirtualDMG)) {
      // Tested only after the trigger, since a hook may have turned the sign of num.
      if (reason == "recover" && d.num < 0) throw Error("a recovery cannot lower hp");
      // Only the upper end is capped: 3 hp of 4 with num 2 gives 4, while 1 hp with num -3 gives
      // -2. Negative hp is a valid state that afterChange deals with.
      room.actions.board().setPlayerProperty(
          who, "hp", Value(int64_t{std::min(who.hp() + d.num, who.maxHp())}));
      if (reason == "loseHp") {
        logWho(room, "#LoseHP", who, Value(int64_t{-d.num}), Value(skillSuffix(room, d.skillName)));
        room.media.sendLogEvent("LoseHP", Value::map());
      } else if (reason == "recover") {
        logWho(room, "#HealHP", who, Value(int64_t{d.num}), Value(skillSuffix(room, d.skillName)));
      }
      showHp(room, who);
    }

    // Fires also when hp did not move, as after a damage that was virtual or fully taken by the
    // shield.
    logic().trigger(HpChanged(), &who, data());
    // Follows HpChanged, so a hook there can still set preventDying or change hp before dying is
    // decided.
    afterChange(room, who, requested, d);
    return Value(true);
  }

 private:
  // A chaining damage un-chains its victim; a damage that is not itself
  // passed on fixes the chained players it passes on to, in action order,
  // whether or not the un-chaining was refused.
  static void unchain(HpRoom& room, Player& who, DamageDataSpec& damage) {
    // A nature for which the engine gives no answer is treated as one that does not chain.
    const std::optional<bool> chains =
        rulesetEngine().canChain(DamageNatureId(int64_t{damage.damageType}));
    if (!chains.value_or(false) || !who.chained()) return;
    (void)room.actions.hp().setChainState(who, false);
    // A passed-on damage builds no table of its own. The damage that began the chain holds the
    // only one, which keeps the passing on from starting over at each victim.
    if (damage.chain) return;
    damage.beginnerOfTheDamage = true;
    damage.chain_table.clear();
    for (Player* p : room.actions.queries().getOtherPlayers(who))
      if (p->chained()) damage.chain_table.push_back(p);
  }

  // The log turns the roles round: its from is the damaged player and its to the source. The
  // amount is the whole damage, including what the shield took.
  static void logDamage(HpRoom& room, const DamageDataSpec& damage) {
    const std::string nature = natureName(damage.damageType);
    LogMessage log{.type = damage.from ? "#Damage" : "#DamageWithNoFrom"};
    if (damage.to) log.from = damage.to->id();
    if (damage.from) log.to = {damage.from->id()};
    log.arg = Value(int64_t{damage.damage});
    log.arg2 = Value(nature);
    room.media.sendLog(log);
    room.media.sendLogEvent("Damage",
                            Value::map({{"to", damage.to ? Value(damage.to->id()) : Value()},
                                        {"damageType", Value(nature)},
                                        {"damageNum", Value(int64_t{damage.damage})}}));
  }

  // Dying when a loss took hp below 1, else the dying flag goes.
  void afterChange(HpRoom& room, Player& who, int requested, HpChangedData& d) {
    if (who.hp() < 1) {
      // Tests the requested change, not num, so a hit fully taken by the shield still counts as a
      // loss. A gain that leaves hp below 1, say from -2 to -1, starts no dying.
      if (requested < 0 && !d.preventDying) {
        room.actions.hp().enterDying(makeRecord<DyingData>(
            logic().recordPool(),
            DyingDataSpec{.who = &who,
                          .killer = d.damageEvent ? d.damageEvent->from : nullptr,
                          .damage = d.damageEvent,
                          .hpLost = d.hpLostEvent}));
      }
    } else if (who.dying()) {
      who.setDying(false);
      broadcastPlayerState(room.record, who, "dying", Value(false));
    }
  }
};

// The stages a real damage passes, each with whether its target is the
// source (else the damaged player).
struct Stage {
  const TriggerEventClass& (*point)();
  bool atSource;
};
// The order is part of the rules: the source's points come first, then the damaged player's, and
// each sees what the earlier ones left in the record.
constexpr Stage kStages[] = {{&PreDamage, true},
                             {&DamageCaused, true},
                             {&DetermineDamageCaused, true},
                             {&DamageInflicted, false},
                             {&DetermineDamageInflicted, false}};

// One damage to one player, with or without a source. main settles the amount and hands it to
// changeHp with this record attached, which is how the shield, the chain and a later dying get at
// it.
class DamageEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  LogMessage desc() const override { return damageDescription(recordIn<DamageData>(*this)); }
  std::string toString() const override {
    const DamageData& d = recordIn<DamageData>(*this);
    return fmt::format("<Damage {} {} : {} <= {} #{}>", d.damage, natureName(d.damageType),
                       textOf(d.to), textOf(d.from), id());
  }
  Value main() override {
    DamageData& d = triggerData<DamageData>(data());
    HpRoom room(*this);
    // The amount before the card's bonus and the hooks. logPrevented reports it, because damage
    // itself may be below 1 by then.
    d.last_damage = d.damage;
    // A passed-on damage starts from the first one's final amount, which already holds the card's
    // bonus; adding it again would count it twice.
    if (!d.chain) {
      // The loose query also accepts an effect whose user is not the source; by_user marks the
      // case where the two are the same.
      if (const CardEffectRecord* effect = damageByCardEffect(logic(), false)) {
        d.damage += effect->additionalDamage;
        if (d.from && d.from == effect->from) d.by_user = true;
      }
    }
    if (d.damage < 1) return Value(false);
    if (d.damageType == 0) d.damageType = 1;
    // A dead source is dropped before the stages, so they treat the damage as having none.
    if (d.from && d.from->dead()) d.from = nullptr;
    // A virtual damage skips these stages, but changeHp still fires BeforeHpChanged for it, where
    // it can be prevented.
    if (!d.isVirtualDMG) {
      for (const Stage& stage : kStages) {
        // from and to are read anew for each stage, so a hook that redirects the damage also moves
        // the later points to the new player.
        const TriggerResult fired =
            logic().trigger(stage.point(), stage.atSource ? d.from : d.to, data());
        // Checked after every stage: once a hook brings the damage below 1, the later stages do
        // not run.
        if (d.damage < 1) d.prevented = true;
        if (d.prevented) {
          logPrevented(room, d, fired.event ? fired.event->break_reason() : std::string());
          logic().breakEvent();
        }
        if (!d.to) throw Error("the damaged player of a damage is no player");
      }
    }
    QD_CHECK(d.to != nullptr);
    // The stages may have killed or replaced the target, so it is looked at only now.
    if (d.to->dead()) return Value(false);
    // Taken just before the hp change, so a damage refused or prevented earlier uses up no id.
    d.dealtRecorderId = logic().takeSpecificEventId(executor::Damage());
    if (d.card && d.damage > 0) {
      if (GameEvent* use = findParent(executor::UseCard()))
        if (auto* record = recordOf<CardUseRecord>(use->data()))
          record->damageDealt[d.to] += d.damage;
    }
    if (room.actions.hp().changeHp(*d.to, -d.damage, "damage", d.skillName,
                                   handleOf<DamageData>(*this)) != true)
      logic().breakEvent();
    // The qualifier picks the trigger point, as plain Damage here names the event class. Dying is
    // entered inside changeHp, so both points come after it.
    logic().trigger(qd::Damage(), d.from, data());
    logic().trigger(Damaged(), d.to, data());
    return Value(true);
  }

  // Runs for every damage that started: its last point, then the damage
  // passed on to each chained player still alive and chained, one after
  // another.
  void exit() override {
    GameEvent::exit();
    // The shared handle lets each passed-on damage keep this record as its parent.
    const RecordRef<DamageData> self = handleOf<DamageData>(*this);
    DamageData& d = *self;
    HpRoom room(*this);
    logic().trigger(DamageFinished(), d.to, data());
    // Each chained player starts from the final amount: a damage of 1 raised to 2 is passed on as
    // 2. The nested damages have records of their own, so this table does not change under the
    // loop through them.
    for (Player* p : d.chain_table) {
      if (p->dead() || !p->chained()) continue;
      room.media.sendLog(LogMessage{.type = "#ChainDamage", .from = p->id()});
      (void)room.actions.hp().damage(
          makeRecord<DamageData>(logic().recordPool(), DamageDataSpec{.from = d.from,
                                                                      .to = p,
                                                                      .damage = d.damage,
                                                                      .card = d.card,
                                                                      .chain = true,
                                                                      .damageType = d.damageType,
                                                                      .skillName = d.skillName,
                                                                      .parent = self}));
    }
  }

 private:
  static void logPrevented(HpRoom& room, const DamageDataSpec& d, const std::string& reason) {
    LogMessage log{.type = d.from ? "#PreventDamage" : "#PreventDamageWithNoFrom"};
    if (d.to) log.from = d.to->id();
    if (d.from) log.to = {d.from->id()};
    log.arg = Value(reason);
    log.arg2 = Value(natureName(d.damageType));
    log.arg3 = Value(int64_t{d.last_damage});
    room.media.sendLog(log);
  }
};

// A loss of hp that is no damage, so shield and chains play no part. num is positive here and is
// negated for changeHp.
class LoseHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const HpLostData& d = recordIn<HpLostData>(*this);
    return fmt::format("<LoseHp {} : {} #{}>", d.num, textOf(d.who), id());
  }
  Value main() override {
    HpLostData& d = triggerData<HpLostData>(data());
    QD_CHECK(d.who != nullptr);
    // Set before the first trigger, so hooks find a proposer even when none was given.
    if (!d.proposer) d.proposer = d.who;
    if (d.num < 1) return Value(false);
    logic().trigger(PreHpLost(), d.who, data());
    // A num below 1 at the start just gives false; one that a hook brought below 1 counts as
    // prevented and breaks the event off.
    if (d.num < 1) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    // The empty argument stands in the damage record's place. The last one attaches this loss,
    // which afterChange hands on to a dying as hpLost.
    const std::optional<bool> changed = HpRoom(*this).actions.hp().changeHp(
        *d.who, -d.num, "loseHp", d.skillName, {}, handleOf<HpLostData>(*this));
    if (changed != true) logic().breakEvent();
    logic().trigger(HpLost(), d.who, data());
    return Value(true);
  }
};

class RecoverEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const RecoverData& d = recordIn<RecoverData>(*this);
    return fmt::format("<Recover {} : {} <= {} #{}>", d.num, textOf(d.who), textOf(d.recoverBy),
                       id());
  }
  // True refuses the event when hp is above the maximum. Hp equal to the maximum goes on to main,
  // where PreHpRecover still fires.
  bool prepare() override {
    const RecoverData& d = triggerData<RecoverData>(data());
    return d.who && d.who->hp() > d.who->maxHp();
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
    // Cut after the trigger so that a hook's bonus cannot overheal: num 3 at 3 hp of 4 becomes 1,
    // and at full hp it becomes 0, which counts as prevented.
    d.num = std::min(d.num, d.who->maxHp() - d.who->hp());
    if (d.num < 1) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    if (HpRoom(*this).actions.hp().changeHp(*d.who, d.num, "recover", d.skillName) != true)
      logic().breakEvent();
    logic().trigger(HpRecover(), d.who, data());
    return Value(true);
  }
};

class ChangeMaxHpEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const MaxHpChangedData& d = recordIn<MaxHpChangedData>(*this);
    return fmt::format("<ChangeMaxHp {} : {} #{}>", d.num, textOf(d.who), id());
  }
  Value main() override {
    MaxHpChangedData& d = triggerData<MaxHpChangedData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    HpRoom room(*this);
    logic().trigger(BeforeMaxHpChanged(), &who, data());
    if (d.num == 0) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    // A maximum of 3 with num -5 gives 0, not -2; the log below still names the full 5.
    const int maxHp = std::max(who.maxHp() + d.num, 0);
    // Hp follows a lower maximum without an hp event.
    if (who.hp() > maxHp) room.actions.board().setPlayerProperty(who, "hp", Value(int64_t{maxHp}));
    // Written after hp, so that hp is not above the maximum between the two updates.
    room.actions.board().setPlayerProperty(who, "maxHp", Value(int64_t{maxHp}));
    room.media.sendLogEvent(
        "ChangeMaxHp", Value::map({{"player", Value(who.id())}, {"num", Value(int64_t{d.num})}}));
    logWho(room, d.num > 0 ? "#HealMaxHP" : "#LoseMaxHP", who, Value(int64_t{std::abs(d.num)}));
    showHp(room, who);
    // A maximum of 0 kills at once, without a dying stage. MaxHpChanged does not fire then, and
    // the result is false although the change stands.
    if (who.maxHp() == 0) {
      room.actions.hp().killPlayer(
          makeRecord<DeathData>(logic().recordPool(), DeathDataSpec{.who = &who}));
      return Value(false);
    }
    logic().trigger(MaxHpChanged(), &who, data());
    return Value(true);
  }
};

// The change clamped into what the player's shield can take.
int clampShield(const Player& who, int num) {
  // With 2 shield of 5, a num of 4 becomes 3 and -3 becomes -2. The inner max keeps the upper
  // bound at 0 when shield already exceeds its maximum, as std::clamp needs bounds in order.
  return std::clamp(num, -who.shield(), std::max(who.getMaxShield() - who.shield(), 0));
}

class ChangeShieldEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const ShieldChangedData& d = recordIn<ShieldChangedData>(*this);
    return fmt::format("<ChangeShield {} : {} #{}>", d.num, textOf(d.who), id());
  }
  Value main() override {
    ShieldChangedData& d = triggerData<ShieldChangedData>(data());
    QD_CHECK(d.who != nullptr);
    Player& who = *d.who;
    if (d.num == 0) return Value(false);
    logic().trigger(BeforeShieldChanged(), &who, data());
    // Clamped after the hooks, so their edits are bounded too. A gain on a full shield or a loss
    // without shield becomes 0 and is treated as prevented.
    d.num = clampShield(who, d.num);
    if (d.num == 0) d.prevented = true;
    if (d.prevented) logic().breakEvent();
    HpRoom room(*this);
    logWho(room, d.num > 0 ? "#AddShield" : "#LoseShield", who, Value(int64_t{std::abs(d.num)}));
    room.actions.board().setPlayerProperty(who, "shield", Value(int64_t{who.shield() + d.num}));
    logic().trigger(ShieldChanged(), &who, data());
    return Value(true);
  }
};

}  // namespace

std::string textOf(const Player* player) { return player ? player->toString() : "nil"; }

void broadcastPlayerState(ServerRoomBase& room, const Player& player, std::string_view property,
                          const Value& value) {
  room.doBroadcastNotify("PropertyUpdate", Value::list({Value(player.id()), property, value}));
}

const CardEffectRecord* damageByCardEffect(const GameLogic& logic, bool exact) {
  GameEvent* current = logic.getCurrentEvent();
  GameEvent* event =
      current ? current->findParent(Damage(), ParentSearch{.includeSelf = true}) : nullptr;
  const DamageData* damage = event ? recordOf<DamageData>(event->data()) : nullptr;
  if (!damage || damage->chain || !damage->card) return nullptr;
  const GameEvent* above = event->parent();
  // Looks at the damage's parent and grandparent only; an effect further up does not count.
  for (int level = 0; level < 2 && above; ++level, above = above->parent()) {
    if (!above->event().derivesFrom(CardEffect())) continue;
    const auto* effect = recordOf<CardEffectRecord>(const_cast<GameEvent*>(above)->data());
    // Compares card objects, not ids. The nearest effect decides: if its card differs, the search
    // ends instead of climbing further.
    if (!effect || effect->card.get() != damage->card.get()) return nullptr;
    if (exact && effect->from != damage->from) return nullptr;
    return effect;
  }
  return nullptr;
}

// The event classes are local to this file, so code elsewhere can create them only through these
// factories.
GameEvent& makeChangeHp(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ChangeHpEvent>(logic, klass);
}
GameEvent& makeDamage(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<DamageEvent>(logic, klass);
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
