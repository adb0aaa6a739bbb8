// The player's use, prohibition and visibility checks: what a player may
// use, play, discard, target, move on the board or reveal, and which cards
// and roles it may see.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_manager.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/engine.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

namespace {

// Gives the first answer a visibility skill has, or nullopt if none has one. The walk stops on
// has_value() and not on the answer itself, so a skill that says "not visible" settles the matter
// just as one that says "visible" does.
template <typename F>
std::optional<bool> firstVisibilityAnswer(const AbstractRoom& room, F&& ask) {
  std::optional<bool> answer;
  anyStatusSkill<VisibilitySkill>(&room, [&](const VisibilitySkill& s) {
    answer = ask(s);
    return answer.has_value();
  });
  return answer;
}

bool observerOnlySeesPublic(const AbstractRoom& room) {
  return room.observing && !room.roomBase().getSettings("enableObserverViewCard").truthy();
}

// Whether a card of the area is visible: `ownerSeen` for the hand and for
// "$" piles, `publicShown` for the processing area and the discard pile.
bool areaRule(CardArea area, bool ownerSeen, bool publicShown,
              std::optional<std::string_view> pileName) {
  switch (area) {
    case CardArea::PlayerSpecial:
      // A pile is open to everyone unless its name starts with "$". Without a pile name the card
      // counts as hidden, so only ownerSeen can show it.
      return ownerSeen || (pileName && !pileName->starts_with("$"));
    case CardArea::PlayerEquip:
    case CardArea::PlayerJudge:
      return true;
    case CardArea::PlayerHand:
      return ownerSeen;
    case CardArea::Processing:
    case CardArea::DiscardPile:
      return publicShown;
    default:
      // An area with no case above is hidden from everybody, its owner included.
      return false;
  }
}

// Whether a card-visibility skill may be asked about a card: the room has
// one, and the viewer is no observer limited to what is public. The empty
// list is tested first: it is the common case and costs no settings lookup.
bool cardSkillsMayAnswer(const AbstractRoom& room) {
  return !room.statusSkills(VisibilitySkill::kKind).empty() && !observerOnlySeesPublic(room);
}

// The relation runs one way: it reads the viewer's own list, so having B on A's list lets A see as
// B does but not the reverse. Being the same player counts as buddy.
bool buddyOf(const AbstractRoom& room, const Player* viewer, const Player* other) {
  if (!viewer || !other) return false;
  // This comes before the test for the same player, so a live observer without the setting does
  // not even see as the seat being watched. A replay is exempt here, though observerOnlySeesPublic
  // makes no such exception.
  if (room.observing && !room.replaying &&
      !room.roomBase().getSettings("enableObserverViewCard").truthy())
    return false;
  return other == viewer || std::find(viewer->buddy_list().begin(), viewer->buddy_list().end(),
                                      other->id()) != viewer->buddy_list().end();
}

// The prohibitions shared by isProhibited and isProhibitedTarget.
bool boardRefuses(const Player& to, const Card& card, bool stackableJoins) {
  // Only sealed or missing slots refuse equipment. An occupied slot still counts as available, so
  // a card that would replace another is not refused.
  if (card.type == CardType::TypeEquip && to.getAvailableEquipSlots(card.sub_type).empty())
    return true;
  if (card.sub_type == CardSubtype::SubtypeDelayedTrick) {
    if (to.isJudgeAreaSealed()) return true;
    // A second delayed trick of the same name is refused, except where the caller lets stackable
    // ones join. isProhibited passes false and isProhibitedTarget passes true, so the same
    // stackable card can be refused by the first and accepted by the second.
    if (to.hasDelayedTrick(card.name) && !(stackableJoins && card.stackable_delayed)) return true;
  }
  return false;
}

// Relies on the enum listing the equipment subtypes in one unbroken run from weapon to treasure; a
// subtype put between them would count as equipment.
bool isEquipSubtype(CardSubtype t) {
  return t >= CardSubtype::SubtypeWeapon && t <= CardSubtype::SubtypeTreasure;
}

// Whether a list mark holds the text.
bool listHolds(const Value& mark, std::string_view item) {
  if (!mark.isList()) return false;
  for (const Value& v : mark.asList())
    if (v.isText() && v.asText() == item) return true;
  return false;
}

}  // namespace

// ---- using cards ----

bool Player::canUse(const Card& card, const Value& extra_data) const {
  return !prohibitUse(card) && card.getSkill(this)->canUse(*this, card, extra_data);
}

bool Player::canUseTo(const Card& card, const Player& to, const Value& extra_data) const {
  if (prohibitUse(card) || isProhibited(to, card)) return false;
  // A copy, so that setting fix_targets does not write into the caller's map. Extra data that is
  // no map is replaced by an empty one, and a fix_targets already present is overwritten.
  Value extra = extra_data.isMap() ? extra_data.copy() : Value::map();
  extra.asMap().set("fix_targets", Value::list({Value(to.id())}));
  // The single fixed target has to hold for both questions: whether the card can be used at all,
  // and whether `to` passes the target filter with no target chosen yet.
  return canUse(card, extra) &&
         util::CardTargetFilter(*card.getSkill(this), *this, to, {}, card.subcards, card, extra);
}

bool Player::canUseOrResponseInCurrent(const Card& card, const Value& extra_data) const {
  const std::optional<std::string>& pattern = rulesetEngine().currentResponsePattern();
  // No pattern means nothing is being answered, so the ordinary rules of use apply.
  if (!pattern) return canUse(card, extra_data);
  if (!card.matchVSPattern(*pattern)) return false;
  // The prohibitions hold wherever a request is being answered, the
  // server's own (a robot's) included, so that no side offers or accepts a
  // forbidden card.
  const AbstractRoom* room = ownRoom();
  const CardRequestView* request = room ? room->currentCardRequest() : nullptr;
  // With a pattern but no request to consult, matching the pattern is enough.
  if (!request) return true;
  // Playing a card in response is no use of it, so neither prohibitUse nor the card skill's canUse
  // is asked.
  if (request->isResponseRequest()) return !prohibitResponse(card);
  // Extra data from the caller replaces the request's whole; the two are not merged.
  const Value extra = extra_data.isNil() ? request->requestExtraData() : extra_data;
  if (prohibitUse(card)) return false;
  // A passive card is accepted on pattern and prohibition alone, because its skill's canUse is
  // asked only when the extra data sets not_passive.
  if (card.is_passive && !extra.get("not_passive").truthy()) return true;
  return card.getSkill(this)->canUse(*this, card, extra);
}

std::vector<std::string> Player::getViewAsCardNames(
    std::string_view skill_name, std::span<const std::string> card_names,
    std::optional<std::span<const int>> subcards, std::span<const std::string> ban_cards,
    const Value& extra_data, std::optional<std::string_view> vs_pattern) const {
  const Engine& engine = rulesetEngine();
  std::vector<std::string> out;
  for (const std::string& name : card_names) {
    std::shared_ptr<Card> card = engine.cloneCard(name, std::nullopt, std::nullopt);
    // An empty span still counts as given: the skill name is set and no card added. Only nullopt
    // takes the pattern branch.
    if (subcards) {
      card->setSkillName(std::string(skill_name));
      card->addSubcards(*subcards);
    } else {
      card->setVSPattern(skill_name, this, vs_pattern);
    }
    const auto banned = [&](const std::string& n) {
      return std::find(ban_cards.begin(), ban_cards.end(), n) != ban_cards.end();
    };
    // A ban on either name drops the card, so banning a trueName covers all the cards that share
    // it.
    if (banned(card->trueName) || banned(card->name)) continue;
    // The name is returned as the caller wrote it and in the caller's order, not as the clone's
    // own name.
    if (canUseOrResponseInCurrent(*card, extra_data)) out.push_back(name);
  }
  return out;
}

// ---- prohibitions ----

bool Player::isProhibited(const Player& to, const Card& card) const {
  if (boardRefuses(to, card, false)) return true;
  return anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.isProhibited(this, to, card); });
}

// Asks about this player as the target when nobody is using the card, as when it moves on the
// board. The skills get a null user here, so a ProhibitSkill must cope with one.
bool Player::isProhibitedTarget(const Card& card) const {
  if (boardRefuses(*this, card, true)) return true;
  return anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.isProhibited(nullptr, *this, card); });
}

bool Player::prohibitUse(const Card& card) const {
  return anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.prohibitUse(*this, card); });
}

bool Player::prohibitResponse(const Card& card) const {
  return anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.prohibitResponse(*this, card); });
}

bool Player::prohibitDiscard(const Card& card) const {
  return anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.prohibitDiscard(*this, card); });
}

// An id without a known card is not prohibited.
bool Player::prohibitDiscard(int cardId) const {
  const Card* card = rulesetEngine().getCardById(cardId);
  return card && prohibitDiscard(*card);
}

// Each flag lifts the isKongcheng refusal for its own side only, and neither lifts a refusal by a
// prohibit skill.
bool Player::canPindian(const Player& to, bool ignoreFromKong, bool ignoreToKong) const {
  if (&to == this) return false;
  if (isKongcheng() && !ignoreFromKong) return false;
  if (to.isKongcheng() && !ignoreToKong) return false;
  return !anyStatusSkill<ProhibitSkill>(
      ownRoom(), [&](const ProhibitSkill& s) { return s.prohibitPindian(*this, to); });
}

bool Player::prohibitReveal(bool isDeputy) const {
  const std::string_view place = isDeputy ? "d" : "m";
  for (const std::string& name : getMarkNames()) {
    // Several marks may count as the same prohibition, so each name is tried. The mark's value is
    // a list of places: one holding only "m" blocks prohibitReveal(false) and leaves the deputy
    // free. A value that is no list blocks nothing.
    if (MarkEnum::countsAs(name, MarkEnum::RevealProhibited) && listHolds(getMark(name), place))
      return true;
  }
  return false;
}

bool Player::canSortHandcards() const {
  for (const std::string& name : getMarkNames())
    if (MarkEnum::countsAs(name, MarkEnum::SortProhibited)) return false;
  return true;
}

// ---- moving cards on the board ----

bool Player::canMoveCardIntoEquip(int cardId, bool convert) const {
  const Card* card = rulesetEngine().getCardById(cardId);
  if (!card || dead() || !isEquipSubtype(card->sub_type)) return false;
  const auto& eq = areaCards(PlayerCardArea::Equip);
  if (std::find(eq.begin(), eq.end(), cardId) != eq.end()) return false;
  // Without `convert` a free slot is needed. With it, a piece of the same subtype that could be
  // replaced will do.
  return hasEmptyEquipSlot(card->sub_type) || (convert && getEquipment(card->sub_type));
}

bool Player::canMoveCardIntoEquip(const Card& card, bool convert) const {
  if (dead() || !isEquipSubtype(card.sub_type)) return false;
  const auto& eq = areaCards(PlayerCardArea::Equip);
  // A virtual card is in the equip area through its subcards, so one of them already there refuses
  // the whole card. A real card is looked for by its own id.
  const std::vector<int> ids = card.isVirtual() ? card.subcards : std::vector<int>{card.id};
  for (int id : ids)
    if (std::find(eq.begin(), eq.end(), id) != eq.end()) return false;
  return hasEmptyEquipSlot(card.sub_type) || (convert && getEquipment(card.sub_type));
}

// The id is expected to come from this player's equip or judge area; this is not tested. A card of
// any other kind throws, since it means a wrong call and not a move that is merely refused.
bool Player::canMoveCardInBoardTo(const Player& to, int id) const {
  if (&to == this) return false;
  // The virtual card is looked up on this player, who still holds it, and decides whether the move
  // is one of equipment or of a delayed trick.
  const Card* card = getVirtualEquip(id);
  if (!card) card = rulesetEngine().getCardById(id);
  if (!card ||
      (card->type != CardType::TypeEquip && card->sub_type != CardSubtype::SubtypeDelayedTrick))
    throw Error(fmt::format("card {} on the board is neither equipment nor a delayed trick", id));
  // Equipment needs an empty slot at the target, as a move on the board replaces nothing. Prohibit
  // skills are asked only for delayed tricks.
  if (card->type == CardType::TypeEquip) return to.hasEmptyEquipSlot(card->sub_type);
  return !to.isProhibitedTarget(*card);
}

bool Player::canMoveCardsInBoardTo(const Player& to, std::optional<std::string_view> flag,
                                   std::span<const int> excludeIds) const {
  if (&to == this) return false;
  if (flag && *flag != "e" && *flag != "j" && *flag != "ej" && *flag != "je")
    throw Error(fmt::format("canMoveCardsInBoardTo: invalid flag \"{}\"", *flag));
  std::vector<int> ids;
  // No flag, "ej" and "je" all take both areas; "e" leaves out the judge area and "j" the equip
  // area. The result is true as soon as one card that is not excluded can move.
  if (!flag || *flag != "j") ids = areaCards(PlayerCardArea::Equip);
  if (!flag || *flag != "e") {
    const auto& judge = areaCards(PlayerCardArea::Judge);
    ids.insert(ids.end(), judge.begin(), judge.end());
  }
  for (int id : ids) {
    if (std::find(excludeIds.begin(), excludeIds.end(), id) != excludeIds.end()) continue;
    if (canMoveCardInBoardTo(to, id)) return true;
  }
  return false;
}

// ---- buddies and visibility ----

void Player::addBuddy(const Player& other) { buddy_list_.push_back(other.id()); }

void Player::removeBuddy(const Player& other) {
  // Drops one entry only. addBuddy does not look for an existing one, so a player added twice
  // stays a buddy until removed twice.
  auto it = std::find(buddy_list_.begin(), buddy_list_.end(), other.id());
  if (it != buddy_list_.end()) buddy_list_.erase(it);
}

bool Player::isBuddy(const Player* other) const {
  const AbstractRoom* room = ownRoom();
  // Without a room there is no observer to restrict, so the list alone decides.
  if (!room)
    return other && (other == this || std::find(buddy_list().begin(), buddy_list().end(),
                                                other->id()) != buddy_list().end());
  return buddyOf(*room, this, other);
}

bool Player::isBuddy(int64_t otherId) const {
  const AbstractRoom* room = ownRoom();
  // Ids are resolved through the room, so without one the answer is false, even for this player's
  // own id.
  return isBuddy(room ? room->playerById(otherId) : nullptr);
}

// The order of the tests is the rule: unknown ids, then views that show everything, then the move
// if the card is part of it, then the card skills, and last the area where the card lies now. An
// earlier answer is final.
bool cardVisibleFor(const AbstractRoom& room, const Player* viewer, int cardId,
                    const MoveCardsData* move, bool toChoose) {
  if (cardId == -1) return false;
  // An id that is not a card of the room has nothing to hide. The -1 test has to come first, or
  // unknown cards would be reported as visible.
  if (!room.cards().isKnownCardId(cardId)) return true;
  if (room.replaying && room.replaying_show) return true;
  if (room.sees_all_cards) return true;
  bool publicShown = true;
  if (move) {
    auto entry = std::find_if(move->moveInfo.begin(), move->moveInfo.end(),
                              [&](const MoveInfo& m) { return m.cardId == cardId; });
    if (entry != move->moveInfo.end()) {
      std::optional<bool> skill = firstVisibilityAnswer(
          room, [&](const VisibilitySkill& s) { return s.moveVisible(viewer, *entry, *move); });
      // A skill's answer about the move outranks the move's own flags, so it can hide a card that
      // the move shows openly.
      if (skill) return *skill;
      if (move->moveVisible.value_or(false) || move->specialVisible) return true;
      for (int64_t id : move->visiblePlayers)
        if (buddyOf(room, viewer, room.playerById(id))) return true;
      // A card seen where it came from stays seen. `!move->moveVisible` tests whether the flag is
      // unset, not whether it is false; true has returned above, so only an unset flag lets the
      // processing area and the discard pile count as open.
      if (areaRule(entry->fromArea, buddyOf(room, viewer, move->from), !move->moveVisible,
                   entry->fromSpecialName))
        return true;
      // A move marked hidden also closes the public areas for the final test: a card sent to the
      // discard pile with the flag false is not shown by lying there.
      if (move->moveVisible == false) publicShown = false;
    }
  }
  // Card skills need a viewer, so a null viewer goes straight to the area rule. The move skills
  // above are asked even then.
  if (viewer && cardSkillsMayAnswer(room)) {
    if (const Card* card = rulesetEngine().getCardById(cardId)) {
      std::optional<bool> skill = firstVisibilityAnswer(
          room, [&](const VisibilitySkill& s) { return s.cardVisible(*viewer, *card, toChoose); });
      if (skill) return *skill;
    }
  }
  const Player* owner = room.cards().getCardOwner(cardId);
  std::optional<std::string_view> pile;
  if (owner) pile = owner->getPileNameOfId(cardId);
  return areaRule(room.cards().getCardArea(cardId), buddyOf(room, viewer, owner), publicShown,
                  pile);
}

// Appends the visible ids to `out` in their order, without clearing it. `area`, `owner` and `pile`
// must describe where the ids really lie, because the short way below trusts them and does not
// look the cards up.
void visibleCardsIn(const AbstractRoom& room, const Player* viewer, std::span<const int> ids,
                    CardArea area, const Player* owner, std::optional<std::string_view> pile,
                    std::vector<int>& out) {
  // In these cases the answer may differ by card or ignore the area, so each id goes through
  // cardVisibleFor.
  if ((viewer && cardSkillsMayAnswer(room)) || (room.replaying && room.replaying_show) ||
      room.sees_all_cards) {
    for (int id : ids)
      if (cardVisibleFor(room, viewer, id)) out.push_back(id);
    return;
  }
  // No skill answers, so the area's rule does, the same for every card of
  // the area; an id that is no card of the room is always seen.
  const bool areaSeen = areaRule(area, buddyOf(room, viewer, owner), /*publicShown=*/true, pile);
  for (int id : ids)
    if (id != -1 && (areaSeen || !room.cards().isKnownCardId(id))) out.push_back(id);
}

bool Player::cardVisible(int cardId, const MoveCardsData* move, bool toChoose) const {
  const AbstractRoom* room = ownRoom();
  if (!room) throw Error("cardVisible needs a current card-game room");
  return cardVisibleFor(*room, this, cardId, move, toChoose);
}

bool Player::roleVisible(const Player& target) const {
  const AbstractRoom* room = ownRoom();
  if (!room) throw Error("roleVisible needs a current card-game room");
  // For an observer no skill is asked, whatever the enableObserverViewCard setting says.
  if (!room->observing) {
    std::optional<bool> skill = firstVisibilityAnswer(
        *room, [&](const VisibilitySkill& s) { return s.roleVisible(*this, target); });
    if (skill) return *skill;
  }
  // Players know their own role, but a live observer watching a seat does not learn it this way.
  if (&target == this && (room->replaying || !room->observing)) return true;
  if (room->replaying && room->replaying_show) return true;
  // A role_shown that is not set counts as hidden.
  return target.role_shown().value_or(false);
}

}  // namespace qd
