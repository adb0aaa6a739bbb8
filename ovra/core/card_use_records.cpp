// The operations of the card-use records: target slots and their
// sub-targets, aim groups and cancelling, flags, response counts, card
// changes and the card-origin queries.
#include "ovra/core/card_use_records.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/log_message.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {
namespace {

// Shared empty list, so that subTosAt can return a reference for a slot that has no entry of its
// own.
const SubTargetList kNoSubTargets{};

// Works on target lists, vectors and spans alike and compares pointers, so a player matches only
// as the same object.
template <typename List>
bool contains(const List& list, const Player* player) {
  return std::find(list.begin(), list.end(), player) != list.end();
}

// Only the earliest place counts: for A in [B, A, A] the result is 1. The removals built on it
// therefore take one occurrence per call.
template <typename List>
std::optional<size_t> firstIndex(const List& list, const Player* player) {
  const auto it = std::find(list.begin(), list.end(), player);
  if (it == list.end()) return std::nullopt;
  return static_cast<size_t>(it - list.begin());
}

// The check runs against the growing list, so a player repeated within `players` is also added
// just once.
void addOnce(std::vector<Player*>& list, std::span<Player* const> players) {
  for (Player* p : players)
    if (!contains(list, p)) list.push_back(p);
}

// The given players, or the default target alone (none without one).
std::span<Player* const> playersOr(const PlayerArg& given, Player* const& fallback) {
  // The span made from the fallback points at the caller's own pointer variable, which is why it
  // comes in by reference. It must stay alive and unchanged while the span is in use.
  if (given.given()) return given.span();
  return fallback ? std::span<Player* const>(&fallback, 1) : std::span<Player* const>();
}

// True when the target stands in the list and no other living player does.
bool onlyLivingTarget(std::span<Player* const> list, const Player& target) {
  // The target may stand in the list several times and dead players are ignored: with B dead, [A,
  // B, A] still makes A the only target.
  if (!contains(list, &target)) return false;
  return std::none_of(list.begin(), list.end(),
                      [&](const Player* p) { return p != &target && !p->dead(); });
}

// The target needs to stand in just one of the two lists, but a living other player in either of
// them makes the answer false.
bool onlyLivingTarget(std::span<Player* const> first, std::span<Player* const> second,
                      const Player& target) {
  if (!contains(first, &target) && !contains(second, &target)) return false;
  auto other = [&](const Player* p) { return p != &target && !p->dead(); };
  return std::none_of(first.begin(), first.end(), other) &&
         std::none_of(second.begin(), second.end(), other);
}

// ---- card origins ----

bool usingHandcard(std::span<const CardOriginEntry> origins, const Player* player) {
  // Without this check all_of would answer true for a card that has no origins at all.
  if (origins.empty()) return false;
  return std::all_of(origins.begin(), origins.end(), [&](const CardOriginEntry& e) {
    return e.fromArea == CardArea::PlayerHand && e.from == player;
  });
}

// Gives one value for each origin that carries the mark. Nil and numeric zero count as no mark, so
// the result can be shorter than the origins and its positions need not match theirs.
std::vector<Value> marksOf(std::span<const CardOriginEntry> origins, std::string_view name) {
  std::vector<Value> out;
  for (const CardOriginEntry& e : origins) {
    if (!e.beforeCard) continue;
    Value v = e.beforeCard->getMark(name);
    if (v.isNil() || (v.isNumeric() && v.asInt() == 0)) continue;
    out.push_back(std::move(v));
  }
  return out;
}

// Stricter than marksOf: only a number above zero counts here, while marksOf also returns text and
// negative values. Under a match other than Any, one origin without a beforeCard is enough to
// fail.
bool hasMarkIn(std::span<const CardOriginEntry> origins, std::string_view name, MarkMatch match) {
  if (origins.empty()) return false;
  auto carries = [&](const CardOriginEntry& e) {
    if (!e.beforeCard) return false;
    const Value v = e.beforeCard->getMark(name);
    return v.isNumeric() && v.asInt() > 0;
  };
  return match == MarkMatch::Any ? std::any_of(origins.begin(), origins.end(), carries)
                                 : std::all_of(origins.begin(), origins.end(), carries);
}

// ---- extra targets ----

// Living players, in the room's order, not among `taken`, whom the user may
// target with the card and who can take the sub-targets after them.
TargetList extraTargets(const Player* user, const Card* card, std::span<Player* const> taken,
                        std::span<Player* const> subs, const Value& extra_data) {
  // An empty result stands both for "nobody fits" and for a missing user, card, room or card
  // skill; callers can't tell these apart.
  TargetList out;
  if (!user || !card || !user->room()) return out;
  // Equipment and delayed tricks are placed on the first target alone, so further targets would
  // have no effect for them.
  if (card->type == CardType::TypeEquip || card->sub_type == CardSubtype::SubtypeDelayedTrick)
    return out;
  const CardSkill* skill = card->findSkill(user);
  if (!skill) return out;
  const AbstractRoom& room = *user->room();
  boost::container::small_vector<int64_t, 4> selected;
  for (PlayerBase* base : room.alive_players()) {
    Player* p = room.asPlayer(base);
    if (!p || contains(taken, p) || user->isProhibited(*p, *card)) continue;
    // The candidate is tested with nothing selected, then each sub-target with all those before it
    // selected. For candidate 5 and sub-targets 7 and 8 the filter sees 5 after {}, 7 after {5}
    // and 8 after {5, 7}.
    if (!skill->modTargetFilter(*user, *p, {}, *card, extra_data)) continue;
    // Assigning rather than appending drops the selection left by the previous candidate.
    selected.assign(1, p->id());
    bool fits = true;
    for (Player* sub : subs) {
      if (!skill->modTargetFilter(*user, *sub, {selected.data(), selected.size()}, *card,
                                  extra_data)) {
        fits = false;
        break;
      }
      selected.push_back(sub->id());
    }
    if (fits) out.push_back(p);
  }
  return out;
}

// ---- cards ----

// A virtual card keeps its marks itself; a real card's live in the room.
void copyMarks(const Card& from, Card& to) {
  // Marks are set by a text name, so entries under any other kind of key are passed over.
  for (const auto& [mark, value] : from.marks())
    if (mark.isText()) to.setMark(mark.asText(), value);
}

// The card with its face under the change, or null when the face stays.
std::shared_ptr<Card> changedCard(const Card& current, const CardChange& change) {
  // Whatever the change leaves unset is taken from the current card, and the comparison below
  // looks at name, suit and number only. A change that gives just a skill name therefore returns
  // null before the skill names are touched.
  const std::string& name = change.name ? *change.name : current.name;
  const Suit suit = change.suit.value_or(current.suit);
  const int number = change.number.value_or(current.number);
  if (name == current.name && suit == current.suit && number == current.number) return nullptr;
  std::shared_ptr<Card> card = rulesetEngine().cloneCard(name, suit, number);
  // What the new face does not define comes from the current card.
  card->extra_data = current.extra_data;
  card->fake_subcards = current.fake_subcards;
  // A virtual card is known by its sub-cards and brings its own marks along. A real card keeps its
  // id instead, which ties the new face to the same card in the room.
  if (current.isVirtual()) {
    card->subcards = current.subcards;
    copyMarks(current, *card);
  } else {
    card->id = current.id;
  }
  card->virt_id = current.virt_id;
  // A copy of the list: naming the new card must not rename a real card of
  // the deck.
  std::vector<std::string> names = current.skillNames();
  if (change.skill_name && std::find(names.begin(), names.end(), *change.skill_name) == names.end())
    names.push_back(*change.skill_name);
  card->setSkillNames(std::move(names));
  if (!current.skillName().empty()) card->setSkillName(current.skillName());
  return card;
}

// Tells every client the card's new name: by its virtual-card id when it
// has one, else by its real ids.
void announceName(RoomActions& room, const Card& card) {
  if (card.virt_id != 0) {
    room.media().sendCardVirtName({card.virt_id}, card.name, true);
  } else {
    room.media().sendCardVirtName(card.isVirtual() ? card.subcards : std::vector<int>{card.id},
                                  card.name, false);
  }
}

// Puts a new object into the slot and leaves the old card as it was, so other holders of the old
// pointer go on seeing the old face. When the face stays the same, nothing is announced or
// replaced.
void changeCardOf(RoomActions& room, std::shared_ptr<Card>& slot, const CardChange& change) {
  QD_CHECK(slot != nullptr);
  std::shared_ptr<Card> card = changedCard(*slot, change);
  if (!card) return;
  announceName(room, *card);
  slot = std::move(card);
}

// A copy with every attribute of the card: ids, sub-cards, face, skill names.
std::shared_ptr<Card> fullCopy(const Card& card) {
  // Unlike changedCard this keeps the face, and it carries the id over for virtual cards too. The
  // result can be altered without touching the card that the use shares.
  std::shared_ptr<Card> copy = card.clone(card.suit, card.number);
  copy->package = card.package;
  copy->id = card.id;
  copy->virt_id = card.virt_id;
  copy->subcards = card.subcards;
  copy->fake_subcards = card.fake_subcards;
  copy->color = card.color;
  copy->extra_data = card.extra_data;
  copy->setSkillNames(card.skillNames());
  if (!card.skillName().empty()) copy->setSkillName(card.skillName());
  if (card.isVirtual()) copyMarks(card, *copy);
  return copy;
}

// ---- logs ----

void sendTargetLog(RoomActions& room, std::string_view type, const Player* user,
                   std::vector<int64_t> to, const Card* card) {
  // A missing user or card just leaves its field of the log unset.
  LogMessage log{.type = std::string(type), .to = std::move(to)};
  if (user) log.from = user->id();
  if (card) log.arg = Value(card->toLogString());
  room.media().sendLog(log);
}

// Order and repeats are kept, so a player given twice is named twice. The pointers must not be
// null.
std::vector<int64_t> idsOf(std::span<Player* const> players) {
  std::vector<int64_t> ids;
  ids.reserve(players.size());
  for (const Player* p : players) ids.push_back(p->id());
  return ids;
}

// A target without an entry needs the usual single response.
int responseTimes(const PlayerMap<int>& map, const Player* target) {
  const int* n = map.find(target);
  return n ? *n : 1;
}

// No number erases the entry, which brings back the default of 1 from responseTimes. A given 0 is
// different: it is stored and returned as 0.
void setTimes(PlayerMap<int>& map, std::optional<int> num, Player* target) {
  if (!target) return;
  if (num) {
    map[target] = *num;
  } else {
    map.erase(target);
  }
}

}  // namespace

// ---- CardUseData ----

bool CardUseData::hasTarget(const Player& player) const { return contains(tos, &player); }

// `subTos` may be shorter than `tos`, because trailing slots without sub-targets are not stored.
// Read slots through this method rather than by index; the reference holds only until the slots
// change.
const SubTargetList& CardUseData::subTosAt(size_t slot) const {
  return slot < subTos.size() ? subTos[slot] : kNoSubTargets;
}

// Looks at the player's first slot only, so a player targeted twice gets the sub-targets of the
// earlier one. Someone who is not a target gets an empty list.
SubTargetList CardUseData::getSubTos(const Player& player) const {
  const std::optional<size_t> slot = firstIndex(tos, &player);
  return slot ? subTosAt(*slot) : SubTargetList{};
}

// Keeps `subTos` in step with `tos` while storing no needless empty entries. With two targets and
// no stored sub-targets, appending C with [D] makes slot 2 and grows `subTos` to three entries,
// the first two empty.
void CardUseData::appendSlot(Player* player, std::span<Player* const> sub) {
  const size_t slot = tos.size();
  tos.push_back(player);
  // If an entry already exists at this position it is overwritten below even by an empty list;
  // otherwise the new target would inherit it.
  if (sub.empty() && subTos.size() <= slot) return;
  if (subTos.size() <= slot) subTos.resize(slot + 1);
  subTos[slot].assign(sub.begin(), sub.end());
}

// Without a given `sub` each new target takes the sub-targets of slot 0. When there are no targets
// yet, the first player added gets none, and the players after it copy that empty slot.
void CardUseData::addTarget(PlayerArg players, PlayerArg sub) {
  for (Player* p : players.span()) {
    if (sub.given()) {
      appendSlot(p, sub.span());
    } else {
      // A copy: the slot list may grow while it is appended.
      const SubTargetList first = tos.empty() ? SubTargetList{} : subTosAt(0);
      appendSlot(p, playerSpan(first));
    }
  }
}

// Both lists must lose the same position, or later targets would pair with the wrong sub-targets.
// Removing slot 0 from targets [A, B] with sub-targets [[], [X]] leaves [B] with [[X]].
void CardUseData::removeSlot(size_t slot) {
  QD_CHECK_LT(slot, tos.size());
  tos.erase(tos.begin() + static_cast<std::ptrdiff_t>(slot));
  if (slot < subTos.size()) subTos.erase(subTos.begin() + static_cast<std::ptrdiff_t>(slot));
}

// Takes one slot for each time a player is given, so a player targeted twice keeps the later slot
// unless given twice. Players who are not targets are skipped; the result is true if at least one
// slot went.
bool CardUseData::removeTarget(PlayerArg players) {
  bool removed = false;
  for (const Player* p : players.span()) {
    if (const std::optional<size_t> slot = firstIndex(tos, p)) {
      removeSlot(*slot);
      removed = true;
    }
  }
  return removed;
}

void CardUseData::removeAllTargets() {
  tos.clear();
  subTos.clear();
}

// Every candidate is tested with the sub-targets of the first slot, the same ones addTarget gives
// by default.
TargetList CardUseData::getExtraTargets(const Value& extra) const {
  const SubTargetList& subs = tos.empty() ? kNoSubTargets : subTosAt(0);
  return extraTargets(from, card.get(), playerSpan(tos), playerSpan(subs), extra);
}

void CardUseData::changeCard(RoomActions& room, const CardChange& change) {
  changeCardOf(room, card, change);
}

// True only if every origin lies in the hand of the given player, or of the user when none is
// given.
bool CardUseData::isUsingHandcard(const Player* player) const {
  return usingHandcard(subcardsFromInfo, player ? player : from);
}

std::vector<Value> CardUseData::getMark(std::string_view name) const {
  return marksOf(subcardsFromInfo, name);
}

bool CardUseData::hasMark(std::string_view name, MarkMatch match) const {
  return hasMarkIn(subcardsFromInfo, name, match);
}

bool CardUseData::isOnlyTarget(const Player& target) const {
  return onlyLivingTarget(playerSpan(tos), target);
}

// Adds to what is already set, starting from 0. The effect pass runs the effect once anyway and
// spends one of these per repeat, so 2 gives three effects on a living player. What is spent is
// not restored for a later pass.
void CardUseData::changeEffectTimes(Player& player, int n) {
  additionalEffectToPlayer[&player] += n;
}

// ---- RespondCardData ----

bool RespondCardData::isUsingHandcard(const Player* player) const {
  return usingHandcard(subcardsFromInfo, player ? player : from);
}

std::vector<Value> RespondCardData::getMark(std::string_view name) const {
  return marksOf(subcardsFromInfo, name);
}

bool RespondCardData::hasMark(std::string_view name, MarkMatch match) const {
  return hasMarkIn(subcardsFromInfo, name, match);
}

// ---- CardEffectData ----

std::span<Player* const> CardEffectData::targets() const {
  // With a use, this is its live target list, including changes made since the effect was created.
  // The effect's own `tos` is a copy and serves only when there is no use.
  return use ? playerSpan(use->tos) : playerSpan(tos);
}

// Returns a copy, so callers can change the use's targets while walking the result.
TargetList CardEffectData::getAllTargets() const {
  const std::span<Player* const> list = targets();
  return TargetList(list.begin(), list.end());
}

SubTargetList CardEffectData::getSubTos(const Player& player) const {
  if (use) return use->getSubTos(player);
  const std::optional<size_t> slot = firstIndex(tos, &player);
  return slot && *slot < subTos.size() ? subTos[*slot] : SubTargetList{};
}

bool CardEffectData::isOnlyTarget(const Player& target) const {
  return onlyLivingTarget(targets(), target);
}

// The effect's own flag answers for whichever target is asked, while the list is checked by
// player. A use's list takes the place of the effect's own one, so entries in the latter are not
// read then.
bool CardEffectData::isDisresponsive(const Player* target) const {
  if (!target) target = to;
  if (!target) return false;
  if (disresponsive) return true;
  return contains(use ? use->disresponsiveList : disresponsiveList, target);
}

bool CardEffectData::isUnoffsetable(const Player* target) const {
  if (!target) target = to;
  if (!target) return false;
  if (unoffsetable) return true;
  return contains(use ? use->unoffsetableList : unoffsetableList, target);
}

bool CardEffectData::isNullified() const {
  return nullified || (use && to && contains(use->nullifiedTargets, to));
}

// Writing to the use's list makes the change visible to its other records and effects; without a
// use it stays within this effect.
void CardEffectData::setDisresponsive(PlayerArg targets) {
  addOnce(use ? use->disresponsiveList : disresponsiveList, playersOr(targets, to));
}

void CardEffectData::setUnoffsetable(PlayerArg targets) {
  addOnce(use ? use->unoffsetableList : unoffsetableList, playersOr(targets, to));
}

void CardEffectData::setNullified(PlayerArg targets) {
  const std::span<Player* const> players = playersOr(targets, to);
  // This has to come before front(), which needs at least one player.
  if (players.empty()) return;
  // The effect's own flag serves delayed tricks, whose effect has no use.
  if (to && players.front() == to) nullified = true;
  if (use) addOnce(use->nullifiedTargets, players);
}

int CardEffectData::getResponseTimes(const Player* target) const {
  return responseTimes(fixedResponseTimesList, target ? target : to);
}

// The effect pass gives each effect a copy of the aim record's map, so a change here lasts for
// this one effect and does not reach the use's other effects.
void CardEffectData::setResponseTimes(std::optional<int> num, Player* target) {
  setTimes(fixedResponseTimesList, num, target ? target : to);
}

// Throws when the name is unknown or belongs to a skill that is not a card skill; in both cases
// the effect's card stays unchanged.
void CardEffectData::changeCardSkill(std::string_view skillName) {
  QD_CHECK(card != nullptr);
  const auto& skills = Qd().skills;
  const auto it = skills.find(skillName);
  auto* skill = it == skills.end() ? nullptr : dynamic_cast<CardSkill*>(it->second);
  if (!skill) throw Error(fmt::format("{} is not a card skill", skillName));
  std::shared_ptr<Card> copy = fullCopy(*card);
  // The new skill goes onto a copy, since the use and its other effects may hold the same card
  // object.
  copy->skill = skill;
  card = std::move(copy);
}

bool CardEffectData::isProhibitedCardName(std::string_view name) const {
  return std::find(prohibitedCardNames.begin(), prohibitedCardNames.end(), name) !=
         prohibitedCardNames.end();
}

// ---- AimData ----

AimGroup AimData::initAimGroup(std::span<Player* const> players) {
  AimGroup group;
  group[Undone].assign(players.begin(), players.end());
  return group;
}

// Undone targets come before done ones, so this is not the action order once part of a stage has
// run. Cancelled players are left out.
TargetList AimData::getAllTargets() const {
  TargetList all = (*tos)[Undone];
  const TargetList& done = (*tos)[Done];
  all.insert(all.end(), done.begin(), done.end());
  return all;
}

// Moves one occurrence only: Undone [A, A, B] becomes [A, B] with A in Done, so A is aimed at
// again for its second slot. The aim loop relies on this to get past the head of the list.
void AimData::setTargetDone(const Player& player) {
  TargetList& undone = getUndoneTargets();
  const std::optional<size_t> at = firstIndex(undone, &player);
  if (!at) return;
  // Read before the erase, which shifts the later players down into this position.
  Player* p = undone[*at];
  undone.erase(undone.begin() + static_cast<std::ptrdiff_t>(*at));
  getDoneTargets().push_back(p);
}

TargetList AimData::getExtraTargets(const Value& extra) const {
  const std::span<Player* const> taken = use ? playerSpan(use->tos) : std::span<Player* const>();
  return extraTargets(from, card.get(), taken, playerSpan(subTargets), extra);
}

// Changes this record's card only. The aim loop copies it back to the use once the trigger
// returns, and later records take it from there.
void AimData::changeCard(RoomActions& room, const CardChange& change) {
  changeCardOf(room, card, change);
}

// Players added as done are not aimed at in the running stage. Those added otherwise are sorted
// among the undone ones, so their turn comes within this stage.
void AimData::addTarget(RoomActions& room, PlayerArg players, PlayerArg sub, AimSlot into) {
  const std::span<Player* const> added = players.span();
  if (added.empty()) return;
  if (into == Done) {
    TargetList& done = getDoneTargets();
    done.insert(done.end(), added.begin(), added.end());
  } else {
    TargetList& undone = getUndoneTargets();
    std::vector<Player*> order(undone.begin(), undone.end());
    order.insert(order.end(), added.begin(), added.end());
    room.queries().sortByAction(order);
    undone.assign(order.begin(), order.end());
  }
  // The use must learn of new targets too, because each stage builds its group from the use. They
  // go at the end there and are sorted when the next stage starts. The default sub-targets are
  // this record's, not those of slot 0.
  if (use) {
    const std::span<Player* const> slot = sub.given() ? sub.span() : playerSpan(subTargets);
    for (Player* p : added) use->appendSlot(p, slot);
  }
  sendTargetLog(room, "#TargetAdded", from, idsOf(added), card.get());
}

// Cancels every occurrence of each given player, unlike cancelCurrentTarget, which takes out one.
void AimData::cancelTarget(RoomActions& room, PlayerArg targets) {
  const std::span<Player* const> given = targets.span();
  if (given.empty()) return;
  std::vector<int64_t> removedIds;
  for (Player* p : given) {
    size_t removed = 0;
    for (AimSlot slot : {Undone, Done}) {
      TargetList& list = (*tos)[slot];
      const auto kept = std::remove(list.begin(), list.end(), p);
      removed += static_cast<size_t>(list.end() - kept);
      list.erase(kept, list.end());
    }
    if (removed == 0) continue;
    // The log names a player once per occurrence taken out, so someone targeted twice appears
    // twice.
    removedIds.insert(removedIds.end(), removed, p->id());
    if (p == to) cancelled.on_ = true;
    // Being in this list tells the aim loop to drop all records of the player and to start
    // counting its slots from 1 again.
    getCancelledTargets().push_back(p);
    if (use) {
      while (const std::optional<size_t> slot = firstIndex(use->tos, p)) use->removeSlot(*slot);
    }
  }
  sendTargetLog(room, "#TargetCancelled", from, std::move(removedIds), card.get());
}

// Returns true only if an occurrence was taken out of the undone targets. A player targeted twice
// keeps the other one, and a second call on the same record changes nothing.
bool AimData::cancelCurrentTarget(RoomActions& room) {
  if (cancelled) return false;
  cancelled.on_ = true;
  TargetList& undone = getUndoneTargets();
  const std::optional<size_t> at = firstIndex(undone, to);
  if (!at) return false;
  undone.erase(undone.begin() + static_cast<std::ptrdiff_t>(*at));
  // Not into slot 3: the aiming would drop this target's records of the
  // earlier stages with it.
  if (use) {
    if (const std::optional<size_t> slot = firstIndex(use->tos, to)) use->removeSlot(*slot);
  }
  sendTargetLog(room, "#TargetCancelled", from, {to->id()}, card.get());
  return true;
}

// With both the undone and the done targets emptied, the aim loop ends and the whole use stops
// before any effect. No log is sent here.
void AimData::cancelAllTarget() {
  cancelled.on_ = true;
  if (use) use->removeAllTargets();
  TargetList& out = getCancelledTargets();
  for (AimSlot slot : {Undone, Done}) {
    TargetList& list = (*tos)[slot];
    out.insert(out.end(), list.begin(), list.end());
    list.clear();
  }
}

// The aim loop calls this after each trigger, since hooks may have led to deaths. The dead are not
// listed as cancelled, so their records stay, but the effect pass skips them.
void AimData::removeDeadTargets() {
  auto isDead = [](const Player* p) { return p->dead(); };
  for (AimSlot slot : {Undone, Done}) {
    TargetList& list = (*tos)[slot];
    list.erase(std::remove_if(list.begin(), list.end(), isDead), list.end());
  }
  if (!use) return;
  // Runs from the last slot to the first, because removing a slot shifts those after it. The test
  // comes before the decrement: two slots give 1, then 0, and the loop ends without using a
  // wrapped index.
  for (size_t slot = use->tos.size(); slot-- > 0;)
    if (use->tos[slot]->dead()) use->removeSlot(slot);
}

bool AimData::isOnlyTarget(const Player& target) const {
  return onlyLivingTarget(playerSpan((*tos)[Undone]), playerSpan((*tos)[Done]), target);
}

bool AimData::isDisresponsive(const Player* target) const {
  if (disresponsive) return true;
  if (!target) target = to;
  return use && target && contains(use->disresponsiveList, target);
}

bool AimData::isUnoffsetable(const Player* target) const {
  if (unoffsetable) return true;
  if (!target) target = to;
  return use && target && contains(use->unoffsetableList, target);
}

// Either the record's own flag or the use's list is enough. Placement of equipment and delayed
// tricks checks this before moving cards.
bool AimData::isNullified() const {
  return nullified || (use && to && contains(use->nullifiedTargets, to));
}

// The list lives in the use, so without one nothing is stored. The record's own flag is left as it
// is.
void AimData::setDisresponsive(PlayerArg targets) {
  if (use) addOnce(use->disresponsiveList, playersOr(targets, to));
}

void AimData::setUnoffsetable(PlayerArg targets) {
  if (use) addOnce(use->unoffsetableList, playersOr(targets, to));
}

// Unlike the effect's version this also tells the clients, naming all given players, even those
// nullified before.
void AimData::setNullified(RoomActions& room, PlayerArg targets) {
  const std::span<Player* const> players = playersOr(targets, to);
  if (players.empty() || !use) return;
  addOnce(use->nullifiedTargets, players);
  sendTargetLog(room, "#TargetNullified", from, idsOf(players), card.get());
}

int AimData::getResponseTimes(const Player* target) const {
  return responseTimes(fixedResponseTimesList, target ? target : to);
}

// The map is kept with this record and copied into the effects made for its slot, so a number set
// while aiming holds when the target has to respond.
void AimData::setResponseTimes(std::optional<int> num, Player* target) {
  setTimes(fixedResponseTimesList, num, target ? target : to);
}

}  // namespace qd
