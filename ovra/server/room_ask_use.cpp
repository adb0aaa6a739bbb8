// The room's card requests: to use or play out a card matching a pattern,
// the nullification race, and the handling of a reply of these requests
// and of the play phase. Every reply, a human's or a computer player's, is
// replayed at poll time through a fresh handler of its request, with the
// request's pattern and reason set: one the player could not have made on
// his own client never counts and never wins a race.
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/host/host_services.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/reply_loop_guard.h"
#include "ovra/server/room_asker.h"
#include "ovra/server/use_replies.h"

namespace qd {

// Makes the room's waiting card request visible to the use checks for its
// length, and gives the earlier one back however it ends.
class AskedCardScope {
 public:
  // The earlier request is moved into saved_ before emplace puts the new one in its place. Ask
  // inside ask therefore works like a stack: the inner request is seen until its scope ends, then
  // the outer one again.
  AskedCardScope(RoomAsker& room, bool response, const Value& extra)
      : room_(room), saved_(std::move(room.askedCardRequest_)) {
    room.askedCardRequest_.emplace(response, extra);
  }
  // Also runs when an exception unwinds the ask. If there was no earlier request, the room is left
  // with none.
  ~AskedCardScope() { room_.askedCardRequest_ = std::move(saved_); }
  // A copy would give the saved request back a second time, so copying is ruled out.
  AskedCardScope(const AskedCardScope&) = delete;
  AskedCardScope& operator=(const AskedCardScope&) = delete;

 private:
  RoomAsker& room_;
  std::optional<RoomAsker::AskedCardRequest> saved_;
};

namespace {

// The command is also handed to replayUseRefusal, so it decides both what the client is asked and
// how the reply is replayed.
constexpr std::string_view kUseCard = "AskForUseCard";
constexpr std::string_view kResponseCard = "AskForResponseCard";

// Sets the room's response pattern (and reason) and gives the earlier ones
// back when the scope ends.
class PatternScope {
 public:
  // Passing none clears the field; it does not keep the old value. A caller that wants to change
  // just the reason must pass the current pattern again, as the validators below do.
  PatternScope(EngineRoom& room, std::optional<std::string> pattern,
               std::optional<std::string> reason)
      : room_(room),
        pattern_(std::exchange(room.currentResponsePattern, std::move(pattern))),
        reason_(std::exchange(room.currentResponseReason, std::move(reason))) {}
  // Scopes may nest, since each gives back what it found. The inner one must end first, which
  // block scope ensures.
  ~PatternScope() {
    room_.currentResponsePattern = std::move(pattern_);
    room_.currentResponseReason = std::move(reason_);
  }
  PatternScope(const PatternScope&) = delete;
  PatternScope& operator=(const PatternScope&) = delete;

 private:
  EngineRoom& room_;
  std::optional<std::string> pattern_;
  std::optional<std::string> reason_;
};

// Turns an empty skill name into none, so that a reason without text counts as no reason.
std::optional<std::string> textOrNone(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Value textList(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

// The pattern with the names taken out of each alternative's name lists;
// none when that empties a list of some alternative. An alternative
// without a name list stays as it is.
std::optional<std::string> withoutNames(std::string_view text, std::span<const std::string> names) {
  // The text is parsed, thinned and written back. With {slash, jink} as an alternative's name
  // list, taking out jink leaves slash; with {jink} alone the list empties and the caller gets
  // none, although other alternatives might still match something.
  Exppattern exp = Exppattern::Parse(text);
  for (Matcher& m : exp.matchers) {
    // Both lists are thinned with the same names, as a pattern can name cards through either one.
    for (std::optional<PatternWords>* list : {&m.trueName, &m.name}) {
      if (!*list) continue;
      std::vector<std::string>& items = (*list)->items;
      const size_t before = items.size();
      std::erase_if(items, [&](const std::string& item) {
        return std::find(names.begin(), names.end(), item) != names.end();
      });
      // The size is compared so that a list that was empty from the start does not count as
      // emptied by the ban.
      if (items.size() != before && items.empty()) return std::nullopt;
    }
  }
  return exp.toString();
}

// The seconds of the player's entry in the room banner "Timeout", if any.
std::optional<int> bannerTimeout(const ServerRoomBase& room, const Player& player) {
  const Value entry = room.getBanner("Timeout").get(std::to_string(player.id()));
  if (!entry.isNumeric()) return std::nullopt;
  // Kept between 0 and 86400 seconds, one day: an entry of -5 becomes 0 and one of 100000 becomes
  // 86400. Clamping comes before the cast, so a huge entry cannot overflow the int.
  return static_cast<int>(std::clamp<int64_t>(entry.asInt(), 0, 24 * 3600));
}

std::vector<Player*> overtimePlayers(const AbstractRoom& room, const Request& request) {
  std::vector<Player*> out;
  for (ServerPlayerBase* seat : request.overtimes)
    if (Player* p = room.asPlayer(seat)) out.push_back(p);
  return out;
}

// The record a hook set as the answer, if it set one.
RecordRef<CardUseRecord> presetAnswer(const Value& result) {
  // The type is tested first because the static cast below does not test it; a value of another
  // kind gives null.
  if (!recordOf<CardUseRecord>(result)) return nullptr;
  return std::static_pointer_cast<CardUseRecord>(result.objectHandle());
}

// The params record a view-as skill's onUse is handed.
Value paramsValue(const HandleUseCardParams& params) {
  return Value::map({{"skill_name", params.skill_name},
                     {"pattern", params.pattern},
                     {"prompt", params.prompt},
                     {"cancelable", params.cancelable},
                     {"extra_data", params.extra_data},
                     {"is_response", params.is_response}});
}

}  // namespace

// ---- what the room's requests show the use checks ----

// ---- a reply made into a use ----

namespace {

// The handle of the card of an id as the player uses it: the room's
// filtered version when there is one, else the real card (owned by the
// engine, which outlives every use).
std::shared_ptr<Card> cardHandle(const AbstractRoom& room, int id) {
  auto it = room.filtered_cards.find(id);
  if (it != room.filtered_cards.end()) return it->second;
  const Card* real = rulesetEngine().getCardById(id);
  // The pointer is built on an empty owner, so it counts no references and never deletes the card.
  // Callers can then treat real and filtered cards alike.
  return std::shared_ptr<Card>(std::shared_ptr<Card>(), const_cast<Card*>(real));
}

}  // namespace

ViewAsUseResult RoomAsker::handleUseCardReply(Player& player, const Value& reply,
                                              const HandleUseCardParams* params) {
  // A reply that does not decode gives the empty result, which the asking loops read as no answer.
  std::variant<UseReply, ReplayRefusal> decoded = decodeUseReply(reply);
  if (auto* use = std::get_if<UseReply>(&decoded)) return handleUseCardReply(player, *use, params);
  return {};
}

// The result has three forms. A CardUseData is a use the caller still has to carry out; a text
// means ask again, and when not empty it goes on the disabled list; the empty result ends the ask
// without an answer. With null params, as in no pending ask, a card made by a view-as skill is
// used right here.
ViewAsUseResult RoomAsker::handleUseCardReply(Player& player, const UseReply& reply,
                                              const HandleUseCardParams* params) {
  const Engine& engine = rulesetEngine();
  std::vector<std::shared_ptr<Card>> subCards;
  for (const std::shared_ptr<Card>& card : reply.cardObjs)
    if (card) subCards.push_back(card);
  std::vector<Player*> tos;
  // Ids that belong to no player are dropped, so tos can be shorter than the reply's list or
  // empty.
  for (int64_t id : reply.targets)
    if (Player* p = actions_.queries().getPlayerById(id)) tos.push_back(p);
  const Value extra = params && params->extra_data.isMap() ? params->extra_data : Value::map();
  const Value& interaction = reply.interaction;

  // The use of a skill: the reply's targets, else the skill's fixed ones
  // in action order.
  auto targetsFor = [&](const ButtonSkill& skill, std::span<const int> ids) {
    // Targets from the reply win and keep the reply's order; only fixed ones are sorted from the
    // player on.
    if (!tos.empty()) return tos;
    std::vector<Player*> fixed;
    std::optional<std::vector<int64_t>> fixedIds;
    if (auto* active = dynamic_cast<const ActiveSkill*>(&skill))
      fixedIds = active->fixTargets(player, ids, nullptr, extra);
    else if (auto* viewAs = dynamic_cast<const ViewAsSkill*>(&skill))
      fixedIds = viewAs->fixTargets(player, ids, nullptr, extra);
    for (int64_t id : fixedIds.value_or(std::vector<int64_t>{}))
      if (Player* p = actions_.queries().getPlayerById(id)) fixed.push_back(p);
    actions_.queries().sortByAction(fixed, &player);
    return fixed;
  };
  // The announced way passes on the interaction and the sub cards and runs onUse inside useSkill.
  // The other way calls onUse directly, with neither of the two in the spec.
  auto runActive = [&](const ActiveSkill& skill, std::vector<int> ids, bool announced,
                       std::vector<Player*> targets) {
    SkillUseData spec{.from = &player, .tos = std::move(targets), .cards = std::move(ids)};
    if (announced) {
      spec.interaction_data = interaction;
      for (const auto& card : subCards)
        spec.sub_cards.push_back(cards_.cards().getVirtCardId(*card));
    }
    // What the skill acts on is the use that handleCostData returns, not the spec, so the skill
    // can still alter targets or cards here.
    SkillUseData use = skill.handleCostData(player, spec, extra);
    if (!announced) {
      // A card's special use is neither announced nor counted.
      skill.onUse(actions_, use);
      return;
    }
    actions_.uses().useSkill(
        player, skill,
        [&] {
          skill.onUse(actions_, use);
          return false;
        },
        use);
  };
  auto runViewAs = [&](const ViewAsSkill& skill, std::vector<int> ids,
                       bool withSecondChoice) -> ViewAsUseResult {
    std::vector<const Card*> second;
    // These are bare pointers into the cards that subCards holds, which lives until the reply is
    // handled.
    if (withSecondChoice)
      for (const auto& card : subCards) second.push_back(card.get());
    std::shared_ptr<Card> card = skill.viewAs(player, ids, second);
    SkillUseData spec{.from = &player, .tos = targetsFor(skill, ids), .cards = ids};
    spec.interaction_data = interaction;
    if (withSecondChoice)
      for (const auto& c : subCards) spec.sub_cards.push_back(cards_.cards().getVirtCardId(*c));
    SkillUseData use = skill.handleCostData(player, spec, extra);
    ViewAsUseResult made;
    const Value handed = params ? paramsValue(*params) : Value();
    // onUse runs as a callback, so made is filled while useSkill is at work and may be read only
    // after it returns.
    RecordRef<SkillEffectData> effect = actions_.uses().useSkill(
        player, skill,
        [&] {
          made = skill.onUse(actions_, use, card, handed);
          // An onUse that makes nothing would otherwise look like a failed reply and end the ask.
          // The empty text says instead that the skill has run and the player should be asked
          // again, with nothing added to the disabled list.
          if (std::holds_alternative<std::monostate>(made)) made = std::string();
          return false;
        },
        use);
    // A prevented skill yields the empty result even if made was filled.
    if (effect && effect->prevented) return {};
    if (auto* spec = std::get_if<CardUseData>(&made)) {
      // The card made may be one aimed without a choice (a peach made of
      // another card): the reply's targets do not carry over to it.
      if (spec->card && spec->from && spec->card->getFixedTargets(*spec->from, extra))
        spec->removeAllTargets();
      // Without params nobody waits for the use, so it is carried out and afterUse follows it.
      // With params the use goes back to the asker, marked with the skill and the user it came
      // from.
      if (!params) {
        actions_.uses().useCard(*spec);
        skill.afterUse(player, *spec);
        return {};
      }
      spec->attachedSkillAndUser = AttachedSkillAndUser{
          .user = player.id(), .skillName = skill.name, .muteCard = skill.muteCard()};
    }
    return made;
  };

  // A reply that names a skill is handled as that skill alone; its card id and special use are not
  // looked at.
  if (reply.skill) {
    auto it = engine.skills.find(*reply.skill);
    if (it == engine.skills.end()) return {};
    const Skill& skill = *it->second;
    std::vector<int> ids;
    for (int64_t id : reply.subcards) ids.push_back(static_cast<int>(id));
    // Held by the player, or the special use of the one card it names.
    bool offered = player.hasSkill(skill);
    // The special use is tried for exactly one sub card. With two, nobody could say which card
    // offers the skill, and the player must hold it.
    if (!offered && ids.size() == 1)
      if (const Card* c = engine.getCardById(ids.front()); c && c->special_skills)
        offered = std::ranges::find(*c->special_skills, skill.name) != c->special_skills->end();
    if (!offered) return {};
    auto* button = dynamic_cast<const ButtonSkill*>(&skill);
    // Set before fixTargets and viewAs are called, because the skill can take the interaction into
    // account in both.
    if (button && button->interaction) button->setInteractionData(player, interaction);
    if (auto* active = dynamic_cast<const ActiveSkill*>(&skill)) {
      runActive(*active, ids, true, targetsFor(*active, ids));
      return {};
    }
    if (auto* viewAs = dynamic_cast<const ViewAsSkill*>(&skill))
      return runViewAs(*viewAs, std::move(ids), true);
    return {};
  }
  // Card ids run from 1 to the number of cards: with 160 cards, 0 and 161 are refused. The test is
  // made on the 64-bit id, before it is narrowed to int.
  if (!reply.cardId || *reply.cardId < 1 ||
      *reply.cardId > static_cast<int64_t>(engine.cards.size()))
    return {};
  const int id = static_cast<int>(*reply.cardId);
  const std::vector<int> handly = player.getHandlyIds(true);
  // The card must be among the ids the player can use as his hand; any other existing card gives
  // the empty result.
  if (std::find(handly.begin(), handly.end(), id) == handly.end()) return {};
  if (reply.special) {
    auto it = engine.skills.find(*reply.special);
    const Skill* skill = it == engine.skills.end() ? nullptr : it->second;
    // Only a special use the card offers, or a skill the player holds.
    const Card* printed = engine.getCardById(id);
    const bool offered = skill && (player.hasSkill(*skill) ||
                                   (printed && printed->special_skills &&
                                    std::ranges::find(*printed->special_skills, skill->name) !=
                                        printed->special_skills->end()));
    if (!offered) return {};
    if (auto* active = dynamic_cast<const ActiveSkill*>(skill)) {
      // Gets the reply's own targets, without the fixed ones that targetsFor would fill in.
      runActive(*active, {id}, false, tos);
      return {};
    }
    if (auto* viewAs = dynamic_cast<const ViewAsSkill*>(skill))
      return runViewAs(*viewAs, {id}, false);
  }
  // Must come before cardHandle, which looks for the filtered version of the card and otherwise
  // takes the real one.
  actions_.queries().filterCard(id, &player);
  CardUseData use{.from = &player, .card = cardHandle(cards_, id)};
  // A card aimed without a choice carries no targets of the reply's: the
  // use executor aims it at its fixed targets.
  if (!use.card->getFixedTargets(player, extra))
    for (Player* to : tos) use.addTarget(*to);
  return use;
}

// ---- to use or play out a card matching a pattern ----

RecordRef<CardUseRecord> RoomAsker::askForCard(Player& player, const AskToUseCardParams& params,
                                               bool response) {
  // One path serves both using and playing out. The hook event may answer first; otherwise the
  // player is asked in rounds until a card use, a refusal or the guard ends it, and the closing
  // event follows. The returned use is not carried out here.
  const std::string_view command = response ? kResponseCard : kUseCard;
  Value extra = params.extra_data.isMap() ? params.extra_data : Value::map();
  // A use asked for outside the play phase is by default free of the times limit; a caller who set
  // the key, even to false, keeps his value.
  if (!response && extra.get("bypass_times").isNil()) extra.asMap().set("bypass_times", true);
  CardEffectData* effect = params.event_data;
  // Returns before any event, so hooks do not hear of an ask the player may not answer.
  if (effect && effect->isDisresponsive(&player)) return nullptr;
  std::string pattern = params.pattern;
  // Concerns uses only. If jink is banned, an ask for {slash, jink} goes on with slash, while an
  // ask for jink alone ends here unasked.
  if (!response && effect && !effect->prohibitedCardNames.empty()) {
    std::optional<std::string> left = withoutNames(pattern, effect->prohibitedCardNames);
    if (!left) return nullptr;
    pattern = std::move(*left);
  }
  ServerPlayerBase* seat = record_.toSeat(&player);
  if (!seat) return nullptr;

  auto ask = makeRecord<AskForCardData>(
      record_.logic->recordPool(), AskForCardDataSpec{.user = &player,
                                                      .skillName = textOrNone(params.skill_name),
                                                      .pattern = pattern,
                                                      .extraData = extra});
  actions_.flow().trigger(response ? AskForCardResponse() : AskForCardUse(), &player,
                          recordValue(ask));
  RecordRef<CardUseRecord> answer;
  if (!ask->result.isNil()) {
    answer = presetAnswer(ask->result);
    // A result that is no card use is cleared, so the closing event does not see it as an answer.
    // The player is still not asked, since the hook has spoken.
    if (!answer) ask->result = Value();
  } else {
    HandleUseCardParams handling;
    // Copies the caller's parameters, then puts in the thinned pattern and the completed extra, so
    // that handling the reply works on what was really asked.
    static_cast<AskToUseCardParams&>(handling) = params;
    handling.pattern = pattern;
    handling.extra_data = extra;
    handling.is_response = response;
    std::vector<std::string> disabled;
    ReplyLoopGuard guard;
    while (true) {
      const Value payload =
          Value::list({params.skill_name.empty() ? Value() : Value(params.skill_name), pattern,
                       params.prompt, params.cancelable, extra, textList(disabled)});
      Value result;
      // Declared outside the block because the accepted reply is read after the request is gone.
      UseReplies checked;
      {
        // Lasts for the asking alone. It ends with the block, so the reply is handled with the
        // room's earlier pattern back in place.
        PatternScope patternScope(cards_, pattern, std::nullopt);
        if (response) ask->isResponse = true;
        actions_.flow().trigger(HandleAskForPlayCard(), &player, recordValue(ask),
                                {.refresh_only = true});
        AskedCardScope asked(*this, response, extra);
        Request request(*seat, std::string(command));
        request.focus_text = params.skill_name;
        if (std::optional<int> seconds = bannerTimeout(record_, player)) request.timeout = *seconds;
        // The same payload goes to the client and into the validator, so a reply is replayed
        // against exactly what was sent, with this round's disabled list.
        request.setData(*seat, payload);
        request.setValidator(
            *seat, checked.validator(
                       player.id(), [this, &player, command, payload,
                                     reason = textOrNone(params.skill_name)](const UseReply& use) {
                         // The ask's pattern is already set, so it is passed through unchanged and
                         // just the reason is added for the replay.
                         PatternScope replayScope(cards_, cards_.currentResponsePattern, reason);
                         return replayUseRefusal(cards_, player, command, payload, use);
                       }));
        result = request.getResult(*seat);
        ask->afterRequest = true;
        ask->overtimes = overtimePlayers(cards_, request);
        actions_.flow().trigger(HandleAskForPlayCard(), &player, recordValue(ask),
                                {.refresh_only = true});
      }
      const UseReply* reply = result.isMap() ? checked.accepted(player.id()) : nullptr;
      if (!reply) break;
      // Remembered to see whether handling the reply set off any event. The guard gets that as its
      // sign of progress when the player is asked again.
      const int64_t eventsBefore = record_.logic->current_event_id();
      ViewAsUseResult outcome = handleUseCardReply(player, *reply, &handling);
      if (auto* use = std::get_if<CardUseData>(&outcome)) {
        answer = makeRecord<CardUseRecord>(record_.logic->recordPool(), std::move(*use));
        break;
      }
      auto* text = std::get_if<std::string>(&outcome);
      if (!text) break;
      // Each text is listed once, and the next round's payload carries it to the client.
      if (!text->empty() && std::find(disabled.begin(), disabled.end(), *text) == disabled.end())
        disabled.push_back(*text);
      // Without this a reply that leads back to the same question could go round for ever, most
      // easily a computer player's. When the guard gives up, the ask ends without an answer.
      if (guard.exhausted(player.id(), result, record_.logic->current_event_id() != eventsBefore)) {
        hostServices().qWarning(guard.warning(command, seat->id()));
        break;
      }
    }
    if (answer) ask->result = recordValue(answer);
  }

  if (answer && effect) {
    // A value that is already there, set by a hook or a skill, is kept; the same holds for toCard.
    if (!answer->responseToEvent) answer->responseToEvent = EffectRef(*effect);
    if (!response && !answer->toCard && answer->card && answer->card->is_passive)
      answer->toCard = effect->card;
  }
  // A card that is played out is aimed at nobody, so targets left from the reply are removed
  // before the closing event.
  if (answer && response) answer->removeAllTargets();
  // Fires with or without an answer. Replacing the record's result here does not change what is
  // returned, which is the local answer.
  actions_.flow().trigger(response ? AfterAskForCardResponse() : AfterAskForCardUse(), &player,
                          recordValue(ask));
  return answer;
}

RecordRef<CardUseRecord> RoomAsker::askToUseCard(Player& player, const AskToUseCardParams& params) {
  return askForCard(player, params, false);
}

std::optional<RespondCardData> RoomAsker::askToResponse(Player& player,
                                                        const AskToUseCardParams& params) {
  RecordRef<CardUseRecord> answer = askForCard(player, params, true);
  if (!answer) return std::nullopt;
  // Takes from the use just what a played-out card needs; the targets are gone already.
  return RespondCardData{.from = answer->from,
                         .card = answer->card,
                         .responseToEvent = answer->responseToEvent,
                         .attachedSkillAndUser = answer->attachedSkillAndUser};
}

// ---- the nullification race ----

RecordRef<CardUseRecord> RoomAsker::askToNullification(std::span<Player* const> players,
                                                       const AskToUseCardParams& params) {
  Value extra = params.extra_data.isMap() ? params.extra_data : Value::map();
  if (players.empty()) {
    // The closing event fires even when there is nobody to ask, with an empty record.
    actions_.flow().trigger(
        AfterAskForNullification(), nullptr,
        recordValue(makeRecord<AskForCardData>(record_.logic->recordPool(), AskForCardDataSpec{})));
    return nullptr;
  }
  Value effectKeys = Value::map();
  // Only these keys of extra are sent to the clients. The full extra stays on the server, for the
  // hooks and for handling the reply.
  for (std::string_view key : {"effectFrom", "effectTo", "effectCardId", "useEventId"})
    if (const Value& v = extra.get(key); !v.isNil()) effectKeys.asMap().set(key, v);
  std::vector<ServerPlayerBase*> seats;
  for (Player* p : players)
    if (ServerPlayerBase* seat = record_.toSeat(p)) seats.push_back(seat);
  if (seats.empty()) return nullptr;
  // All living players with a seat are shown as the focus, so the display does not tell who is
  // really being asked.
  std::vector<ServerPlayerBase*> focus;
  for (PlayerBase* p : cards_.alive_players())
    if (ServerPlayerBase* seat = record_.toSeat(p)) focus.push_back(seat);

  HandleUseCardParams handling;
  static_cast<AskToUseCardParams&>(handling) = params;
  handling.extra_data = extra;
  std::vector<std::string> disabled;
  ReplyLoopGuard guard;
  ViewAsUseResult outcome;
  while (true) {
    const Value payload = Value::list({params.skill_name, params.pattern, params.prompt,
                                       params.cancelable, effectKeys, textList(disabled)});
    PatternScope patternScope(cards_, params.pattern, std::nullopt);
    // A new record for each round, so afterRequest and overtimes start fresh when the race is run
    // again.
    auto handle = makeRecord<AskForCardData>(
        record_.logic->recordPool(),
        AskForCardDataSpec{
            .cardName = params.skill_name, .pattern = params.pattern, .extraData = extra});
    actions_.flow().trigger(HandleAskForPlayCard(), nullptr, recordValue(handle),
                            {.refresh_only = true});
    Player* winner = nullptr;
    Value result;
    UseReplies checked;
    {
      AskedCardScope asked(*this, false, effectKeys);
      // The last argument makes it a race for one winner. A refused reply does not win, so the
      // others can still answer.
      Request request(seats, std::string(kUseCard), 1);
      request.focus_players = focus;
      request.focus_text = params.skill_name;
      for (ServerPlayerBase* seat : seats) {
        Player* p = cards_.asPlayer(seat);
        request.setData(*seat, payload);
        request.setValidator(
            *seat,
            checked.validator(p->id(), [this, p, payload, reason = textOrNone(params.skill_name)](
                                           const UseReply& use) {
              PatternScope replayScope(cards_, cards_.currentResponsePattern, reason);
              return replayUseRefusal(cards_, *p, kUseCard, payload, use);
            }));
      }
      request.ask();
      if (!request.winners.empty()) {
        winner = cards_.asPlayer(request.winners.front());
        result = request.getResult(*request.winners.front());
      }
      handle->afterRequest = true;
      handle->overtimes = overtimePlayers(cards_, request);
    }
    actions_.flow().trigger(HandleAskForPlayCard(), nullptr, recordValue(handle),
                            {.refresh_only = true});
    // Reset in each round, so a round without a winner leaves nothing behind from the one before.
    outcome = {};
    const UseReply* reply = winner && result.isMap() ? checked.accepted(winner->id()) : nullptr;
    if (!reply) break;
    const int64_t eventsBefore = record_.logic->current_event_id();
    // The pattern stays set while the winner's reply is handled.
    outcome = handleUseCardReply(*winner, *reply, &handling);
    auto* text = std::get_if<std::string>(&outcome);
    if (!text) break;
    if (!text->empty() && std::find(disabled.begin(), disabled.end(), *text) == disabled.end())
      disabled.push_back(*text);
    // Counted under the winner's id, as another player may win the next round.
    if (guard.exhausted(winner->id(), result, record_.logic->current_event_id() != eventsBefore)) {
      hostServices().qWarning(guard.warning(kUseCard, winner->id()));
      outcome = {};
      break;
    }
  }
  RecordRef<CardUseRecord> answer;
  // A text or the empty result makes no answer, and the closing event then carries an empty
  // record.
  if (auto* use = std::get_if<CardUseData>(&outcome))
    answer = makeRecord<CardUseRecord>(record_.logic->recordPool(), std::move(*use));
  auto after = makeRecord<AskForCardData>(record_.logic->recordPool(), AskForCardDataSpec{});
  if (answer) after->result = recordValue(answer);
  actions_.flow().trigger(AfterAskForNullification(), nullptr, recordValue(after));
  return answer;
}

}  // namespace qd
