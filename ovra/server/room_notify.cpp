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
#include "ovra/server/room_values.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

Value textList(std::span<const std::string> names) {
  Value out = Value::list();
  for (const std::string& n : names) out.asList().push_back(Value(n));
  return out;
}

}  // namespace

// The base class takes the new player first, then clients are told. With no current player the
// message still goes out, carrying an empty list, so that clients drop the former one.
void Room::setCurrent(PlayerBase* player) {
  RoomBase::setCurrent(player);
  doBroadcastNotify("SetCurrent", player ? Value::list({player->id()}) : Value::list());
}

// ---- generals ----

void Room::setPlayerGeneral(Player& player, std::string_view general, bool changeKingdom,
                            bool noBroadcast) {
  // An unknown name ends here: the player keeps the old general, gender and kingdom, and nothing
  // is sent.
  const General* g = rulesetEngine().getGeneral(general);
  if (!g) return;
  player.setGeneral(g->name);
  player.setGender(g->gender);
  // The general is told to the owner alone whatever the flags say, while the gender goes to all.
  // The noBroadcast flag decides only who hears of the kingdom, and has no effect when
  // changeKingdom is false.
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

// Unlike the main general, a deputy brings neither gender nor kingdom: only the name is stored and
// told to the owner.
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
  // The trigger must run before the results are read: from here on the record's results, not the
  // arguments, decide the generals and the extra skills.
  flow().trigger(PreparingGeneral(), &player, recordValue(data));
  // Both marks below follow the same rule: everyone sees them when the preparation is public,
  // otherwise the owner alone.
  auto mark = [&](std::string_view name, const Value& value) {
    if (broadcast) {
      setPlayerMark(player, name, value, CardViewer::everyone());
    } else {
      board().setPlayerMarkForOwner(player, name, value);
    }
  };
  // This mark keeps the names as they were asked for, so it can differ from the generals set below
  // from the results. Without a deputy the second item is nil.
  mark("InitialGeneral",
       Value::list({Value(std::string(general)), deputy ? Value(*deputy) : Value()}));
  const PrepareGeneralData::Results& results = data->results;
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(results.general), results.deputy}) {
    if (!name) continue;
    if (const General* g = e.getGeneral(*name)) seats().findGeneral(g->trueName);
  }
  mark("ExtraAttachedSkills", textList(results.skills));
  // A result the engine does not know leaves general, gender and kingdom as they were; the
  // messages below are sent all the same, with the values the player then has.
  if (const General* g = e.getGeneral(results.general)) {
    player.setGeneral(g->name);
    player.setGender(g->gender);
    player.setKingdom(g->kingdom);
  }
  // The gender goes to all even when the generals are kept to the owner, as in setPlayerGeneral.
  broadcastProperty(player, "gender");
  if (results.deputy) {
    if (const General* d = e.getGeneral(*results.deputy)) player.setDeputyGeneral(d->name);
  }
  // Sent only after every setter has run, since each message carries the player's value at that
  // moment. Both branches also set the property's audience.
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
  notifyOwnerViews(owner, command, data, ownFormWriter());
}

// The data is encoded once and shared by all views of the seat; a view differs only in the key it
// gets, 1 for the bytes and 0 for an empty payload.
void Room::notifyOwnerViews(const Player& owner, std::string_view command, const Value& data,
                            const CborObjectWriter& writer) {
  EncodeBuffer buffer;
  encodeCbor(data, buffer.bytes(), writer);
  // This is a view into the buffer, not a copy: the buffer must stay alive and unchanged until
  // notifyViews returns.
  const std::string_view bytes = buffer.bytes();
  // An observer of the seat learns its secrets only as the room lets
  // observers see the seat's cards, as in the snapshot.
  const bool observersSee = getSettings("enableObserverViewCard").truthy();
  NotifyPayloads payloads(
      [observersSee](const NotifyView& view) -> int64_t {
        // The condition groups as (not an observer, or observers may see). The seat's own view
        // thus has key 1 whatever the setting, and an observer has key 1 only with the setting on.
        return !view.observer || observersSee ? 1 : 0;
      },
      [bytes](int64_t key) { return key ? bytes : std::string_view(); });
  toSeat(&owner)->notifyViews(command, payloads);
}

// The audience is recorded before the message goes out, so the room's note of who may know the
// value agrees with what was told. broadcastProperty is the counterpart that opens it to everyone.
void Room::notifyOwnerProperty(Player& player, std::string_view property) {
  player.setPropertyAudience(property, MarkAudience::Owner);
  notifyOwnerViews(player, "PropertyUpdate", propertyPayload(player, property));
}

void Room::broadcastProperty(const PlayerBase& player, std::string_view property) {
  // Told to all, it is no secret any more.
  if (Player* p = asPlayer(&player)) p->setPropertyAudience(property, MarkAudience::Everyone);
  ServerRoomBase::broadcastProperty(player, property);
}

void Room::viewSwitched(NativeServerPlayer& connection, const ServerPlayerBase* from,
                        const ServerPlayerBase& to) {
  // No former seat gives null here, and then every owner the new seat is a buddy of counts as
  // gained.
  const Player* before = from ? asPlayer(from) : nullptr;
  const Player* now = asPlayer(&to);
  if (!now) return;
  // A hand or "$" pile is seen by its owner and the owner's buddies.
  auto gained = [&](const Player& owner) {
    // Only the difference is sent: if the former seat was a buddy of A, and the new one is a buddy
    // of A and B, the connection gets B's cards alone.
    return now->isBuddy(&owner) && !(before && before->isBuddy(&owner));
  };
  for (const Player* owner : cardPlayers()) {
    if (!gained(*owner)) continue;
    sendHiddenAreas(*owner, [&connection](std::string_view command, const Value& data) {
      connection.doNotify(command, encodeCbor(data));
    });
  }
}

// The sender is called at once, first for the hand and then once for each "$" pile; other piles
// are passed over. The caller decides who receives the messages, so it must have checked that the
// receiver may see this owner's cards.
void Room::sendHiddenAreas(const Player& owner, const AreaSender& send) const {
  send("SetPlayerHandCards",
       Value::list({owner.id(), idList(owner.getCardIds(PlayerCardArea::Hand))}));
  for (const auto& [name, ids] : owner.special_cards()) {
    if (name.starts_with("$")) send("SetPlayerPile", Value::list({owner.id(), name, idList(ids)}));
  }
}

void Room::onPrelight(int64_t sender, std::span<const std::string> fields) {
  auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(sender));
  // The length is checked before fields 2 and 3 are read: the skill's name and the wanted state. A
  // sender that is no seat of this room's player type is ignored.
  if (!seat || fields.size() < 4) return;
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(fields[2]);
  // Only a skill the sender holds hidden: any other name would attach an
  // arbitrary skill of the engine to the room.
  if (it == skills.end() || !it->second || !seat->isFakeSkill(*it->second)) return;
  // Only the exact text "true" turns the prelight on; any other text turns it off.
  seat->prelightSkill(*it->second, fields[3] == "true");
}

// ---- focus ----

void Room::notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                           std::optional<int64_t> timeoutMs) {
  // Naming a hidden skill beside its one holder would give it away. The focus is then put on all
  // living players with no text, and the timeout is kept. With several players, or a skill that is
  // not hidden, the text goes out as it is.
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

void Room::sendLog(const LogMessage& log) {
  ServerRoomBase::sendLog(log, CardViewer::everyone());
}

}  // namespace qd
