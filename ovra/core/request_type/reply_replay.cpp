// Replaying a reply through a fresh request handler on the server.
#include "ovra/core/request_type/reply_replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/reply_text.h"
#include "framework/core/room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/request_type/req_play_card.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/widget_specs.h"

namespace qd {

ClientRequestScope::ClientRequestScope(AbstractRoom& room, Player& player,
                                       std::optional<std::string> pattern)
    : room_(room),
      roomGuard_(&room.roomBase()),
      self_(&player),
      states_(room.skill_request_states),
      pattern_(room.currentResponsePattern),
      reason_(room.currentResponseReason),
      sink_(room.uiSink) {
  room.currentResponsePattern = std::move(pattern);
  room.uiSink = nullptr;
}

void ClientRequestScope::setSkillExtra(const std::string& skill, const Value& extra) {
  AbstractRoom::SkillRequestState& state = room_.skill_request_states[skill];
  state.extra_data = extra.isMap() ? extra : Value::map();
  const Value& reason = state.extra_data.get("skillName");
  room_.currentResponseReason =
      reason.isText() ? std::optional<std::string>(reason.asText()) : std::nullopt;
}

ClientRequestScope::~ClientRequestScope() {
  room_.skill_request_states = std::move(states_);
  room_.currentResponsePattern = std::move(pattern_);
  room_.currentResponseReason = std::move(reason_);
  room_.uiSink = sink_;
}

namespace {

// More ids than any reply could honestly carry: a longer list is refused
// before anything is clicked.
constexpr size_t kMaxReplyIds = 256;

// A list of whole numbers of at most kMaxReplyIds entries, or none.
std::optional<std::vector<int64_t>> readIds(const Value& v) {
  if (!v.isList() || v.size() > kMaxReplyIds) return std::nullopt;
  std::vector<int64_t> out;
  out.reserve(v.size());
  for (const Value& id : v.asList()) {
    if (!id.isInt()) return std::nullopt;
    out.push_back(id.asInt());
  }
  return out;
}

// Whether the item shows enabled. A deferred card item or photo shows what
// the skipped update would have: the validity asked now, as nothing the
// validity reads has changed since that update. A selected one was enabled
// when it was clicked, and a flag is not refreshed while selected.
bool shownEnabled(ReqActiveSkill& handler, std::string_view kind, const Item& item) {
  if (!handler.itemsDeferred() || !item.id().isInt()) return item.enabled();
  if (item.selected()) return true;
  if (kind == "CardItem") return handler.cardValidity(static_cast<int>(item.id().asInt()));
  if (kind == "Photo") return handler.targetValidity(item.id().asInt());
  return item.enabled();
}

// Clicks an element as selected; a refusal when it is missing, disabled or
// selected already. A skill button is named by `name`, other elements by id.
std::optional<std::string> clickSelected(ReqActiveSkill& handler, std::string_view kind, int64_t id,
                                         const std::string& name = {}) {
  const Value key = name.empty() ? Value(id) : Value(name);
  const auto refusal = [&](std::string_view why) {
    return fmt::format("{} {} {}", kind, name.empty() ? std::to_string(id) : name, why);
  };
  const Item* item = handler.scene().item(kind, key);
  if (!item) return refusal("is not offered");
  if (!shownEnabled(handler, kind, *item)) return refusal("is not selectable");
  if (item->selected()) return refusal("is selected twice");
  handler.update(kind, key, "click", ReqActiveSkill::selectedData(true));
  return std::nullopt;
}

// How a list the handler built compares with the reply's ids, read as
// readIds reads it, without copying it out.
enum class IdsMatch { Equal, Differ, NotIds };

IdsMatch matchIds(const Value& v, const std::vector<int64_t>& ids) {
  if (!v.isList() || v.size() > kMaxReplyIds) return IdsMatch::NotIds;
  bool equal = v.size() == ids.size();
  size_t i = 0;
  for (const Value& id : v.asList()) {
    if (!id.isInt()) return IdsMatch::NotIds;
    equal = equal && id.asInt() == ids[i++];
  }
  return equal ? IdsMatch::Equal : IdsMatch::Differ;
}

bool sameFace(const Card& a, const Card& b) {
  return a.name == b.name && a.suit == b.suit && a.number == b.number;
}

// Sets a step-by-step widget's value the way its user does: choosing the
// name among the expanded items it offers as selectable, after opening them
// with its OK option when needed.
std::optional<std::string> chooseDecidedName(ReqActiveSkill& handler, const Value& value) {
  if (!value.isText()) return "the widget's value is not a name";
  for (int round = 0; round < 2; ++round) {
    const Item* widget = handler.scene().item("Interaction", "1");
    if (!widget) return "the skill shows no widget";
    const Value& refresh = widget->get("refresh_data");
    const Value& items = refresh.get("expandItems");
    if (items.isList()) {
      for (const Value& entry : items.asList()) {
        if (entry.get("name") != value) continue;
        if (!entry.get("prop").get("additional_prop").get("selectable").truthy()) break;
        handler.update(
            "Interaction", "1", "click",
            Value::map({{"elemType", "ExpandItem"}, {"name", value}, {"cid", entry.get("cid")}}));
        return std::nullopt;
      }
    }
    const Value& options = refresh.get("optionBox").get("options");
    bool canOpen = false;
    if (options.isList())
      for (const Value& option : options.asList()) canOpen = canOpen || option == Value("OK");
    if (!canOpen) break;
    handler.update("Interaction", "1", "click",
                   Value::map({{"elemType", "OptionBox"}, {"option", "OK"}}));
  }
  return fmt::format("the widget does not offer {}", value.toDebugString());
}

ReplayResult refuse(std::string reason) { return ReplayRefusal{std::move(reason)}; }

// Sets the widget's value of the skill in use (checked against its spec),
// then clicks the cards; a step-by-step widget takes its value after them.
std::optional<std::string> chooseSkillCards(AbstractRoom& room, ReqActiveSkill& handler,
                                            const UseReply& use) {
  const Value spec = room.skill_request_states[handler.skillName()].interaction_spec;
  const bool decided = spec.get("type") == Value("ToBeDecided");
  if (!use.interaction.isNil()) {
    if (spec.isNil()) return "the skill has no widget";
    if (!decided && !UI::acceptsValue(spec, use.interaction))
      return "the widget cannot give " + use.interaction.toDebugString();
    if (!decided) handler.update("Interaction", "1", "click", use.interaction);
  }
  for (int64_t id : use.subcards)
    if (std::optional<std::string> refusal = clickSelected(handler, "CardItem", id)) return refusal;
  if (!use.interaction.isNil() && decided) return chooseDecidedName(handler, use.interaction);
  return std::nullopt;
}

// Opens the second choice with OK when needed and clicks each offered card
// the reply names, matched by face among those not chosen yet.
std::optional<std::string> chooseSecondCards(AbstractRoom& room, ReqActiveSkill& handler,
                                             const UseReply& use) {
  if (use.cardObjs.empty()) return std::nullopt;
  if (!handler.inSubSelection()) {
    if (!handler.feasible()) return "the first choice is not complete";
    handler.doOKButton();
  }
  if (!handler.inSubSelection()) return "the skill offers no second choice";
  for (const std::shared_ptr<Card>& wanted : use.cardObjs) {
    if (!wanted) return "a second-choice card is not a card";
    std::optional<int> match;
    for (const auto& offered : handler.subCards()) {
      const int vid = room.cards().getVirtCardId(*offered);
      const Item* item = handler.scene().item("CardItem", vid);
      if (item && !item->selected() && sameFace(*offered, *wanted)) {
        match = vid;
        break;
      }
    }
    if (!match) return "a second-choice card was not offered";
    if (std::optional<std::string> refusal = clickSelected(handler, "CardItem", *match))
      return refusal;
  }
  return std::nullopt;
}

// Clicks the targets, presses OK and checks that the handler's reply is the
// one replayed. With `cardsMoved`, a target click that changes the chosen
// cards stops the replay and sets it: the photos' flags on a full screen
// were brought up to date before the cards were checked again.
std::variant<Value, std::string> finishUse(ReqActiveSkill& handler, const UseReply& use,
                                           bool* cardsMoved = nullptr) {
  for (int64_t id : use.targets) {
    const size_t chosen = handler.pendings().size();
    if (std::optional<std::string> refusal = clickSelected(handler, "Photo", id)) return *refusal;
    if (cardsMoved && handler.pendings().size() != chosen) {
      *cardsMoved = true;
      return std::string("the chosen cards changed");
    }
  }
  if (!handler.feasible()) return std::string("the choice is not complete");
  Value built = handler.doOKButton();
  if (!built.isMap()) return std::string("OK made no reply");
  const Value& builtCard = built.get("card");
  if (use.skill ? matchIds(builtCard.get("subcards"), use.subcards) != IdsMatch::Equal
                : builtCard != Value(*use.cardId))
    return std::string("the cards chosen are not the reply's");
  // A target list that is not one of ids counts as none.
  const IdsMatch targets = matchIds(built.get("targets"), use.targets);
  if (targets == IdsMatch::Differ || (targets == IdsMatch::NotIds && !use.targets.empty()))
    return std::string("the targets are not the reply's");
  if (!use.interaction.isNil() && built.get("interaction_data") != use.interaction)
    return std::string("the widget's value is not the reply's");
  const Value& builtSpecial = built.get("special_skill");
  if (use.special ? builtSpecial != Value(*use.special) : !builtSpecial.isNil())
    return std::string("a special use other than the reply's");
  const Value& builtObjs = built.get("card_objs");
  if ((builtObjs.isList() ? builtObjs.size() : 0) != use.cardObjs.size())
    return std::string("the second-choice cards are not the reply's");
  return built;
}

// Runs the clicks with the handler current, turning a failing content hook
// into a refusal (captured, and reported after the handler is left).
template <typename Clicks>
ReplayResult runReplay(AbstractRoom& room, std::unique_ptr<ReqActiveSkill> made, Clicks&& clicks) {
  ReqActiveSkill& handler = *made;
  CurrentRequestHandlerScope current(room.roomBase(), std::move(made));
  std::variant<Value, std::string> outcome;
  std::optional<std::string> failure;
  try {
    handler.setup();
    outcome = clicks(handler);
  } catch (const std::exception& e) {
    failure = std::string("a skill hook failed: ") + e.what();
  }
  if (failure) return refuse(*failure);
  if (auto* reason = std::get_if<std::string>(&outcome)) return refuse(std::move(*reason));
  return std::get<Value>(std::move(outcome));
}

ReplayResult replayActiveSkill(AbstractRoom& room, Player& player, const Value& payload,
                               const UseReply& use) {
  if (!payload.isList() || payload.size() < 1 || !payload.at(0).isText())
    return refuse("the request names no skill");
  const std::string& asked = payload.at(0).asText();
  if (!use.skill) return refuse("the reply's card is not a skill use");
  if (*use.skill != asked) return refuse("the reply uses another skill than " + asked);

  ClientRequestScope scope(room, player, std::nullopt);
  scope.setSkillExtra(asked, payload.size() > 3 ? payload.at(3) : Value());
  auto made = std::make_unique<ReqActiveSkill>(room, player, payload);
  // An active skill without a widget, answered without a second choice, is
  // checked on the cards and players the reply names. The cards are all
  // clicked before any player, with no player chosen, so each card's flag
  // on a full screen is its validity now; a player's flag is too unless a
  // target click changed the chosen cards, and then the full screen gives
  // the verdict.
  const auto* active = dynamic_cast<const ActiveSkill*>(made->currentSkill());
  const bool deferred =
      active && !active->interaction && use.interaction.isNil() && use.cardObjs.empty();
  bool cardsMoved = false;
  const auto clicks = [&](ReqActiveSkill& handler) -> std::variant<Value, std::string> {
    if (auto refusal = chooseSkillCards(room, handler, use)) return *refusal;
    if (auto refusal = chooseSecondCards(room, handler, use)) return *refusal;
    return finishUse(handler, use, handler.itemsDeferred() ? &cardsMoved : nullptr);
  };
  if (!deferred) return runReplay(room, std::move(made), clicks);
  made->deferItems();
  ReplayResult result = runReplay(room, std::move(made), clicks);
  if (!cardsMoved) return result;
  return runReplay(room, std::make_unique<ReqActiveSkill>(room, player, payload), clicks);
}

// The clicks of a reply to a card request: a skill button with its widget
// value and cards, or a card (with its special use), then the targets.
std::variant<Value, std::string> clickCardUse(AbstractRoom& room, ReqResponseCard& handler,
                                              bool playPhase, const UseReply& use) {
  if (use.skill && !use.special) {
    if (auto refusal = clickSelected(handler, "SkillButton", 0, *use.skill)) return *refusal;
    if (handler.skillName() != *use.skill) return std::string("the skill was not pressed");
    if (auto refusal = chooseSkillCards(room, handler, use)) return *refusal;
    if (auto refusal = chooseSecondCards(room, handler, use)) return *refusal;
  } else {
    std::optional<int64_t> id = use.cardId;
    if (!id && use.subcards.size() == 1) id = use.subcards.front();
    if (!id) return std::string("the reply names no single card");
    if (auto refusal = clickSelected(handler, "CardItem", *id)) return *refusal;
    if (use.special && handler.skillName() != *use.special) {
      const std::vector<std::string> offered = handler.specialSkills();
      if (!playPhase || std::find(offered.begin(), offered.end(), *use.special) == offered.end())
        return "special use " + *use.special + " is not offered";
      handler.update("SpecialSkills", "1", "click", *use.special);
    }
    if (use.special && handler.skillName() != *use.special)
      return "special use " + *use.special + " was not chosen";
    if (!use.special && !handler.skillName().empty())
      return std::string("the card is answered through a special use");
  }
  return finishUse(handler, use);
}

ReplayResult replayCardRequest(AbstractRoom& room, Player& player, std::string_view command,
                               const Value& payload, const UseReply& use) {
  const bool playPhase = command == "PlayCard";
  std::optional<std::string> pattern;
  if (!playPhase && payload.isList() && payload.size() > 1 && payload.at(1).isText())
    pattern = payload.at(1).asText();
  ClientRequestScope scope(room, player, pattern);
  std::unique_ptr<ReqResponseCard> made;
  if (command == "AskForResponseCard")
    made = std::make_unique<ReqResponseCard>(room, player, payload);
  else if (command == "AskForUseCard")
    made = std::make_unique<ReqUseCard>(room, player, payload);
  else
    made = std::make_unique<ReqPlayCard>(room, player, payload);
  // A card named directly is checked on the card and players it names: no
  // other item's flag is read on the way.
  if (!use.skill && !use.special) made->deferItems();
  ReqResponseCard& handler = *made;
  return runReplay(room, std::move(made), [&](ReqActiveSkill&) {
    return clickCardUse(room, handler, playPhase, use);
  });
}

bool isUseCommand(std::string_view command) {
  return command == "AskForUseActiveSkill" || command == "AskForResponseCard" ||
         command == "AskForUseCard" || command == "PlayCard";
}

ReplayResult replayUse(AbstractRoom& room, Player& player, std::string_view command,
                       const Value& payload, const UseReply& use) {
  if (command == "AskForUseActiveSkill") return replayActiveSkill(room, player, payload, use);
  return replayCardRequest(room, player, command, payload, use);
}

}  // namespace

std::variant<UseReply, ReplayRefusal> decodeUseReply(const Value& reply) {
  if (!reply.isMap()) return ReplayRefusal{"the reply is not a map"};
  UseReply use;
  const Value& card = reply.get("card");
  if (card.isInt()) {
    use.cardId = card.asInt();
  } else if (card.isMap()) {
    if (!card.get("skill").isText()) return ReplayRefusal{"the reply's card names no skill"};
    use.skill = card.get("skill").asText();
    std::optional<std::vector<int64_t>> subcards = readIds(card.get("subcards"));
    if (!subcards) return ReplayRefusal{"the reply's subcards are not a list of card ids"};
    use.subcards = std::move(*subcards);
  } else {
    return ReplayRefusal{"the reply's card is neither a card id nor a skill use"};
  }
  if (!reply.get("targets").isNil()) {
    std::optional<std::vector<int64_t>> targets = readIds(reply.get("targets"));
    if (!targets) return ReplayRefusal{"the reply's targets are not a list of player ids"};
    use.targets = std::move(*targets);
  }
  const Value& special = reply.get("special_skill");
  if (!special.isNil()) {
    if (!special.isText()) return ReplayRefusal{"the reply's special_skill is not a name"};
    use.special = special.asText();
  }
  const Value& objs = reply.get("card_objs");
  if (!objs.isNil() && (!objs.isList() || objs.size() > kMaxReplyIds))
    return ReplayRefusal{"the reply's card_objs are not a list of cards"};
  if (objs.isList()) {
    use.cardObjs.reserve(objs.size());
    for (const Value& obj : objs.asList())
      use.cardObjs.push_back(obj.isObject() ? std::dynamic_pointer_cast<Card>(obj.objectHandle())
                                            : nullptr);
  }
  use.interaction = reply.get("interaction_data");
  return use;
}

std::optional<std::string> replayUseRefusal(AbstractRoom& room, Player& player,
                                            std::string_view command, const Value& payload,
                                            const UseReply& use) {
  if (!isUseCommand(command)) return fmt::format("no replay for {}", command);
  ReplayResult result = replayUse(room, player, command, payload, use);
  if (auto* refusal = std::get_if<ReplayRefusal>(&result)) return std::move(refusal->reason);
  return std::nullopt;
}

ReplayResult replayReply(AbstractRoom& room, Player& player, std::string_view command,
                         const Value& payload, const Value& reply) {
  if (command == "AskForSkillInvoke") {
    if (reply == Value(kCancelReply) || reply == Value("")) return reply;
    if (reply.isText()) return Value("1");
    return refuse("the reply to a question is not a text");
  }
  if (!isUseCommand(command)) return refuse(fmt::format("no replay for {}", command));
  // A cancel names no use, nor does the empty reply to a card request.
  if (reply == Value(kCancelReply) || (command != "AskForUseActiveSkill" && reply == Value("")))
    return reply;
  std::variant<UseReply, ReplayRefusal> decoded = decodeUseReply(reply);
  if (auto* refusal = std::get_if<ReplayRefusal>(&decoded)) return std::move(*refusal);
  return replayUse(room, player, command, payload, std::get<UseReply>(decoded));
}

std::optional<std::string> replayRefusal(AbstractRoom& room, Player& player,
                                         std::string_view command, const Value& payload,
                                         const Value& reply) {
  ReplayResult result = replayReply(room, player, command, payload, reply);
  if (auto* refusal = std::get_if<ReplayRefusal>(&result)) return std::move(refusal->reason);
  return std::nullopt;
}

}  // namespace qd
