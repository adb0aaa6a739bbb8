// The room's requests that ask a player for texts of a choice box, for one
// card of another player's areas, and whether a skill is invoked; and the
// trigger dispatch's pick of the skill that acts first. Every reply is
// checked against the offer as the seat received it; a refused reply counts
// as no answer, so the method's own fallback applies.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/request.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

constexpr std::string_view kChoices = "AskForChoices";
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

std::vector<std::string> Room::askToChoices(Player& player, AskToChoicesParams& params) {
  if (!params.cancelable) params.cancelable = true;
  const bool cancelable = *params.cancelable;
  if (static_cast<int>(params.choices.size()) <= params.min_num && !params.all_choices &&
      !cancelable)
    return params.choices;
  if (params.min_num > params.max_num)
    throw Error("limits error: The lower limit should be less than the upper limit");
  if (params.all_choices)
    for (const std::string& c : params.choices)
      if (!contains(*params.all_choices, c))
        throw Error(fmt::format("choice {} is missing from all choices", c));
  if (!params.all_choices) params.all_choices = params.choices;

  ServerPlayerBase* seat = toSeat(&player);
  if (!seat) return {};
  // The trigger pick hides what it is about when one of the skills is a
  // fake one of the player: everybody alive is shown the same empty focus.
  bool hidden = false;
  if (params.skill_name == "trigger")
    hidden = std::any_of(params.choices.begin(), params.choices.end(), [&](const std::string& c) {
      // A label may name no registered skill (a rule's own text).
      const auto& skills = rulesetEngine().skills;
      auto it = skills.find(triggerSkillOf(c));
      return it != skills.end() && player.isFakeSkill(*it->second);
    });

  const Value payload = Value::list({
      textValues(params.choices),
      textValues(*params.all_choices),
      Value::list({params.min_num, params.max_num}),
      cancelable,
      params.skill_name,
      params.prompt,
      params.detailed,
      params.single,
  });
  Request request(*seat, std::string(kChoices));
  request.focus_text = hidden ? std::string() : params.skill_name;
  if (hidden) {
    std::vector<ServerPlayerBase*> alive;
    for (ServerPlayerBase* s : serverPlayers())
      if (const Player* p = asPlayer(s); p && p->isAlive()) alive.push_back(s);
    request.focus_players = std::move(alive);
  }
  request.setData(*seat, payload);
  request.setValidator(*seat,
                       [choices = params.choices, min = params.min_num, max = params.max_num,
                        cancelable](const Value& reply) -> std::optional<std::string> {
                         if (!reply.isList()) return "the reply is not a list";
                         const auto count = static_cast<int64_t>(reply.asList().size());
                         if (count > max || (!cancelable && count < min))
                           return fmt::format("{} texts chosen, not {} to {}", count, min, max);
                         for (const Value& v : reply.asList())
                           if (!v.isText() || !contains(choices, v.asText()))
                             return "a text is not offered";
                         return std::nullopt;
                       });
  const Value result = request.getResult(*seat);
  if (result.isList()) {
    std::vector<std::string> out;
    for (const Value& v : result.asList()) out.push_back(v.asText());
    return out;
  }
  if (cancelable) return {};
  return tableRandomPick(params.choices,
                         std::min(params.min_num, static_cast<int>(params.choices.size())));
}

std::string Room::askToChoice(Player& player, const AskToChoiceParams& params) {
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

TriggerChooser& Room::triggerChooser() { return triggerChooser_; }

std::string Room::ChoiceTriggerChooser::askToChoice(PlayerBase& player,
                                                    std::span<const std::string> choices,
                                                    std::string_view skill_name,
                                                    std::string_view prompt) {
  Player* p = room_.asPlayer(&player);
  if (!p || choices.empty()) return choices.empty() ? std::string() : choices.front();
  return room_.askToChoice(*p, {.choices = {choices.begin(), choices.end()},
                                .skill_name = std::string(skill_name),
                                .prompt = std::string(prompt)});
}

// ---- one card of a player ----

int Room::askToChooseCard(Player& chooser, const AskToChooseCardParams& params) {
  std::string prompt = params.prompt;
  if (prompt.empty() && params.flag.isText() && params.target)
    prompt = fmt::format("#AskForChooseCard:{}::{}", params.target->id, params.skill_name);
  const std::vector<int> candidates = chooseCardCandidates(params);
  const std::vector<int> hand =
      params.target ? params.target->getCardIds(PlayerCardArea::Hand) : std::vector<int>{};

  ServerPlayerBase* seat = toSeat(&chooser);
  Value result;
  if (seat) {
    Value payload = Value::list({params.target ? Value(params.target->id) : Value(), params.flag});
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
  if (result.isInt() && result.asInt() == -1) return tableRandomPick(hand).value_or(-1);
  if (result.isInt()) return static_cast<int>(result.asInt());
  return tableRandomPick(candidates).value_or(-1);
}

// ---- skill invocation ----

bool Room::askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) {
  ServerPlayerBase* seat = toSeat(&player);
  if (!seat) return false;
  Request request(*seat, std::string(kSkillInvoke));
  request.focus_text = params.skill_name;
  request.setData(*seat, Value::list({params.skill_name, params.prompt}));
  const Value result = request.getResult(*seat);
  return !(result.isNil() || (result.isText() && result.asText().empty()));
}

}  // namespace qd
