// The room's requests that ask a player for texts of a choice or option box
// (one player, or several at once in one request), for one card of another
// player's areas, and whether a skill is invoked; and the trigger
// dispatch's pick of the skill that acts first. Every reply is
// checked against the offer as the seat received it; a refused reply counts
// as no answer, so the method's own fallback applies.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/log_message.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

constexpr std::string_view kChoices = "AskForChoices";
constexpr std::string_view kOptions = "AskForOptions";
constexpr std::string_view kCardChosen = "AskForCardChosen";
constexpr std::string_view kSkillInvoke = "AskForSkillInvoke";
constexpr std::string_view kCancel = "Cancel";
constexpr std::string_view kMultiTrigger = "#skill_muti_trigger";

bool contains(std::span<const std::string> list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

Value textValues(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

std::vector<std::string> textsOf(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.asList()) out.push_back(v.textOr(""));
  return out;
}

// The skill a choice of the trigger pick names: itself, or the
// second-to-last ":" field of a multi-trigger label.
std::string triggerSkillOf(const std::string& choice) {
  if (!choice.starts_with(kMultiTrigger)) return choice;
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = choice.find(':', start)) != std::string::npos; start = at + 1)
    fields.push_back(choice.substr(start, at - start));
  fields.push_back(choice.substr(start));
  return fields.size() >= 2 ? fields[fields.size() - 2] : choice;
}

// Whether the trigger pick must hide what it is about: one of the skills it
// offers is a fake skill of the player, which the focus would give away.
bool hidesTriggerFocus(const Player& player, std::string_view skillName,
                       std::span<const std::string> choices) {
  if (skillName != "trigger") return false;
  return std::any_of(choices.begin(), choices.end(), [&](const std::string& c) {
    // A label may name no registered skill (a rule's own text).
    const auto& skills = rulesetEngine().skills;
    auto it = skills.find(triggerSkillOf(c));
    return it != skills.end() && player.isFakeSkill(*it->second);
  });
}

// The calling rule's mistakes: limits the wrong way round, or a text
// missing from every text shown.
void checkTexts(std::span<const std::string> texts,
                const std::optional<std::vector<std::string>>& all, int min, int max,
                std::string_view what) {
  if (min > max) throw Error("limits error: The lower limit should be less than the upper limit");
  if (all)
    for (const std::string& t : texts)
      if (!contains(*all, t))
        throw Error(fmt::format("{} {} is missing from all {}s", what, t, what));
}

// The check of a reply of texts: a list of at most max texts, at least min
// unless the request may be declined, each offered or, where accepted,
// "Cancel".
Request::Validator textsValidator(std::vector<std::string> offered, int min, int max,
                                  bool declinable, bool cancelAccepted) {
  return [offered = std::move(offered), min, max, declinable,
          cancelAccepted](const Value& reply) -> std::optional<std::string> {
    if (!reply.isList()) return "the reply is not a list";
    const auto count = static_cast<int64_t>(reply.asList().size());
    if (count > max || (!declinable && count < min))
      return fmt::format("{} texts chosen, not {} to {}", count, min, max);
    for (const Value& v : reply.asList()) {
      const bool offeredText = v.isText() && (contains(offered, v.asText()) ||
                                              (cancelAccepted && v.asText() == kCancel));
      if (!offeredText) return "a text is not offered";
    }
    return std::nullopt;
  };
}

// The head shared by the choice and option payloads: texts, all texts,
// [min, max], cancelable, skill name, prompt.
Value boxPayload(std::span<const std::string> texts, std::span<const std::string> all, int min,
                 int max, bool cancelable, const std::string& skillName,
                 const std::string& prompt) {
  return Value::list(
      {textValues(texts), textValues(all), Value::list({min, max}), cancelable, skillName, prompt});
}

// One player's request for texts of a choice or option box.
struct TextsOffer {
  std::string_view command;
  const std::vector<std::string>& texts;
  int min = 1;
  int max = 1;
  bool declinable = true;
  bool cancelAccepted = false;
  std::string_view skillName;
  // The trigger pick's hidden focus: no focus text, and with focusAlive the
  // focus on every alive player.
  bool hidden = false;
  bool focusAlive = false;
};

// Asks the offer; an invalid reply or none gives the empty list when the
// request may be declined, else min(min, number of texts) texts at random.
std::vector<std::string> askTexts(ServerRoomBase& room, const AbstractRoom& cards, Player& player,
                                  const TextsOffer& offer, Value payload) {
  ServerPlayerBase* seat = room.toSeat(&player);
  if (!seat) return {};
  Request request(*seat, std::string(offer.command));
  request.focus_text = offer.hidden ? std::string() : std::string(offer.skillName);
  if (offer.hidden && offer.focusAlive) {
    std::vector<ServerPlayerBase*> alive;
    for (ServerPlayerBase* s : room.serverPlayers())
      if (const Player* p = cards.asPlayer(s); p && p->isAlive()) alive.push_back(s);
    request.focus_players = std::move(alive);
  }
  request.setData(*seat, std::move(payload));
  request.setValidator(*seat, textsValidator(offer.texts, offer.min, offer.max, offer.declinable,
                                             offer.cancelAccepted));
  const Value result = request.getResult(*seat);
  if (result.isList()) return textsOf(result);
  if (offer.declinable) return {};
  return room.tableRandomPick(offer.texts,
                              std::min(offer.min, static_cast<int>(offer.texts.size())));
}

// The candidates of a choose-card offer: the target's cards of the flagged
// areas (hand, equipment, judge area in that order) or the ids of the
// record's piles in order.
std::vector<int> chooseCardCandidates(const AskToChooseCardParams& params) {
  std::vector<int> out;
  if (params.flag.isText()) {
    if (!params.target) return out;
    const std::string& flag = params.flag.asText();
    const std::pair<char, PlayerCardArea> areas[] = {
        {'h', PlayerCardArea::Hand}, {'e', PlayerCardArea::Equip}, {'j', PlayerCardArea::Judge}};
    for (const auto& [letter, area] : areas)
      if (flag.find(letter) != std::string::npos)
        for (int id : params.target->getCardIds(area)) out.push_back(id);
    return out;
  }
  const Value& piles = params.flag.get("card_data");
  if (!piles.isList()) return out;
  for (const Value& pile : piles.asList()) {
    if (!pile.isList() || pile.asList().size() < 2 || !pile.asList()[1].isList()) continue;
    for (const Value& id : pile.asList()[1].asList())
      if (id.isInt()) out.push_back(static_cast<int>(id.asInt()));
  }
  return out;
}

}  // namespace

// ---- choices ----

std::vector<std::string> RoomAsker::askToChoices(Player& player, AskToChoicesParams& params) {
  if (!params.cancelable) params.cancelable = true;
  const bool cancelable = *params.cancelable;
  if (static_cast<int>(params.choices.size()) <= params.min_num && !params.all_choices &&
      !cancelable)
    return params.choices;
  checkTexts(params.choices, params.all_choices, params.min_num, params.max_num, "choice");
  if (!params.all_choices) params.all_choices = params.choices;

  Value payload = boxPayload(params.choices, *params.all_choices, params.min_num, params.max_num,
                             cancelable, params.skill_name, params.prompt);
  payload.asList().push_back(Value(params.detailed));
  payload.asList().push_back(Value(params.single));
  // A hidden focus goes to everybody alive, so nobody learns which skill
  // the player only pretends to hold.
  return askTexts(record_, cards_, player,
                  {.command = kChoices,
                   .texts = params.choices,
                   .min = params.min_num,
                   .max = params.max_num,
                   .declinable = cancelable,
                   .skillName = params.skill_name,
                   .hidden = hidesTriggerFocus(player, params.skill_name, params.choices),
                   .focusAlive = true},
                  std::move(payload));
}

std::string RoomAsker::askToChoice(Player& player, const AskToChoiceParams& params) {
  AskToChoicesParams ask;
  static_cast<AskToChoiceParams&>(ask) = params;
  if (params.cancelable.value_or(false)) {
    if (!contains(ask.choices, kCancel)) ask.choices.emplace_back(kCancel);
    if (ask.all_choices && !contains(*ask.all_choices, kCancel))
      ask.all_choices->emplace_back(kCancel);
  }
  if (ask.choices.size() == 1 && !ask.all_choices) return ask.choices.front();
  if (ask.choices.empty()) return {};
  ask.min_num = 1;
  ask.max_num = 1;
  ask.single = true;
  const std::vector<std::string> picked = askToChoices(player, ask);
  if (!picked.empty()) return picked.front();
  return contains(ask.choices, kCancel) ? std::string(kCancel) : ask.choices.front();
}

// ---- options ----

std::vector<std::string> RoomAsker::askToOptions(Player& player, AskToOptionsParams& params) {
  // An unset cancelable counts as not declinable for the forced answer,
  // before its default is written.
  if (static_cast<int>(params.options.size()) <= params.min_num && !params.all_options &&
      !params.cancelable.value_or(false))
    return params.options;
  checkTexts(params.options, params.all_options, params.min_num, params.max_num, "option");
  if (!params.all_options) params.all_options = params.options;
  if (!params.cancelable) params.cancelable = true;
  const bool cancelable = *params.cancelable;

  Value payload = boxPayload(params.options, *params.all_options, params.min_num, params.max_num,
                             cancelable, params.skill_name, params.prompt);
  if (params.single) payload.asList().push_back(Value(*params.single));
  // The focus stays on the asked player; only its text is hidden.
  return askTexts(record_, cards_, player,
                  {.command = kOptions,
                   .texts = params.options,
                   .min = params.min_num,
                   .max = params.max_num,
                   .declinable = cancelable,
                   .cancelAccepted = cancelable,
                   .skillName = params.skill_name,
                   .hidden = hidesTriggerFocus(player, params.skill_name, params.options)},
                  std::move(payload));
}

std::string RoomAsker::askToOption(Player& player, const AskToOptionParams& params) {
  if (params.options.size() == 1 && !params.all_options) return params.options.front();
  if (params.options.empty()) return {};
  AskToOptionsParams ask;
  static_cast<AskToOptionParams&>(ask) = params;
  ask.min_num = 1;
  ask.max_num = 1;
  ask.single = true;
  const std::vector<std::string> picked = askToOptions(player, ask);
  if (!picked.empty()) return picked.front();
  return contains(params.options, kCancel) ? std::string(kCancel) : params.options.front();
}

// ---- one question to several players at once ----

namespace {

// A joint request's texts, one list per player: the lists given per
// player, or the one list for all.
std::vector<std::vector<std::string>> perPlayer(const JointTexts& texts, size_t players,
                                                std::string_view what) {
  if (const auto* one = std::get_if<std::vector<std::string>>(&texts))
    return std::vector<std::vector<std::string>>(players, *one);
  const auto& lists = std::get<std::vector<std::vector<std::string>>>(texts);
  if (lists.size() != players)
    throw Error(fmt::format("{} lists of {}s for {} players", lists.size(), what, players));
  return lists;
}

// Asks every player of the record for one of his texts in one request that
// waits for all of them; without a valid answer a player takes the text
// drawn for him as the request was built.
PlayerMap<std::string> askJointTexts(ServerRoomBase& room, std::string_view command,
                                     const AskToJointTextsBase& params, const JointTexts& texts,
                                     const std::optional<JointTexts>& allTexts,
                                     std::string_view what) {
  const size_t n = params.players.size();
  const std::vector<std::vector<std::string>> lists = perPlayer(texts, n, what);
  const std::vector<std::vector<std::string>> allLists =
      allTexts ? perPlayer(*allTexts, n, what) : lists;
  std::vector<ServerPlayerBase*> seats;
  for (Player* p : params.players)
    if (ServerPlayerBase* s = room.toSeat(p)) seats.push_back(s);
  PlayerMap<std::string> out;
  if (seats.empty()) return out;

  Request request(seats, std::string(command));
  request.focus_text = params.skill_name;
  for (size_t i = 0; i < n; ++i) {
    ServerPlayerBase* seat = room.toSeat(params.players[i]);
    if (!seat) continue;
    Value payload =
        boxPayload(lists[i], allLists[i], 1, 1, false, params.skill_name, params.prompt);
    // The choice box has the detailed flag before the one-click flag.
    if (command == kChoices) payload.asList().push_back(Value(false));
    payload.asList().push_back(Value(true));
    request.setData(*seat, std::move(payload));
    if (std::optional<std::string> drawn = room.tableRandomPick(lists[i]))
      request.setDefaultReply(*seat, Value::list({*drawn}));
    request.setValidator(*seat, textsValidator(lists[i], 1, 1, false, false));
  }
  for (Player* p : params.players) {
    ServerPlayerBase* seat = room.toSeat(p);
    if (!seat) continue;
    const Value result = request.getResult(*seat);
    const bool answered = result.isList() && !result.asList().empty();
    out[p] = answered ? result.asList().front().textOr("") : std::string();
  }
  if (params.send_log)
    for (const auto& [p, answer] : out)
      room.sendLog({.type = "#Choice", .from = p->id(), .arg = Value(answer), .toast = true});
  return out;
}

}  // namespace

PlayerMap<std::string> RoomAsker::askToJointChoice(Player&, const AskToJointChoiceParams& params) {
  return askJointTexts(record_, kChoices, params, params.choices, params.all_choices, "choice");
}

PlayerMap<std::string> RoomAsker::askToJointOption(Player&, const AskToJointOptionParams& params) {
  return askJointTexts(record_, kOptions, params, params.options, params.all_options, "option");
}

std::string RoomAsker::ChoiceTriggerChooser::askToChoice(PlayerBase& player,
                                                         std::span<const std::string> choices,
                                                         std::string_view skill_name,
                                                         std::string_view prompt) {
  Player* p = asker_.cards_.asPlayer(&player);
  if (!p || choices.empty()) return choices.empty() ? std::string() : choices.front();
  return asker_.askToChoice(*p, {.choices = {choices.begin(), choices.end()},
                                 .skill_name = std::string(skill_name),
                                 .prompt = std::string(prompt)});
}

// ---- one card of a player ----

int RoomAsker::askToChooseCard(Player& chooser, const AskToChooseCardParams& params) {
  std::string prompt = params.prompt;
  if (prompt.empty() && params.flag.isText() && params.target)
    prompt = fmt::format("#AskForChooseCard:{}::{}", params.target->id(), params.skill_name);
  const std::vector<int> candidates = chooseCardCandidates(params);
  const std::vector<int> hand =
      params.target ? params.target->getCardIds(PlayerCardArea::Hand) : std::vector<int>{};

  ServerPlayerBase* seat = record_.toSeat(&chooser);
  Value result;
  if (seat) {
    Value payload =
        Value::list({params.target ? Value(params.target->id()) : Value(), params.flag});
    if (!prompt.empty()) payload.asList().push_back(Value(prompt));
    Request request(*seat, std::string(kCardChosen));
    request.focus_text = std::string(kCardChosen);
    request.setData(*seat, payload);
    // -1 stands for a face-down hand card, so only when hand cards are on
    // offer.
    const bool handOffered = !hand.empty() && std::any_of(hand.begin(), hand.end(), [&](int id) {
      return std::find(candidates.begin(), candidates.end(), id) != candidates.end();
    });
    request.setValidator(
        *seat, [candidates, handOffered](const Value& reply) -> std::optional<std::string> {
          if (!reply.isInt()) return "the reply is not a card id";
          const int64_t id = reply.asInt();
          if (id == -1 && handOffered) return std::nullopt;
          if (std::find(candidates.begin(), candidates.end(), id) == candidates.end())
            return fmt::format("card {} is not offered", id);
          return std::nullopt;
        });
    result = request.getResult(*seat);
  }
  if (result.isInt() && result.asInt() == -1) return record_.tableRandomPick(hand).value_or(-1);
  if (result.isInt()) return static_cast<int>(result.asInt());
  return record_.tableRandomPick(candidates).value_or(-1);
}

// ---- skill invocation ----

bool RoomAsker::askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) {
  ServerPlayerBase* seat = record_.toSeat(&player);
  if (!seat) return false;
  Request request(*seat, std::string(kSkillInvoke));
  request.focus_text = params.skill_name;
  request.setData(*seat, Value::list({params.skill_name, params.prompt}));
  const Value result = request.getResult(*seat);
  return !(result.isNil() || (result.isText() && result.asText().empty()));
}

}  // namespace qd
