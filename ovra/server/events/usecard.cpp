// The card-effect executor "GameEvent.CardEffect": the card skill's veto in
// preparation, the three effect stages each between two checks, the offset
// step and the effect in a skill-effect event, and the clean-up.
#include "ovra/server/events/usecard.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "framework/core/error.h"
#include "framework/core/move_reason.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/room_media.h"
#include "ovra/server/ruleset_parts.h"

namespace qd::executor {
namespace {

std::string targetsText(std::span<Player* const> players) {
  std::string out;
  for (const Player* p : players) {
    if (!out.empty()) out += ", ";
    out += textOf(p);
  }
  return out;
}

// The real cards a card stands for.
std::vector<int> realIdsOf(const Card& card) {
  return card.isVirtual() ? card.subcards : std::vector<int>{card.id};
}

// Whether the table shows the card's own name over its real cards: a
// virtual card, or a real card seen under another name (a filter's view).
bool bearsOwnName(const Card& card) {
  if (card.isVirtual()) return true;
  const Card* printed = rulesetEngine().getCardById(card.id, /*ignoreFilter=*/true);
  return printed && printed->name != card.name;
}

// Where each real card of the card came from, before it leaves its area:
// the card as it counted there (a virtual equipment or delayed trick
// standing on it, else its filtered form), copied into a virtual card of
// that face with its skill names and a copy of its marks.
std::vector<CardOriginEntry> originsOf(RulesetParts& room, const Card& card) {
  std::vector<CardOriginEntry> out;
  for (int id : realIdsOf(card)) {
    CardOriginEntry entry{.cardId = id,
                          .from = room.actions.queries().getCardOwner(id),
                          .fromArea = room.zones.cards().getCardArea(id)};
    const Card* counted = entry.from ? entry.from->areaCardOf(id) : rulesetEngine().getCardById(id);
    if (counted && counted->skillNames().empty() && counted->skillName().empty() &&
        counted->marks().empty()) {
      entry.beforeCard =
          room.zones.cards().faceSnapshot(id, counted->name, counted->suit, counted->number);
    } else if (counted) {
      auto copy = rulesetEngine().cloneCard(counted->name, counted->suit, counted->number);
      if (copy) {
        copy->setSkillNames(counted->skillNames());
        if (!counted->skillName().empty()) copy->setSkillName(counted->skillName());
        for (const std::string& mark : counted->getMarkNames())
          copy->setMark(mark, counted->getMark(mark).deepCopy());
        entry.beforeCard = std::move(copy);
      }
    }
    if (entry.from)
      if (auto pile = entry.from->getPileNameOfId(id)) entry.fromSpecialName = std::string(*pile);
    out.push_back(std::move(entry));
  }
  return out;
}

// Runs the after-use or after-response hook of the view-as skill that made
// the card once the event is over, however it ended.
template <typename Data, typename Hook>
void exitThroughViewAs(GameEvent& event, RulesetParts& room, const Data& d, Hook hook) {
  if (!d.attachedSkillAndUser) return;
  const auto& skills = rulesetEngine().skills;
  const auto it = skills.find(d.attachedSkillAndUser->skillName);
  if (it == skills.end()) return;
  const auto* skill = dynamic_cast<const ViewAsSkill*>(it->second);
  if (!skill) return;
  const int64_t user = d.attachedSkillAndUser->user;
  event.addExitFunc([&room, &d, skill, user, hook](GameEvent&) {
    if (Player* p = room.zones.playerById(user)) (skill->*hook)(*p, d);
  });
}

// Whether the view-as skill that made the card keeps it silent.
template <typename Data>
bool mutedCard(const Data& d) {
  return d.attachedSkillAndUser && d.attachedSkillAndUser->muteCard;
}

// The card's real cards still in the processing area go to the discard
// pile in one move.
void dropLeftovers(RulesetParts& room, const Card& card, MoveReason reason) {
  std::vector<int> left;
  for (int id : realIdsOf(card))
    if (room.zones.cards().getCardArea(id) == CardArea::Processing) left.push_back(id);
  if (!left.empty())
    room.actions.moveCardTo(left, CardArea::DiscardPile, nullptr, {.reason = reason});
}

// Each executor's steps run on its record; an event of a derived class
// made without one (a test's or a content's own steps) runs the base steps.
class CardEffectEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const auto* record = recordOf<CardEffectRecord>(const_cast<CardEffectEvent*>(this)->data());
    if (!record) return GameEvent::toString();
    const CardEffectData& d = *record;
    return fmt::format("<CardEffect {}: {} => [{}] #{}>", d.card ? d.card->toString() : "nil",
                       textOf(d.from), targetsText(d.targets()), id());
  }
  // The card's own skill may call the effect off before anything fires.
  bool prepare() override {
    if (!recordOf<CardEffectRecord>(data())) return GameEvent::prepare();
    CardEffectData& d = effect();
    const CardSkill* skill = d.card ? d.card->findSkill(d.from) : nullptr;
    return skill && skill->aboutToEffect(rulesetPartsOf(logic()).actions, d);
  }
  Value main() override {
    if (!recordOf<CardEffectRecord>(data())) return GameEvent::main();
    CardEffectData& d = effect();
    RulesetParts& room = rulesetPartsOf(logic());
    const std::array<const TriggerEventClass*, 3> stages = {&PreCardEffect(), &BeforeCardEffect(),
                                                            &CardEffecting()};
    for (size_t i = 0; i < stages.size(); ++i) {
      check();
      logic().trigger(*stages[i], i == 0 ? d.from : d.to, data());
      check();
      const CardSkill* skill = effectSkillOf(d);
      if (!skill) continue;
      if (i == 0) {
        skill->preEffect(room.actions, d);
      } else if (i == 2) {
        runEffect(room, *skill, d);
      }
    }
    return Value(true);
  }
  void clear() override {
    if (!recordOf<CardEffectRecord>(data())) return GameEvent::clear();
    CardEffectData& d = effect();
    RulesetParts& room = rulesetPartsOf(logic());
    if (d.isCancellOut && d.card) {
      if (d.card->isVirtual()) {
        for (int id : d.card->subcards) room.media.setCardEmotion(id, "judgebad");
      } else {
        room.media.setCardEmotion(d.card->id, "judgebad");
      }
    }
    logic().trigger(CardEffectFinished(), d.to, data());
  }

 private:
  CardEffectData& effect() { return triggerData<CardEffectRecord>(data()); }

  // Stops the effect when it was offset, lost its target or is nullified.
  void check() {
    CardEffectData& d = effect();
    if (d.isCancellOut) {
      logic().trigger(CardEffectCancelledOut(), d.from, data());
      if (d.isCancellOut) logic().breakEvent();
    }
    if (!d.toCard) {
      bool anyAlive = false;
      for (const Player* p : d.targets()) anyAlive = anyAlive || p->isAlive();
      if (!d.to || !d.to->isAlive() || !anyAlive) logic().breakEvent();
    }
    if (d.isNullified()) logic().breakEvent();
  }

  // The effect runs as a use of the card skill by the user, which skills at
  // the skill-effect point may prevent; an effect without a user (a
  // delayed trick in its owner's judge phase) runs as it is.
  static void runEffect(RulesetParts& room, const CardSkill& skill, CardEffectData& d) {
    if (!d.from) {
      skill.onEffect(room.actions, d);
      return;
    }
    SkillUseData use{.from = d.from};
    room.actions.uses().useSkill(
        *d.from, skill,
        [&] {
          skill.onEffect(room.actions, d);
          return false;
        },
        use);
  }
};

// A player's use of a card: announcement, the processing area, the use
// points, the effect of the use and the clean-up.
class UseCardEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const auto* record = recordOf<CardUseRecord>(const_cast<UseCardEvent*>(this)->data());
    if (!record) return GameEvent::toString();
    const CardUseData& d = *record;
    return fmt::format("<UseCard {}: {} => [{}] {} #{}>", d.card ? d.card->toString() : "nil",
                       textOf(d.from), targetsText(playerSpan(d.tos)),
                       d.toCard ? d.toCard->toString() : "", id());
  }
  Value main() override {
    if (!recordOf<CardUseRecord>(data())) return GameEvent::main();
    CardUseData& d = use();
    RulesetParts& room = rulesetPartsOf(logic());
    QD_CHECK(d.from != nullptr && d.card != nullptr);
    exitThroughViewAs(*this, room, d, &ViewAsSkill::afterUse);
    // A card whose targets are fixed is aimed at them when the user named
    // none.
    if (d.tos.empty() && d.card->getFixedTargets(*d.from, d.extra_data)) {
      for (Player* p : d.card->getAvailableTargets(*d.from, d.extra_data)) d.addTarget(*p);
    }
    if (const CardSkill* skill = d.card->findSkill(d.from)) skill->onUse(room.actions, d);
    askReplacedEquipment(room, d);
    if (logic().trigger(PreCardUse(), d.from, data()).broken) logic().breakEvent();
    if (!mutedCard(d)) room.media.playCardEmotionAndSound(*d.from, *d.card);
    announce(room, d);
    d.subcardsFromInfo = originsOf(room, *d.card);
    const std::vector<int> ids = realIdsOf(*d.card);
    if (!ids.empty())
      room.actions.moveCardTo(ids, CardArea::Processing, nullptr, {.reason = ReasonUse});
    footnote(room, d, ids);
    if (!d.extraUse) d.from->addCardUseHistory(d.card->trueName);
    if (CardEffectData* answered = d.responseToEvent.get()) {
      auto& list = answered->cardsResponded;
      if (std::find(list.begin(), list.end(), d.card) == list.end()) list.push_back(d.card);
    }
    for (const TriggerEventClass* point :
         {&AfterCardUseDeclared(), &AfterCardTargetDeclared(), &CardUsing()}) {
      if (!d.toCard && d.tos.empty()) return Value(true);
      logic().trigger(*point, d.from, data());
    }
    if (!d.toCard && d.tos.empty()) return Value(true);
    room.actions.doCardUseEffect(record());
    return Value(true);
  }
  void clear() override {
    if (!recordOf<CardUseRecord>(data())) return GameEvent::clear();
    CardUseData& d = use();
    RulesetParts& room = rulesetPartsOf(logic());
    logic().trigger(CardUseFinished(), d.from, data());
    if (d.card) dropLeftovers(room, *d.card, ReasonUse);
  }

 private:
  CardUseData& use() { return triggerData<CardUseRecord>(data()); }
  RecordRef<CardUseRecord> record() {
    return std::static_pointer_cast<CardUseRecord>(data().objectHandle());
  }

  // An equipment for a target whose slots of its kind are all taken: the
  // target picks the one to replace (a single candidate is taken unasked).
  static void askReplacedEquipment(RulesetParts& room, CardUseData& d) {
    if (d.card->type != CardType::TypeEquip || d.tos.size() != 1 || d.toPutSlot) return;
    Player& to = *d.tos.front();
    const CardSubtype subtype = d.card->sub_type;
    const std::vector<const Card*> taken = to.getEquipCards(subtype);
    if (taken.empty() || to.hasEmptyEquipSlot(subtype)) return;
    AskToChoiceParams ask{.skill_name = "replace_equip", .prompt = "#GameRuleReplaceEquipment"};
    for (size_t i = 0; i < taken.size(); ++i)
      ask.choices.push_back(
          fmt::format("#EquipmentChoice:{}::{}", i + 1, rulesetEngine().translate(taken[i]->name)));
    d.toPutSlot = room.actions.asks().askToChoice(to, ask);
  }

  // The pointing line and the log of the use.
  static void announce(RulesetParts& room, const CardUseData& d) {
    std::vector<int64_t> tos;
    for (const Player* p : d.tos) tos.push_back(p->id());
    if (!d.noIndicate) {
      // One line per target slot: the target, then its sub-targets.
      Value lines = Value::list();
      for (size_t i = 0; i < d.tos.size(); ++i) {
        Value line = Value::list({d.tos[i]->id()});
        for (const Player* sub : d.subTosAt(i)) line.asList().push_back(Value(sub->id()));
        lines.asList().push_back(std::move(line));
      }
      room.media.doAnimate("Indicate",
                           Value::map({{"from", d.from->id()}, {"to", std::move(lines)}}));
    }
    LogMessage log{.from = d.from->id()};
    log.cardObjects.push_back(Value(d.card));
    const bool toTargets = !tos.empty() && !d.noIndicate;
    if (toTargets) {
      log.type = "#UseCardToTargets";
      log.to = tos;
    } else if (d.toCard) {
      log.type = "#UseCardToCard";
      log.arg = Value(d.toCard);
    } else {
      log.type = "#UseCard";
    }
    room.media.sendLog(log);
    if (!toTargets) return;
    for (size_t i = 0; i < d.tos.size(); ++i) {
      const SubTargetList& subs = d.subTosAt(i);
      if (subs.empty()) continue;
      LogMessage collaborators{.type = "#CardUseCollaborator", .from = d.tos[i]->id()};
      for (const Player* sub : subs) collaborators.to.push_back(sub->id());
      collaborators.arg = Value(d.card);
      room.media.sendLog(collaborators);
    }
  }

  // The footnote under the used card on the table.
  void footnote(RulesetParts& room, const CardUseData& d, const std::vector<int>& ids) {
    Value note;
    if (!d.noIndicate && (d.tos.size() == 1 || d.tos.size() == 2)) {
      ValueList to;
      for (const Player* p : d.tos) to.push_back(Value(p->id()));
      note = Value::map(
          {{"type", "##UseCardTo"}, {"from", d.from->id()}, {"to", Value(std::move(to))}});
    } else {
      note = Value::map({{"type", "##UseCard"}, {"from", d.from->id()}});
    }
    if (ids.empty()) {
      room.media.showVirtualCard(Value(d.card), d.from, note, id());
      return;
    }
    room.media.sendFootnote(ids, note);
    if (bearsOwnName(*d.card)) room.media.sendCardVirtName(ids, d.card->name);
  }
};

// A card played in answer to a request: announced in the shown player's
// name (customFrom when set), moved to the processing area, and dropped
// into the discard pile at the end unless the caller keeps it (skipDrop).
class RespondCardEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const auto* record = recordOf<RespondCardRecord>(const_cast<RespondCardEvent*>(this)->data());
    if (!record) return GameEvent::toString();
    const RespondCardData& d = *record;
    return fmt::format("<RespondCard {}: {} #{}>", d.card ? d.card->toString() : "nil",
                       textOf(d.from), id());
  }
  Value main() override {
    if (!recordOf<RespondCardRecord>(data())) return GameEvent::main();
    RespondCardData& d = response();
    RulesetParts& room = rulesetPartsOf(logic());
    QD_CHECK(d.from != nullptr && d.card != nullptr);
    exitThroughViewAs(*this, room, d, &ViewAsSkill::afterResponse);
    if (logic().trigger(PreCardRespond(), d.from, data()).broken) logic().breakEvent();
    // A real card is played as the filters make it look for its player.
    if (!d.card->isVirtual() && room.zones.cards().isKnownCardId(d.card->id)) {
      (void)room.actions.queries().filterCard(d.card->id, d.from);
      if (auto it = room.zones.filtered_cards.find(d.card->id);
          it != room.zones.filtered_cards.end())
        d.card = it->second;
    }
    Player* shown = d.customFrom ? d.customFrom : d.from;
    const std::vector<int> ids = realIdsOf(*d.card);
    if (!mutedCard(d)) room.media.playCardEmotionAndSound(*shown, *d.card);
    LogMessage log{.type = "#ResponsePlayCard", .from = shown->id()};
    log.cardObjects.push_back(Value(d.card));
    room.media.sendLog(log);
    d.subcardsFromInfo = originsOf(room, *d.card);
    if (!ids.empty())
      room.actions.moveCardTo(ids, CardArea::Processing, nullptr, {.reason = ReasonResponse});
    const Value note = Value::map({{"type", "##ResponsePlayCard"}, {"from", shown->id()}});
    if (ids.empty()) {
      // The table shows a card without real cards under the player who
      // really played it.
      room.media.showVirtualCard(Value(d.card), d.from, note, id());
    } else {
      room.media.sendFootnote(ids, note);
      if (bearsOwnName(*d.card)) room.media.sendCardVirtName(ids, d.card->name);
    }
    logic().trigger(CardResponding(), shown, data());
    return Value(true);
  }
  void clear() override {
    if (!recordOf<RespondCardRecord>(data())) return GameEvent::clear();
    RespondCardData& d = response();
    logic().trigger(CardRespondFinished(), d.from, data());
    if (d.skipDrop || !d.card) return;
    dropLeftovers(rulesetPartsOf(logic()), *d.card, ReasonResponse);
  }

 private:
  RespondCardData& response() { return triggerData<RespondCardRecord>(data()); }
};

}  // namespace

GameEvent& makeRespondCard(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<RespondCardEvent>(logic, klass);
}

GameEvent& makeUseCard(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<UseCardEvent>(logic, klass);
}

GameEvent& makeCardEffect(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<CardEffectEvent>(logic, klass);
}

}  // namespace qd::executor
