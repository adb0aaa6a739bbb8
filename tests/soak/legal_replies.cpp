// Random legal replies: clicks on a fresh request handler of the asked
// request, built as a computer player builds it, and random picks among
// the offers of the other requests.
#include "tests/soak/legal_replies.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/server/request.h"
#include "framework/ui_emu/item.h"
#include "framework/ui_emu/request_handler.h"
#include "framework/ui_emu/scene.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/request_type/req_response_card.h"
#include "ovra/server/room.h"

namespace qd::soak {

namespace {

// Clicks before OK at the most: enough for a skill, its widget, a few
// cards and a few targets.
constexpr int kMaxClicks = 12;

const Value& itemOf(const Value& payload, size_t i) {
  static const Value kNil;
  return payload.isList() && payload.size() > i ? payload.at(i) : kNil;
}

// One thing the screen lets the seat click now.
struct Click {
  std::string kind;
  Value id;
};

// The enabled, unselected items of a kind.
void offered(ReqActiveSkill& handler, std::string_view kind, std::vector<Click>& out) {
  for (const auto& item : handler.scene().getAllItems(kind))
    if (item->enabled() && !item->selected()) out.push_back({std::string(kind), item->id()});
}

// A value the widget's spec accepts, or nil for a widget it cannot fill
// at random.
Value widgetValue(const Value& spec, int64_t roll) {
  const std::string type = spec.get("type").textOr("");
  auto among = [&](const Value& list) {
    if (!list.isList() || list.asList().empty()) return Value();
    return list.at(static_cast<size_t>(roll) % list.size());
  };
  if (type == "combo" || type == "cardname") return among(spec.get("choices"));
  if (type == "optionbox" && spec.get("single").boolOr(true)) return among(spec.get("options"));
  if (type == "spin") {
    const Value& from = spec.get("from");
    const Value& to = spec.get("to");
    if (!from.isNumeric() || !to.isNumeric()) return Value();
    const auto lo = static_cast<int64_t>(from.asNumber());
    const auto hi = static_cast<int64_t>(to.asNumber());
    return hi < lo ? Value() : Value(lo + roll % (hi - lo + 1));
  }
  return Value();
}

}  // namespace

void LegalReplier::noteLog(std::string_view line) {
  if (!pending_) return;
  const std::string refused =
      fmt::format("Invalid reply to {} from seat {}: ", pending_->command, pending_->seat);
  if (!line.starts_with(refused)) return;
  refusals_.push_back(fmt::format("{} (reply {})", line, pending_->reply));
  pending_.reset();
}

std::optional<std::string> LegalReplier::reply(Room& room, int64_t seatId,
                                               std::string_view command) {
  pending_.reset();
  std::optional<Value> made = legalReply(room, seatId, command);
  if (!made) return std::nullopt;
  pending_ = Given{seatId, std::string(command), made->toDebugString()};
  // A reply names the cards its seat holds or was shown.
  return encodeCborFor(*made, CardViewer::everyone());
}

std::optional<Value> LegalReplier::legalReply(Room& room, int64_t seatId,
                                              std::string_view command) {
  const Request* request = room.current_request;
  if (!request || request->command != command) return std::nullopt;
  Player* player = room.getPlayerById(seatId);
  if (!player || std::find(request->players.begin(), request->players.end(), room.toSeat(player)) ==
                     request->players.end())
    return std::nullopt;
  // A request with no data of the seat sends it nil ("PlayCard").
  const auto data = request->data.find(seatId);
  const Value payload = data == request->data.end() ? Value() : data->second;
  if (command == "PlayCard" || command == "AskForUseActiveSkill" || command == "AskForUseCard" ||
      command == "AskForResponseCard" || command == "AskForSkillInvoke")
    return handlerReply(room, *player, command, payload);
  Value choice = offeredChoice(room, command, payload);
  if (choice.isNil()) return std::nullopt;
  return choice;
}

Value LegalReplier::handlerReply(Room& room, Player& player, std::string_view command,
                                 const Value& payload) {
  if (command == "AskForSkillInvoke") return Value(oneIn(3) ? "" : "1");
  std::optional<std::string> pattern;
  if ((command == "AskForUseCard" || command == "AskForResponseCard") &&
      itemOf(payload, 1).isText())
    pattern = itemOf(payload, 1).asText();
  ClientRequestScope scope(room, player, pattern);
  if (command == "AskForUseActiveSkill" && itemOf(payload, 0).isText())
    scope.setSkillExtra(itemOf(payload, 0).asText(), itemOf(payload, 3));
  const RequestHandlerFactory* make = room.requestHandlerFactory(command);
  if (!make || !*make) return Value("");
  std::unique_ptr<RequestHandlerBase> made = (*make)(room, player, payload);
  auto* handler = dynamic_cast<ReqActiveSkill*>(made.get());
  if (!handler) return Value("");
  CurrentRequestHandlerScope current(room, std::move(made));
  auto* card = dynamic_cast<ReqResponseCard*>(handler);
  Value reply("");
  // A content hook that fails while the screen is clicked gives no answer,
  // as it would for a player at that screen.
  bool failed = false;
  try {
    handler->setup();
    bool widgetSet = false;
    for (int n = 0; n < kMaxClicks; ++n) {
      std::vector<Click> clicks;
      if (handler->skillName().empty()) offered(*handler, "SkillButton", clicks);
      offered(*handler, "CardItem", clicks);
      offered(*handler, "Photo", clicks);
      // A card with special uses (recast) offers them on the play screen.
      if (card && command == "PlayCard" && handler->selectedCard() &&
          !card->specialSkills().empty())
        for (const std::string& special : card->specialSkills())
          if (special != handler->skillName()) clicks.push_back({"SpecialSkills", Value(special)});
      const Value spec = handler->skillName().empty()
                             ? Value()
                             : room.skill_request_states[handler->skillName()].interaction_spec;
      if (!widgetSet && !spec.isNil() && spec.get("type") != Value("ToBeDecided"))
        clicks.push_back({"Interaction", spec});
      if (clicks.empty() || (handler->feasible() && oneIn(3))) break;
      const Click& c =
          clicks[static_cast<size_t>(pick(0, static_cast<int64_t>(clicks.size()) - 1))];
      if (c.kind == "SpecialSkills") {
        handler->update("SpecialSkills", "1", "click", c.id);
      } else if (c.kind == "Interaction") {
        widgetSet = true;
        const Value value = widgetValue(c.id, pick(0, 1'000'000));
        if (!value.isNil()) handler->update("Interaction", "1", "click", value);
      } else {
        handler->update(c.kind, c.id, "click", ReqActiveSkill::selectedData(true));
      }
    }
    if (handler->feasible()) reply = handler->doOKButton();
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed || !reply.isMap()) return Value("");
  return reply;
}

Value LegalReplier::offeredChoice(Room& room, std::string_view command, const Value& payload) {
  if (command == "AskForChoices" || command == "AskForOptions") {
    // [texts, all texts, [min, max], cancelable, …]: min to max distinct
    // texts among those offered.
    const Value& texts = itemOf(payload, 0);
    const Value& bounds = itemOf(payload, 2);
    if (!texts.isList() || texts.asList().empty()) return Value();
    std::vector<Value> pool = texts.asList();
    const int64_t size = static_cast<int64_t>(pool.size());
    const int64_t lo = std::clamp<int64_t>(itemOf(bounds, 0).intOr(1), 0, size);
    const int64_t hi = std::clamp<int64_t>(itemOf(bounds, 1).intOr(1), lo, size);
    std::shuffle(pool.begin(), pool.end(), rng_);
    pool.resize(static_cast<size_t>(pick(std::max<int64_t>(lo, 1), std::max<int64_t>(hi, 1))));
    return Value(std::move(pool));
  }
  if (command == "AskForCardChosen") {
    // [target, flag, prompt]: -1 for a hand card, or a card of the areas
    // the flag names.
    const Value& flag = itemOf(payload, 1);
    const Player* target =
        itemOf(payload, 0).isInt() ? room.getPlayerById(itemOf(payload, 0).asInt()) : nullptr;
    if (!flag.isText() || !target) return Value();
    std::vector<int64_t> ids;
    const std::string& areas = flag.asText();
    if (areas.find('h') != std::string::npos && !target->getCardIds(PlayerCardArea::Hand).empty())
      ids.push_back(-1);
    if (areas.find('e') != std::string::npos)
      for (int id : target->getCardIds(PlayerCardArea::Equip)) ids.push_back(id);
    if (areas.find('j') != std::string::npos)
      for (int id : target->getCardIds(PlayerCardArea::Judge)) ids.push_back(id);
    if (ids.empty()) return Value();
    return Value(ids[static_cast<size_t>(pick(0, static_cast<int64_t>(ids.size()) - 1))]);
  }
  return Value();
}

}  // namespace qd::soak
