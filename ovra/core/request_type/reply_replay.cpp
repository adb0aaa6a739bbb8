// Replaying a reply through a fresh request handler on the server.
#include "ovra/core/request_type/reply_replay.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/skill_type/widget_specs.h"

namespace qd {

namespace {

// More ids than any reply could honestly carry: a longer list is refused
// before anything is clicked.
constexpr size_t kMaxReplyIds = 256;

// What a client sets around its handler, for the replay's length: the room
// and Self, the skill's request state (extra data, widget value and spec),
// the response pattern and reason, and no front-end. Restored on leaving.
class ReplayScope {
 public:
  ReplayScope(AbstractRoom& room, Player& player, const std::string& skill, const Value& extra)
      : room_(room),
        roomGuard_(&room),
        self_(&player),
        skill_(skill),
        hadState_(room.skill_request_states.contains(skill)),
        state_(room.skill_request_states[skill]),
        pattern_(room.currentResponsePattern),
        reason_(room.currentResponseReason),
        sink_(room.uiSink) {
    AbstractRoom::SkillRequestState& state = room.skill_request_states[skill];
    state.extra_data = extra.isMap() ? extra : Value::map();
    room.currentResponsePattern.reset();
    const Value& reason = state.extra_data.get("skillName");
    room.currentResponseReason =
        reason.isText() ? std::optional<std::string>(reason.asText()) : std::nullopt;
    room.uiSink = nullptr;
  }
  ~ReplayScope() {
    if (hadState_)
      room_.skill_request_states[skill_] = state_;
    else
      room_.skill_request_states.erase(skill_);
    room_.currentResponsePattern = pattern_;
    room_.currentResponseReason = reason_;
    room_.uiSink = sink_;
  }
  ReplayScope(const ReplayScope&) = delete;
  ReplayScope& operator=(const ReplayScope&) = delete;

 private:
  AbstractRoom& room_;
  RoomInstanceGuard roomGuard_;
  SelfGuard self_;
  std::string skill_;
  bool hadState_;
  AbstractRoom::SkillRequestState state_;
  std::optional<std::string> pattern_;
  std::optional<std::string> reason_;
  UiSink* sink_;
};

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

// Clicks an element as selected; a refusal when it is missing, disabled or
// selected already.
std::optional<std::string> clickSelected(ReqActiveSkill& handler, std::string_view kind,
                                         int64_t id) {
  const Item* item = handler.scene().item(kind, id);
  if (!item) return fmt::format("{} {} is not offered", kind, id);
  if (!item->enabled()) return fmt::format("{} {} is not selectable", kind, id);
  if (item->selected()) return fmt::format("{} {} is selected twice", kind, id);
  handler.update(kind, id, "click", ReqActiveSkill::selectedData(true));
  return std::nullopt;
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

ReplayResult replayActiveSkill(AbstractRoom& room, Player& player, const Value& payload,
                               const Value& reply) {
  if (reply == Value("__cancel")) return Value("__cancel");
  if (!payload.isList() || payload.size() < 1 || !payload.at(0).isText())
    return refuse("the request names no skill");
  const std::string& asked = payload.at(0).asText();
  if (!reply.isMap()) return refuse("the reply is not a map");
  const Value& card = reply.get("card");
  if (!card.isMap()) return refuse("the reply's card is not a skill use");
  if (card.get("skill") != Value(asked))
    return refuse("the reply uses another skill than " + asked);
  const std::optional<std::vector<int64_t>> subcards = readIds(card.get("subcards"));
  if (!subcards) return refuse("the reply's subcards are not a list of card ids");
  std::optional<std::vector<int64_t>> targets = std::vector<int64_t>{};
  if (!reply.get("targets").isNil()) targets = readIds(reply.get("targets"));
  if (!targets) return refuse("the reply's targets are not a list of player ids");
  const Value& objs = reply.get("card_objs");
  if (!objs.isNil() && (!objs.isList() || objs.size() > kMaxReplyIds))
    return refuse("the reply's card_objs are not a list of cards");
  const Value& value = reply.get("interaction_data");

  ReplayScope scope(room, player, asked, payload.size() > 3 ? payload.at(3) : Value());
  auto made = std::make_unique<ReqActiveSkill>(room, player, payload);
  ReqActiveSkill& handler = *made;
  CurrentRequestHandlerScope current(room, std::move(made));

  std::optional<std::string> refusal;
  Value built;
  try {
    handler.setup();
    const Value spec = room.skill_request_states[asked].interaction_spec;
    const bool decided = spec.get("type") == Value("ToBeDecided");
    if (!value.isNil()) {
      if (spec.isNil()) return refuse("the skill has no widget");
      if (!decided && !UI::acceptsValue(spec, value))
        return refuse("the widget cannot give " + value.toDebugString());
      if (!decided) handler.update("Interaction", "1", "click", value);
    }
    for (int64_t id : *subcards)
      if ((refusal = clickSelected(handler, "CardItem", id))) return refuse(*refusal);
    if (!value.isNil() && decided) {
      if ((refusal = chooseDecidedName(handler, value))) return refuse(*refusal);
    }
    if (objs.isList() && !objs.asList().empty()) {
      if (!handler.inSubSelection()) {
        if (!handler.feasible()) return refuse("the first choice is not complete");
        handler.doOKButton();
      }
      if (!handler.inSubSelection()) return refuse("the skill offers no second choice");
      for (const Value& obj : objs.asList()) {
        const Card* wanted = dynamic_cast<const Card*>(obj.isObject() ? obj.asObject() : nullptr);
        if (!wanted) return refuse("a second-choice card is not a card");
        std::optional<int> match;
        for (const auto& offered : handler.subCards()) {
          const int vid = room.getVirtCardId(*offered);
          const Item* item = handler.scene().item("CardItem", vid);
          if (item && !item->selected() && sameFace(*offered, *wanted)) {
            match = vid;
            break;
          }
        }
        if (!match) return refuse("a second-choice card was not offered");
        if ((refusal = clickSelected(handler, "CardItem", *match))) return refuse(*refusal);
      }
    }
    for (int64_t id : *targets)
      if ((refusal = clickSelected(handler, "Photo", id))) return refuse(*refusal);
    if (!handler.feasible()) return refuse("the choice is not complete");
    built = handler.doOKButton();
  } catch (const std::exception& e) {
    // Captured only: the refusal is built after the handler is left.
    refusal = std::string("a skill hook failed: ") + e.what();
  }
  if (refusal) return refuse(*refusal);
  if (!built.isMap()) return refuse("OK made no reply");
  if (built.get("card").get("subcards") != card.get("subcards"))
    return refuse("the cards chosen are not the reply's");
  if (readIds(built.get("targets")) != targets) return refuse("the targets are not the reply's");
  if (!value.isNil() && built.get("interaction_data") != value)
    return refuse("the widget's value is not the reply's");
  const size_t wantedObjs = objs.isList() ? objs.size() : 0;
  const Value& builtObjs = built.get("card_objs");
  if ((builtObjs.isList() ? builtObjs.size() : 0) != wantedObjs)
    return refuse("the second-choice cards are not the reply's");
  return built;
}

}  // namespace

ReplayResult replayReply(AbstractRoom& room, Player& player, std::string_view command,
                         const Value& payload, const Value& reply) {
  if (command == "AskForUseActiveSkill") return replayActiveSkill(room, player, payload, reply);
  return refuse(fmt::format("no replay for {}", command));
}

std::optional<std::string> replayRefusal(AbstractRoom& room, Player& player,
                                         std::string_view command, const Value& payload,
                                         const Value& reply) {
  ReplayResult result = replayReply(room, player, command, payload, reply);
  if (auto* refusal = std::get_if<ReplayRefusal>(&result)) return std::move(refusal->reason);
  return std::nullopt;
}

}  // namespace qd
