// Player: the hand, equip and judge areas, private piles, virtual cards in
// the equip and judge areas, equipment slots and sealing.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/util.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

namespace {

// The hand, equip and judge areas, numbered 1 to 3, live in playerCards_ at index 0 to 2. Area 4,
// the special area, has no single list: its cards lie in the named piles of specialCards_, so
// asking for its index throws and callers must branch to the pile functions first.
size_t fixedIndex(PlayerCardArea area) {
  const int n = static_cast<int>(area);
  if (n < 1 || n > 3) throw Error(fmt::format("player area {} has no fixed list", n));
  return static_cast<size_t>(n - 1);
}

// Accepts 4 as well, unlike fixedIndex, since the special area is valid wherever a pile name can
// go with it.
void checkArea(PlayerCardArea area) {
  const int n = static_cast<int>(area);
  if (n < 1 || n > 4) throw Error(fmt::format("player area {} does not exist", n));
}

bool contains(const std::vector<int>& list, int id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

std::optional<std::string_view> slotOf(CardSubtype subtype) {
  return Util::convertSubtypeAndEquipSlot(static_cast<int>(subtype));
}

}  // namespace

// ---- live lists ----

std::vector<int>& Player::areaCards(PlayerCardArea area) { return playerCards_[fixedIndex(area)]; }

const std::vector<int>& Player::areaCards(PlayerCardArea area) const {
  return playerCards_[fixedIndex(area)];
}

// Looks up without creating, so null means no such pile. Readers and removeCards go through here,
// and only adding through pileFor brings a pile into being.
std::vector<int>* Player::findPile(std::string_view name) {
  auto it = specialCards_.find(name);
  return it == specialCards_.end() ? nullptr : &it->second;
}

const std::vector<int>* Player::findPile(std::string_view name) const {
  auto it = specialCards_.find(name);
  return it == specialCards_.end() ? nullptr : &it->second;
}

std::vector<int>& Player::pileFor(std::string_view name) {
  auto it = specialCards_.find(name);
  if (it == specialCards_.end())
    it = specialCards_.emplace(std::string(name), std::vector<int>{}).first;
  return it->second;
}

// ---- editing ----

void Player::addCards(PlayerCardArea area, std::span<const int> cardIds,
                      std::optional<std::string_view> specialName) {
  checkArea(area);
  if (area == PlayerCardArea::Special && !specialName)
    throw Error("adding cards to the special area needs a pile name");
  // For the special area this creates the pile even when cardIds is empty. For the other areas
  // specialName is ignored. Ids are appended in the order given, with no test for duplicates.
  std::vector<int>& list =
      area == PlayerCardArea::Special ? pileFor(*specialName) : areaCards(area);
  list.insert(list.end(), cardIds.begin(), cardIds.end());
}

void Player::removeCards(PlayerCardArea area, std::span<const int> cardIds,
                         std::optional<std::string_view> specialName) {
  checkArea(area);
  if (area == PlayerCardArea::Special && !specialName)
    throw Error("removing cards from the special area needs a pile name");
  // Taking nothing succeeds even from a pile that does not exist. The return also has to come
  // before cardIds.front() below, which needs at least one id.
  if (cardIds.empty()) return;
  std::vector<int>* found =
      area == PlayerCardArea::Special ? findPile(*specialName) : &areaCards(area);
  if (!found)
    throw Error(fmt::format("card {} is not in area 4 ({}) of player {}", cardIds.front(),
                            *specialName, this->id()));
  std::vector<int>& list = *found;

  // Work on a copy, so that an id that cannot be removed leaves the list
  // as it was. Taking "the first entry" in place of a missing id, as a view
  // of unknown cards might, would delete an unrelated real card here.
  std::vector<int> rest = list;
  for (int id : cardIds) {
    auto it = std::find(rest.begin(), rest.end(), id);
    // An entry of -1 stands for a card whose id is not known here, so it can give way for an id
    // that is not listed. From {-1, 7, -1}, removing {7, 12} erases 7 itself, then the first -1
    // for 12, and leaves {-1}. Each -1 is used up once, so removing a third card and a fourth
    // would throw.
    if (it == rest.end()) it = std::find(rest.begin(), rest.end(), -1);
    if (it == rest.end())
      throw Error(fmt::format("card {} is not in area {}{} of player {}", id,
                              static_cast<int>(area),
                              specialName ? fmt::format(" ({})", *specialName) : "", this->id()));
    rest.erase(it);
  }
  // Reached only when every id found an entry. A pile emptied this way keeps its name in
  // specialCards_.
  list = std::move(rest);
}

// ---- reading ----

std::vector<int> Player::getCardIds() const {
  // Special piles are left out; they have to be asked for by name.
  return getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip, PlayerCardArea::Judge});
}

// Lists are joined in the order of `areas`. A special area without a name, or with the name of a
// pile that does not exist, adds nothing, where addCards and removeCards would throw for the
// missing name.
std::vector<int> Player::getCardIds(std::span<const PlayerCardArea> areas,
                                    std::optional<std::string_view> specialName) const {
  std::vector<int> out;
  for (PlayerCardArea area : areas) {
    checkArea(area);
    const std::vector<int>* list = nullptr;
    if (area != PlayerCardArea::Special)
      list = &areaCards(area);
    else if (specialName)
      list = findPile(*specialName);
    if (list) out.insert(out.end(), list->begin(), list->end());
  }
  return out;
}

std::vector<int> Player::getCardIds(PlayerCardArea area,
                                    std::optional<std::string_view> specialName) const {
  return getCardIds(std::span<const PlayerCardArea>(&area, 1), specialName);
}

std::vector<int> Player::getCardIds(std::string_view letters) const {
  std::vector<int> out;
  constexpr std::pair<char, PlayerCardArea> kLetters[] = {
      {'h', PlayerCardArea::Hand}, {'e', PlayerCardArea::Equip}, {'j', PlayerCardArea::Judge}};
  // The walk follows this table and not the argument, so "jh" still gives the hand before the
  // judge area. A repeated letter counts once and an unknown one is ignored.
  for (const auto& [letter, area] : kLetters) {
    if (letters.find(letter) == std::string_view::npos) continue;
    const std::vector<int>& list = areaCards(area);
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

std::vector<int> Player::getPile(std::string_view name) const {
  const std::vector<int>* pile = findPile(name);
  return pile ? *pile : std::vector<int>{};
}

// The result views the key held in specialCards_, so a caller that keeps it while piles change
// needs its own copy. If several piles hold the id, the first in the map's order is named.
std::optional<std::string_view> Player::getPileNameOfId(int cardId) const {
  for (const auto& [name, ids] : specialCards_)
    if (contains(ids, cardId)) return std::string_view(name);
  return std::nullopt;
}

// Each id appears once, so several unknown hand cards (-1) shrink to a single entry: a hand of
// {-1, -1, 5} gives {-1, 5}. The size is therefore no count of the hand. Ids from filter skills
// follow the hand's, in the order the skills are asked.
std::vector<int> Player::getHandlyIds(bool include_hand) const {
  std::vector<int> out;
  if (include_hand) {
    out.reserve(hand().size());
    for (int id : hand())
      if (!contains(out, id)) out.push_back(id);
  }
  forEachStatusSkill<FilterSkill>(ownRoom(), [&](const FilterSkill& s) {
    for (int id : s.handlyCardsFilter(this))
      if (!contains(out, id)) out.push_back(id);
  });
  return out;
}

void Player::filterHandcards() {
  // With no filter skill in the room and no card filtered, filtering would
  // only erase records that do not exist.
  if (const AbstractRoom* own = room();
      own && own->filtered_cards.empty() && own->statusSkills(FilterSkill::kKind).empty())
    return;
  // Also reached with no filter skill left while filtered_cards still has records, so that old
  // results are gone over again, and when the player has no room.
  const Engine& engine = rulesetEngine();
  // A copy: a filter may look at the hand while it runs.
  const std::vector<int> ids = hand();
  for (int id : ids)
    if (id != -1) engine.filterCard(id, this);
}

// ---- virtual cards ----

void Player::addVirtualEquip(std::shared_ptr<Card> card) {
  if (!card || !card->isVirtual()) throw Error("only a virtual card can stand as a virtual equip");
  // Sameness is that of the object: adding the same pointer twice is harmless, while another card
  // over the same subcards would be added.
  if (std::find(virtualEquips_.begin(), virtualEquips_.end(), card) != virtualEquips_.end()) return;
  virtualEquips_.push_back(std::move(card));
}

// `cid` is the id of a subcard, not of the virtual card. One matching subcard takes the whole
// virtual card off the list, and ownership passes to the caller; null means no virtual card covers
// the id.
std::shared_ptr<Card> Player::removeVirtualEquip(int cid) {
  for (auto it = virtualEquips_.begin(); it != virtualEquips_.end(); ++it) {
    if (contains((*it)->subcards, cid)) {
      std::shared_ptr<Card> card = std::move(*it);
      virtualEquips_.erase(it);
      return card;
    }
  }
  return nullptr;
}

// The pointer is borrowed from virtualEquips_, so it must not outlive the card's removal unless
// the caller holds a share.
const Card* Player::getVirtualEquip(int cid) const {
  for (const std::shared_ptr<Card>& card : virtualEquips_)
    if (contains(card->subcards, cid)) return card.get();
  return nullptr;
}

// The virtual card comes first, so a physical card standing as something else is judged by what it
// stands as. The equipment and delayed trick queries below all depend on this order.
const Card* Player::areaCardOf(int cid) const {
  if (const Card* v = getVirtualEquip(cid)) return v;
  return rulesetEngine().getCardById(cid);
}

// ---- equipment and delayed tricks ----

std::optional<int> Player::getEquipment(CardSubtype subtype) const {
  for (int id : equips()) {
    const Card* card = areaCardOf(id);
    if (card && card->sub_type == subtype) return id;
  }
  return std::nullopt;
}

std::vector<int> Player::getEquipments(std::optional<CardSubtype> subtype) const {
  // Without a subtype the ids come back unexamined, including those for which areaCardOf finds no
  // card; with one, such ids drop out.
  if (!subtype) return equips();
  std::vector<int> out;
  for (int id : equips()) {
    const Card* card = areaCardOf(id);
    if (card && card->sub_type == *subtype) out.push_back(id);
  }
  return out;
}

std::vector<const Card*> Player::getEquipCards(std::optional<CardSubtype> subtype) const {
  std::vector<const Card*> out;
  for (int id : getEquipments(subtype))
    if (const Card* card = areaCardOf(id)) out.push_back(card);
  return out;
}

std::vector<const Card*> Player::getDelayedTrickCards(std::optional<std::string_view> name) const {
  std::vector<const Card*> out;
  for (int id : judges()) {
    const Card* card = areaCardOf(id);
    // Matches trueName, whereas hasDelayedTrick compares name, so the two can differ for a card
    // whose names differ.
    if (card && (!name || card->trueName == *name)) out.push_back(card);
  }
  return out;
}

bool Player::hasDelayedTrick(std::string_view card_name) const {
  for (int id : judges()) {
    const Card* card = areaCardOf(id);
    if (card && card->name == card_name) return true;
  }
  return false;
}

// ---- slots ----

std::vector<std::string> Player::getAvailableEquipSlots(std::optional<CardSubtype> subtype) const {
  std::vector<std::string> slots;
  std::optional<std::string_view> only = subtype ? slotOf(*subtype) : std::nullopt;
  // A subtype that has no slot must give an empty list; going on with `only` unset would return
  // every slot.
  if (subtype && !only) return slots;
  for (const std::string& slot : equipSlots())
    if (!only || slot == *only) slots.push_back(slot);
  // Each seal strikes out one slot of its name, not all of them: two equal slots and one seal
  // leave one. A seal that matches no listed slot changes nothing.
  for (const std::string& sealed : sealedSlots()) {
    auto it = std::find(slots.begin(), slots.end(), sealed);
    if (it != slots.end()) slots.erase(it);
  }
  return slots;
}

bool Player::hasEmptyEquipSlot(std::optional<CardSubtype> subtype) const {
  // Compares counts, not particular slots. With two slots of a kind, one sealed and one card
  // equipped, 1 > 1 is false and there is no room.
  return getAvailableEquipSlots(subtype).size() > getEquipments(subtype).size();
}

// The seals of the hand and judge areas are kept in the same list as those of the equipment slots,
// told apart by name.
bool Player::isHandAreaSealed() const {
  return std::find(sealedSlots().begin(), sealedSlots().end(), HandSlot) != sealedSlots().end();
}

bool Player::isJudgeAreaSealed() const {
  return std::find(sealedSlots().begin(), sealedSlots().end(), JudgeSlot) != sealedSlots().end();
}

}  // namespace qd
