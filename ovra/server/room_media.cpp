// The room's media: card texts, emotions, sounds, indicators, skill
// announcements, shown cards and effect pauses, all sent through the room's
// broadcasts.
#include "ovra/server/room_media.h"

#include "framework/core/skill.h"
#include "framework/server/game_event.h"
#include "framework/server/log_message.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_values.h"
#include "ovra/server/server_player.h"

namespace qd {

// Sends what players see and hear: logs, animations, sounds, skill announcements and shown cards.
// Most effects are built as a Value and go through doAnimate or sendLogEvent to the sender's
// broadcasts. Content meant for everybody is sent with the everyone viewer. showCards goes
// further, updating what views know and firing a trigger, and some calls also pause the game,
// through delay or an empty request.
void RoomMedia::sendLog(const LogMessage& log) {
  // The log is everybody's: the cards it gives as objects were used or
  // shown in front of all, and an id a view may not see is its author's -1.
  sender_.sendLog(log, CardViewer::everyone());
}

void RoomMedia::doAnimate(std::string_view type, const Value& data) {
  // An animation plays in front of everybody, with what it shows.
  sender_.doAnimateWith(type, data, CardViewer::everyone());
}

void RoomMedia::delay(double ms) { sender_.delay(ms); }

// The player's id is resolved to a seat first; an id without a ServerPlayer plays nothing.
void RoomMedia::broadcastSkillInvoke(const Player& player, std::string_view skillName, int index) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(actions_.queries().getPlayerById(player.id())))
    seat->broadcastSkillInvoke(skillName, index);
}

// ---- card texts and effects ----

void RoomMedia::sendFootnote(const std::vector<int>& ids, const Value& log, bool isVirtual) {
  // The footnote names the cards of a use, which everybody saw.
  sender_.doBroadcastNotifyWith("SetCardFootnote", Value::list({idList(ids), log, isVirtual}),
                            CardViewer::everyone());
}

void RoomMedia::sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                                 bool isVirtual) {
  sender_.doBroadcastNotify("SetCardVirtName", Value::list({idList(ids), name, isVirtual}));
}

void RoomMedia::setEmotion(const Player& player, std::string_view name,
                           std::optional<bool> permanent) {
  Value data = Value::map({{"player", player.id()}, {"emotion", name}});
  // The key is left out when the caller gave no value, so the receiver can tell "not given" from
  // false.
  if (permanent) data.asMap().set("permanent", *permanent);
  doAnimate("Emotion", data);
}

void RoomMedia::setCardEmotion(int cardId, std::string_view name) {
  // The card id travels under the "player" key, and is_card marks it as a card rather than a
  // player.
  doAnimate("Emotion", Value::map({{"player", cardId}, {"emotion", name}, {"is_card", true}}));
}

void RoomMedia::doSuperLightBox(std::optional<std::string> path, Value extraData,
                                std::optional<int> pauseMs, std::optional<int> fadeMs, bool wait) {
  const int pause = pauseMs.value_or(2000);
  const int fade = fadeMs.value_or(500);
  // Without a path the call waits even if the caller passed false.
  wait = wait || !path;
  // The default timing is put in the data only when there is neither a path nor extra data. A
  // caller's own extra data is sent as it stands, without pause and fade added.
  if (extraData.isNil() && !path) extraData = Value::map({{"pause", pause}, {"fade", fade}});
  Value data = Value::map();
  if (path) data.asMap().set("path", *path);
  if (!extraData.isNil()) data.asMap().set("data", extraData);
  doAnimate("SuperLightBox", data);
  // The fade counts twice: with the defaults the wait is 2000 + 2 * 500 = 3000 ms.
  if (wait) delay(pause + 2.0 * fade);
}

void RoomMedia::sendLogEvent(std::string_view type, Value data,
                             std::span<ServerPlayerBase* const> players) {
  // The type must be set on a map, so data of another kind is dropped and replaced by an empty
  // map.
  if (!data.isMap()) data = Value::map();
  data.asMap().set("type", type);
  sender_.doBroadcastNotify("LogEvent", data, players);
}

void RoomMedia::broadcastPlaySound(std::string_view path) {
  sendLogEvent("PlaySound", Value::map({{"name", path}}));
}

void RoomMedia::doIndicate(int64_t from, std::span<const int64_t> targets) {
  Value to = Value::list();
  // Each target gets a list of its own: targets 3 and 5 are sent as [[3], [5]].
  for (int64_t id : targets) to.asList().push_back(Value::list({id}));
  doAnimate("Indicate", Value::map({{"from", from}, {"to", to}}));
}

// ---- skill announcements ----

void RoomMedia::notifySkillInvoked(const Player& player, std::string_view skillName,
                                   std::optional<std::string> skillType,
                                   std::span<const int64_t> tos) {
  const Skill* skill = knownSkill(skillName);
  bool ult = false;
  std::string type;
  // For an unknown skill name even a given skillType is ignored, and the plain "InvokeSkill"
  // animation is sent.
  if (skill) {
    ult = !skill->mute && !skill->is_delay_effect && skill->hasTag(SkillTag::Limited);
    type = skillType.value_or(skill->anim_type);
  }
  // This comes after the tag test and overrides it: a mute skill of type "big" still gets the
  // ultimate animation, while a mute Limited skill of another type does not.
  if (type == "big") ult = true;
  LogMessage log{.type = tos.empty() ? "#InvokeSkill" : "#InvokeSkillTo",
                 .from = player.id(),
                 .to = std::vector<int64_t>(tos.begin(), tos.end()),
                 .arg = Value(std::string(skillName))};
  sendLog(log);
  if (!ult) {
    doAnimate("InvokeSkill",
              Value::map({{"name", skillName}, {"player", player.id()}, {"skill_type", type}}));
    return;
  }
  // A skill that has a skeleton is announced by the skeleton's name, and that is also the name
  // looked for among the deputy general's skills below.
  const std::string name =
      skill && skill->getSkeleton() ? skill->getSkeleton()->name : std::string(skillName);
  bool deputy = false;
  if (const General* d = rulesetEngine().getGeneral(player.deputyGeneral())) {
    for (const std::string& n : d->getSkillNameList(true, true)) deputy = deputy || n == name;
  }
  doAnimate("InvokeUltSkill",
            Value::map({{"name", name}, {"player", player.id()}, {"deputy", deputy}}));
  // Only the ultimate animation holds the game for two seconds; the plain one has returned above.
  delay(2000);
}

// ---- shown cards ----

void RoomMedia::showCards(const std::vector<int>& ids, Player* from, Player* proposer) {
  // The trigger below runs for the proposer, who defaults to the player showing the cards; both
  // may be null.
  if (!proposer) proposer = from;
  // Every tracker learns the cards before the log names them, so that each
  // view may be sent their ids.
  if (from) showCardsToAll(zones_, *from, ids);
  LogMessage log{.type = "#ShowCard"};
  if (from) log.from = from->id();
  log.card.assign(ids.begin(), ids.end());
  sendLog(log);
  // The event id is sent only when the running event has an effect skill. Without a logic, an
  // event or such a skill, 0 goes out instead.
  int64_t n = 0;
  if (sender_.logic) {
    const GameEvent* current = sender_.logic->getCurrentEvent();
    if (current && current->effectSkill()) n = current->id();
  }
  sender_.doBroadcastNotify("ShowCard",
                            Value::list({idList(ids), from ? Value(from->id()) : Value(), n}));
  (void)actions_.flow().trigger(
      CardShown(), proposer,
      recordValue(makeRecord<CardShownData>(CardShownDataSpec{.cardIds = ids, .from = from})));
}

void RoomMedia::showVirtualCard(const Value& card, const Player* player, Value footnote,
                                int64_t eventId) {
  // The card is shown to everybody, sub-cards and all.
  sender_.doBroadcastNotifyWith(
      "ShowVirtualCard",
      Value::list({card, player ? Value(player->id()) : Value(), footnote, eventId}),
      CardViewer::everyone());
}

// ---- effect pauses ----

void RoomMedia::animDelay(int seconds) {
  // The pause is an empty request to the living seats, with the length as its timeout in seconds,
  // whereas delay takes milliseconds. With nobody alive it returns before a request is built, so
  // there is no pause.
  std::vector<ServerPlayerBase*> alive;
  for (PlayerBase* p : zones_.alive_players()) alive.push_back(sender_.toSeat(p));
  if (alive.empty()) return;
  Request request(alive, "EmptyRequest");
  request.focus_text = "";
  request.timeout = seconds;
  request.ask();
}

}  // namespace qd
