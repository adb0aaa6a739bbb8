// RoomBoard: card and table marks, the record's marks, properties, banners
// and tags, the turn-over and the quest state.
#include "ovra/server/room_board.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/player.h"
#include "ovra/server/room_values.h"
#include "ovra/server/server_player.h"

namespace qd {

// ---- card marks ----

void RoomBoard::notifyCardMark(int cardId, std::string_view mark, const Value& value) {
  const Value payload = Value::list({cardId, mark, value});
  // A printed card's face is no secret: it was made in front of everybody.
  if (!hostOptions().mask_hidden_cards || cardId < 0 ||
      cardVisibleFor(refs_.zones, nullptr, cardId)) {
    // Sent to all clients without a per-view check: when hidden cards are not masked, for a
    // negative id, or when the card is visible even with no viewer named.
    refs_.record.doBroadcastNotify("SetCardMark", payload, {});
    return;
  }
  // Views that may not see the card get nothing: the mark would tell them
  // which card it is.
  NotifyPayloads payloads(
      [this, cardId](const NotifyView& view) -> int64_t {
        // Each view is reduced to key 1 or 0, and the second function builds the payload from that
        // key alone: the encoded triple for 1, an empty string for 0.
        return refs_.sees(view, cardId) ? 1 : 0;
      },
      [&payload](int64_t key) { return key == 1 ? encodeCbor(payload) : std::string(); });
  refs_.record.doBroadcastNotify("SetCardMark", payloads);
}

// The other card mark methods in this unit end here, so this is the one place where a changed card
// mark is announced. The value is stored before the notice goes out.
void RoomBoard::setCardMark(Card& card, std::string_view mark, const Value& value) {
  card.setMark(mark, value);
  if (!card.isVirtual()) notifyCardMark(card.id, mark, value);
}

void RoomBoard::addCardMark(Card& card, std::string_view mark, int64_t count) {
  const Value current = card.getMark(mark);
  // A missing mark, or one that holds no integer, counts as 0; adding 2 to a list mark therefore
  // replaces the list by 2. The clamp below turns 1 with a count of -3 into 0, not -2.
  const int64_t now = current.isInt() ? current.asInt() : 0;
  setCardMark(card, mark, Value(std::max<int64_t>(0, now + count)));
}

void RoomBoard::removeCardMark(Card& card, std::string_view mark, int64_t count) {
  // Shares the clamp by negating the count: removing 2 from 5 leaves 3, removing 9 from 5 leaves
  // 0.
  addCardMark(card, mark, -count);
}

void RoomBoard::clearHandMark(Player& player, std::string_view name) {
  for (int id : player.getCardIds(PlayerCardArea::Hand)) {
    Card* card = refs_.zones.cards().realCard(id);
    if (!card) continue;
    const Value mark = card->getMark(name);
    // Marks that are absent, already 0 or not integers are left alone, so cards without the number
    // mark cause no notice.
    if (mark.isInt() && mark.asInt() > 0) setCardMark(*card, name, Value(0));
  }
}

// ---- table marks ----

namespace {

// The list of a table mark as a copy, empty when it holds none.
Value tableCopy(const Value& mark) { return mark.isList() ? mark.copy() : Value::list(); }

// The position of the value in the list, or -1.
std::ptrdiff_t indexIn(const Value& list, const Value& value) {
  // Needs a list; the callers pass their marks through tableCopy first, which makes an empty list
  // of anything else.
  const auto& items = list.asList();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == value) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// The list less the value's first occurrence, 0 when that empties it; nil
// when the value is absent.
std::optional<Value> withoutFirst(const Value& mark, const Value& value) {
  // Works on a copy: the stored mark stays as it was until the caller writes the result back.
  Value list = tableCopy(mark);
  const std::ptrdiff_t i = indexIn(list, value);
  if (i < 0) return std::nullopt;
  list.asList().erase(list.asList().begin() + i);
  // The list [a, b, a] less a gives [b, a], while [a] less a gives 0 and not an empty list.
  // Absence returned nullopt above, so callers can tell it from this 0.
  if (list.asList().empty()) return Value(0);
  return list;
}

}  // namespace

void RoomBoard::addTableMark(PlayerBase& player, std::string_view mark, const Value& value) {
  // A number mark of the same name is not a list, so it is dropped and a new list with just this
  // value takes its place.
  Value list = tableCopy(player.getMark(mark));
  list.asList().push_back(value);
  refs_.record.setPlayerMark(player, mark, list, CardViewer::everyone());
}

// Goes through setCardMark, so the notice is limited to views that see the card; the player
// overload tells everyone.
void RoomBoard::addTableMark(Card& card, std::string_view mark, const Value& value) {
  Value list = tableCopy(card.getMark(mark));
  list.asList().push_back(value);
  setCardMark(card, mark, list);
}

bool RoomBoard::addTableMarkIfNeed(PlayerBase& player, std::string_view mark, const Value& value) {
  // The lookup compares by value, so an equal entry added earlier from elsewhere also counts as
  // present.
  if (indexIn(tableCopy(player.getMark(mark)), value) >= 0) return false;
  addTableMark(player, mark, value);
  return true;
}

bool RoomBoard::addTableMarkIfNeed(Card& card, std::string_view mark, const Value& value) {
  if (indexIn(tableCopy(card.getMark(mark)), value) >= 0) return false;
  addTableMark(card, mark, value);
  return true;
}

bool RoomBoard::removeTableMark(PlayerBase& player, std::string_view mark, const Value& value) {
  std::optional<Value> rest = withoutFirst(player.getMark(mark), value);
  if (!rest) return false;
  refs_.record.setPlayerMark(player, mark, *rest, CardViewer::everyone());
  return true;
}

bool RoomBoard::removeTableMark(Card& card, std::string_view mark, const Value& value) {
  std::optional<Value> rest = withoutFirst(card.getMark(mark), value);
  if (!rest) return false;
  setCardMark(card, mark, *rest);
  return true;
}

// ---- player marks, properties, banners and tags ----

void RoomBoard::setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) {
  // Writes the mark on the player directly, because the record's setPlayerMark is used here with
  // an audience of everyone. The audience is stored beside the value before the owner is told.
  player.setMark(mark, value);
  player.setMarkAudience(mark, MarkAudience::Owner);
  refs_.toOwner(player, "SetPlayerMark", Value::list({player.id(), mark, value}));
}

void RoomBoard::setPlayerMark(Player& player, std::string_view mark, const Value& value) {
  refs_.record.setPlayerMark(player, mark, value, CardViewer::everyone());
}

void RoomBoard::addPlayerMark(Player& player, std::string_view mark, int64_t count) {
  refs_.record.addPlayerMark(player, mark, count);
}

void RoomBoard::removePlayerMark(Player& player, std::string_view mark, int64_t count) {
  refs_.record.removePlayerMark(player, mark, count);
}

void RoomBoard::setBanner(std::string_view name, Value value) {
  refs_.record.setBanner(name, std::move(value), CardViewer::everyone());
}

void RoomBoard::setPlayerProperty(Player& player, std::string_view property, const Value& value) {
  refs_.record.setPlayerProperty(player, property, value);
}

// The record's broadcast is the room's: it also records who knows the
// property.
void RoomBoard::broadcastProperty(const PlayerBase& player, std::string_view property) {
  refs_.record.broadcastProperty(player, property);
}

void RoomBoard::setTag(std::string_view name, Value value) {
  refs_.record.setTag(name, std::move(value));
}

void RoomBoard::turnOver(Player& player) {
  auto* seat = dynamic_cast<ServerPlayer*>(&player);
  // Raised before anything changes; the turn-over itself belongs to ServerPlayer, hence the cast
  // from the core type.
  if (!seat) throw Error(fmt::format("{} is no seat of this room", player.toString()));
  seat->turnOver();
}

void RoomBoard::updateQuestSkillState(Player& player, std::string_view skillName, bool failed) {
  const Skill* skill = knownSkill(skillName);
  // An unknown name and a skill without the tag end in the same error, before any mark is set or
  // sent.
  if (!skill || !skill->hasTag(SkillTag::Quest)) {
    throw Error(fmt::format("updateQuestSkillState: {} is no quest skill", skillName));
  }
  refs_.record.setPlayerMark(player, fmt::format("__questPre_{}", skillName),
                             failed ? "failed" : "succeed", CardViewer::everyone());
  // The notice carries no result, just the player and the skill. The mark goes first so that it
  // already holds "failed" or "succeed" when the redraw is asked for.
  refs_.record.doBroadcastNotify("UpdateQuestSkillUI", Value::list({player.id(), skillName}));
}

void RoomBoard::updateAllLimitSkillUI(const Player& player) {
  // Does not filter by tag: skills that are no quests are announced as well.
  for (const Skill* skill : player.player_skills())
    refs_.record.doBroadcastNotify("UpdateQuestSkillUI", Value::list({player.id(), skill->name}));
}

void RoomBoard::addRoomSkill(std::string_view skillName) { refs_.record.addSkill(skillName); }

}  // namespace qd
