// The room's requests that ask a player to use a named skill, to discard, to
// pick own cards (of one player, or of several at once), players or both,
// and to pick cards with a choice button.
// Every reply, a human's or a computer player's, is checked at poll time
// before the method acts on it: a reply to "AskForUseActiveSkill" is
// replayed through a fresh handler of the request, one to
// "AskForCardsAndChoice" is checked against the offer. A refused reply
// counts as no answer, so the method's own fallback applies.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/room_asker.h"
#include "ovra/server/use_replies.h"

namespace qd {
namespace {

constexpr std::string_view kAskActive = "AskForUseActiveSkill";
constexpr std::string_view kCardsAndChoice = "AskForCardsAndChoice";
// Longest list that intList reads: 1000 entries pass, 1001 make the whole list count as
// unreadable. Lists given as a pile value fall under the same limit.
constexpr int64_t kMaxReplyIds = 1000;

// The engine's active or view-as skill of that name, or null.
const ButtonSkill* activeOrViewAs(std::string_view name) {
  // Returns a pointer to the engine's own skill, which the caller must not delete. A skill that
  // exists but is of neither kind gives null, just like an unknown name.
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  if (it == skills.end()) return nullptr;
  if (auto* active = dynamic_cast<const ActiveSkill*>(it->second)) return active;
  return dynamic_cast<const ViewAsSkill*>(it->second);
}

// Sets the room's response reason for the request and gives the earlier one
// back when it is over, also when it ends by a throw.
class ResponseReasonScope {
 public:
  // The exchange stores the new reason and hands the old one to saved_ in one step. Scopes may
  // nest: each gives back what it found, as long as they end in reverse order. An empty reason
  // clears the room's reason for the duration.
  ResponseReasonScope(EngineRoom& room, std::optional<std::string> reason)
      : room_(room), saved_(std::exchange(room.currentResponseReason, std::move(reason))) {}
  ~ResponseReasonScope() { room_.currentResponseReason = std::move(saved_); }
  // Not copyable, since a second copy would put the old reason back twice, possibly over a newer
  // one.
  ResponseReasonScope(const ResponseReasonScope&) = delete;
  ResponseReasonScope& operator=(const ResponseReasonScope&) = delete;

 private:
  EngineRoom& room_;
  std::optional<std::string> saved_;
};

// Gives a skill's widget value back when a cost or use hook throws; a use
// that goes through keeps the answered value. The state is looked up again
// at the end: a replay inside a hook puts the room's states back whole, so
// no reference into them outlives a hook.
class WidgetValueScope {
 public:
  // Reading through the index creates the skill's state if there was none, so there is always a
  // value to give back. saved_ is built from skill_, so skill_ must stay declared before it.
  WidgetValueScope(AbstractRoom& room, std::string skill)
      : room_(room),
        skill_(std::move(skill)),
        saved_(room.skill_request_states[skill_].interaction_data) {}
  ~WidgetValueScope() {
    if (!kept_) room_.skill_request_states[skill_].interaction_data = std::move(saved_);
  }
  WidgetValueScope(const WidgetValueScope&) = delete;
  WidgetValueScope& operator=(const WidgetValueScope&) = delete;
  void set(Value value) { room_.skill_request_states[skill_].interaction_data = std::move(value); }
  // To be called once all hooks have returned; without it the destructor restores the old value
  // even on a normal exit.
  void keep() { kept_ = true; }

 private:
  AbstractRoom& room_;
  std::string skill_;
  Value saved_;
  bool kept_ = false;
};

Value idValues(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}
Value playerIds(std::span<Player* const> players) {
  Value out = Value::list();
  for (const Player* p : players) out.asList().push_back(Value(p->id()));
  return out;
}
Value textValues(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

// The integers of a list; none when it is no list or holds anything else.
std::optional<std::vector<int64_t>> intList(const Value& v) {
  // One bad entry refuses the whole list, so a caller never works with part of a reply. An empty
  // list is valid and differs from none.
  if (!v.isList() || static_cast<int64_t>(v.asList().size()) > kMaxReplyIds) return std::nullopt;
  std::vector<int64_t> out;
  out.reserve(v.asList().size());
  for (const Value& e : v.asList()) {
    if (!e.isInt()) return std::nullopt;
    out.push_back(e.asInt());
  }
  return out;
}

bool contains(std::span<const std::string> list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The cards of a pile value: the player's pile of that name, or those ids.
std::vector<int> pileCards(const Player& player, const Value& pile) {
  // Text is taken as a pile name, a list as the ids themselves. Anything else, nil included, gives
  // no cards, so callers can pass an unset pile without testing it.
  if (pile.isText()) return player.getPile(pile.asText());
  std::vector<int> out;
  if (auto ids = intList(pile))
    for (int64_t id : *ids) out.push_back(static_cast<int>(id));
  return out;
}

// The choice filter of the named skill's skeleton, or null.
const ChoiceFilter* choiceFilterOf(std::string_view skillName) {
  // Each step down to the filter may fail: no name, unknown skill, another kind of skeleton, no
  // map, no filter object. All of them end in null, which the reply check reads as no further
  // limit on the choice.
  if (skillName.empty()) return nullptr;
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(skillName);
  if (it == skills.end()) return nullptr;
  auto* skeleton = dynamic_cast<const EffectSkeleton*>(it->second->getSkeleton());
  if (!skeleton || !skeleton->extra.isMap()) return nullptr;
  const Value& filter = skeleton->extra.get("choiceFilter");
  return filter.isObject() ? dynamic_cast<const ChoiceFilter*>(filter.asObject()) : nullptr;
}

bool cardMatches(int id, std::string_view pattern) {
  // An id the engine doesn't know matches no pattern, so such ids drop out of the candidates.
  const Card* card = rulesetEngine().getCardById(id);
  return card && card->matchPattern(pattern);
}

// The check of a reply to "AskForUseActiveSkill": it uses the asked skill
// and passes the replay through a fresh handler of the request; the use it
// decoded is kept in `checked`.
Request::Validator activeReplyCheck(UseReplies& checked, AbstractRoom& room, Player& player,
                                    Value payload, std::string skillName) {
  // The lambda owns its copies of the payload and the name but holds room and player by reference,
  // so both must outlive the request. `checked` must as well, since it keeps the accepted use for
  // the caller to fetch afterwards.
  return checked.validator(
      player.id(),
      [&room, &player, payload = std::move(payload),
       name = std::move(skillName)](const UseReply& use) -> std::optional<std::string> {
        // Tested before the replay: the handler is built for the asked skill, so a use of another
        // one has no business there.
        if (use.skill != name) return "the reply uses another skill";
        return replayUseRefusal(room, player, kAskActive, payload, use);
      });
}

}  // namespace

// ---- a named skill ----

std::optional<ActiveSkillAnswer> RoomAsker::askToUseActiveSkill(Player& player,
                                                                AskToUseActiveSkillParams& params) {
  // Changes the caller's params, so that the lookups below and the cost hook can count on a map.
  if (!params.extra_data.isMap()) params.extra_data = Value::map();
  const ButtonSkill* skill = activeOrViewAs(params.skill_name);
  if (!skill) {
    // An unknown or unsuitable skill is logged and ends as no answer; it does not throw.
    hostServices().qWarning("Attempt ask for use non-active skill: " + params.skill_name);
    return std::nullopt;
  }
  ServerPlayerBase* seat = record_.toSeat(&player);
  if (!seat) return std::nullopt;
  // The reason is the skill on whose behalf the question is asked, not the helper skill that runs
  // the dialog. askToDiscard, for instance, asks with "discard_skill" and passes its own skill
  // name here.
  const Value& reasonValue = params.extra_data.get("skillName");
  std::optional<std::string> reason =
      reasonValue.isText() ? std::optional(reasonValue.asText()) : std::nullopt;

  const Value payload =
      Value::list({params.skill_name, params.prompt, params.cancelable, params.extra_data});
  // The reason stays set through the cost and use hooks, whose rules may
  // test it, and is given back however they end.
  ResponseReasonScope reasonScope(cards_, reason);
  Value result;
  // Declared outside the block below, because the accepted use is fetched from it when the request
  // is already gone.
  UseReplies checked;
  {
    // The inner block ends the request before the cost and use hooks run, so a question asked by a
    // hook doesn't overlap with this one.
    Request request(*seat, std::string(kAskActive));
    request.focus_text = reason.value_or(params.skill_name);
    request.setData(*seat, payload);
    request.setValidator(*seat,
                         activeReplyCheck(checked, cards_, player, payload, params.skill_name));
    result = request.getResult(*seat);
  }
  // Both are needed: a map result says that an answer came, and `checked` holds its decoded form.
  // Otherwise nothing has been paid or used yet and the caller chooses the fallback.
  const UseReply* reply = result.isMap() ? checked.accepted(player.id()) : nullptr;
  if (!reply) return std::nullopt;

  // The reply passed the replay, so its lists are the handler's own.
  SkillUseData spec{.from = &player};
  for (int64_t id : reply->subcards) spec.cards.push_back(static_cast<int>(id));
  const std::vector<int64_t>& targetIds = reply->targets;
  // Ids that name no player are left out of the targets, though the indicator line below still
  // gets the full id list.
  for (int64_t id : targetIds)
    if (Player* p = actions_.queries().getPlayerById(id)) spec.tos.push_back(p);
  if (!params.no_indicate) actions_.media().doIndicate(player.id(), targetIds);

  // Only a skill with a widget keeps a widget value.
  std::optional<WidgetValueScope> widgetScope;
  if (skill->interaction) {
    spec.interaction_data = reply->interaction;
    // The scope is made before the new value is set, since its constructor saves the old one.
    widgetScope.emplace(cards_, params.skill_name);
    widgetScope->set(spec.interaction_data);
  }
  // The cost step runs even with skip set; skip leaves out only onUse.
  SkillUseData use = skill->handleCostData(player, spec, params.extra_data);
  if (!params.skip) skill->onUse(actions_, use);
  // Reached only if no hook threw. From here the answered widget value stays in the skill's state.
  if (widgetScope) widgetScope->keep();
  // Built from `use`, not from the reply, so what the cost step made of the cards and targets is
  // what the caller gets.
  return ActiveSkillAnswer{
      .cards = use.cards, .targets = use.tos, .interaction = use.interaction_data};
}

// ---- discarding and picking cards and players ----

std::vector<int> RoomAsker::askToDiscard(Player& player, AskToDiscardParams& params) {
  // The defaults carry the upper limit first: max_num 3 and min_num 1 give "#AskForDiscard:::3:1".
  if (params.prompt.empty())
    params.prompt = fmt::format("#AskForDiscard:::{}:{}", params.max_num, params.min_num);
  std::vector<int> discardable;
  // Only for the discard phase are cards that don't count towards the hand limit left out.
  const bool phaseDiscard = params.skill_name == "phase_discard";
  for (int id : params.include_equip
                    ? player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip})
                    : player.getCardIds(PlayerCardArea::Hand)) {
    const Card* card = rulesetEngine().getCardById(id);
    // This filter decides when to skip the request and what the random fallback may take. The
    // request itself doesn't get the list; its handler works from the values in extra_data.
    if (!card || player.prohibitDiscard(*card)) continue;
    if (phaseDiscard && player.isExcludedFromMaxCards(*card)) continue;
    if (!params.pattern.empty() && !card->matchPattern(params.pattern)) continue;
    discardable.push_back(id);
  }

  std::vector<int> chosen;
  // There is nothing to choose when a forced discard needs all there is. With min_num 2 and one or
  // two discardable cards they are taken without asking; with three the player is asked. An empty
  // list also ends here and gives an empty result.
  if (!params.cancelable && params.min_num >= static_cast<int>(discardable.size())) {
    chosen = discardable;
  } else {
    AskToUseActiveSkillParams ask{
        .skill_name = "discard_skill",
        .prompt = params.prompt,
        .cancelable = params.cancelable,
        .no_indicate = params.no_indicate,
        .extra_data = Value::map({{"num", params.max_num},
                                  {"min_num", params.min_num},
                                  {"include_equip", params.include_equip},
                                  {"skillName", params.skill_name},
                                  {"cardTipName", params.card_tip_name},
                                  {"pattern", params.pattern}}),
    };
    // No answer to a forced request costs min_num random cards; the branch above made sure that
    // more than that are there. If the request can be declined, chosen stays empty.
    if (auto answer = askToUseActiveSkill(player, ask))
      chosen = std::move(answer->cards);
    else if (!params.cancelable)
      chosen = record_.tableRandomPick(discardable, params.min_num);
  }
  // With skip the cards are only picked and the caller has to discard them. In both cases the
  // returned ids are the chosen ones.
  if (!params.skip && !chosen.empty())
    actions_.throwCard(chosen, &player, {.skillName = params.skill_name, .thrower = &player});
  return chosen;
}

std::vector<int> RoomAsker::askToCards(Player& player, AskToCardsParams& params) {
  // An upper limit below one returns before the player is bothered, even if the request is not
  // cancelable.
  if (params.max_num < 1) return {};
  // The pattern must have a value from here on, since it is dereferenced below. The default keeps
  // to the hand unless equipment is allowed.
  if (!params.pattern) params.pattern = params.include_equip ? "." : ".|.|.|hand";
  if (params.prompt.empty())
    params.prompt = fmt::format("#AskForCard:::{}:{}", params.max_num, params.min_num);

  // Own cards and expand pile go through the same pattern. The list serves only the limits and the
  // fallback and is not sent.
  std::vector<int> candidates;
  auto keep = [&](std::span<const int> ids) {
    for (int id : ids)
      if (cardMatches(id, *params.pattern)) candidates.push_back(id);
  };
  keep(params.include_equip ? player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip})
                            : player.getCardIds(PlayerCardArea::Hand));
  keep(pileCards(player, params.expand_pile));

  int minNum = params.min_num;
  // A forced request must stay answerable, so the lower limit sinks to what is there: min_num 3
  // with two candidates asks for two. Without candidates it returns at once. A request that can be
  // declined keeps its limit, as the player can refuse.
  if (!params.cancelable) {
    if (candidates.empty()) return {};
    minNum = std::min(minNum, static_cast<int>(candidates.size()));
  }
  AskToUseActiveSkillParams ask{
      .skill_name = "choose_cards_skill",
      .prompt = params.prompt,
      .cancelable = params.cancelable,
      .no_indicate = params.no_indicate,
      .extra_data = Value::map({{"num", params.max_num},
                                {"min_num", minNum},
                                {"include_equip", params.include_equip},
                                {"skillName", params.skill_name},
                                {"pattern", *params.pattern},
                                {"expand_pile", params.expand_pile},
                                {"visible_pile", params.visible_pile},
                                {"cardTipName", params.card_tip_name}}),
  };
  // Unlike askToDiscard, this asks even when the forced number equals the candidates, and it moves
  // no cards: the caller gets the ids and acts on them.
  if (auto answer = askToUseActiveSkill(player, ask)) return std::move(answer->cards);
  if (params.cancelable) return {};
  return record_.tableRandomPick(candidates, minNum);
}

std::vector<Player*> RoomAsker::askToChoosePlayers(Player& player,
                                                   AskToChoosePlayersParams& params) {
  // Tested before the early return, so limits of 1 to 0 throw while 0 to 0 quietly gives no
  // players.
  if (params.min_num > params.max_num)
    throw Error("limits error: The lower limit should be less than the upper limit");
  if (params.max_num < 1) return {};
  if (!params.extra_data.isMap()) params.extra_data = Value::map();
  const Value targetIds = playerIds(params.targets);
  // Too few targets for a forced choice means that all are taken without a request. The test is
  // strict: one target with min_num 2 returns that one, but two targets with min_num 2 still lead
  // to a question.
  if (!params.cancelable && static_cast<int>(params.targets.size()) < params.min_num) {
    // No request runs on this path, so the indicator that askToUseActiveSkill would show is given
    // here.
    if (!params.no_indicate) {
      std::vector<int64_t> ids;
      for (const Player* p : params.targets) ids.push_back(p->id());
      actions_.media().doIndicate(player.id(), ids);
    }
    return params.targets;
  }
  AskToUseActiveSkillParams ask{
      .skill_name = "choose_players_skill",
      .prompt = params.prompt,
      .cancelable = params.cancelable,
      .no_indicate = params.no_indicate,
      .extra_data = Value::map({{"targets", targetIds},
                                {"num", params.max_num},
                                {"min_num", params.min_num},
                                {"pattern", ""},
                                {"skillName", params.skill_name},
                                {"targetTipName", params.target_tip_name},
                                {"extra_data", params.extra_data}}),
  };
  if (auto answer = askToUseActiveSkill(player, ask)) return std::move(answer->targets);
  if (params.cancelable) return {};
  // Here there are at least min_num targets, as the smaller case has returned above.
  return record_.tableRandomPick(params.targets, params.min_num);
}

CardsAndPlayersAnswer RoomAsker::askToChooseCardsAndPlayers(
    Player& player, AskToChooseCardsAndPlayersParams& params) {
  if (!params.extra_data.isMap()) params.extra_data = Value::map();
  // A pile may be given directly or inside extra_data; the direct value wins. Both are settled
  // here, before the candidates are counted and the payload is built.
  if (params.expand_pile.isNil()) params.expand_pile = params.extra_data.get("expand_pile");
  if (params.visible_pile.isNil()) params.visible_pile = params.extra_data.get("visible_pile");

  std::vector<int> candidates;
  auto keep = [&](std::span<const int> ids) {
    for (int id : ids)
      if (cardMatches(id, params.pattern) && (!params.will_throw || !player.prohibitDiscard(id)))
        candidates.push_back(id);
  };
  keep(player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip}));
  keep(pileCards(player, params.expand_pile));

  int minCards = params.min_card_num;
  // Only the card limit is lowered to fit. A forced request without a single candidate card
  // returns an empty answer, even if there are targets to choose.
  if (!params.cancelable) {
    if (candidates.empty()) return {};
    minCards = std::min(minCards, static_cast<int>(candidates.size()));
  }
  AskToUseActiveSkillParams ask{
      .skill_name = "ex__choose_skill",
      .prompt = params.prompt,
      .cancelable = params.cancelable,
      .no_indicate = params.no_indicate,
      .extra_data = Value::map({{"targets", playerIds(params.targets)},
                                {"max_t_num", params.max_num},
                                {"min_t_num", params.min_num},
                                {"max_c_num", params.max_card_num},
                                {"min_c_num", minCards},
                                {"equal", params.equal},
                                {"pattern", params.pattern},
                                {"skillName", params.skill_name},
                                {"cardTipName", params.card_tip_name},
                                {"targetTipName", params.target_tip_name},
                                {"extra_data", params.extra_data},
                                {"expand_pile", params.expand_pile},
                                {"visible_pile", params.visible_pile},
                                {"will_throw", params.will_throw}}),
  };
  // answered is set to true on this path alone, so a caller can tell a real choice from the random
  // fallback, which also returns players and cards.
  if (auto answer = askToUseActiveSkill(player, ask))
    return {
        .players = std::move(answer->targets), .cards = std::move(answer->cards), .answered = true};
  if (params.cancelable) return {};
  CardsAndPlayersAnswer out;
  out.players = record_.tableRandomPick(params.targets, params.min_num);
  out.cards = record_.tableRandomPick(candidates, minCards);
  return out;
}

// ---- own cards of several players at once ----

PlayerMap<std::vector<int>> RoomAsker::askToJointCards(Player&,
                                                       const AskToJointCardsParams& params) {
  // A local text is made because params is const here; the other methods write the default prompt
  // back into params.
  const std::string prompt =
      params.prompt.empty() ? fmt::format("#AskForCard:::{}:{}", params.max_num, params.min_num)
                            : params.prompt;
  // Each player's answer without a request: none when the request may be
  // declined, else min_num of his candidates at random; he is asked only
  // when he has more candidates than that.
  PlayerMap<std::vector<int>> out;
  std::vector<Player*> asked;
  for (Player* p : params.players) {
    // The entry is made for every player, so each one of params.players is in the returned map,
    // with an empty list if he picked nothing.
    std::vector<int>& result = out[p];
    if (params.cancelable) {
      asked.push_back(p);
      continue;
    }
    // Checked against itself while it grows, so a card found both among his own cards and in the
    // pile counts once. Otherwise the random pick could take it twice and the size test below
    // would be wrong.
    std::vector<int> candidates;
    auto keep = [&](std::span<const int> ids) {
      for (int id : ids)
        if (std::find(candidates.begin(), candidates.end(), id) == candidates.end() &&
            cardMatches(id, params.pattern) && (!params.will_throw || !p->prohibitDiscard(id)))
          candidates.push_back(id);
    };
    keep(params.include_equip ? p->getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip})
                              : p->getCardIds(PlayerCardArea::Hand));
    keep(pileCards(*p, params.expand_pile));
    // The pick is made before asking and later serves as the default reply. With min_num 2, a
    // player with five candidates gets two random ones and is asked; one with exactly two keeps
    // both unasked.
    result = record_.tableRandomPick(candidates, params.min_num);
    if (static_cast<int>(candidates.size()) > params.min_num) asked.push_back(p);
  }
  std::vector<ServerPlayerBase*> seats;
  for (Player* p : asked)
    if (ServerPlayerBase* s = record_.toSeat(p)) seats.push_back(s);
  // Players without a seat can't be asked and keep the result worked out above.
  if (seats.empty()) return out;

  // will_throw chooses the handler that checks the reply; the cards are not thrown here, only
  // returned.
  const std::string skill = params.will_throw ? "discard_skill" : "choose_cards_skill";
  // One payload serves all. min_num needs no lowering: in a forced request, whoever is asked has
  // more candidates than that.
  const Value payload = Value::list({skill, prompt, params.cancelable,
                                     Value::map({{"num", params.max_num},
                                                 {"min_num", params.min_num},
                                                 {"include_equip", params.include_equip},
                                                 {"skillName", params.skill_name},
                                                 {"pattern", params.pattern},
                                                 {"expand_pile", params.expand_pile},
                                                 {"visible_pile", params.visible_pile}})});
  // Shared by all seats and read by player id after the replies. It is declared before the
  // request, whose validators use it, and so also outlives it.
  UseReplies checked;
  Request request(seats, std::string(kAskActive));
  request.focus_text = params.skill_name;
  // The focus covers all given players, including those whose cards were settled without a
  // question.
  std::vector<ServerPlayerBase*> everybody;
  for (Player* p : params.players)
    if (ServerPlayerBase* s = record_.toSeat(p)) everybody.push_back(s);
  request.focus_players = std::move(everybody);
  for (Player* p : asked) {
    ServerPlayerBase* seat = record_.toSeat(p);
    if (!seat) continue;
    request.setData(*seat, payload);
    // The default is a plain list of ids while a real reply is a map, which is how the loop below
    // tells them apart.
    request.setDefaultReply(*seat, idValues(*out.find(p)));
    request.setValidator(*seat, activeReplyCheck(checked, cards_, *p, payload, skill));
  }
  for (Player* p : asked) {
    ServerPlayerBase* seat = record_.toSeat(p);
    if (!seat) continue;
    const Value result = request.getResult(*seat);
    // An answer (its card's sub-cards, which passed the replay), the
    // default reply's ids, or nothing for the empty text.
    std::vector<int>& chosen = out[p];
    // The precomputed pick is dropped first, since it comes back through the default reply if it
    // is still wanted. Left in, it would mix with the answered cards.
    chosen.clear();
    if (result.isMap()) {
      if (const UseReply* reply = checked.accepted(p->id()))
        for (int64_t id : reply->subcards) chosen.push_back(static_cast<int>(id));
      continue;
    }
    for (int64_t id : intList(result).value_or(std::vector<int64_t>{}))
      chosen.push_back(static_cast<int>(id));
  }
  return out;
}

// ---- cards with a choice ----

CardsAndChoiceAnswer RoomAsker::askToChooseCardsAndChoice(Player& player,
                                                          AskToChooseCardsAndChoiceParams& params) {
  // At least one choice is guaranteed before front() is read below.
  if (params.choices.empty()) params.choices = {"OK"};
  std::string defaultChoice =
      params.default_choice.empty() ? params.choices.front() : params.default_choice;
  // The default must be among the offered choices, as the reply check tests against that list. A
  // missing one goes to the front: choices A and B with default C become C, A, B.
  if (!contains(params.choices, defaultChoice))
    params.choices.insert(params.choices.begin(), defaultChoice);
  if (params.min_num > params.max_num)
    throw Error("limits error: The lower limit should be less than the upper limit");
  // Too few cards are accepted only if a cancel choice exists, since that one can be taken without
  // any card.
  if (static_cast<int>(params.cards.size()) < params.min_num && params.cancel_choices.empty())
    throw Error("limits Error: No enough cards");
  if (params.choices.empty() && params.cancel_choices.empty())
    throw Error("should have choice to choose");

  // Cards that are shown but can't be picked: with all_cards 1, 2, 3 and cards 1, 3 this is 2.
  // Without all_cards it stays empty.
  std::vector<int> disabled;
  if (params.all_cards)
    for (int id : *params.all_cards)
      if (std::find(params.cards.begin(), params.cards.end(), id) == params.cards.end())
        disabled.push_back(id);
  const Value payload = Value::map({
      {"cards", idValues(params.all_cards ? *params.all_cards : params.cards)},
      {"choices", textValues(params.choices)},
      {"prompt", params.prompt},
      {"cancel_choices", textValues(params.cancel_choices)},
      {"min", params.min_num},
      {"max", params.max_num},
      {"filter_skel", params.filter_skel_name},
      {"disabled", idValues(disabled)},
      {"extra_data", params.extra_data.isNil() ? Value::map() : params.extra_data},
  });

  ServerPlayerBase* seat = record_.toSeat(&player);
  // Without a seat the answer is empty: no random cards and no default choice.
  if (!seat) return {};
  Request request(*seat, std::string(kCardsAndChoice));
  request.focus_text = params.skill_name;
  request.setData(*seat, payload);
  // The check sees the offer as it was sent, whatever the caller changes.
  request.setValidator(
      *seat,
      [offer = params, defaultChoice,
       extra = payload.get("extra_data")](const Value& reply) -> std::optional<std::string> {
        if (!reply.isMap()) return "the reply is not a map";
        const std::optional<std::vector<int64_t>> ids = intList(reply.get("cards"));
        if (!ids) return "cards is not a list of card ids";
        // Repeats must be refused one by one, or naming one card twice would meet a lower limit of
        // two.
        std::vector<int64_t> seen;
        for (int64_t id : *ids) {
          if (std::find(offer.cards.begin(), offer.cards.end(), id) == offer.cards.end())
            return fmt::format("card {} is not offered", id);
          if (std::find(seen.begin(), seen.end(), id) != seen.end())
            return fmt::format("card {} is chosen twice", id);
          seen.push_back(id);
        }
        const auto count = static_cast<int64_t>(ids->size());
        const Value& choice = reply.get("choice");
        if (!choice.isText()) return "choice is not a text";
        // A cancel choice counts as such only with no card picked. It then skips the number,
        // choice and filter tests. The same text sent with cards must be an ordinary offered
        // choice.
        const bool cancelChoice = ids->empty() && contains(offer.cancel_choices, choice.asText());
        if (!cancelChoice && (count < offer.min_num || count > offer.max_num))
          return fmt::format("{} cards chosen, not {} to {}", count, offer.min_num, offer.max_num);
        if (!cancelChoice && !contains(offer.choices, choice.asText()))
          return fmt::format("choice {} is not offered", choice.asText());
        // The default choice is always enabled.
        if (cancelChoice || choice.asText() == defaultChoice) return std::nullopt;
        if (const ChoiceFilter* filter = choiceFilterOf(offer.filter_skel_name)) {
          // Narrowing to int loses nothing, as every id was found in the offer's int list above.
          std::vector<int> cards(ids->begin(), ids->end());
          if (!filter->enabled(cards, choice.asText(), extra))
            return fmt::format("choice {} is not enabled", choice.asText());
        }
        return std::nullopt;
      });
  const Value result = request.getResult(*seat);
  // A map has passed the check, so choice is text and the cards are distinct and on offer.
  if (result.isMap()) {
    CardsAndChoiceAnswer out{.choice = result.get("choice").asText()};
    for (int64_t id : intList(result.get("cards")).value_or(std::vector<int64_t>{}))
      out.cards.push_back(static_cast<int>(id));
    return out;
  }
  // No valid reply: the lower limit of random cards together with the default choice.
  return {.cards = record_.tableRandomPick(params.cards, params.min_num), .choice = defaultChoice};
}

// Shows cards with buttons through the same request. Both limits are 0, so a reply that picks a
// card is refused and only the button counts. Without an answer the first choice is returned, or
// "OK" if none were given.
std::string RoomAsker::askToViewCardsAndChoice(Player& player, const ViewCardsParams& params) {
  AskToChooseCardsAndChoiceParams ask{
      .skill_name = params.skill_name,
      .prompt = params.prompt.empty() ? "$ViewCards" : params.prompt,
      .cards = params.cards,
      .choices = params.choices,
      .min_num = 0,
      .max_num = 0,
  };
  return askToChooseCardsAndChoice(player, ask).choice;
}

void RoomAsker::viewCards(Player& player, const ViewCardsParams& params) {
  ViewCardsParams view = params;
  // With the choices cleared, the request falls back to a lone "OK" button, so the returned text
  // tells nothing and is dropped. The copy is needed because params is const.
  view.choices.clear();
  askToViewCardsAndChoice(player, view);
}

}  // namespace qd
