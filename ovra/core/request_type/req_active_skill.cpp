// The active-skill request handler: selection rules, piles beside the hand,
// the widget, the second choice and the reply.
#include "ovra/core/request_type/req_active_skill.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/reply_text.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

namespace {

// A linear scan by ==, used on short id lists; for shared pointers it compares identity, so two
// cards with equal content still count as different.
bool contains(const auto& list, const auto& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The widget operations live on the two button classes that have a widget
// protocol; a plain button skill has none.
void skillUpdateInteraction(const ButtonSkill& skill, const Player& player,
                            std::span<const int> cards, std::span<const int64_t> targets) {
  if (auto* a = dynamic_cast<const ActiveSkill*>(&skill))
    a->updateInteraction(player, cards, targets);
  else if (auto* v = dynamic_cast<const ViewAsSkill*>(&skill))
    v->updateInteraction(player, cards, targets);
}

Value skillRefreshInteraction(const ButtonSkill& skill, const Player& player,
                              std::span<const int> cards, std::span<const int64_t> targets) {
  if (auto* a = dynamic_cast<const ActiveSkill*>(&skill))
    return a->refreshInteraction(player, cards, targets);
  if (auto* v = dynamic_cast<const ViewAsSkill*>(&skill))
    return v->refreshInteraction(player, cards, targets);
  return Value();
}

// A pile as the skill gives it now: a computed one asked of the skill.
PileRef resolvePile(const PileSource& source, const ButtonSkill& skill, const Player& player) {
  if (auto* name = std::get_if<std::string>(&source)) return *name;
  if (auto* ids = std::get_if<std::vector<int>>(&source)) return *ids;
  return std::get<2>(source)(skill, player);
}

ValueList idList(std::span<const int> ids) {
  ValueList out;
  out.reserve(ids.size());
  for (int id : ids) out.push_back(id);
  return out;
}

ValueList idList(std::span<const int64_t> ids) {
  ValueList out;
  out.reserve(ids.size());
  for (int64_t id : ids) out.push_back(id);
  return out;
}

}  // namespace

// The request data is read by position: skill name, prompt, cancelable flag, extra data. A shorter
// list or an entry of the wrong kind leaves the member's default, except the third entry, which is
// taken for its truth whatever its kind.
ReqActiveSkill::ReqActiveSkill(AbstractRoom& room, Player& player, const Value& data)
    : RoomRequestHandler(room, player) {
  makeRoomScene();
  if (data.isList()) {
    const ValueList& list = data.asList();
    if (list.size() > 0 && list[0].isText()) skillName_ = list[0].asText();
    if (list.size() > 1 && list[1].isText()) keepPrompt(list[1].asText());
    if (list.size() > 2) cancelable_ = list[2].truthy();
    if (list.size() > 3 && list[3].isMap()) extraData_ = list[3];
  }
  // The member is passed by value, so it is copied before setSkillName overwrites it; the call is
  // needed to look up the skill pointers, which the lines above have not touched.
  setSkillName(skillName_);
  if (!skillName_.empty()) originalPrompt_ = "#UseSkill:::" + skillName_;
}

ReqActiveSkill::~ReqActiveSkill() = default;

// The pointers are cleared first, so an empty or unknown name leaves all of them null. A skill
// that is not a button skill sets skill_ alone. At most one of viewAs_ and active_ is set, with
// view-as tested first, so code that branches on viewAsSkill() need not test for both.
void ReqActiveSkill::setSkillName(std::string name) {
  skillName_ = std::move(name);
  skill_ = nullptr;
  button_ = nullptr;
  viewAs_ = nullptr;
  active_ = nullptr;
  if (skillName_.empty()) return;
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(skillName_);
  if (it == skills.end()) return;
  skill_ = it->second;
  button_ = dynamic_cast<const ButtonSkill*>(skill_);
  if (!button_) return;
  viewAs_ = dynamic_cast<const ViewAsSkill*>(button_);
  if (!viewAs_) active_ = dynamic_cast<const ActiveSkill*>(button_);
}

const Skill* ReqActiveSkill::currentSkill() const { return skill_; }

// For the prompt hooks, which are handed an empty map when the request carried no extra data; the
// filter hooks get extraData_ as it stands.
Value ReqActiveSkill::extraOrEmpty() const {
  return extraData_.isMap() ? extraData_ : Value::map();
}

void ReqActiveSkill::ensureChange() {
  if (!hasChange()) startChange();
}

// ---- the request's life ----

void ReqActiveSkill::setup(bool ignoreInteraction, const Value& data) {
  // Kept because the clears below empty the selection; the reselection near the end tries these
  // ids again. The targets are not kept, so they start afresh on every set-up.
  const std::vector<int> previous = pendings_;
  pendings_.clear();
  selectedTargets_.clear();
  const ButtonSkill* skill = buttonSkill();

  // The use is counted and voiced on the client alone: a robot's or a
  // replayed answer runs this set-up on the server, once per run, and must
  // neither count a use nor announce one.
  if (skill && skill->click_count && !isServerSide()) {
    gamePlayer().addSkillUseHistory(skillName_);
    sendToUI("LogEvent", Value::map({{"type", "PlaySkillSound"},
                                     {"name", skillName_},
                                     {"i", -1},
                                     {"general", gamePlayer().general()},
                                     {"deputy", gamePlayer().deputyGeneral()}}));
  }

  // Opening the second choice removes the widget but must keep subCards_, which doOKButton filled
  // just before. Any other set-up drops the offer, and rebuilds the widget only when asked to.
  if (subSelection_) {
    scene().removeItem("Interaction", "1");
  } else {
    subCards_.clear();
    subPendings_.clear();
    if (!ignoreInteraction) {
      scene().removeItem("Interaction", "1");
      setupInteraction();
    }
  }
  setPrompt(prompt());
  // Retracting comes before expanding because expandPile does nothing for a key that is still out,
  // and the old card items would stay in the scene.
  retractAllPiles();
  expandPiles();
  auto& room = static_cast<RoomScene&>(scene());
  room.unselectAllCards();
  room.unselectAllTargets();
  updateUnselectedCards();
  updateUnselectedTargets();
  visualizePile();
  // After a widget change the earlier cards are picked again one by one, each judged against those
  // already back. With {4, 9}, 4 is tested against nothing and 9 against {4}, if 4 stayed. A card
  // whose item has gone, or that the skill now refuses, is dropped.
  if (ignoreInteraction && visiblePile_.empty()) {
    for (int id : previous) {
      if (scene().item("CardItem", id) != nullptr && cardValidity(id)) {
        selectCard(id, selectedData(true));
        initiateTargets();
      }
    }
  }
  if (!data.isNil()) autoTarget(data);
  refreshInteraction();
  updateButtons();
  updatePrompt();
}

// Takes the expanded card items out of the scene, so the piles do not outlast the request.
void ReqActiveSkill::finish() { retractAllPiles(); }

// True only when a button press produced a reply to hand back, which happens on the server side.
// It is false for a press that opens or closes the second choice, and on a client, where deliver
// has sent the reply itself.
bool ReqActiveSkill::update(std::string_view elemType, const Value& id, std::string_view action,
                            const Value& data) {
  if (elemType == "Button") {
    Value reply;
    if (id == Value("OK")) reply = doOKButton();
    if (id == Value("Cancel")) reply = doCancelButton();
    return !reply.isNil();
  }
  if (elemType == "CardItem") {
    // Card ids are ints: a wider number names no card item.
    if (!id.isInt() || id.asInt() != static_cast<int>(id.asInt())) return false;
    // The check above makes this cast lossless; without it 4294967297 would narrow to 1 and pick
    // card 1. The targets are rebuilt after the card, since their validity depends on the selected
    // cards.
    selectCard(static_cast<int>(id.asInt()), data);
    initiateTargets();
    autoTarget(data);
  } else if (elemType == "Photo") {
    if (!id.isInt()) return false;
    selectTarget(id.asInt(), data);
    // Tried only when the click left no target selected, so that it never replaces a target the
    // player has chosen.
    if (selectedTargets_.empty()) autoTarget(data);
  } else if (elemType == "Interaction") {
    updateInteraction(data, action == "finish");
  }
  // A widget event is left out: updateInteraction refreshes through setup, and with "finish" it
  // runs no set-up at all.
  if (elemType != "Interaction") refreshInteraction();
  updatePrompt();
  visualizePile();
  return false;
}

// ---- prompts ----

void ReqActiveSkill::setSkillPrompt(const ButtonSkill& skill,
                                    std::optional<std::span<const int>> selectedCards) {
  // The first non-empty text wins: the second choice's own prompt while that is open, the skill's
  // prompt, the prompt already shown if there is extra data, and last the general form,
  // "#UseSkill:::foo" for a skill named foo.
  const Player& me = gamePlayer();
  std::string text;
  if (subSelection_) {
    if (auto* v = dynamic_cast<const ViewAsSkill*>(&skill); v && v->sub_prompt) {
      if (auto* fixed = std::get_if<std::string>(&*v->sub_prompt)) {
        text = *fixed;
      } else {
        const std::vector<const Card*> chosen = subPendingPtrs();
        // The fifth list is the second choice's own targets.
        text =
            std::get<1>(*v->sub_prompt)(skill, me, selectedBuffer_.cards, selectedBuffer_.targets,
                                        chosen, selectedTargets_, extraOrEmpty());
      }
    }
  }
  // The caller may pass other cards than the selected ones, to get the prompt for a selection that
  // is not in pendings_.
  if (text.empty())
    text = skill.prompt(me, selectedCards ? *selectedCards : std::span<const int>(pendings_),
                        selectedTargets_, extraOrEmpty());
  if (text.empty() && !extraData_.isNil() && !prompt().empty()) text = prompt();
  if (text.empty()) text = "#UseSkill:::" + skill.name;
  setPrompt(std::move(text));
}

void ReqActiveSkill::updatePrompt() {
  if (const ButtonSkill* skill = buttonSkill())
    setSkillPrompt(*skill, std::nullopt);
  else
    setPrompt(originalPrompt_);
}

// ---- the widget ----

void ReqActiveSkill::setupInteraction() {
  const ButtonSkill* skill = buttonSkill();
  if (!skill || !skill->interaction) return;
  // Both values are cleared before the skill is asked, so that a value left from an earlier
  // request is not taken for this one's when the skill returns no map. Otherwise the widget starts
  // with "default", or with "default_choice" when that is nil.
  AbstractRoom::SkillRequestState& state = gameRoom().skill_request_states[skillName_];
  state.interaction_data = Value();
  state.interaction_spec = Value();
  Value spec = skill->interaction(*skill, gamePlayer());
  if (!spec.isMap()) return;
  Value initial = spec.get("default");
  if (initial.isNil()) initial = spec.get("default_choice");
  state.interaction_data = initial;
  state.interaction_spec = spec.copy();
  auto item = std::make_unique<Item>(scene(), "Interaction", "1");
  const Value& named = spec.get("skill_name");
  // The widget may name another skill than the asked one; the stored state stays under skillName_
  // either way.
  item->setData(
      ValueMap{{"spec", spec}, {"skill_name", named.isNil() ? Value(skillName_) : named}});
  scene().addItem(std::move(item));
}

// The value is stored before the skill's hook and the set-up run, as both may depend on it. The
// set-up is told to ignore the widget, since rebuilding it would reset the value just stored.
// Naming the class in the call keeps a derived handler's override from running. Only a map value
// is passed on, where it may ask for an automatic target.
void ReqActiveSkill::updateInteraction(const Value& value, bool ignoreSetup) {
  const ButtonSkill* skill = buttonSkill();
  if (!skill || !skill->interaction) return;
  gameRoom().skill_request_states[skillName_].interaction_data = value;
  skillUpdateInteraction(*skill, gamePlayer(), pendings_, selectedTargets_);
  if (!ignoreSetup) ReqActiveSkill::setup(true, value.isMap() ? value : Value());
}

// A nil answer from the skill means there is nothing to tell the widget, and the scene is left as
// it is.
void ReqActiveSkill::refreshInteraction() {
  const ButtonSkill* skill = buttonSkill();
  if (!skill || !skill->interaction) return;
  Value refresh = skillRefreshInteraction(*skill, gamePlayer(), pendings_, selectedTargets_);
  if (!refresh.isNil()) scene().update("Interaction", "1", "refresh_data", refresh);
}

// ---- piles beside the hand ----

std::vector<int>* ReqActiveSkill::keptPile(const std::string& key) {
  // The pointer leads into expandedPiles_, so it must not be used after a pile has been added or
  // retracted.
  for (auto& [k, ids] : expandedPiles_)
    if (k == key) return &ids;
  return nullptr;
}

void ReqActiveSkill::expandIds(const std::string& key, const std::vector<int>& ids,
                               const std::string& footnote) {
  // Several calls may share the key "_extra", one for each owner's group: {5, 6} and then {9} end
  // as the single entry {5, 6, 9}, which one retractPile takes back whole. Each group's items
  // still carry their own footnote.
  if (std::vector<int>* kept = keptPile(key)) {
    if (key == "_extra") kept->insert(kept->end(), ids.begin(), ids.end());
  } else {
    expandedPiles_.emplace_back(key, ids);
  }
  for (int id : ids)
    scene().addItem(makeCardItem(id), Value::map({{"reason", "expand"}, {"footnote", footnote}}));
}

std::vector<int> ReqActiveSkill::expandPile(const std::string& key,
                                            std::optional<std::vector<int>> ids,
                                            std::optional<std::string> footnote) {
  // A named pile is put out once; a second call returns an empty list, so the caller adds no ids
  // twice.
  if (key != "_extra" && keptPile(key) != nullptr) return {};
  if (key == "_sub_selection") {
    // The offered card objects, kept by their virtual ids.
    std::vector<int> virtIds;
    std::vector<std::pair<int, Card*>> shown;
    for (const auto& card : subCards_) {
      int vid = gameRoom().cards().getVirtCardId(*card);
      virtIds.push_back(vid);
      shown.emplace_back(vid, card.get());
    }
    expandedPiles_.emplace_back(key, virtIds);
    for (const auto& [vid, card] : shown)
      scene().addItem(makeCardItem(*card),
                      Value::map({{"reason", "expand"}, {"footnote", skillName_}}));
    return virtIds;
  }
  std::vector<int> list;
  std::string note;
  if (key == "_equip") {
    list = gamePlayer().getCardIds(PlayerCardArea::Equip);
    note = "$Equip";
  } else {
    // Without given ids the player's own pile of that name is read, and without a given footnote
    // the key itself is the note.
    list = ids ? std::move(*ids) : gamePlayer().getPile(key);
    note = footnote ? std::move(*footnote) : key;
  }
  expandIds(key, list, note);
  return list;
}

void ReqActiveSkill::retractPile(const std::string& key) {
  for (auto it = expandedPiles_.begin(); it != expandedPiles_.end(); ++it) {
    if (it->first != key) continue;
    // The ids are moved out and the entry erased before the items go, so the iterator is dead from
    // here on; the return below leaves the loop before it could be advanced.
    const std::vector<int> ids = std::move(it->second);
    expandedPiles_.erase(it);
    const std::string note = key == "_equip" ? "$Equip" : key;
    for (int id : ids)
      scene().removeItem("CardItem", id, Value::map({{"reason", "retract"}, {"footnote", note}}));
    return;
  }
}

// The key is copied because retractPile takes it by reference and still reads it after erasing the
// entry that holds it. Each pass erases one entry, which ends the loop.
void ReqActiveSkill::retractAllPiles() {
  while (!expandedPiles_.empty()) retractPile(std::string(expandedPiles_.front().first));
}

void ReqActiveSkill::expandPiles() {
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return;
  if (subSelection_) {
    expandPile("_sub_selection");
    return;
  }
  Player& me = gamePlayer();
  const std::vector<int> equips = me.getCardIds(PlayerCardArea::Equip);
  bool showEquip = skill->includeEquip();
  // Equipment is also shown when the skill does not ask for it but would accept at least one of
  // the equipped cards. In a set-up the selection is empty at this point, so each card is tested
  // as a first pick.
  for (size_t i = 0; !showEquip && i < equips.size(); ++i) showEquip = cardValidity(equips[i]);
  if (showEquip) expandPile("_equip");

  // The ids that need no further item. The equipped cards are entered even if they were not
  // expanded, so the skill's own pile below cannot bring them in a second time.
  std::vector<int> shown = me.getCardIds(PlayerCardArea::Hand);
  shown.insert(shown.end(), equips.begin(), equips.end());
  if (skill->handly_pile.value_or(false)) {
    for (const auto& [name, ids] : me.special_cards()) {
      // Only piles whose name ends in '&' count as playable beside the hand.
      if (name.empty() || name.back() != '&') continue;
      for (int id : expandPile(name)) shown.push_back(id);
    }
    for (StatusSkill* status : gameRoom().statusSkills(StatusSkillKind::Filter)) {
      auto* filter = dynamic_cast<const FilterSkill*>(status);
      if (!filter) continue;
      std::vector<int> ids;
      // Cards already shown are skipped, as are repeats within one filter's answer; with 7 in the
      // hand, an answer of {7, 8, 8} expands 8 alone.
      for (int id : filter->handlyCardsFilter(&me))
        if (!contains(shown, id) && !contains(ids, id)) ids.push_back(id);
      if (ids.empty()) continue;
      expandPile(filter->name, ids, filter->name);
      shown.insert(shown.end(), ids.begin(), ids.end());
    }
  }

  const std::optional<PileSource> source = skill->expandPile();
  if (!source) return;
  const PileRef pile = resolvePile(*source, *skill, me);
  // A pile given by name is expanded whole under that name; only a list of ids goes through the
  // duplicate check and the grouping below.
  if (auto* name = std::get_if<std::string>(&pile)) {
    const Value& reason = extraData_.get("skillName");
    expandPile(*name, std::nullopt, reason.isText() ? reason.asText() : *name);
    return;
  }
  std::vector<int> rest;
  for (int id : std::get<std::vector<int>>(pile))
    if (!contains(shown, id) && !contains(rest, id)) rest.push_back(id);
  if (rest.empty()) return;

  const CardArea area = gameRoom().cards().getCardArea(rest);
  if (area == CardArea::DrawPile || area == CardArea::Processing || area == CardArea::DiscardPile) {
    const char* note = area == CardArea::DrawPile     ? "pile_draw"
                       : area == CardArea::Processing ? "processing_area"
                                                      : "pile_discard";
    expandPile("_extra", rest, note);
    return;
  }
  // By owner, the groups in the order of their first card.
  std::vector<std::pair<Player*, std::vector<int>>> groups;
  // A vector of groups, not a map, keeps the order of first appearance: cards 3 and 4 of one
  // player with 7 of another between them, given as 3, 7, 4, make the groups {3, 4} and {7}. Cards
  // without an owner form a group of their own.
  for (int id : rest) {
    Player* owner = gameRoom().cards().getCardOwner(id);
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == owner; });
    if (it == groups.end())
      groups.emplace_back(owner, std::vector<int>{id});
    else
      it->second.push_back(id);
  }
  for (auto& [owner, ids] : groups) {
    std::string note;
    if (owner) {
      note = owner->toLogString();
    } else {
      const Value& reason = extraData_.get("skillName");
      note = reason.isText() ? reason.asText() : skillName_;
    }
    expandPile("_extra", ids, note);
  }
}

void ReqActiveSkill::visualizePile() {
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return;
  // The list is written on every call, also when it is empty, so that cards shown for an earlier
  // selection do not stay visible.
  ensureChange();
  std::vector<int> list;
  if (subSelection_) {
    for (const auto& card : subCards_) list.push_back(gameRoom().cards().getVirtCardId(*card));
  } else if (const std::optional<PileSource> source = skill->visiblePile()) {
    const PileRef pile = resolvePile(*source, *skill, gamePlayer());
    if (auto* ids = std::get_if<std::vector<int>>(&pile)) {
      list = *ids;
    } else if (const std::string& name = std::get<std::string>(pile); name == "_expand_pile") {
      // This name stands for whatever was expanded under "_extra", so expandPiles must have run
      // before, as it does in setup.
      if (const std::vector<int>* extra = keptPile("_extra")) list = *extra;
    } else {
      list = gamePlayer().getPile(name);
    }
  }
  // Display only: no validity check depends on it.
  if (!subSelection_) visiblePile_ = list;
  change().set("visible_cards", Value(idList(list)));
}

// ---- validity ----

const Card* ReqActiveSkill::offeredCard(int id) {
  // An offered card answers to its own id and to its virtual id, because the scene's items carry
  // the virtual one.
  for (const auto& card : subCards_)
    if (card->id == id || gameRoom().cards().getVirtCardId(*card) == id) return card.get();
  return nullptr;
}

// The pointers are borrowed: they hold only while subPendings_ is left unchanged.
std::vector<const Card*> ReqActiveSkill::subPendingPtrs() const {
  std::vector<const Card*> out;
  out.reserve(subPendings_.size());
  for (const auto& card : subPendings_) out.push_back(card.get());
  return out;
}

// The answer depends on what is selected at the moment of the call, so code that rebuilds a
// selection must add the cards one at a time in their order.
bool ReqActiveSkill::cardValidity(int id) {
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return false;
  if (subSelection_) {
    const Card* offered = offeredCard(id);
    const ViewAsSkill* viewAs = viewAsSkill();
    if (!offered || !viewAs) return false;
    const std::vector<const Card*> chosen = subPendingPtrs();
    return viewAs->subCardFilter(gamePlayer(), *offered, chosen, selectedBuffer_.cards, extraData_);
  }
  return skill->cardFilter(gamePlayer(), id, pendings_, selectedTargets_);
}

bool ReqActiveSkill::targetValidity(int64_t id) {
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return false;
  const Player* to = gameRoom().playerById(id);
  if (!to) return false;
  // For a view-as skill the card it makes decides through its own card skill. While there is no
  // card yet, a skill with a second choice accepts no target, and one without falls back to its
  // own filter below.
  if (viewAsSkill()) {
    if (std::shared_ptr<const Card> card = getUsingCard()) {
      const CardSkill* cardSkill = card->getSkill(&gamePlayer());
      return cardSkill && cardSkill->targetFilter(gamePlayer(), *to, selectedTargets_, pendings_,
                                                  card.get(), extraData_);
    }
    if (viewAsSkill()->sub_data) return false;
  }
  return skill->targetFilter(gamePlayer(), *to, selectedTargets_, pendings_, nullptr, extraData_);
}

bool ReqActiveSkill::feasible() {
  const ButtonSkill* skill = buttonSkill();
  if (!skill) return false;
  const ViewAsSkill* viewAs = viewAsSkill();
  if (!viewAs) return skill->feasible(gamePlayer(), selectedTargets_, pendings_);
  if (std::shared_ptr<const Card> card = getUsingCard()) {
    const CardSkill* cardSkill = card->getSkill(&gamePlayer());
    // The made card is judged by its own id, not by the ids of the cards it was made from.
    const int ids[] = {card->id};
    return cardSkill && cardSkill->feasible(gamePlayer(), selectedTargets_, ids, *card);
  }
  if (subSelection_) return false;
  // A conversion that makes its card only of the second choice: OK lights
  // when the skill accepts the choice and the offer is not empty, so that
  // the second choice can be reached.
  const std::optional<std::vector<std::shared_ptr<Card>>> offer = makeSubCards();
  return offer && !offer->empty() &&
         viewAs->feasible(gamePlayer(), selectedTargets_, pendings_, nullptr);
}

// The second choice can be left even when the request cannot be refused, since Cancel there only
// steps back.
bool ReqActiveSkill::isCancelable() { return subSelection_ || cancelable_; }

std::shared_ptr<const Card> ReqActiveSkill::getUsingCard() {
  const ViewAsSkill* viewAs = viewAsSkill();
  if (!viewAs) return nullptr;
  // During the second choice pendings_ holds ids of the offered cards, so the cards of the first
  // choice have to come from the buffer.
  if (subSelection_) return viewAs->viewAs(gamePlayer(), selectedBuffer_.cards, subPendingPtrs());
  return viewAs->viewAs(gamePlayer(), pendings_, {});
}

std::optional<std::vector<int64_t>> ReqActiveSkill::skillFixTargets() const {
  if (auto* viewAs = viewAsSkill())
    return viewAs->fixTargets(gamePlayer(), pendings_, nullptr, extraData_);
  if (const ActiveSkill* active = activeSkill())
    return active->fixTargets(gamePlayer(), pendings_, nullptr, extraData_);
  return std::nullopt;
}

// ---- selection and buttons ----

std::optional<std::vector<std::shared_ptr<Card>>> ReqActiveSkill::makeSubCards() {
  const ViewAsSkill* viewAs = viewAsSkill();
  if (!viewAs || !viewAs->sub_data) return std::nullopt;
  const Value value = gameRoom().skill_request_states[skillName_].interaction_data;
  return viewAs->subCards(gamePlayer(), pendings_, value);
}

void ReqActiveSkill::updateButtons() {
  // A view-as skill with an immediate second choice opens it as soon as the
  // first is feasible; nothing else asks feasibility before the OK button.
  if (const ViewAsSkill* viewAs = viewAsSkill();
      !subSelection_ && viewAs && viewAs->immediate_sub && feasible()) {
    // Tests only that the skill yields a list; that list is thrown away and doOKButton makes its
    // own. doOKButton sets subSelection_ and runs setup, which comes back into this function, and
    // the test of that flag above stops it from opening the choice again.
    if (makeSubCards()) {
      ensureChange();
      change().erase("_new");
      change().erase("_delete");
      doOKButton();
    }
  }
  if (itemsDeferred()) return;
  static const Value kOk("OK");
  static const Value kCancel("Cancel");
  // Read after the block above, so that the buttons show the state of the second choice if it has
  // just opened.
  const bool ok = feasible();
  scene().setEnabled("Button", kOk, ok);
  const bool cancel = isCancelable();
  scene().setEnabled("Button", kCancel, cancel);
}

void ReqActiveSkill::updateUnselectedCards() {
  if (itemsDeferred()) return;
  std::vector<int> ids;
  // Selected cards are left out so that they can still be clicked off once the skill accepts no
  // more. The ids are gathered first, so the scene's items are not being walked while they are
  // changed.
  for (const auto& item : scene().getAllItems("CardItem"))
    if (!item->selected() && item->id().isInt())
      ids.push_back(static_cast<int>(item->id().asInt()));
  for (int id : ids) {
    const bool valid = cardValidity(id);
    scene().setEnabled("CardItem", Value(int64_t{id}), valid);
  }
}

void ReqActiveSkill::updateUnselectedTargets() {
  if (itemsDeferred()) return;
  std::vector<int64_t> ids;
  for (const auto& item : scene().getAllItems("Photo"))
    if (!item->selected() && item->id().isInt()) ids.push_back(item->id().asInt());
  auto& room = static_cast<RoomScene&>(scene());
  for (int64_t id : ids) room.updateTargetEnability(id, targetValidity(id));
  // Target state is set to true when there is no skill or when the skill fixes the targets itself.
  room.updateTargetState(!skill_ || skillFixTargets().has_value());
}

void ReqActiveSkill::initiateTargets() {
  // The targets are picked again from nothing, each tested against those already back. If 2 of {1,
  // 2, 3} no longer fits, 1 is tested against none and 3 against {1}, which leaves {1, 3} when
  // both pass.
  const std::vector<int64_t> previous = std::move(selectedTargets_);
  selectedTargets_.clear();
  auto& room = static_cast<RoomScene&>(scene());
  room.unselectAllTargets();
  if (buttonSkill()) {
    for (int64_t id : previous) {
      if (!targetValidity(id)) continue;
      selectedTargets_.push_back(id);
      room.update("Photo", id, "selected", true);
    }
    updateUnselectedTargets();
  } else {
    room.disableAllTargets();
  }
  updateButtons();
}

Value ReqActiveSkill::buildSkillReply(const std::vector<int>& cards) const {
  ValueMap reply;
  reply.set("card", Value::map({{"skill", skillName_}, {"subcards", Value(idList(cards))}}));
  reply.set("targets", Value(idList(selectedTargets_)));
  if (const ButtonSkill* skill = buttonSkill(); skill && skill->interaction) {
    // Looked up with find, so that building a reply adds no empty state for the skill; a nil value
    // is left out of the reply altogether.
    auto it = gameRoom().skill_request_states.find(skillName_);
    if (it != gameRoom().skill_request_states.end() && !it->second.interaction_data.isNil())
      reply.set("interaction_data", it->second.interaction_data);
  }
  if (selectedCard_) reply.set("special_skill", skillName_);
  return Value(std::move(reply));
}

// On the server the reply goes back to the caller; on a client it is sent to the front-end and nil
// is returned, so each caller sees a reply in one place only.
Value ReqActiveSkill::deliver(Value reply) const {
  if (isServerSide()) return reply;
  sendToUI("ReplyToServer", reply);
  return Value();
}

Value ReqActiveSkill::doOKButton() {
  if (subSelection_) {
    // The subcards are the buffered cards of the first choice, while the targets are those
    // selected during the second; the chosen card objects travel beside them.
    Value reply = buildSkillReply(selectedBuffer_.cards);
    ValueList objs;
    for (const auto& card : subPendings_) objs.push_back(Value(std::shared_ptr<Object>(card)));
    reply.asMap().set("card_objs", Value(std::move(objs)));
    return deliver(std::move(reply));
  }
  const ViewAsSkill* viewAs = viewAsSkill();
  if (viewAs && viewAs->sub_data) {
    // Must be taken before setup, which clears the cards and targets it copies.
    selectedBuffer_ = Buffer{
        .cards = pendings_,
        .targets = selectedTargets_,
        .interaction = gameRoom().skill_request_states[skillName_].interaction_data,
    };
    subCards_ = makeSubCards().value_or(std::vector<std::shared_ptr<Card>>{});
    for (const auto& card : subCards_) gameRoom().cards().getVirtCardId(*card);
    subPendings_.clear();
    // Set before setup, which would otherwise clear the offer just made. The nil returned below
    // tells update that the request goes on.
    subSelection_ = true;
    setup(true, Value());
    return Value();
  }
  return deliver(buildSkillReply(pendings_));
}

Value ReqActiveSkill::doCancelButton() {
  if (subSelection_) {
    subSelection_ = false;
    setup(true, Value());
    return Value();
  }
  return deliver(kCancelReply);
}

void ReqActiveSkill::selectCard(int id, const Value& data) {
  if (data.isMap()) scene().update("CardItem", id, data.asMap());
  if (data.get("selected").truthy()) {
    // Selecting a card twice changes nothing. In the second choice subPendings_ takes the matching
    // card object as well, so that both lists describe the same selection.
    if (!contains(pendings_, id)) pendings_.push_back(id);
    if (subSelection_)
      for (const auto& card : subCards_)
        if ((card->id == id || gameRoom().cards().getVirtCardId(*card) == id) &&
            !contains(subPendings_, card))
          subPendings_.push_back(card);
  } else {
    recheckCards(id);
  }
  updateUnselectedCards();
}

void ReqActiveSkill::recheckCards(std::optional<int> dropped) {
  const std::vector<int> previous = std::move(pendings_);
  pendings_.clear();
  subPendings_.clear();
  for (int pid : previous) {
    // An empty `dropped` is unequal to every id, so then only validity counts. Dropping 5 from {3,
    // 5, 8} tests 3 against none and 8 against {3}. Both selection lists grow together here
    // because cardValidity reads one or the other.
    const bool stays = pid != dropped && cardValidity(pid);
    if (stays) {
      pendings_.push_back(pid);
      if (subSelection_)
        for (const auto& card : subCards_)
          if (gameRoom().cards().getVirtCardId(*card) == pid) subPendings_.push_back(card);
    }
    scene().update("CardItem", pid, "selected", stays);
  }
}

void ReqActiveSkill::selectTarget(int64_t id, const Value& data) {
  auto& room = static_cast<RoomScene&>(scene());
  if (data.isMap()) room.update("Photo", id, data.asMap());
  if (data.get("selected").truthy()) {
    if (!contains(selectedTargets_, id)) selectedTargets_.push_back(id);
  } else {
    const std::vector<int64_t> previous = std::move(selectedTargets_);
    selectedTargets_.clear();
    room.unselectAllTargets();
    for (int64_t pid : previous) {
      // Checked in the old order against the targets kept so far, since a later target may have
      // been valid only because of the one now dropped.
      bool stays = pid != id && targetValidity(pid);
      if (stays) selectedTargets_.push_back(pid);
      room.update("Photo", pid, "selected", stays);
    }
  }
  updateUnselectedTargets();
  // The cards again, in order, against the new targets.
  recheckCards(std::nullopt);
  updateUnselectedCards();
  updateButtons();
}

void ReqActiveSkill::autoTarget(const Value& data) {
  // Nothing is done when the selection can already be confirmed, so a skill that needs no target
  // is not given one.
  if (!data.get("autoTarget").truthy() || feasible()) return;
  std::optional<int64_t> only;
  for (PlayerBase* p : gameRoom().alive_players()) {
    if (!targetValidity(p->id())) continue;
    // A second valid target ends the search without a pick: of three living players the choice is
    // made only when exactly one passes.
    if (only) return;
    only = p->id();
  }
  if (!only) return;
  selectedTargets_ = {*only};
  scene().update("Photo", *only, "selected", true);
  updateUnselectedTargets();
  updateButtons();
}

void ReqActiveSkill::clearSelectedCards() {
  // A copy, because each selectCard call rebuilds pendings_ through recheckCards. An id that an
  // earlier round has already dropped is simply absent by then.
  const std::vector<int> previous = pendings_;
  for (int id : previous) selectCard(id, selectedData(false));
  initiateTargets();
}

void ReqActiveSkill::pressOkAndFinish() {
  doOKButton();
  _finish();
}

}  // namespace qd
