// The response-card request handler: direct cards, view-as skill buttons and
// the first usable special view-as skill of a chosen card.
#include "ovra/core/request_type/req_response_card.h"

#include <algorithm>

#include "framework/core/reply_text.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

// Collects the answer in one of three states, told apart by the skill name and the selected card.
// With no skill name the selected card itself is the answer; with a name and no selected card, a
// pressed skill gathers its cards through ReqActiveSkill; with both, a special use converts the
// selected card. selectSkill and selectCard move between these states, the validity checks and
// getUsingCard branch on them, and doOKButton builds the direct reply or leaves it to the base.
// The offered special uses live in the scene's SpecialSkills item, not in a member.
ReqResponseCard::ReqResponseCard(AbstractRoom& room, Player& player, const Value& data)
    : ReqActiveSkill(room, player, Value()) {
  if (data.isList()) {
    const ValueList& list = data.asList();
    if (list.size() > 1 && list[1].isText()) pattern_ = list[1].asText();
    if (list.size() > 2 && list[2].isText()) keepPrompt(list[2].asText());
    if (list.size() > 3) setCancelable(list[3].truthy());
    if (list.size() > 4 && list[4].isMap()) setExtraData(list[4]);
    if (list.size() > 5 && list[5].isList())
      for (const Value& name : list[5].asList())
        if (name.isText()) disabledSkillNames_.push_back(name.asText());
  }
  scene().addItem("SpecialSkills", "1");
}

// Reads back what setSpecialSkills wrote to the scene; a missing item or a value that is no list
// counts as no offer, and entries that are no text are skipped.
std::vector<std::string> ReqResponseCard::specialSkills() const {
  std::vector<std::string> out;
  const Item* item = scene().item("SpecialSkills", "1");
  if (!item || !item->get("skills").isList()) return out;
  for (const Value& name : item->get("skills").asList())
    if (name.isText()) out.push_back(name.asText());
  return out;
}

void ReqResponseCard::setSpecialSkills(const std::vector<std::string>& names) {
  ValueList list;
  for (const std::string& name : names) list.push_back(name);
  scene().update("SpecialSkills", "1", "skills", Value(std::move(list)));
}

void ReqResponseCard::sendNow() {
  if (hasChange()) notifyUI();
}

const Card* ReqResponseCard::selectedCardObject() const {
  if (!selectedCard()) return nullptr;
  return rulesetEngine().getCardById(*selectedCard());
}

// A real card 12 gives {12}, a virtual one made of 3 and 8 gives {3, 8}, and no selected card
// gives an empty list.
std::vector<int> ReqResponseCard::selectedCardIds() const {
  const Card* card = selectedCardObject();
  if (!card) return {};
  if (card->isVirtual()) return card->subcards;
  return {card->id};
}

void ReqResponseCard::setup(bool ignoreInteraction, const Value& data) {
  // Only the first set-up takes the prompt, since selectSkill runs setup again on a release; a
  // text already given through fixOriginalPrompt is kept.
  if (!originalPromptKept_) {
    setOriginalPrompt(prompt());
    originalPromptKept_ = true;
  }
  ReqActiveSkill::setup(ignoreInteraction, data);
  // Must come before updatePrompt, because ReqUseCard's override shows the selected card's own
  // prompt while one is set.
  setSelectedCard(std::nullopt);
  updateSkillButtons();
  updatePrompt();
}

void ReqResponseCard::expandPiles() {
  if (hasSkill()) {
    ReqActiveSkill::expandPiles();
    return;
  }
  // Cards an earlier filter has shown are left out of later piles: after a first pile of 5 and 7,
  // a second filter returning 7 and 9 shows only 9.
  std::vector<int> shown;
  for (StatusSkill* status : gameRoom().statusSkills(StatusSkillKind::Filter)) {
    auto* filter = dynamic_cast<const FilterSkill*>(status);
    if (!filter) continue;
    std::vector<int> ids;
    for (int id : filter->handlyCardsFilter(&gamePlayer()))
      if (std::find(shown.begin(), shown.end(), id) == shown.end()) ids.push_back(id);
    if (ids.empty()) continue;
    expandPile(filter->name, ids, filter->name);
    shown.insert(shown.end(), ids.begin(), ids.end());
  }
}

const ViewAsSkill* ReqResponseCard::findViewAs(const std::string& name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : dynamic_cast<const ViewAsSkill*>(it->second);
}

Value ReqResponseCard::directReply(const std::optional<std::string>& special) const {
  const Card* card = selectedCardObject();
  const std::optional<int> effective = card ? card->getEffectiveId() : std::nullopt;
  ValueList targets;
  for (int64_t t : selectedTargets()) targets.push_back(t);
  Value reply = Value::map(
      {{"card", effective ? Value(*effective) : Value()}, {"targets", Value(std::move(targets))}});
  if (special) reply.asMap().set("special_skill", *special);
  return reply;
}

bool ReqResponseCard::skillButtonValidity(const std::string& name) {
  if (inSubSelection()) return false;
  const ViewAsSkill* viewAs = findViewAs(name);
  if (!viewAs || !viewAs->enabledAtResponse(gamePlayer(), responding())) return false;
  // Without a request pattern the button stays disabled; this test must also precede the next
  // line, which dereferences pattern_.
  if (viewAs->pattern.empty() || !pattern_) return false;
  if (!Exppattern::ParseCached(*pattern_)->matchExp(viewAs->pattern)) return false;
  return std::find(disabledSkillNames_.begin(), disabledSkillNames_.end(), name) ==
         disabledSkillNames_.end();
}

void ReqResponseCard::updateSkillButtons() {
  if (itemsDeferred()) return;
  std::vector<std::string> names;
  for (const auto& item : scene().getAllItems("SkillButton"))
    if (item->id().isText()) names.push_back(item->id().asText());
  for (const std::string& name : names)
    scene().update("SkillButton", name, "enabled", skillButtonValidity(name));
}

// With a card selected, a view-as skill in use converts that one card; otherwise the card itself
// is wrapped in a pointer with an empty owner, so releasing it never deletes the registry's card.
// Such a pointer is good only as long as the registry keeps the card.
std::shared_ptr<const Card> ReqResponseCard::getUsingCard() {
  if (const Card* card = selectedCardObject()) {
    if (const ViewAsSkill* viewAs = viewAsSkill()) {
      const int ids[] = {card->id};
      return viewAs->viewAs(gamePlayer(), ids, {});
    }
    // A real card of the registry: not owned here.
    return std::shared_ptr<const Card>(std::shared_ptr<const Card>(), card);
  }
  return ReqActiveSkill::getUsingCard();
}

bool ReqResponseCard::cardValidity(int id) {
  if (hasSkill()) return ReqActiveSkill::cardValidity(id);
  const Card* card = rulesetEngine().getCardById(id);
  return card && cardFeasible(*card);
}

// The special-skill way does not look at the request's pattern, so a card that fails it can still
// be clicked. The feasible check then asks this again of the card that getUsingCard returns,
// converted if a special use is chosen.
bool ReqResponseCard::cardFeasible(const Card& card) {
  const Player& me = gamePlayer();
  if (!me.prohibitResponse(card) && pattern_ && card.matchPattern(*pattern_)) return true;
  if (!card.special_skills) return false;
  for (const std::string& name : *card.special_skills)
    if (const ViewAsSkill* viewAs = findViewAs(name); viewAs && viewAs->enabledAtResponse(me, true))
      return true;
  return false;
}

bool ReqResponseCard::targetValidity(int64_t id) {
  const ButtonSkill* skill = buttonSkill();
  // Players can be aimed at only while a skill is in use and has formed no card: an answer by card
  // takes no targets here.
  if (!skill || getUsingCard()) return false;
  if (const ViewAsSkill* viewAs = viewAsSkill(); viewAs && viewAs->sub_data) return false;
  const Player* to = gameRoom().playerById(id);
  return to && skill->targetFilter(gamePlayer(), *to, selectedTargets(), pendings(), nullptr,
                                   extraData());
}

bool ReqResponseCard::feasible() {
  const ButtonSkill* skill = buttonSkill();
  std::shared_ptr<const Card> card = getUsingCard();
  // Until a card is formed the skill's own check decides; during a second choice that way is
  // closed, so a missing card means no.
  if (skill && !card && !inSubSelection())
    return skill->feasible(gamePlayer(), selectedTargets(), pendings());
  return card && cardFeasible(*card);
}

// A skill in use can be given up even when the request cannot be declined, because doCancelButton
// then only releases the skill.
bool ReqResponseCard::isCancelable() { return hasSkill() || cancelable(); }

void ReqResponseCard::selectSpecialUse(const std::string& name) {
  if (name.empty() || name == "_normal_use") {
    setSkillName("");
    pendingsRef().clear();
  } else {
    setSkillName(name);
    pendingsRef() = selectedCardIds();
  }
  // A change of use changes who may be aimed at, so this runs once the skill name and the chosen
  // cards are settled.
  initiateTargets();
}

void ReqResponseCard::selectSkill(const std::string& name, const Value& data) {
  if (data.isMap()) scene().update("SkillButton", name, data.asMap());
  setSpecialSkills({});
  const bool pressed = data.get("selected").truthy();
  if (!pressed && inSubSelection()) leaveSubSelection();
  if (pressed) {
    std::vector<std::pair<Value, bool>> states;
    for (const auto& item : scene().getAllItems("SkillButton"))
      states.emplace_back(item->id(), item->selected());
    // Only a button already marked selected stays enabled, so the pressed skill can be released
    // but no other one pressed meanwhile. This relies on the scene update at the top having stored
    // the new flag.
    for (const auto& [id, selected] : states)
      scene().update("SkillButton", id, "enabled", selected);
    setSkillName(name);
    // A skill name without a selected card is what makes selectCard hand further card clicks to
    // ReqActiveSkill.
    setSelectedCard(std::nullopt);
    ReqActiveSkill::setup(false, data);
  } else {
    // The name is cleared before setup, whose checks ask hasSkill(); left set, cards would still
    // be judged by the released skill.
    setSkillName("");
    setPrompt(originalPrompt());
    setup(false, Value());
  }
}

void ReqResponseCard::selectCard(int id, const Value& data) {
  if (hasSkill() && !selectedCard()) {
    ReqActiveSkill::selectCard(id, data);
    return;
  }
  if (data.isMap()) scene().update("CardItem", id, data.asMap());
  if (!data.get("selected").truthy()) {
    setSelectedCard(std::nullopt);
    // The hook runs after the card is gone but before the skill name is cleared, so an override
    // still sees a special use's name.
    cardDeselected();
    setSkillName("");
    setSpecialSkills({});
    return;
  }
  setSkillName("");
  // Set before offerSpecialUses, which looks the card up through the selection; the skill name was
  // cleared just above so that the previous card's special use does not carry over.
  setSelectedCard(id);
  static_cast<RoomScene&>(scene()).unselectOtherCards(id);
  setSpecialSkills(offerSpecialUses(id));
}

std::vector<std::string> ReqResponseCard::offerSpecialUses(int id) {
  std::vector<std::string> specials;
  const Card* card = selectedCardObject();
  const std::vector<int> handly = gamePlayer().getHandlyIds(true);
  const bool isHandly = std::find(handly.begin(), handly.end(), id) != handly.end();
  if (card && card->special_skills && isHandly) {
    for (const std::string& name : *card->special_skills)
      if (const ViewAsSkill* viewAs = findViewAs(name);
          viewAs && viewAs->enabledAtResponse(gamePlayer(), true))
        specials.push_back(name);
  }
  // With two usable skills the first is in use at once and both names are returned, so the other
  // remains on offer.
  if (!specials.empty()) selectSpecialUse(specials.front());
  return specials;
}

Value ReqResponseCard::doOKButton() {
  setSpecialSkills({});
  sendNow();
  if (hasSkill()) return ReqActiveSkill::doOKButton();
  const Card* card = selectedCardObject();
  if (!card) return Value();
  const std::optional<int> effective = card->getEffectiveId();
  ValueList targets;
  for (int64_t t : selectedTargets()) targets.push_back(t);
  return deliver(Value::map(
      {{"card", effective ? Value(*effective) : Value()}, {"targets", Value(std::move(targets))}}));
}

Value ReqResponseCard::doCancelButton() {
  setSpecialSkills({});
  if (hasSkill()) {
    // The first cancel only releases the skill and delivers no reply; a further one, with no skill
    // in use, declines the request.
    selectSkill(skillName(), selectedData(false));
    sendNow();
    return Value();
  }
  return deliver(kCancelReply);
}

bool ReqResponseCard::update(std::string_view elemType, const Value& id, std::string_view action,
                             const Value& data) {
  if (elemType == "SkillButton") {
    if (!id.isText()) return false;
    selectSkill(id.asText(), data);
    autoTarget(data);
    return false;
  }
  return ReqActiveSkill::update(elemType, id, action, data);
}

}  // namespace qd
