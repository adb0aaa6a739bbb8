// The play-phase request handler.
#include "ovra/core/request_type/req_play_card.h"

#include <algorithm>

#include "framework/core/reply_text.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/target_questions.h"

namespace qd {

// Runs a player's free turn to act: play a card, start a skill, put a card to a special use, or
// end. The validity methods decide which cards and skill buttons can be picked, and feasible then
// judges the whole selection before OK. Selecting a card may bring an offer of special uses, which
// the skill, OK, Cancel and End paths each withdraw. Input enters through update, which handles
// End and Cancel itself and passes the rest to the base class.
ReqPlayCard::ReqPlayCard(AbstractRoom& room, Player& player, const Value&)
    : ReqUseCard(room, player, Value()) {
  fixOriginalPrompt("#PlayCard");
  scene().addItem("Button", "End");
}

void ReqPlayCard::setup(bool ignoreInteraction, const Value& data) {
  ReqUseCard::setup(ignoreInteraction, data);
  scene().update("Button", "End", "enabled", true);
}

bool ReqPlayCard::usableNormally(const Card& card) const {
  TargetQuestions batch;
  const Player& me = gamePlayer();
  if (!me.canUse(card, extraData())) return false;
  const CardSkill* skill = card.getSkill(&me);
  // One legal first target is enough here, even for a card that needs two; feasible checks the
  // full selection later. A card with minimum 0 passes without looking at players.
  if (!skill || skill->getMinTargetNum(me) <= 0) return true;
  for (PlayerBase* p : gameRoom().alive_players()) {
    const Player* to = gameRoom().playerById(p->id());
    if (to && skill->targetFilter(me, *to, {}, {}, &card, extraData())) return true;
  }
  return false;
}

// A view-as skill needs only to be enabled at play, while another active skill also requires the
// card to be in hand. Unknown names count as unusable.
bool ReqPlayCard::specialUsable(const std::string& name, bool inHand) const {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  if (it == skills.end()) return false;
  if (auto* viewAs = dynamic_cast<const ViewAsSkill*>(it->second))
    return viewAs->enabledAtPlay(gamePlayer());
  if (auto* active = dynamic_cast<const ActiveSkill*>(it->second))
    return inHand && active->canUse(gamePlayer(), nullptr, extraData());
  return false;
}

bool ReqPlayCard::cardValidity(int id) {
  // A special use also sets a skill but keeps its selected card, so other cards are then still
  // judged as ordinary plays, not by that skill's card filter.
  if (hasSkill() && !selectedCard()) return ReqActiveSkill::cardValidity(id);
  const Card* card = rulesetEngine().getCardById(id);
  if (!card) return false;
  if (usableNormally(*card)) return true;
  if (!card->special_skills) return false;
  // Rescued by a usable special use, such as recasting.
  for (const std::string& name : *card->special_skills)
    if (specialUsable(name, true)) return true;
  return false;
}

// A view-as skill is offered if at least one card kind named in its pattern could be used now. A
// pattern without names passes at once; one whose names are all unregistered fails.
bool ReqPlayCard::skillButtonValidity(const std::string& name) {
  if (inSubSelection()) return false;
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  if (it == skills.end()) return false;
  const Player& me = gamePlayer();
  if (auto* viewAs = dynamic_cast<const ViewAsSkill*>(it->second)) {
    if (!viewAs->enabledAtPlay(me)) return false;
    std::vector<std::string> names;
    auto add = [&](const std::optional<PatternWords>& words) {
      if (!words) return;
      for (const std::string& n : words->items)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    for (const Matcher& m : Exppattern::ParseCached(viewAs->pattern)->matchers) {
      add(m.name);
      add(m.trueName);
    }
    if (names.empty()) return true;
    const Engine& engine = rulesetEngine();
    for (const std::string& n : names) {
      if (!engine.hasCardKind(n)) continue;
      std::shared_ptr<Card> card = engine.cloneCard(n, std::nullopt, std::nullopt);
      // Set before the checks so that canUse and prohibitUse see the card as made by this skill.
      card->setSkillName(name);
      if (me.canUse(*card, extraData()) && !me.prohibitUse(*card)) return true;
    }
    return false;
  }
  if (auto* active = dynamic_cast<const ActiveSkill*>(it->second))
    return active->canUse(me, nullptr, extraData());
  return false;
}

bool ReqPlayCard::feasible() {
  if (activeSkill()) return ReqActiveSkill::feasible();
  std::shared_ptr<const Card> card;
  if (const ViewAsSkill* viewAs = viewAsSkill()) {
    card = getUsingCard();
    // Outside the second choice a skill that makes no card may still be feasible by its own rule;
    // inside it, a missing card means not feasible.
    if (!card && !inSubSelection())
      return viewAs->feasible(gamePlayer(), selectedTargets(), pendings());
  } else if (const Card* selected = selectedCardObject()) {
    // Shares no ownership: the empty owner keeps this pointer from deleting a card it merely
    // borrows.
    card = std::shared_ptr<const Card>(std::shared_ptr<const Card>(), selected);
  }
  if (!card) return false;
  const Player& me = gamePlayer();
  const CardSkill* cardSkill = card->getSkill(&me);
  const int own[] = {card->id};
  return cardSkill && cardSkill->feasible(me, selectedTargets(), own, *card) &&
         cardSkill->canUse(me, *card, extraData()) && !me.prohibitUse(*card);
}

bool ReqPlayCard::isCancelable() {
  if (specialUseChosen()) return false;
  return ReqUseCard::isCancelable();
}

// Example: with usable special uses A and B, a normally playable card yields "_normal_use", A, B
// and selects none. If it can't be played normally, A is selected at once and the result is A, B.
// Without a usable special use the list stays empty, so "_normal_use" never appears alone.
std::vector<std::string> ReqPlayCard::offerSpecialUses(int id) {
  const Card* card = selectedCardObject();
  std::vector<std::string> specials;
  if (!card || !card->special_skills) return specials;
  const std::vector<int>& hand = gamePlayer().getCardIds(PlayerCardArea::Hand);
  const bool inHand = std::find(hand.begin(), hand.end(), id) != hand.end();
  for (const std::string& name : *card->special_skills)
    if (specialUsable(name, inHand)) specials.push_back(name);
  if (specials.empty()) return specials;
  if (usableNormally(*card))
    specials.insert(specials.begin(), "_normal_use");
  else
    selectSpecialUse(specials.front());
  return specials;
}

void ReqPlayCard::cardDeselected() { setPrompt(originalPrompt()); }

void ReqPlayCard::selectSkill(const std::string& name, const Value& data) {
  ReqUseCard::selectSkill(name, data);
  setSpecialSkills({});
}

Value ReqPlayCard::doOKButton() {
  setSpecialSkills({});
  sendNow();
  // A special use replies with its skill name instead of going through the card reply.
  if (specialUseChosen()) return deliver(directReply(skillName()));
  return ReqResponseCard::doOKButton();
}

Value ReqPlayCard::doCancelButton() {
  setSpecialSkills({});
  if (inSubSelection()) return ReqActiveSkill::doCancelButton();
  // With a skill chosen, Cancel just deselects it and returns nil; only a Cancel with nothing to
  // undo delivers the cancel reply.
  if (hasSkill()) {
    selectSkill(skillName(), selectedData(false));
    return Value();
  }
  return deliver(kCancelReply);
}

Value ReqPlayCard::doEndButton() {
  setSpecialSkills({});
  sendNow();
  return deliver("");
}

bool ReqPlayCard::update(std::string_view elemType, const Value& id, std::string_view action,
                         const Value& data) {
  if (elemType == "Button" && id == Value("End")) {
    doEndButton();
    return true;
  }
  // Returns false, unlike End, as Cancel may only have undone a skill or the second choice.
  if (elemType == "Button" && id == Value("Cancel")) {
    doCancelButton();
    return false;
  }
  // Applies the chosen use first, then still lets the base class handle the event.
  if (elemType == "SpecialSkills") selectSpecialUse(data.textOr(""));
  return ReqUseCard::update(elemType, id, action, data);
}

}  // namespace qd
