// The use-card request handler: the use checks for the user, targets for a
// card chosen directly, and their re-check in order.
#include "ovra/core/request_type/req_use_card.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <optional>

#include "framework/core/seat_array.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/target_questions.h"

namespace qd {

// Judges the answer as a use: cardFeasible asks the use checks of user(), and a directly chosen
// card's own skill decides its targets and whether they suffice. Clicks on players for such a card
// go through changeDirectTargets, either from selectTarget, which also refreshes the scene, or
// from clickTargetAlone, which leaves the scene stale until showTargets is called. With a skill in
// use, target clicks go to ReqActiveSkill instead. user() falls back to the asked player when
// fix_user is no integer or names no player of the room.
const Player& ReqUseCard::user() const {
  const Value& fixed = extraData().get("fix_user");
  if (fixed.isInt())
    if (const Player* p = gameRoom().playerById(fixed.asInt())) return *p;
  return gamePlayer();
}

void ReqUseCard::updatePrompt() {
  if (hasSkill()) {
    ReqActiveSkill::updatePrompt();
    return;
  }
  if (const Card* card = selectedCardObject()) {
    if (const CardSkill* skill = card->getSkill(&gamePlayer())) {
      const int ids[] = {card->id};
      setSkillPrompt(*skill, std::span<const int>(ids));
      return;
    }
  }
  setPrompt(originalPrompt());
}

bool ReqUseCard::cardFeasible(const Card& card) {
  const Player& by = user();
  const Value& extra = extraData();
  const bool notPassive = extra.get("not_passive").truthy();
  // A request without a pattern is judged by "." here, whereas the response handler refuses a
  // direct card then. The conditional makes a temporary string, which the reference keeps alive to
  // the end of the method.
  const std::string& text = pattern() ? *pattern() : std::string(".");
  // A card that passes this test is decided here, and its special skills are not tried even if
  // canUse refuses it. A passive card skips canUse unless the extra data sets not_passive.
  if (!by.prohibitUse(card) && card.matchPattern(text))
    return (card.is_passive && !notPassive) || by.canUse(card, extra);
  if (!card.special_skills) return false;
  for (const std::string& name : *card.special_skills) {
    const ViewAsSkill* viewAs = findViewAs(name);
    if (!viewAs || !viewAs->enabledAtResponse(by, std::nullopt)) continue;
    const int ids[] = {card.id};
    // The card is converted only to test it: one special skill whose result is passive or usable
    // is enough to let the card be chosen.
    std::shared_ptr<Card> made = viewAs->viewAs(by, ids, {});
    if (made && ((made->is_passive && !notPassive) || by.canUse(*made, extra))) return true;
  }
  return false;
}

ReqUseCard::DirectAim ReqUseCard::directAim() const {
  DirectAim aim{.card = selectedCardObject()};
  if (!aim.card) return aim;
  aim.by = &user();
  aim.skill = aim.card->getSkill(aim.by);
  return aim;
}

bool ReqUseCard::aimsAt(const DirectAim& aim, const Player& to,
                        std::span<const int64_t> chosen) const {
  // directAim looks the skill up only after setting the card and the user, so this one test covers
  // all three pointers.
  if (!aim.skill) return false;
  const int ids[] = {aim.card->id};
  return aim.skill->targetFilter(*aim.by, to, chosen, ids, aim.card, extraData());
}

bool ReqUseCard::directTargetValid(const Player& to, std::span<const int64_t> chosen) {
  return aimsAt(directAim(), to, chosen);
}

bool ReqUseCard::targetValidity(int64_t id) {
  const Player* to = gameRoom().playerById(id);
  if (!to) return false;
  if (!hasSkill()) return directTargetValid(*to, selectedTargets());
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return false;
  const Player* by = &gamePlayer();
  std::shared_ptr<const Card> card;
  if (viewAsSkill()) {
    card = getUsingCard();
    // Once the view-as skill has formed a feasible card, that card's skill judges the target on
    // behalf of user(); until then the pressed skill judges it for the asked player.
    if (card && cardFeasible(*card)) {
      skill = card->getSkill(&gamePlayer());
      by = &user();
    }
  }
  return skill &&
         skill->targetFilter(*by, *to, selectedTargets(), pendings(), card.get(), extraData());
}

bool ReqUseCard::feasible() {
  const ButtonSkill* skill = buttonSkill();
  std::shared_ptr<const Card> card = getUsingCard();
  if (skill && !card && !inSubSelection())
    return skill->feasible(gamePlayer(), selectedTargets(), pendings());
  if (!card || !cardFeasible(*card)) return false;
  const CardSkill* cardSkill = card->getSkill(&user());
  if (!cardSkill) return false;
  const int own[] = {card->id};
  // The card skill is given the cards actually spent: those chosen for the skill in use, or the
  // direct card's own id.
  const std::span<const int> cards = hasSkill() ? std::span<const int>(pendings()) : own;
  return cardSkill->feasible(user(), selectedTargets(), cards, *card);
}

void ReqUseCard::dropTargets() {
  // The list is emptied before the refresh, so each player is judged with nobody chosen.
  targetsRef().clear();
  static_cast<RoomScene&>(scene()).unselectAllTargets();
  updateUnselectedTargets();
}

void ReqUseCard::initiateTargets() {
  if (hasSkill()) {
    ReqActiveSkill::initiateTargets();
    return;
  }
  // The card's targets and the buttons ask the same seats and limits; a
  // card chosen without a skill makes no view-as step that could act.
  TargetQuestions batch;
  // Targets go before the buttons, whose state depends on the chosen players.
  dropTargets();
  updateButtons();
}

template <class Shown>
void ReqUseCard::changeDirectTargets(int64_t id, bool selected, Shown&& shown) {
  std::vector<int64_t>& targets = targetsRef();
  if (selected) {
    // A repeated click adds no duplicate, and validity is not checked here: an added player is
    // taken as given.
    if (std::find(targets.begin(), targets.end(), id) == targets.end()) targets.push_back(id);
    return;
  }
  // Copied aside, so the chosen list keeps its storage for the next click.
  const boost::container::small_vector<int64_t, kMaxSeats> previous(targets.begin(),
                                                                    targets.end());
  targets.clear();
  for (int64_t pid : previous) {
    const Player* p = gameRoom().playerById(pid);
    // Each player is asked against the list rebuilt so far. Dropping 3 from 3, 5, 8 asks 5 with
    // nobody chosen, then 8 beside 5, or beside nobody if 5 failed.
    const bool stays = pid != id && p && directTargetValid(*p, targets);
    if (stays) targets.push_back(pid);
    shown(pid, stays);
  }
}

void ReqUseCard::selectTarget(int64_t id, const Value& data) {
  if (hasSkill()) {
    ReqActiveSkill::selectTarget(id, data);
    return;
  }
  if (data.isMap()) scene().update("Photo", id, data.asMap());
  if (selectedCardObject())
    changeDirectTargets(id, data.get("selected").truthy(), [&](int64_t pid, bool stays) {
      // Runs only when a player is dropped, and clears the photos of those who fell out with him;
      // an added player's photo was set by the update above.
      scene().update("Photo", pid, "selected", stays);
    });
  updateUnselectedTargets();
  updateButtons();
}

void ReqUseCard::clickTargetAlone(int64_t id, bool selected) {
  if (targetsAlone()) changeDirectTargets(id, selected, [](int64_t, bool) {});
}

std::vector<int64_t> ReqUseCard::addableTargets() {
  TargetQuestions batch;
  std::vector<int64_t> out;
  const std::vector<int64_t>& chosen = selectedTargets();
  // Without a skill each photo's validity is the card's aim at its player,
  // so the card, its skill and its user are looked up once.
  const std::optional<DirectAim> aim =
      hasSkill() ? std::nullopt : std::optional<DirectAim>(directAim());
  for (const auto& photo : scene().getAllItems("Photo")) {
    if (!photo->id().isInt()) continue;
    const int64_t id = photo->id().asInt();
    if (std::find(chosen.begin(), chosen.end(), id) != chosen.end()) continue;
    bool valid = false;
    // With a skill in use the card may have to be formed first, so the full check is asked for
    // each photo.
    if (!aim) {
      valid = targetValidity(id);
    } else if (const Player* to = gameRoom().playerById(id)) {
      valid = aimsAt(*aim, *to, chosen);
    }
    if (valid) out.push_back(id);
  }
  return out;
}

void ReqUseCard::showTargets() {
  const std::vector<int64_t>& chosen = selectedTargets();
  std::vector<std::pair<Value, bool>> photos;
  for (const auto& photo : scene().getAllItems("Photo")) {
    const Value& id = photo->id();
    photos.emplace_back(
        id, id.isInt() && std::find(chosen.begin(), chosen.end(), id.asInt()) != chosen.end());
  }
  // Each photo gets an explicit flag, so old marks vanish: with 4 chosen, photos 2, 4, 6 become
  // false, true, false.
  for (const auto& [id, selected] : photos) scene().update("Photo", id, "selected", selected);
  updateUnselectedTargets();
  updateButtons();
  updatePrompt();
}

void ReqUseCard::selectSkill(const std::string& name, const Value& data) {
  ReqResponseCard::selectSkill(name, data);
  // Runs after the skill name has changed, so that players chosen under the former state are
  // dropped and the rest are judged under the new one.
  dropTargets();
}

bool ReqUseCard::update(std::string_view elemType, const Value& id, std::string_view action,
                        const Value& data) {
  // ReqResponseCard::update passes these two on unchanged, so they go straight to the base;
  // handling for them added there would be bypassed here.
  if (elemType == "CardItem" || elemType == "Photo")
    return ReqActiveSkill::update(elemType, id, action, data);
  return ReqResponseCard::update(elemType, id, action, data);
}

}  // namespace qd
