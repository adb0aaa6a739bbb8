// The effect of a card use: the four aim stages over its targets, then the
// placement of an equipment or delayed trick, or the effect passes. Written
// against the room-actions interface alone so that the computer players'
// simulation runs the same code.
#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <utility>
#include <vector>

#include "framework/core/move_reason.h"
#include "framework/core/record_pool.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {
namespace {

// The aim groups, aim records and effect records: every use makes and
// drops a few for each target, in the room and in each use a computer
// player simulates. They come from one pool kept by the thread that runs
// the rooms; a record kept past the thread keeps the pool until it goes.
RecordPool& usePool() {
  thread_local RecordPool::Owner pool;
  return *pool.get();
}

// The aim records of each target, the n-th standing for its n-th slot
// (mostly one: a player is seldom targeted twice).
using AimRecords = PlayerMap<boost::container::small_vector<RecordRef<AimRecord>, 1>>;

// Sorts the use's targets into action order; each slot keeps its
// sub-targets, and a player's slots keep their order.
void sortTargets(RoomActions& room, CardUseData& use) {
  // One list kept for every sort: sorting by action neither waits nor
  // sorts again, and one thread runs every room.
  static std::vector<Player*> order;
  // A sort only reorders: one target is in order already.
  const bool single = use.tos.size() <= 1;
  if (!single) {
    order.assign(use.tos.begin(), use.tos.end());
    room.queries().sortByAction(order);
  }
  if (single || std::equal(order.begin(), order.end(), use.tos.begin(), use.tos.end())) {
    // Already in order (always after the first stage unless a hook changed
    // the targets): every slot stays where it is, and sub-target slots
    // beyond the targets go as a rebuild would drop them.
    if (use.subTos.size() > use.tos.size())
      use.subTos.erase(use.subTos.begin() + static_cast<std::ptrdiff_t>(use.tos.size()),
                       use.subTos.end());
    while (!use.subTos.empty() && use.subTos.back().empty()) use.subTos.pop_back();
    return;
  }
  TargetList tos;
  SubTargetSlots subTos;
  boost::container::small_vector<bool, kMaxSeats> taken(use.tos.size(), false);
  for (Player* p : order) {
    for (size_t i = 0; i < use.tos.size(); ++i) {
      if (taken[i] || use.tos[i] != p) continue;
      taken[i] = true;
      tos.push_back(p);
      subTos.push_back(use.subTosAt(i));
      break;
    }
  }
  // Trailing empty sub-target slots are dropped, as the use keeps them.
  while (!subTos.empty() && subTos.back().empty()) subTos.pop_back();
  use.tos = std::move(tos);
  use.subTos = std::move(subTos);
}

// Fills a record with what the use gives each record afresh in a stage.
void refreshRecord(AimData& aim, const CardUseData& use, const std::shared_ptr<AimGroup>& group,
                   bool first) {
  aim.from = use.from;
  aim.card = use.card;
  aim.extra_data = use.extra_data;
  aim.tos = group;
  aim.firstTarget = first;
}

bool contains(const TargetList& list, const Player* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

// The aim stages; false when the use lost all its targets.
bool aim(RoomActions& room, const RecordRef<CardUseRecord>& useRef, AimRecords& records) {
  CardUseData& use = *useRef;
  const std::array<const TriggerEventClass*, 4> stages = {&TargetSpecifying(), &TargetConfirming(),
                                                          &TargetSpecified(), &TargetConfirmed()};
  for (size_t stage = 0; stage < stages.size(); ++stage) {
    if (use.tos.empty()) return false;
    sortTargets(room, use);
    // Filled in place: every target starts undone.
    auto group = std::allocate_shared<AimGroup>(RecordAllocator<AimGroup>(usePool()));
    (*group)[AimSlot::Undone].assign(use.tos.begin(), use.tos.end());
    PlayerMap<size_t> counters;
    bool first = true;
    const bool atSource = stage == 0 || stage == 2;
    while (!(*group)[AimSlot::Undone].empty()) {
      Player* player = (*group)[AimSlot::Undone].front();
      // Copied: the map may grow below, and 0 means not yet set.
      const size_t counter = std::max<size_t>(counters[player], 1);
      auto& list = records[player];
      RecordRef<AimRecord> record;
      const bool fresh = list.size() < counter;
      if (fresh) {
        AimData data;
        data.to = player;
        data.use = useRef;
        data.subTargets = use.getSubTos(*player);
        record = makeRecord<AimRecord>(usePool(), std::move(data));
      } else {
        record = list[counter - 1];
      }
      refreshRecord(*record, use, group, first);
      first = false;

      room.flow().trigger(*stages[stage], atSource ? record->from : record->to,
                          recordValue(record));
      record->removeDeadTargets();
      use.from = record->from;
      use.card = record->card;
      use.extra_data = record->extra_data;
      // Hooks may have replaced the group the record shares.
      group = record->tos;
      if ((*group)[AimSlot::Undone].empty() && (*group)[AimSlot::Done].empty()) return false;

      bool playerCancelled = false;
      if (!(*group)[AimSlot::Cancelled].empty()) {
        TargetList cancelled = std::move((*group)[AimSlot::Cancelled]);
        (*group)[AimSlot::Cancelled].clear();
        for (Player* p : cancelled) {
          if (auto* l = records.find(p)) l->clear();
          counters[p] = 1;
        }
        playerCancelled = contains(cancelled, player);
      }
      if (!player->isAlive() || playerCancelled) continue;
      if (record->cancelled) {
        // cancelCurrentTarget took the player out of slot 1.
        if (!fresh) list.erase(list.begin() + static_cast<std::ptrdiff_t>(counter - 1));
      } else {
        if (fresh) list.push_back(record);
        counters[player] = counter + 1;
        record->setTargetDone(*player);
      }
      // The loop advances only when the player left the head of slot 1;
      // the cancel operations and setTargetDone both take it out.
    }
  }
  return true;
}

// The real cards of the use's card that lie in the processing area.
std::vector<int> processingIds(RoomActions& room, const Card& card) {
  constexpr std::array<CardArea, 1> kAreas = {CardArea::Processing};
  return room.queries().getSubcardsByRule(card, kAreas);
}

const AimData* firstRecord(const AimRecords& records, const Player* p) {
  const auto* list = records.find(p);
  return list && !list->empty() ? list->front().get() : nullptr;
}

void placeEquipment(RoomActions& room, CardUseData& use, const AimRecords& records,
                    std::vector<int> ids) {
  if (ids.empty() || use.tos.empty()) return;
  Player* to = use.tos.front();
  const AimData* record = firstRecord(records, to);
  if (!to->isAlive() || !record || record->isNullified()) return;
  const CardSubtype subtype = use.card->sub_type;
  std::optional<int> replaced;
  constexpr std::string_view kChoice = "#EquipmentChoice";
  if (use.toPutSlot && use.toPutSlot->starts_with(kChoice)) {
    const std::string& slot = *use.toPutSlot;
    const size_t colon = slot.find(':');
    const std::vector<int> same = to->getEquipments(subtype);
    const int index = colon == std::string::npos ? 0 : std::atoi(slot.c_str() + colon + 1);
    if (index >= 1 && static_cast<size_t>(index) <= same.size())
      replaced = same[static_cast<size_t>(index - 1)];
  } else if (!to->hasEmptyEquipSlot(subtype)) {
    replaced = to->getEquipment(subtype);
  }
  CardsMoveInfo put{.ids = std::move(ids),
                    .from = nullptr,
                    .to = to,
                    .toArea = CardArea::PlayerEquip,
                    .moveReason = ReasonUse,
                    .proposer = use.from};
  if (use.card->isVirtual()) put.virtualEquip = use.card;
  std::vector<CardsMoveInfo> moves;
  if (replaced) {
    moves.push_back(CardsMoveInfo{.ids = {*replaced},
                                  .from = to,
                                  .toArea = CardArea::DiscardPile,
                                  .moveReason = ReasonPutIntoDiscardPile});
  }
  moves.push_back(std::move(put));
  room.moves().moveCards(std::move(moves));
}

void placeDelayedTrick(RoomActions& room, CardUseData& use, const AimRecords& records,
                       std::vector<int> ids) {
  if (ids.empty() || use.tos.empty()) return;
  Player* to = use.tos.front();
  const AimData* record = firstRecord(records, to);
  if (!to->isAlive() || !record || record->isNullified()) return;
  if (to->isJudgeAreaSealed()) return;
  if (!use.card->stackable_delayed && to->hasDelayedTrick(use.card->name)) return;
  CardsMoveInfo put{.ids = std::move(ids),
                    .to = to,
                    .toArea = CardArea::PlayerJudge,
                    .moveReason = ReasonUse,
                    .proposer = use.from};
  if (use.card->isVirtual()) put.virtualEquip = use.card;
  std::vector<CardsMoveInfo> moves;
  moves.push_back(std::move(put));
  room.moves().moveCards(std::move(moves));
}

void addResponded(CardUseData& use, const CardEffectData& effect) {
  for (const auto& c : effect.cardsResponded)
    if (std::find(use.cardsResponded.begin(), use.cardsResponded.end(), c) ==
        use.cardsResponded.end())
      use.cardsResponded.push_back(c);
}

// What every effect of the use shares, before the slot's own values.
CardEffectData effectOfUse(const RecordRef<CardUseRecord>& useRef) {
  const CardUseData& use = *useRef;
  CardEffectData e;
  e.from = use.from;
  e.tos = use.tos;
  e.subTos = use.subTos;
  e.card = use.card;
  e.toCard = use.toCard;
  e.use = useRef;
  e.responseToEvent = use.responseToEvent;
  e.cardsResponded = use.cardsResponded;
  e.prohibitedCardNames = use.prohibitedCardNames;
  e.extra_data = use.extra_data;
  e.additionalDamage = use.additionalDamage;
  e.additionalRecover = use.additionalRecover;
  return e;
}

// One pass over the use's target slots.
void effectPass(RoomActions& room, const RecordRef<CardUseRecord>& useRef,
                const AimRecords& records) {
  CardUseData& use = *useRef;
  PlayerMap<size_t> counters;
  // The slot list may change while the pass runs; indices follow it.
  for (size_t slot = 0; slot < use.tos.size(); ++slot) {
    Player* player = use.tos[slot];
    const auto* list = records.find(player);
    size_t& n = counters[player];
    if (!player->isAlive() || !list || n >= list->size()) continue;
    const AimData& record = *(*list)[n++];
    CardEffectData slotEffect = effectOfUse(useRef);
    slotEffect.to = player;
    slotEffect.subTargets = record.subTargets;
    slotEffect.disresponsive = record.disresponsive;
    slotEffect.unoffsetable = record.unoffsetable;
    slotEffect.nullified = record.nullified;
    slotEffect.fixedResponseTimesList = record.fixedResponseTimesList;
    slotEffect.currentExtraData = record.currentExtraData;
    slotEffect.additionalDamage += record.additionalDamage;
    slotEffect.additionalRecover += record.additionalRecover;
    while (player->isAlive()) {
      auto effect = makeRecord<CardEffectRecord>(usePool(), std::as_const(slotEffect));
      room.uses().doCardEffect(effect);
      addResponded(use, *effect);
      int* extra = use.additionalEffectToPlayer.find(player);
      if (!extra || *extra <= 0) break;
      --*extra;
    }
  }
}

}  // namespace

void RoomActions::doCardUseEffect(const RecordRef<CardUseRecord>& useRef) {
  CardUseData& use = *useRef;
  AimRecords records;
  if (!use.tos.empty() && !aim(*this, useRef, records)) return;
  std::vector<int> ids = processingIds(*this, *use.card);
  flow().trigger(BeforeCardUseEffect(), use.from, recordValue(useRef));

  const Card& card = *use.card;
  if (card.type == CardType::TypeEquip) return placeEquipment(*this, use, records, std::move(ids));
  if (card.sub_type == CardSubtype::SubtypeDelayedTrick)
    return placeDelayedTrick(*this, use, records, std::move(ids));
  const CardSkill* skill = card.findSkill(use.from);
  if (!skill) return;
  if (use.toCard) {
    auto effect = makeRecord<CardEffectRecord>(usePool(), effectOfUse(useRef));
    uses().doCardEffect(effect);
    addResponded(use, *effect);
    return;
  }
  if (use.additionalEffect < 0) use.additionalEffect = 0;
  while (true) {
    const bool hasTargets = !use.tos.empty();
    if (hasTargets) skill->onAction(*this, use, false);
    effectPass(*this, useRef, records);
    if (hasTargets) skill->onAction(*this, use, true);
    if (use.additionalEffect <= 0) break;
    --use.additionalEffect;
  }
}

}  // namespace qd
