// The client's log text: a structured log message (type, from, to, card,
// arg … arg9) turned into the rich text the game log, toasts and card
// footnotes show, and the UI commands of a game-log line.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/skill.h"
#include "ovra/client/client.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"

namespace qd {

namespace {

constexpr std::string_view kFromColor = "#0C8F0C";
constexpr std::string_view kToColor = "#CC3131";
constexpr std::string_view kArgColor = "#0598BC";
// The placeholders of the numbered arguments, filled in this order.
constexpr std::string_view kNumberedArgs[] = {"%arg2", "%arg3", "%arg4", "%arg5",
                                              "%arg6", "%arg7", "%arg8", "%arg9"};

std::string coloured(std::string_view color, std::string_view text) {
  return fmt::format("<font color=\"{}\"><b>{}</b></font>", color, text);
}

// The generals' text of a player: the seat when both generals are hidden,
// else the generals with the seat in brackets when another player shows the
// same pair; "playerstr_self" follows for Self.
std::string playerText(const Client& c, const Player& p) {
  const EngineBase& engine = Qd();
  std::string text;
  if (p.general() == "anjiang" && p.deputyGeneral() == "anjiang") {
    text = engine.translate("seat#") + std::to_string(p.seat());
  } else {
    text = engine.translate(p.general());
    if (!p.deputyGeneral().empty()) text += "/" + engine.translate(p.deputyGeneral());
    for (PlayerBase* base : c.players()) {
      const Player* other = c.asPlayer(base);
      if (other && other != &p && other->general() == p.general() &&
          other->deputyGeneral() == p.deputyGeneral()) {
        text += fmt::format("[{}]", p.seat());
        break;
      }
    }
  }
  // Between packets (a caller of its own) the local user's player is Self.
  const PlayerBase* self = Self() ? Self() : ClientSelf();
  if (&p == dynamic_cast<const Player*>(self)) text += engine.translate("playerstr_self");
  return text;
}

std::string playerTextOf(const Client& c, const Value& id, std::string_view color) {
  const Player* p = id.isInt() ? c.playerById(id.asInt()) : nullptr;
  return p ? coloured(color, playerText(c, *p)) : std::string();
}

// The cards of the message: the known ones by their log texts, then the
// unknown ones as one "unknown_card" item with their count above one.
std::string cardText(const Value& cards, const Value* visible) {
  const Engine& engine = rulesetEngine();
  std::vector<std::string> items;
  int unknown = 0;
  for (const Value& e : cards.isList() ? cards.asList() : ValueList{}) {
    const Card* object = e.isObject() ? dynamic_cast<const Card*>(e.asObject()) : nullptr;
    std::optional<int> id;
    if (object)
      id = object->getEffectiveId();
    else if (e.isInt())
      id = static_cast<int>(e.asInt());
    else
      id = -1;
    bool known = visible ? id && visible->get(CardIdText(*id).view()).truthy() : id != -1;
    const Card* shown = object;
    if (known && !object) shown = engine.getCardById(*id, /*ignoreFilter=*/true);
    if (!shown) known = false;
    if (known) {
      items.push_back(shown->toLogString());
    } else {
      ++unknown;
    }
  }
  if (items.empty()) return engine.translate("unknown_card");
  if (unknown == 0)
    return items.size() == 1 ? std::move(items.front()) : fmt::format("{}", fmt::join(items, ", "));
  const std::string unknownText = engine.translate("unknown_card");
  if (unknown > 0)
    items.push_back(unknown > 1 ? fmt::format("{}x{}", unknownText, unknown) : unknownText);
  return fmt::format("{}", fmt::join(items, ", "));
}

// An argument's text: objects by their own UI text, anything else coloured.
std::string argumentText(const Value& v, std::string_view color) {
  const EngineBase& engine = Qd();
  if (v.isObject()) {
    const Object* o = v.asObject();
    if (const auto* card = dynamic_cast<const Card*>(o)) return card->toLogString();
    if (const auto* player = dynamic_cast<const Player*>(o)) return player->toLogString();
    if (const auto* skill = dynamic_cast<const Skill*>(o)) return engine.translate(skill->name);
    if (const auto* general = dynamic_cast<const General*>(o))
      return engine.translate(general->name);
    return {};
  }
  std::string text;
  if (v.isText())
    text = engine.translate(v.asText());
  else if (v.isList() || v.isMap())
    text = toJson(v);
  else if (v.isInt())
    text = std::to_string(v.asInt());
  else if (v.isNumber())
    text = fmt::format("{}", v.asNumber());
  else if (v.isBool())
    text = v.asBool() ? "true" : "false";
  return coloured(color, text);
}

}  // namespace

std::string Client::parseMsg(const Value& message, bool nocolor) const {
  return parseMsg(message, nocolor, nullptr);
}

std::string Client::parseMsg(const Value& message, bool nocolor, const Value* visible) const {
  if (!message.isMap()) return {};
  const auto colour = [nocolor](std::string_view c) { return nocolor ? "white" : c; };
  std::string text = Qd().translate(message.get("type").textOr(""));
  if (text.find("%from") != std::string::npos)
    replaceLiteral(text, "%from", playerTextOf(*this, message.get("from"), colour(kFromColor)));
  if (text.find("%to") != std::string::npos) {
    std::vector<std::string> names;
    const Value& to = message.get("to");
    for (const Value& id : to.isList() ? to.asList() : ValueList{}) {
      std::string name = playerTextOf(*this, id, colour(kToColor));
      if (!name.empty()) names.push_back(std::move(name));
    }
    replaceLiteral(text, "%to", fmt::format("{}", fmt::join(names, ", ")));
  }
  if (text.find("%card") != std::string::npos)
    replaceLiteral(text, "%card", cardText(message.get("card"), visible));
  for (std::string_view mark : kNumberedArgs) {
    const Value& arg = message.get(mark.substr(1));
    if (arg.isNil()) break;
    if (text.find(mark) != std::string::npos)
      replaceLiteral(text, mark, argumentText(arg, colour(kArgColor)));
  }
  if (text.find("%arg") != std::string::npos)
    replacePlainArg(text, argumentText(message.get("arg"), colour(kArgColor)));
  return text;
}

void Client::appendLog(const Value& message) { appendLog(message, nullptr); }

void Client::appendLog(const Value& message, const Value* visible) {
  const std::string text = parseMsg(message, /*nocolor=*/false, visible);
  notifyUI("GameLog", text);
  if (message.get("toast").truthy()) notifyUI("ShowToast", text);
  if (message.get("type").textOr("").starts_with("#InvokeSkill"))
    notifyUI("Ovra.SkillInvoked", text);
  runHooks(&ClientHooks::appendLog, message);
}

}  // namespace qd
