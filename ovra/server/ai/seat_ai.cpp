// The seats' computer players: the answer's set-up, the dashboard over the
// request handler, and the trusteeship rules.
#include "ovra/server/ai/seat_ai.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "framework/server/game_event.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_invoke.h"
#include "ovra/core/request_type/req_play_card.h"
#include "ovra/core/request_type/req_use_card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"
#include "ovra/server/server_player.h"

namespace qd {

// Steps over n - 1 separators, then cuts at the next one or at the end. For "#ask:2:5" and n = 3,
// start goes 0, 5, 7 and the result is "5". An n of 0 gives the first field, like 1. An empty
// field and a missing one look alike; promptFieldCount tells them apart.
std::string promptField(std::string_view prompt, size_t n) {
  size_t field = 1;
  size_t start = 0;
  while (field < n) {
    const size_t sep = prompt.find(':', start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
    ++field;
  }
  const size_t end = prompt.find(':', start);
  return std::string(prompt.substr(start, end == std::string_view::npos ? end : end - start));
}

// One more than the number of separators: "a::b" has 3 fields, and an empty prompt still has 1.
size_t promptFieldCount(std::string_view prompt) {
  size_t n = 1;
  for (char c : prompt) n += c == ':';
  return n;
}

// The result refers into the payload, so it is valid only while the payload lives and is
// unchanged. The static nil gives the other cases something lasting to refer to.
const Value& payloadItem(const Value& payload, size_t i) {
  static const Value kNil;
  return payload.isList() && payload.size() > i ? payload.at(i) : kNil;
}

// Does not convert: a number item gives the empty text, not its digits.
std::string payloadText(const Value& payload, size_t i) {
  const Value& v = payloadItem(payload, i);
  return v.isText() ? v.asText() : std::string();
}

namespace {

constexpr std::string_view kDashboardMisuse =
    "请检查是否在AI中调用了专属于dashboard操作的一系列函数";

// The handler the room registered for the command, made for the player
// and the payload; none for a command without one.
std::unique_ptr<RequestHandlerBase> makeHandler(AbstractRoom& room, Player& player,
                                                std::string_view command, const Value& data) {
  // Two cases count as unregistered: no entry for the command, and an entry whose factory is
  // itself empty.
  const RequestHandlerFactory* make = room.roomBase().requestHandlerFactory(command);
  if (!make || !*make) return nullptr;
  return (*make)(room.roomBase(), player, data);
}

}  // namespace

// ---- RequestAI ----

RequestAI::RequestAI(ServerPlayer& seat)
    : AI(seat), seat_(&seat), parts_(AI::room ? AI::room->rulesetParts() : nullptr) {}

Player& RequestAI::player() const { return *seat_; }

// Needs parts_ to be set, unlike logic(), which gives null without it. During an answer with a
// handler this holds, because makeReply builds a handler only once it has the parts.
RoomActions& RequestAI::room() const { return parts_->actions; }

const GameLogic* RequestAI::logic() const { return parts_ ? parts_->record.logic.get() : nullptr; }

Value RequestAI::makeReply() {
  beginAnswer();
  // The parts may have been missing at construction. They are looked up again here, from the AI's
  // own room or else the current one, and kept for later answers.
  if (!parts_)
    if (RoomBase* current = AI::room ? AI::room : RoomInstance()) parts_ = current->rulesetParts();
  if (!parts_) return AI::makeReply();
  const bool active = command == "AskForUseActiveSkill";
  std::optional<std::string> pattern;
  if (command == "AskForUseCard" || command == "AskForResponseCard")
    if (payloadItem(AI::data, 1).isText()) pattern = payloadItem(AI::data, 1).asText();
  // Declared before the handler's scope, so it is destroyed after it: the request's settings stay
  // in force for as long as the handler exists.
  ClientRequestScope scope(parts_->zones, *seat_, pattern);
  if (active && payloadItem(AI::data, 0).isText())
    scope.setSkillExtra(payloadItem(AI::data, 0).asText(), payloadItem(AI::data, 3));
  // A handler is built only for commands this AI has an answer for; the others go straight to the
  // base reply with handler_ null.
  std::unique_ptr<RequestHandlerBase> made =
      hasHandler(command) ? makeHandler(parts_->zones, *seat_, command, AI::data) : nullptr;
  if (!made) return AI::makeReply();
  // Taken before the unique_ptr is moved into the scope below. The move changes the owner, not the
  // object's address, so the reference stays good.
  RequestHandlerBase& built = *made;
  CurrentRequestHandlerScope current(parts_->record, std::move(made));
  // Declared after the scope that owns the handler, so it runs first and clears handler_ and the
  // cached casts before the handler is destroyed. Without this the next answer could use casts of
  // a dead handler.
  struct Drop {
    RequestAI& ai;
    ~Drop() {
      ai.handler_ = nullptr;
      ai.family_ = {};
      ai.use_ = {};
      ai.targetsHidden_ = nullptr;
    }
  } drop{*this};
  // Without a change set: nothing of the answer is recorded for a UI.
  built.setup();
  // Null when the built handler is not a RequestHandler. The answer still goes ahead, and
  // dashboard operations then warn through family().
  handler_ = dynamic_cast<RequestHandler*>(&built);
  return AI::makeReply();
}

const Skill* RequestAI::currentSkill() const {
  if (!parts_) return nullptr;
  // A cost being paid takes precedence over the skill of the running event, since it can be paid
  // while another skill's effect is still running.
  if (const Skill* cost = parts_->actions.uses().currentCostSkill()) return cost;
  const GameLogic* gl = logic();
  const std::optional<std::string> name = gl ? gl->getCurrentSkillName() : std::nullopt;
  const EngineBase* engine = currentEngine();
  if (!name || !engine) return nullptr;
  auto it = engine->skills.find(*name);
  return it == engine->skills.end() ? nullptr : it->second;
}

RequestHandler* RequestAI::handler() const {
  showHiddenTargets();
  return handler_;
}

std::string RequestAI::getPrompt() const { return handler() ? handler_->prompt() : std::string(); }

void RequestAI::showHiddenTargets() const {
  // The note is cleared before showTargets runs, so a dashboard call made from inside it does not
  // start the update again.
  if (ReqUseCard* hidden = std::exchange(targetsHidden_, nullptr)) hidden->showTargets();
}

ReqActiveSkill* RequestAI::shownFamily() const {
  showHiddenTargets();
  return family();
}

template <class T>
T* RequestAI::castOnce(Cast<T>& cast) const {
  // The cast is remembered only while a handler exists, a failed cast included. A question asked
  // outside an answer leaves done false, so it cannot spoil the next answer's cache.
  if (!cast.done) cast = {.done = handler_ != nullptr, .typed = dynamic_cast<T*>(handler_)};
  return cast.typed;
}

// A non-null result also means that parts_ is set, which the target operations rely on when they
// look players up.
ReqActiveSkill* RequestAI::family() const {
  if (ReqActiveSkill* h = castOnce(family_)) return h;
  hostServices().qWarning(std::string(kDashboardMisuse));
  // The trace: who answers what, the game events from the innermost out,
  // and the skill being paid for or running.
  std::string trace = fmt::format("traceback: {} answering {}", seat_->toString(), command);
  const GameLogic* gl = logic();
  for (const GameEvent* e = gl ? gl->getCurrentEvent() : nullptr; e; e = e->parent())
    trace += fmt::format("\n  in {}", e->toString());
  const Skill* skill = currentSkill();
  trace += fmt::format("\n  current skill: {}", skill ? skill->name : std::string("none"));
  hostServices().qWarning(trace);
  return nullptr;
}

// Already selected cards are left out, so an empty list means nothing more can be added, not that
// nothing is chosen.
std::vector<int> RequestAI::getEnabledCards() const {
  std::vector<int> out;
  ReqActiveSkill* h = shownFamily();
  if (!h) return out;
  for (const auto& card : h->scene().getAllItems("CardItem"))
    if (card->enabled() && !card->selected() && card->id().isInt())
      out.push_back(static_cast<int>(card->id().asInt()));
  return out;
}

std::vector<int> RequestAI::getEnabledCards(std::string_view pattern) const {
  std::vector<int> out = getEnabledCards();
  const std::shared_ptr<const Exppattern> exp = Exppattern::ParseCached(pattern);
  std::erase_if(out, [&](int id) { return !exp->match(id); });
  return out;
}

// Ids that no longer resolve to a player are dropped, so the list can be shorter than the number
// of enabled photos.
std::vector<Player*> RequestAI::getEnabledTargets() const {
  std::vector<Player*> out;
  ReqActiveSkill* h = shownFamily();
  if (!h) return out;
  for (const auto& photo : h->scene().getAllItems("Photo"))
    if (photo->enabled() && !photo->selected() && photo->id().isInt())
      if (Player* p = parts_->actions.queries().getPlayerById(photo->id().asInt())) out.push_back(p);
  return out;
}

bool RequestAI::hasEnabledTarget() const { return !getEnabledTargets().empty(); }

std::vector<std::string> RequestAI::getEnabledSkills() const {
  std::vector<std::string> out;
  ReqActiveSkill* h = shownFamily();
  if (!h) return out;
  for (const auto& button : h->scene().getAllItems("SkillButton"))
    if (button->enabled() && !button->selected() && button->id().isText())
      out.push_back(button->id().asText());
  return out;
}

std::vector<int> RequestAI::getSelectedCards() const {
  // Uses family(), not shownFamily(): the chosen cards are read from the handler itself, so
  // pending updates of its photos and buttons need not be drawn first.
  ReqActiveSkill* h = family();
  return h ? h->pendings() : std::vector<int>{};
}

Card* RequestAI::lookAtCard(int id, const Player* player) const {
  const Engine& engine = rulesetEngine();
  // The filter has to run before the lookup, so that the card read below reflects this player's
  // filters.
  if (player) engine.filterCard(id, player);
  return const_cast<Card*>(engine.getCardById(id));
}

std::shared_ptr<Card> RequestAI::getSelectedCard() const {
  ReqActiveSkill* h = family();
  if (!h) return nullptr;
  if (std::optional<int> id = h->selectedCard()) {
    Card* card = lookAtCard(*id, seat_);
    // An empty owner combined with the card's address gives a shared_ptr that never deletes the
    // card, which belongs to the engine. Its use_count is 0, so test the pointer and not the
    // count.
    return card ? std::shared_ptr<Card>(std::shared_ptr<Card>(), card) : nullptr;
  }
  // With no real card picked, a view-as skill supplies the card it would make from the current
  // choice; any other skill gives null.
  if (!h->skillName().empty() && dynamic_cast<const ViewAsSkill*>(h->currentSkill()))
    return std::const_pointer_cast<Card>(h->getUsingCard());
  return nullptr;
}

std::vector<Player*> RequestAI::getSelectedTargets() const {
  std::vector<Player*> out;
  ReqActiveSkill* h = family();
  if (!h) return out;
  for (int64_t id : h->selectedTargets())
    if (Player* p = parts_->actions.queries().getPlayerById(id)) out.push_back(p);
  return out;
}

std::optional<std::string> RequestAI::getSelectedSkill() const {
  ReqActiveSkill* h = family();
  if (!h || h->skillName().empty()) return std::nullopt;
  return h->skillName();
}

void RequestAI::selectCard(int id, bool selected) {
  if (ReqActiveSkill* h = shownFamily())
    h->update("CardItem", Value(int64_t{id}), "click", ReqActiveSkill::selectedData(selected));
}

void RequestAI::selectTarget(Player& target, bool selected) {
  if (ReqActiveSkill* h = shownFamily())
    h->update("Photo", Value(target.id()), "click", ReqActiveSkill::selectedData(selected));
}

void RequestAI::selectSkill(std::string_view name, bool selected) {
  ReqActiveSkill* h = shownFamily();
  // A skill without a button is ignored, so the click is sent only to an item that exists.
  if (!h || !h->scene().item("SkillButton", Value(std::string(name)))) return;
  h->update("SkillButton", Value(std::string(name)), "click",
            ReqActiveSkill::selectedData(selected));
}

bool RequestAI::okButtonEnabled() const {
  ReqActiveSkill* h = family();
  return h && h->feasible();
}

bool RequestAI::isDeadend() const {
  // Without a suitable handler nothing can be clicked, which counts as a dead end.
  if (!family()) return true;
  return !okButtonEnabled() && getEnabledCards().empty() && getEnabledTargets().empty();
}

// Three outcomes: nil without a suitable handler, the empty text while OK is disabled, and
// otherwise the handler's reply.
Value RequestAI::doOKButton() {
  ReqActiveSkill* h = shownFamily();
  if (!h) return {};
  if (!h->feasible()) return Value("");
  return h->doOKButton();
}

void RequestAI::unSelectAllCards() {
  // The loop walks a copy of the selection, so each click may change the handler's own list
  // without disturbing it.
  for (int id : getSelectedCards()) selectCard(id, false);
}

void RequestAI::unSelectAllTargets() {
  for (Player* p : getSelectedTargets()) selectTarget(*p, false);
}

void RequestAI::unSelectSkill() {
  if (std::optional<std::string> skill = getSelectedSkill()) selectSkill(*skill, false);
}

void RequestAI::unSelectAll() {
  unSelectSkill();
  unSelectAllCards();
  unSelectAllTargets();
}

ReqUseCard* RequestAI::directUse() const {
  ReqUseCard* h = castOnce(use_);
  return h && h->targetsAlone() ? h : nullptr;
}

Player* RequestAI::playerById(int64_t id) const { return parts_->actions.queries().getPlayerById(id); }

Value RequestAI::useFirstCard() {
  const std::vector<int> cards = getEnabledCards();
  if (cards.empty()) return Value("");
  selectCard(cards.front(), true);
  return doOKButton();
}

// ---- TrustAI ----

TrustAI::TrustAI(ServerPlayer& seat) : RequestAI(seat) {
  // The static_cast holds because this constructor registers the function on the TrustAI itself,
  // so the AI passed in is one.
  setHandler("AskForUseCard", [](AI& ai, const Value& data) {
    return static_cast<TrustAI&>(ai).trustUseCard(data);
  });
  setHandler("AskForResponseCard",
             [](AI& ai, const Value&) { return static_cast<TrustAI&>(ai).useFirstCard(); });
}

// Decides by the payload's second and third items, pattern and prompt; the empty text is the
// refusal. A pattern it does not know ends in that refusal.
Value TrustAI::trustUseCard(const Value& data) {
  const std::string pattern = payloadText(data, 1);
  const std::string prompt = payloadText(data, 2);
  if (pattern == "jink") return useFirstCard();
  if (pattern == "nullification") {
    // The fourth prompt field names the trick and the third its target's id, compared as text. For
    // player 3, "#ask:2:3:duel" is answered with a card; "#ask:2:4:duel" and "#ask:2:3:ex_nihilo"
    // are refused.
    const std::string trick = promptField(prompt, 4);
    const bool blessing =
        trick == "ex_nihilo" || trick == "amazing_grace" || trick == "god_salvation";
    if (!blessing && promptField(prompt, 3) == std::to_string(player().id())) return useFirstCard();
    return Value("");
  }
  // The prompt decides whose rescue it is: the same pattern with another prompt, as when someone
  // else is dying, is refused.
  if ((pattern == "peach" || pattern == "peach,analeptic") &&
      prompt.starts_with("#AskForPeachesSelf"))
    return useFirstCard();
  return Value("");
}

}  // namespace qd
