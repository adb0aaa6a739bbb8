// Room: what keeps every client's view in step beyond the board itself: the
// current player, dealt generals, owner-only marks, focus, effects,
// announcements of skill use and shown cards.
#include <fmt/format.h>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "framework/server/game_event.h"
#include "framework/server/log_message.h"
#include "framework/server/request.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/known_cards.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

Value idList(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(id));
  return out;
}

// The engine's skill of that name, or null.
const Skill* knownSkill(std::string_view name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

Value textList(std::span<const std::string> names) {
  Value out = Value::list();
  for (const std::string& n : names) out.asList().push_back(Value(n));
  return out;
}

}  // namespace

void Room::setCurrent(PlayerBase* player) {
  RoomBase::setCurrent(player);
  doBroadcastNotify("SetCurrent", player ? Value::list({player->id()}) : Value::list());
}

// ---- generals ----

void Room::setPlayerGeneral(Player& player, std::string_view general, bool changeKingdom,
                            bool noBroadcast) {
  const General* g = rulesetEngine().getGeneral(general);
  if (!g) return;
  player.setGeneral(g->name);
  player.setGender(g->gender);
  notifyOwnerProperty(player, "general");
  broadcastProperty(player, "gender");
  if (!changeKingdom) return;
  player.setKingdom(g->kingdom);
  if (noBroadcast) {
    notifyOwnerProperty(player, "kingdom");
  } else {
    broadcastProperty(player, "kingdom");
  }
}

void Room::setDeputyGeneral(Player& player, std::string_view general) {
  const General* g = rulesetEngine().getGeneral(general);
  if (!g) return;
  player.setDeputyGeneral(g->name);
  notifyOwnerProperty(player, "deputyGeneral");
}

void Room::prepareGeneral(Player& player, std::string_view general,
                          std::optional<std::string> deputy, bool broadcast) {
  const Engine& e = rulesetEngine();
  auto data = makeRecord<PrepareGeneralData>(PrepareGeneralDataSpec{
      .general = std::string(general), .deputyGeneral = deputy, .isPublic = broadcast});
  trigger(PreparingGeneral(), &player, recordValue(data));
  auto mark = [&](std::string_view name, const Value& value) {
    if (broadcast) {
      setPlayerMark(player, name, value);
    } else {
      setPlayerMarkForOwner(player, name, value);
    }
  };
  mark("InitialGeneral",
       Value::list({Value(std::string(general)), deputy ? Value(*deputy) : Value()}));
  const PrepareGeneralData::Results& results = data->results;
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(results.general), results.deputy}) {
    if (!name) continue;
    if (const General* g = e.getGeneral(*name)) findGeneral(g->trueName);
  }
  mark("ExtraAttachedSkills", textList(results.skills));
  if (const General* g = e.getGeneral(results.general)) {
    player.setGeneral(g->name);
    player.setGender(g->gender);
    player.setKingdom(g->kingdom);
  }
  broadcastProperty(player, "gender");
  if (results.deputy) {
    if (const General* d = e.getGeneral(*results.deputy)) player.setDeputyGeneral(d->name);
  }
  for (std::string_view property : {"general", "deputyGeneral", "kingdom"}) {
    if (broadcast) {
      broadcastProperty(player, property);
    } else {
      notifyOwnerProperty(player, property);
    }
  }
}

// ---- owner-only marks ----

void Room::notifyOwnerViews(const Player& owner, std::string_view command, const Value& data) {
  const std::string bytes = encodeCbor(data);
  // An observer of the seat learns its secrets only as the room lets
  // observers see the seat's cards, as in the snapshot.
  const bool observersSee = getSettings("enableObserverViewCard").truthy();
  NotifyPayloads payloads(
      [observersSee](const NotifyView& view) -> int64_t {
        return !view.observer || observersSee ? 1 : 0;
      },
      [&bytes](int64_t key) { return key ? bytes : std::string(); });
  toSeat(&owner)->notifyViews(command, payloads);
}

void Room::notifyOwnerProperty(Player& player, std::string_view property) {
  player.setPropertyAudience(property, MarkAudience::Owner);
  notifyOwnerViews(player, "PropertyUpdate", propertyPayload(player, property));
}

void Room::broadcastProperty(const PlayerBase& player, std::string_view property) {
  // Told to all, it is no secret any more.
  if (Player* p = asPlayer(&player)) p->setPropertyAudience(property, MarkAudience::Everyone);
  ServerRoomBase::broadcastProperty(player, property);
}

void Room::setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) {
  player.setMark(mark, value);
  player.setMarkAudience(mark, MarkAudience::Owner);
  notifyOwnerViews(player, "SetPlayerMark", Value::list({player.id(), mark, value}));
}

void Room::turnOver(Player& player) {
  auto* seat = dynamic_cast<ServerPlayer*>(&player);
  if (!seat) throw Error(fmt::format("{} is no seat of this room", player.toString()));
  seat->turnOver();
}

void Room::viewSwitched(NativeServerPlayer& connection, const ServerPlayerBase* from,
                        const ServerPlayerBase& to) {
  const Player* before = from ? asPlayer(from) : nullptr;
  const Player* now = asPlayer(&to);
  if (!now) return;
  // A hand or "$" pile is seen by its owner and the owner's buddies.
  auto gained = [&](const Player& owner) {
    return now->isBuddy(&owner) && !(before && before->isBuddy(&owner));
  };
  for (const Player* owner : cardPlayers()) {
    if (!gained(*owner)) continue;
    sendHiddenAreas(*owner, [&connection](std::string_view command, const Value& data) {
      connection.doNotify(command, encodeCbor(data));
    });
  }
}

void Room::sendHiddenAreas(const Player& owner, const AreaSender& send) const {
  send("SetPlayerHandCards",
       Value::list({owner.id(), idList(owner.getCardIds(PlayerCardArea::Hand))}));
  for (const auto& [name, ids] : owner.special_cards()) {
    if (name.starts_with("$")) send("SetPlayerPile", Value::list({owner.id(), name, idList(ids)}));
  }
}

void Room::onPrelight(int64_t sender, std::span<const std::string> fields) {
  auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(sender));
  if (!seat || fields.size() < 4) return;
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(fields[2]);
  // Only a skill the sender holds hidden: any other name would attach an
  // arbitrary skill of the engine to the room.
  if (it == skills.end() || !it->second || !seat->isFakeSkill(*it->second)) return;
  seat->prelightSkill(*it->second, fields[3] == "true");
}

// ---- focus ----

void Room::notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                           std::optional<int64_t> timeoutMs) {
  if (players.size() == 1) {
    const Skill* skill = knownSkill(text);
    const Player* holder = asPlayer(players.front());
    if (skill && holder && holder->isFakeSkill(*skill)) {
      ServerRoomBase::notifyMoveFocus(alive_players(), "", timeoutMs);
      return;
    }
  }
  ServerRoomBase::notifyMoveFocus(players, text, timeoutMs);
}

// ---- card texts and effects ----

void Room::sendFootnote(const std::vector<int>& ids, const Value& log, bool isVirtual) {
  // The footnote names the cards of a use, which everybody saw.
  doBroadcastNotify("SetCardFootnote", Value::list({idList(ids), log, isVirtual}),
                    CardViewer::everyone());
}

void Room::sendCardVirtName(const std::vector<int>& ids, std::string_view name, bool isVirtual) {
  doBroadcastNotify("SetCardVirtName", Value::list({idList(ids), name, isVirtual}));
}

void Room::setEmotion(const Player& player, std::string_view name, std::optional<bool> permanent) {
  Value data = Value::map({{"player", player.id()}, {"emotion", name}});
  if (permanent) data.asMap().set("permanent", *permanent);
  doAnimate("Emotion", data);
}

void Room::setCardEmotion(int cardId, std::string_view name) {
  doAnimate("Emotion", Value::map({{"player", cardId}, {"emotion", name}, {"is_card", true}}));
}

void Room::doSuperLightBox(std::optional<std::string> path, Value extraData,
                           std::optional<int> pauseMs, std::optional<int> fadeMs, bool wait) {
  const int pause = pauseMs.value_or(2000);
  const int fade = fadeMs.value_or(500);
  wait = wait || !path;
  if (extraData.isNil() && !path) extraData = Value::map({{"pause", pause}, {"fade", fade}});
  Value data = Value::map();
  if (path) data.asMap().set("path", *path);
  if (!extraData.isNil()) data.asMap().set("data", extraData);
  doAnimate("SuperLightBox", data);
  if (wait) delay(pause + 2.0 * fade);
}

void Room::sendLog(const LogMessage& log) {
  // The log is everybody's: the cards it gives as objects were used or
  // shown in front of all, and an id a view may not see is its author's -1.
  ServerRoomBase::sendLog(log, CardViewer::everyone());
}

void Room::sendLogEvent(std::string_view type, Value data,
                        std::span<ServerPlayerBase* const> players) {
  if (!data.isMap()) data = Value::map();
  data.asMap().set("type", type);
  doBroadcastNotify("LogEvent", data, players);
}

void Room::broadcastPlaySound(std::string_view path) {
  sendLogEvent("PlaySound", Value::map({{"name", path}}));
}

void Room::doIndicate(int64_t from, std::span<const int64_t> targets) {
  Value to = Value::list();
  for (int64_t id : targets) to.asList().push_back(Value::list({id}));
  doAnimate("Indicate", Value::map({{"from", from}, {"to", to}}));
}

// ---- skill announcements ----

void Room::notifySkillInvoked(const Player& player, std::string_view skillName,
                              std::optional<std::string> skillType, std::span<const int64_t> tos) {
  const Skill* skill = knownSkill(skillName);
  bool ult = false;
  std::string type;
  if (skill) {
    ult = !skill->mute && !skill->is_delay_effect && skill->hasTag(SkillTag::Limited);
    type = skillType.value_or(skill->anim_type);
  }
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
  const std::string name =
      skill && skill->getSkeleton() ? skill->getSkeleton()->name : std::string(skillName);
  bool deputy = false;
  if (const General* d = rulesetEngine().getGeneral(player.deputyGeneral())) {
    for (const std::string& n : d->getSkillNameList(true, true)) deputy = deputy || n == name;
  }
  doAnimate("InvokeUltSkill",
            Value::map({{"name", name}, {"player", player.id()}, {"deputy", deputy}}));
  delay(2000);
}

void Room::updateQuestSkillState(Player& player, std::string_view skillName, bool failed) {
  const Skill* skill = knownSkill(skillName);
  if (!skill || !skill->hasTag(SkillTag::Quest)) {
    throw Error(fmt::format("updateQuestSkillState: {} is no quest skill", skillName));
  }
  setPlayerMark(player, fmt::format("__questPre_{}", skillName), failed ? "failed" : "succeed");
  doBroadcastNotify("UpdateQuestSkillUI", Value::list({player.id(), skillName}));
}

void Room::updateAllLimitSkillUI(const Player& player) {
  for (const Skill* skill : player.player_skills()) {
    doBroadcastNotify("UpdateQuestSkillUI", Value::list({player.id(), skill->name}));
  }
}

// ---- shown cards ----

void Room::showCards(const std::vector<int>& ids, Player* from, Player* proposer) {
  if (!proposer) proposer = from;
  // Every tracker learns the cards before the log names them, so that each
  // view may be sent their ids.
  if (from) showCardsToAll(*this, *from, ids);
  LogMessage log{.type = "#ShowCard"};
  if (from) log.from = from->id();
  log.card.assign(ids.begin(), ids.end());
  sendLog(log);
  int64_t n = 0;
  if (logic) {
    const GameEvent* current = logic->getCurrentEvent();
    if (current && current->effectSkill()) n = current->id();
  }
  doBroadcastNotify("ShowCard", Value::list({idList(ids), from ? Value(from->id()) : Value(), n}));
  trigger(CardShown(), proposer,
          recordValue(makeRecord<CardShownData>(CardShownDataSpec{.cardIds = ids, .from = from})));
}

void Room::showVirtualCard(const Value& card, const Player* player, Value footnote,
                           int64_t eventId) {
  // The card is shown to everybody, sub-cards and all.
  doBroadcastNotify("ShowVirtualCard",
                    Value::list({card, player ? Value(player->id()) : Value(), footnote, eventId}),
                    CardViewer::everyone());
}

// ---- effect pauses ----

void Room::animDelay(int seconds) {
  std::vector<ServerPlayerBase*> alive;
  for (PlayerBase* p : alive_players()) alive.push_back(toSeat(p));
  if (alive.empty()) return;
  Request request(alive, "EmptyRequest");
  request.focus_text = "";
  request.timeout = seconds;
  request.ask();
}

}  // namespace qd
