// The UI query module's request-time queries: prohibit reasons, card and
// photo tips, selection inversion, hand sorting, card sight, mark refresh
// and the rules of the general-choice, multi-pile and mini-game dialogs.
#include "ovra/client/ui_util_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "framework/ui_emu/item.h"
#include "framework/ui_emu/scene.h"
#include "ovra/client/ui_translator.h"
#include "ovra/client/ui_util_args.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/request_type/req_play_card.h"
#include "ovra/core/request_type/req_response_card.h"
#include "ovra/core/request_type/req_use_card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

namespace {

// The client object as the card-game room, or null.
AbstractRoom* clientRoom() { return dynamic_cast<AbstractRoom*>(currentClient()); }

// The cast also gives null when there is no Self or when it is not a card-game player, so callers
// need just one null check before they query a skill.
const Player* selfPlayer() { return dynamic_cast<const Player*>(Self()); }

// Null covers two cases alike: the current client is no card-game room, or the room has no player
// to give for the id. Callers test the result and do not tell the two apart.
const Player* clientPlayer(int64_t id) {
  const AbstractRoom* room = clientRoom();
  return room ? room->playerById(id) : nullptr;
}

// The open card or skill selection: the handler of "AskForUseActiveSkill"
// or one of the card request handlers built on it; null for any other.
ReqActiveSkill* openSelection() {
  // The cast accepts subclasses, so card request handlers derived from ReqActiveSkill pass too. A
  // client without an open request has a null handler, which the cast turns into null as well.
  ClientBase* client = currentClient();
  return client ? dynamic_cast<ReqActiveSkill*>(client->current_request_handler()) : nullptr;
}

// ---- prohibit reasons ----

enum class Method { None, Use, Response, Discard };

// Gives the translation key that reasonText appends last. The empty key for None is not reached
// from cardProhibitReason, which returns before it looks for a reason when there is no method.
std::string_view methodKey(Method method) {
  switch (method) {
    case Method::Use:
      return "method_use";
    case Method::Response:
      return "method_response_play";
    case Method::Discard:
      return "method_discard";
    case Method::None:
      break;
  }
  return "";
}

// By the handler's exact class: a content subclass of a card request
// handler asks for no method of its base.
Method methodOf(const ReqActiveSkill& handler, bool& play) {
  // typeid on a reference to a polymorphic object names its dynamic class, so a subclass of
  // ReqPlayCard compares unequal here, where a dynamic_cast would have accepted it.
  const std::type_info& klass = typeid(handler);
  // Written before the first return, so the caller can rely on it whatever method comes back.
  // Playing and using share Method::Use, and this flag is what lets cardProhibitReason pick a
  // different check for playing.
  play = klass == typeid(ReqPlayCard);
  if (play || klass == typeid(ReqUseCard)) return Method::Use;
  if (klass == typeid(ReqResponseCard)) return Method::Response;
  // Discarding has no handler class of its own in this test; it is recognised by the name of the
  // skill being asked for. Any other skill selection has no method and so no prohibit reason.
  return handler.skillName() == "discard_skill" ? Method::Discard : Method::None;
}

// A pattern that does not parse fits no card: it comes with the request.
bool fits(const Card& card, std::string_view pattern) {
  // Only Error is turned into a mismatch; an exception of another type passes through to the
  // caller.
  try {
    return card.matchPattern(pattern);
  } catch (const Error&) {
    return false;
  }
}

// Asks the one hook of the skill that belongs to the method, so a skill that forbids using a card
// says nothing here about discarding it. None prohibits nothing.
bool prohibits(const ProhibitSkill& skill, Method method, const Player& self, const Card& card) {
  switch (method) {
    case Method::Use:
      return skill.prohibitUse(self, card);
    case Method::Response:
      return skill.prohibitResponse(self, card);
    case Method::Discard:
      return skill.prohibitDiscard(self, card);
    case Method::None:
      break;
  }
  return false;
}

// The reason text of a prohibit skill: its translation, else the
// translation of "x" for a helper skill named "#x_prohibit", followed by
// "prohibit" and the method; a name of neither kind stands bare.
std::string reasonText(std::string_view name, Method method) {
  constexpr std::string_view kSuffix = "_prohibit";
  const ui_args::Translator tr(rulesetEngine());
  std::string_view base;
  // A translation of the full name wins, even for a name that has the "#x_prohibit" form; the name
  // is taken apart only when that lookup finds nothing.
  if (tr.find(name)) {
    base = name;
  } else if (name.size() > kSuffix.size() && name.starts_with("#") && name.ends_with(kSuffix)) {
    // Drops the leading "#" and the suffix of 9 characters: "#foo_prohibit" has 13, so 13 - 1 - 9
    // = 3 are kept from position 1, giving "foo". The size test in the condition requires at least
    // 10 characters, which keeps this count from going below zero.
    base = name.substr(1, name.size() - 1 - kSuffix.size());
  } else {
    return std::string(name);
  }
  std::string text(tr(base));
  text += tr("prohibit");
  text += tr(methodKey(method));
  return text;
}

// ---- tips ----

// A text answer is one "normal" tip; a list adds its records in order;
// anything else adds nothing.
void appendTips(ValueList& tips, const Value& answer) {
  // An empty text is still a text and adds a tip with empty content; a skill that wants no tip has
  // to answer with something else, such as nil or an empty list.
  if (answer.isText()) {
    tips.push_back(Value::map({{"content", answer.asText()}, {"type", "normal"}}));
  } else if (answer.isList()) {
    for (const Value& tip : answer.asList()) tips.push_back(tip);
  }
}

// More than this many tips before a target-mod skill end the gathering.
constexpr size_t kTipsBeforeMods = 4;

// What the skills are asked with: the open selection as Self sees it.
struct TipInputs {
  // Binds references to the handler's pending cards, selected targets and extra data instead of
  // copying them, so an object of this type must stay within one query and not outlive the
  // request. The card starts as the one selected in the handler and may be replaced later by
  // viewAs.
  TipInputs(const ReqActiveSkill& handler, const Player& me, bool selectable)
      : self(me),
        selectable(selectable),
        cards(handler.pendings()),
        targetIds(handler.selectedTargets()),
        extra(handler.extraData()),
        card(rulesetEngine().getCardById(handler.selectedCard())),
        skill(handler.currentSkill()) {
    // Ids that resolve to no player are skipped, so targets can be shorter than targetIds and the
    // same index in both need not mean the same player. Without a room it stays empty.
    if (const AbstractRoom* room = clientRoom())
      for (int64_t id : targetIds)
        if (Player* p = room->playerById(id)) targets.push_back(p);
  }
  // The card the view-as skill makes of the selected cards (possibly
  // none) becomes the card asked about.
  void viewAs(const ViewAsSkill& viewAs) {
    // The shared pointer must be kept in the struct: card is a bare pointer into it, and the
    // skills asked later in finishTips still read it. When the skill makes no card, card becomes
    // null, even if the handler had one selected, and finishTips then adds nothing more.
    made = viewAs.viewAs(self, cards, {});
    card = made.get();
  }

  const Player& self;
  // The enabled state of the card item or photo the tip is for, handed on to the skills unchanged.
  bool selectable;
  const std::vector<int>& cards;
  // Kept beside targets because the skills differ in what they take: active skills, view-as skills
  // and card skills are given ids, target-mod skills are given players.
  const std::vector<int64_t>& targetIds;
  std::vector<Player*> targets;
  const Value& extra;
  // Null when no card is selected and none was made. It points either to the engine's card or to
  // the one owned by made.
  const Card* card;
  std::shared_ptr<Card> made;
  // May be null when the selection has no current skill; the dynamic_casts in cardTip and
  // targetTip then match neither kind, and the tips begin with the target-mod skills.
  const Skill* skill;
};

// The target-mod skills' tips in room order, then the card skill's; the
// gathering ends before a target-mod skill once more than four tips are
// listed. `modTip` and `cardSkillTip` ask one skill.
template <typename ModTip, typename CardSkillTip>
Value finishTips(ValueList tips, const TipInputs& in, ModTip modTip, CardSkillTip cardSkillTip) {
  // Without a card there is nothing to ask the target-mod skills or a card skill about, so the
  // tips of the current skill are the whole answer.
  if (!in.card) return Value(std::move(tips));
  // Returning true ends the walk. With 4 tips listed, 4 > 4 is false and the next skill is still
  // asked; if it adds one, the skill after it meets 5 > 4 and stops the walk, and the card skill
  // is skipped too. When the fifth tip comes from the last target-mod skill, the walk ends
  // normally and the card skill is still asked. A single answer with a long list can go well past
  // five.
  const bool full = anyStatusSkill<TargetModSkill>(clientRoom(), [&](const TargetModSkill& s) {
    if (tips.size() > kTipsBeforeMods) return true;
    appendTips(tips, modTip(s));
    return false;
  });
  if (full) return Value(std::move(tips));
  // The skill is looked up for Self, and a card without one just ends the list here.
  if (const CardSkill* skill = in.card->findSkill(&in.self)) appendTips(tips, cardSkillTip(*skill));
  return Value(std::move(tips));
}

// ---- argument readers ----

// A list of whole numbers within the int range at i; none otherwise.
std::optional<std::vector<int>> idList(ui_args::Args args, size_t i) {
  // An empty list is a valid answer and gives an empty vector, which callers can tell from the
  // missing or wrong argument that gives no value.
  if (i >= args.size() || !args[i].isList()) return std::nullopt;
  std::vector<int> out;
  const ValueList& list = args[i].asList();
  for (size_t k = 0; k < list.size(); ++k) {
    std::optional<int64_t> id = ui_args::integer(list, k);
    // One bad entry refuses the whole list, so a rule never sees a selection with silent gaps. The
    // range is tested before the cast because narrowing would change the number: 2147483648 is one
    // above INT32_MAX and is refused.
    if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
    out.push_back(static_cast<int>(*id));
  }
  return out;
}

// The same range rule as in idList, for a single id. Player ids are read with ui_args::integer
// directly, since they stay 64 bits wide.
std::optional<int> cardIdAt(ui_args::Args args, size_t i) {
  std::optional<int64_t> id = ui_args::integer(args, i);
  if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
  return static_cast<int>(*id);
}

// The value at i, nil when absent.
Value argAt(ui_args::Args args, size_t i) { return i < args.size() ? args[i] : Value(); }

// The map's transparent comparison lets a string_view be looked up without building a string. The
// result points into the engine's own table, so it is for reading during the call and not for
// keeping.
template <typename Spec>
const Spec* registered(const std::map<std::string, Spec, std::less<>>& specs,
                       std::string_view name) {
  auto it = specs.find(name);
  return it == specs.end() ? nullptr : &it->second;
}

}  // namespace

namespace ui_query {

std::string cardProhibitReason(int cardId) {
  // Two filters run before a prohibit skill is asked: the card must be one the request would
  // otherwise take, and the request must have a method. A reason therefore shows up just for cards
  // that would be eligible without the prohibition.
  const Card* card = rulesetEngine().getCardById(cardId);
  ReqActiveSkill* handler = openSelection();
  const Player* self = selfPlayer();
  if (!card || !handler || !self) return "";
  bool play = false;
  const Method method = methodOf(*handler, play);
  if (play) {
    // A card its own rules refuse needs no reason.
    const CardSkill* skill = card->findSkill(self);
    if (!skill || !skill->canUse(*self, *card, handler->extraData())) return "";
  } else {
    // A handler that is no ReqResponseCard, or one that has no pattern set, is tested against ".".
    const auto* response = dynamic_cast<const ReqResponseCard*>(handler);
    const std::string pattern =
        response && response->pattern() ? *response->pattern() : std::string(".");
    if (!fits(*card, pattern)) return "";
  }
  // Leaves selections of other skills without a reason, and keeps reasonText from being called
  // with an empty method key.
  if (method == Method::None) return "";
  const ProhibitSkill* reason = nullptr;
  // The walk stops at the first skill that prohibits the card, so when several do, the first in
  // walk order provides the text.
  anyStatusSkill<ProhibitSkill>(clientRoom(), [&](const ProhibitSkill& s) {
    if (!prohibits(s, method, *self, *card)) return false;
    reason = &s;
    return true;
  });
  return reason ? reasonText(reason->name, method) : "";
}

Value cardTip(int cardId) {
  ReqActiveSkill* handler = openSelection();
  const Player* self = selfPlayer();
  if (!handler || !self) return Value("");
  const Item* item = handler->scene().item("CardItem", cardId);
  if (!item) return Value::list();
  // The item's enabled state is read once here and goes to the skills of this query as selectable.
  TipInputs in(*handler, *self, item->enabled());
  ValueList tips;
  // The current skill is asked with a null card, because its own card does not exist yet. Only
  // afterwards is the view-as card made, so that the target-mod skills and the card skill judge
  // the made card and not the one selected in the handler.
  if (const auto* viewAs = dynamic_cast<const ViewAsSkill*>(in.skill)) {
    appendTips(tips, viewAs->cardTip(*self, cardId, in.cards, in.targetIds, nullptr, in.selectable,
                                     in.extra));
    in.viewAs(*viewAs);
  } else if (const auto* active = dynamic_cast<const ActiveSkill*>(in.skill)) {
    appendTips(tips, active->cardTip(*self, cardId, in.cards, in.targetIds, nullptr, in.selectable,
                                     in.extra));
  }
  return finishTips(
      std::move(tips), in,
      [&](const TargetModSkill& s) {
        return s.getCardTip(*self, cardId, in.cards, in.targets, in.card, in.selectable, in.extra);
      },
      [&](const CardSkill& s) {
        return s.cardTip(*self, cardId, in.cards, in.targetIds, in.card, in.selectable, in.extra);
      });
}

Value targetTip(int64_t playerId) {
  ReqActiveSkill* handler = openSelection();
  const Player* self = selfPlayer();
  if (!handler || !self) return Value("");
  const Item* item = handler->scene().item("Photo", playerId);
  const Player* to = clientPlayer(playerId);
  // Both are needed: the scene's photo item tells whether the player is selectable, and the player
  // object is what the skills are asked about.
  if (!item || !to) return Value::list();
  TipInputs in(*handler, *self, item->enabled());
  ValueList tips;
  // Unlike in cardTip, a view-as skill is not asked for a tip of its own here; it just makes the
  // card whose target-mod and card skills are asked below. An active skill gives its tip first,
  // without a card.
  if (const auto* viewAs = dynamic_cast<const ViewAsSkill*>(in.skill)) {
    in.viewAs(*viewAs);
  } else if (const auto* active = dynamic_cast<const ActiveSkill*>(in.skill)) {
    appendTips(tips, active->targetTip(*self, *to, in.targetIds, in.cards, nullptr, in.selectable,
                                       in.extra));
  }
  return finishTips(
      std::move(tips), in,
      [&](const TargetModSkill& s) {
        return s.getTargetTip(*self, *to, in.targets, in.cards, in.card, in.selectable, in.extra);
      },
      [&](const CardSkill& s) {
        return s.targetTip(*self, *to, in.targetIds, in.cards, in.card, in.selectable, in.extra);
      });
}

void revertSelection() {
  ReqActiveSkill* handler = openSelection();
  if (!handler) return;
  // Has to come before the first selectCard: it opens the change set that the steps below fill and
  // notifyUI sends at the end.
  handler->startChange();
  const Scene& scene = handler->scene();
  // Ascending card id: with cards that exclude each other, the lower id
  // wins.
  std::vector<int> ids;
  for (const auto& item : scene.getAllItems("CardItem")) {
    const Value& id = item->id();
    // Items whose id is no whole number in the int range are left out of the inversion, since
    // selectCard and the lookups below work with int card ids.
    if (id.isInt() && id.asInt() >= INT32_MIN && id.asInt() <= INT32_MAX)
      ids.push_back(static_cast<int>(id.asInt()));
  }
  std::sort(ids.begin(), ids.end());
  // Looks the item up again for each question, because selecting or deselecting one card can
  // change the state of the others in between.
  auto isSelected = [&](int id) {
    const Item* item = scene.item("CardItem", id);
    return item && item->selected();
  };
  auto isEnabled = [&](int id) {
    const Item* item = scene.item("CardItem", id);
    return item && item->enabled();
  };

  // The card toggled most recently over both loops; it stays empty when nothing was toggled.
  std::optional<int> last;
  std::vector<int> aside;
  // Deselecting re-checks the others: one dropped that way is set aside
  // when its turn comes.
  for (int id : ids) {
    if (isSelected(id)) {
      handler->selectCard(id, ReqActiveSkill::selectedData(false));
      last = id;
    } else {
      aside.push_back(id);
    }
  }
  // Tells which loop set last: true means the last toggle was a selection, false a deselection.
  // The repeated click below depends on it.
  bool selectedAny = false;
  for (int id : aside) {
    // Each selection narrows which of the rest stay enabled.
    if (!isEnabled(id)) continue;
    handler->selectCard(id, ReqActiveSkill::selectedData(true));
    last = id;
    selectedAny = true;
  }
  if (last) {
    // Repeat the last click so that targets and buttons follow.
    handler->selectCard(*last, ReqActiveSkill::selectedData(!selectedAny));
    handler->update("CardItem", *last, "click", ReqActiveSkill::selectedData(selectedAny));
  }
  // Sent even when no card was toggled, which closes the change begun above.
  handler->notifyUI();
}

bool canSortHandcards(int64_t playerId) {
  const Player* player = clientPlayer(playerId);
  // An unknown player counts as allowed to sort, the same answer the UI method falls back on for a
  // bad id.
  return !player || player->canSortHandcards();
}

bool hasVisibleCard(int64_t viewerId, int64_t ownerId, std::optional<std::string_view> pile) {
  const Player* viewer = clientPlayer(viewerId);
  const Player* owner = clientPlayer(ownerId);
  if (!viewer || !owner) return false;
  const std::vector<int> ids =
      pile ? owner->getPile(*pile) : owner->getCardIds(PlayerCardArea::Hand);
  // One visible card is enough. An empty hand or pile gives false.
  return std::any_of(ids.begin(), ids.end(), [&](int id) { return viewer->cardVisible(id); });
}

void refreshStatusSkills() {
  AbstractRoom* room = clientRoom();
  ClientBase* client = currentClient();
  if (!room || !client) return;
  // Copy first: the front-end may act on each command.
  const std::vector<PlayerBase*> alive(room->alive_players().begin(), room->alive_players().end());
  for (const PlayerBase* p : alive) {
    // Also a copy, for the same reason as the list of players: the loop must not walk a map that a
    // command could change underneath it.
    const ValueMap marks = p->mark();
    for (const auto& [key, value] : marks) {
      if (!key.isText() || !key.asText().starts_with("@")) continue;
      // Cleared marks are skipped, not sent as 0. Only nil and a numeric zero count as cleared; a
      // text or list value is sent even when empty.
      if (value.isNil() || (value.isNumeric() && value.asNumber() == 0)) continue;
      const std::string& name = key.asText();
      const bool hidden = client->markHiddenInUI(name, value, *p);
      // A hidden mark is still sent, but with 0 in place of its value: "@x" with 3 goes out as 3
      // when shown and as 0 when hidden.
      client->notifyUI("SetPlayerMark", Value::list({p->id(), name, hidden ? Value(0) : value}));
    }
  }
}

std::string chooseGeneralPrompt(std::string_view rule, const Value& data, const Value& extra) {
  const Engine& engine = rulesetEngine();
  const ChooseGeneralSpec* spec = registered(engine.choose_general_rule, rule);
  if (!spec) return "";
  // The prompt is either a fixed text or a function of the request data, and both results go
  // through translation. The function is tested twice: that the variant holds it, and that it is
  // not empty.
  if (const auto* text = std::get_if<std::string>(&spec->prompt)) return engine.translate(*text);
  if (const auto* f = std::get_if<2>(&spec->prompt); f && *f)
    return engine.translate((*f)(data, extra));
  return "";
}

bool chooseGeneralFilter(std::string_view rule, std::string_view candidate,
                         std::span<const std::string> selected, const Value& data,
                         const Value& extra) {
  const ChooseGeneralSpec* spec = registered(rulesetEngine().choose_general_rule, rule);
  // The tests run from left to right, so an unregistered rule or an absent filter gives false
  // before the filter could be called. A registered rule without a filter thus accepts no
  // candidate.
  return spec && spec->card_filter && spec->card_filter(candidate, selected, data, extra);
}

bool chooseGeneralFeasible(std::string_view rule, std::span<const std::string> selected,
                           const Value& data, const Value& extra) {
  const ChooseGeneralSpec* spec = registered(rulesetEngine().choose_general_rule, rule);
  // Follows the filter's pattern: without a feasible function no selection is feasible, not even
  // an empty one.
  return spec && spec->feasible && spec->feasible(selected, data, extra);
}

Value poxiPrompt(std::string_view method, const Value& data, const Value& extra,
                 std::span<const int> selected) {
  const PoxiSpec* spec = registered(rulesetEngine().poxi_methods, method);
  if (!spec) return {};
  if (const auto* text = std::get_if<std::string>(&spec->prompt)) return Value(*text);
  // Here the function also receives the cards selected so far, so the prompt can change as the
  // selection grows; the general-choice prompt depends on the request data alone.
  if (const auto* f = std::get_if<2>(&spec->prompt); f && *f)
    return Value((*f)(data, extra, selected));
  return Value("");
}

bool poxiFilter(std::string_view method, int candidate, std::span<const int> selected,
                const Value& data, const Value& extra) {
  const PoxiSpec* spec = registered(rulesetEngine().poxi_methods, method);
  return spec && spec->card_filter && spec->card_filter(candidate, selected, data, extra);
}

bool poxiFeasible(std::string_view method, std::span<const int> selected, const Value& data,
                  const Value& extra) {
  const PoxiSpec* spec = registered(rulesetEngine().poxi_methods, method);
  // As with the general-choice rules, a missing function means false, not unrestricted.
  return spec && spec->feasible && spec->feasible(selected, data, extra);
}

Value miniGame(std::string_view type, int64_t playerId, const Value& data) {
  const MiniGameSpec* spec = registered(rulesetEngine().mini_games, type);
  ValueMap out;
  if (!spec) return Value(std::move(out));
  const ClientBase* client = currentClient();
  const PlayerBase* player = client ? client->getPlayerById(playerId) : nullptr;
  if (const auto* path = std::get_if<std::string>(&spec->qml_path)) {
    // A fixed path needs no player and is given even when the id names none. The function form
    // takes the player by reference, which is why the branch below tests the pointer first.
    out.set("ui_path", *path);
  } else if (const auto* f = std::get_if<2>(&spec->qml_path); f && *f && player) {
    out.set("ui_path", (*f)(*player, data));
  }
  // Decided independently of the path, so the answer may hold one field without the other, for
  // example a fixed path beside a model function that has no player to work on.
  if (const auto* model = std::get_if<Value>(&spec->model)) {
    out.set("model", *model);
  } else if (const auto* f = std::get_if<2>(&spec->model); f && *f && player) {
    out.set("model", (*f)(*player, data));
  }
  return Value(std::move(out));
}

}  // namespace ui_query

// Wraps the queries for the UI: each method with arguments reads them by position and refuses a
// call whose required ones are missing or of the wrong type. The fallback passed to refuse differs
// by method, such as an empty list for tips and false for the filters.
void addRequestQueries(UiModule& m) {
  using ui_args::Args;
  using ui_args::refuse;
  namespace q = ui_query;

  m.addMethod("getCardProhibitReason", [](const UiModule&, Args a) {
    std::optional<int> id = cardIdAt(a, 0);
    return id ? Value(q::cardProhibitReason(*id)) : refuse("getCardProhibitReason", "");
  });
  m.addMethod("getCardTip", [](const UiModule&, Args a) {
    std::optional<int> id = cardIdAt(a, 0);
    return id ? q::cardTip(*id) : refuse("getCardTip", Value::list());
  });
  m.addMethod("getTargetTip", [](const UiModule&, Args a) {
    std::optional<int64_t> id = ui_args::integer(a, 0);
    return id ? q::targetTip(*id) : refuse("getTargetTip", Value::list());
  });
  m.addMethod("canSortHandcards", [](const UiModule&, Args a) {
    std::optional<int64_t> id = ui_args::integer(a, 0);
    return id ? Value(q::canSortHandcards(*id)) : refuse("canSortHandcards", true);
  });
  m.addMethod("hasVisibleCard", [](const UiModule&, Args a) {
    std::optional<int64_t> viewer = ui_args::integer(a, 0);
    std::optional<int64_t> owner = ui_args::integer(a, 1);
    const std::string* pile = ui_args::text(a, 2);
    // The pile may be left out or nil, which means the hand; another type is refused and not read
    // as the hand. Arguments [1, 2] ask about the hand, [1, 2, 5] are refused. The size is tested
    // first so that a[2] is read only when it exists.
    const bool pileOk = pile || a.size() < 3 || a[2].isNil();
    if (!viewer || !owner || !pileOk) return refuse("hasVisibleCard", false);
    return Value(q::hasVisibleCard(*viewer, *owner,
                                   pile ? std::optional<std::string_view>(*pile) : std::nullopt));
  });

  m.addMethod("chooseGeneralPrompt", [](const UiModule&, Args a) {
    const std::string* rule = ui_args::text(a, 0);
    if (!rule) return refuse("chooseGeneralPrompt", "");
    // Data and extra are optional: argAt turns a missing one into nil and the call goes on.
    return Value(q::chooseGeneralPrompt(*rule, argAt(a, 1), argAt(a, 2)));
  });
  m.addMethod("chooseGeneralFilter", [](const UiModule&, Args a) {
    const std::string* rule = ui_args::text(a, 0);
    const std::string* candidate = ui_args::text(a, 1);
    std::optional<std::vector<std::string>> selected = ui_args::textList(a, 2);
    if (!rule || !candidate || !selected) return refuse("chooseGeneralFilter", false);
    return Value(q::chooseGeneralFilter(*rule, *candidate, *selected, argAt(a, 3), argAt(a, 4)));
  });
  m.addMethod("chooseGeneralFeasible", [](const UiModule&, Args a) {
    const std::string* rule = ui_args::text(a, 0);
    std::optional<std::vector<std::string>> selected = ui_args::textList(a, 1);
    if (!rule || !selected) return refuse("chooseGeneralFeasible", false);
    return Value(q::chooseGeneralFeasible(*rule, *selected, argAt(a, 2), argAt(a, 3)));
  });
  m.addMethod("poxiPrompt", [](const UiModule&, Args a) {
    const std::string* method = ui_args::text(a, 0);
    // The selected cards come last here, after data and extra, while poxiFilter and poxiFeasible
    // take them before those two. They are required, so a prompt for an empty selection needs an
    // empty list.
    std::optional<std::vector<int>> selected = idList(a, 3);
    if (!method || !selected) return refuse("poxiPrompt", Value{});
    return q::poxiPrompt(*method, argAt(a, 1), argAt(a, 2), *selected);
  });
  m.addMethod("poxiFilter", [](const UiModule&, Args a) {
    const std::string* method = ui_args::text(a, 0);
    std::optional<int> candidate = cardIdAt(a, 1);
    std::optional<std::vector<int>> selected = idList(a, 2);
    if (!method || !candidate || !selected) return refuse("poxiFilter", false);
    return Value(q::poxiFilter(*method, *candidate, *selected, argAt(a, 3), argAt(a, 4)));
  });
  m.addMethod("poxiFeasible", [](const UiModule&, Args a) {
    const std::string* method = ui_args::text(a, 0);
    std::optional<std::vector<int>> selected = idList(a, 1);
    if (!method || !selected) return refuse("poxiFeasible", false);
    return Value(q::poxiFeasible(*method, *selected, argAt(a, 2), argAt(a, 3)));
  });
  m.addMethod("getMiniGame", [](const UiModule&, Args a) {
    const std::string* type = ui_args::text(a, 0);
    std::optional<int64_t> player = ui_args::integer(a, 1);
    // The data arrives as JSON text, unlike in the other dialog methods, and is parsed before the
    // query runs.
    const std::string* json = ui_args::text(a, 2);
    if (!type || !player || !json) return refuse("getMiniGame", Value::map());
    JsonParse parsed = parseJsonReporting(*json);
    // Text that does not parse is logged with the parser's message and answered with an empty map,
    // the same answer as for a mini-game type that is not registered.
    if (!parsed.value) {
      hostServices().qWarning(
          fmt::format("UI query getMiniGame: data is no JSON ({})", parsed.error));
      return Value::map();
    }
    return q::miniGame(*type, *player, *parsed.value);
  });
  // Ignores its arguments and answers nil; the result reaches the UI through the handler's change
  // set.
  m.addMethod("revertSelection", [](const UiModule&, Args) {
    q::revertSelection();
    return Value();
  });
  // Answers nil as well, since the marks go out as separate commands during the call.
  m.addMethod("refreshStatusSkills", [](const UiModule&, Args) {
    q::refreshStatusSkills();
    return Value();
  });
}

}  // namespace qd
