// Player areas that rules change: sealing and restoring areas and equipment
// slots, the rest count, bots summoned for a player and the room's printed
// cards.
#include <algorithm>

#include "framework/core/util.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/exppattern.h"
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

namespace {

// Linear search on exact names; it serves both the player's sealed list and the marks of a running
// call.
bool holds(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Works in two passes: first it gathers the slots that can be sealed and the cards lying in them,
// then it moves the cards, stores the longer sealed list, broadcasts, logs and triggers. Nothing
// on the player changes during the first pass, so each test there sees the state from before the
// call.
void RoomSeats::abortPlayerArea(Player& player, std::span<const std::string> slots) {
  std::vector<std::string> marked;
  std::vector<int> cards;
  for (const std::string& slot : slots) {
    if (slot == Player::JudgeSlot || slot == Player::HandSlot) {
      // The hand and judge areas exist once, so a name already sealed, or repeated in this call,
      // is skipped.
      if (holds(player.sealedSlots(), slot) || holds(marked, slot)) continue;
      marked.push_back(slot);
      const std::vector<int> held = player.getCardIds(
          slot == Player::HandSlot ? PlayerCardArea::Hand : PlayerCardArea::Judge);
      cards.insert(cards.end(), held.begin(), held.end());
      continue;
    }
    // An unknown name seals nothing.
    const std::optional<int> subtype = Util::convertSubtypeAndEquipSlot(slot);
    if (!subtype) continue;
    const auto kind = static_cast<CardSubtype>(*subtype);
    // An equip slot name may be given several times, and k counts its earlier marks. With two open
    // slots, one equipped card and the name given three times, k=0 marks a slot and takes the
    // card, k=1 marks the other slot with no card, and k=2 is skipped.
    const auto k = static_cast<size_t>(std::count(marked.begin(), marked.end(), slot));
    // Each mark of this call takes one more of the slots still open.
    if (player.getAvailableEquipSlots(kind).size() <= k) continue;
    marked.push_back(slot);
    const std::vector<int> equips = player.getEquipments(kind);
    if (k < equips.size()) cards.push_back(equips[k]);
  }
  // When no slot could be sealed, there is no broadcast, log or event.
  if (marked.empty()) return;
  if (!cards.empty()) {
    room_.moveCardTo(cards, CardArea::DiscardPile, nullptr,
                     {.reason = ReasonPutIntoDiscardPile, .skillName = "gamerule_aborted"});
  }
  // Read only after the cards have moved, so a change to the sealed list made during that move is
  // not overwritten.
  std::vector<std::string> sealed = player.sealedSlots();
  sealed.insert(sealed.end(), marked.begin(), marked.end());
  player.setSealedSlots(std::move(sealed));
  room_.broadcastProperty(player, "sealedSlots");
  for (const std::string& slot : marked)
    room_.sendLog({.type = "#AbortArea", .from = player.id(), .arg = Value(slot)});
  // Triggered last, so rules that react find the slots sealed and the cards gone. The record lists
  // what was really sealed, not what was asked for.
  room_.flow().trigger(
      AreaAborted(), &player,
      recordValue(makeRecord<AreaAbortResumeData>(AreaAbortResumeDataSpec{.slots = marked})));
}

// Lifts every seal of each given name, not one per mention: with a slot sealed twice, naming it
// once resumes both, and the log and the record then hold it twice.
void RoomSeats::resumePlayerArea(Player& player, std::span<const std::string> slots) {
  std::vector<std::string> resumed;
  std::vector<std::string> sealed = player.sealedSlots();
  for (const std::string& slot : slots) {
    // Walks backwards, so an erase shifts only entries that were already looked at.
    for (size_t i = sealed.size(); i > 0; --i) {
      if (sealed[i - 1] != slot) continue;
      sealed.erase(sealed.begin() + static_cast<std::ptrdiff_t>(i - 1));
      resumed.push_back(slot);
    }
  }
  if (resumed.empty()) return;
  player.setSealedSlots(std::move(sealed));
  room_.broadcastProperty(player, "sealedSlots");
  for (const std::string& slot : resumed)
    room_.sendLog({.type = "#ResumeArea", .from = player.id(), .arg = Value(slot)});
  room_.flow().trigger(
      AreaResumed(), &player,
      recordValue(makeRecord<AreaAbortResumeData>(AreaAbortResumeDataSpec{.slots = resumed})));
}

void RoomSeats::addPlayerEquipSlots(Player& player, std::span<const std::string> slots) {
  std::vector<std::string> equipSlots = player.equipSlots();
  // The new copy goes in front of the first equal name, or at the end when there is none.
  for (const std::string& slot : slots) {
    // Copies of a kind stay side by side.
    equipSlots.insert(std::find(equipSlots.begin(), equipSlots.end(), slot), slot);
    room_.sendLog({.type = "#AddNewArea", .from = player.id(), .arg = Value(slot)});
  }
  player.setEquipSlots(std::move(equipSlots));
  room_.broadcastProperty(player, "equipSlots");
}

// Takes away one copy per mention, the first found; a name the player lacks is ignored. The list
// is broadcast even when nothing was removed, and no cards are moved here.
void RoomSeats::removePlayerEquipSlots(Player& player, std::span<const std::string> slots) {
  std::vector<std::string> equipSlots = player.equipSlots();
  for (const std::string& slot : slots) {
    auto at = std::find(equipSlots.begin(), equipSlots.end(), slot);
    if (at != equipSlots.end()) equipSlots.erase(at);
  }
  player.setEquipSlots(std::move(equipSlots));
  room_.broadcastProperty(player, "equipSlots");
}

// Replaces the whole list, with no log line and no merging with the old slots.
void RoomSeats::setPlayerEquipSlots(Player& player, std::vector<std::string> slots) {
  player.setEquipSlots(std::move(slots));
  room_.broadcastProperty(player, "equipSlots");
}

void RoomSeats::setPlayerRest(Player& player, int roundNum) {
  player.setRest(roundNum);
  room_.broadcastProperty(player, "rest");
}

// Adds a bot next to nextPlayer and returns it, or null when the table already has kMaxSeats
// players, so callers must test the result.
ServerPlayer* RoomSeats::summonPlayer(Player& summoner, Player& nextPlayer,
                                      const SummonParams& params) {
  if (room_.players().size() >= static_cast<size_t>(kMaxSeats)) return nullptr;
  NativeServerPlayer* controller = params.controller;
  // Without a named controller the bot goes to whoever controls the summoner's seat; this stays
  // null if the summoner has no seat.
  if (!controller) {
    const ServerPlayerBase* seat = room_.toSeat(&summoner);
    controller = seat ? seat->_splayer : nullptr;
  }
  // Values left open follow the summoner. The role is copied, except that a lord's bot becomes a
  // loyalist, so no second lord arises by default. An unset role_shown counts as hidden.
  AddNpcParams npc{
      .controller = controller,
      .general = params.general,
      .deputy = params.deputy,
      .role = params.role.value_or(summoner.role() == "lord" ? "loyalist" : summoner.role()),
      .role_shown = params.role_shown.value_or(summoner.role_shown().value_or(false)),
      .send_log = params.send_log,
  };
  ServerPlayer& bot = room_.addNpc(nextPlayer, npc);
  if (params.send_log) {
    const NativeServerPlayer* by = bot.initialController();
    room_.sendLog({.type = "#SummonPlayer",
                   .from = bot.id(),
                   .to = {nextPlayer.id()},
                   .arg = Value(by ? by->getScreenName() : std::string())});
  }
  return &bot;
}

Player* RoomSeats::summonPlayer(Player& summoner, Player& nextPlayer) {
  return summonPlayer(summoner, nextPlayer, SummonParams{});
}

Card& Room::printCard(std::string_view name, Suit suit, int number) {
  Card& card = cards().printCard(name, suit, number);
  // Sent after the card is made. The message carries name, suit as a number and number, but not
  // the new card's id.
  doBroadcastNotify("PrintCard",
                    Value::list({std::string(name), static_cast<int64_t>(suit), number}));
  return card;
}

}  // namespace qd
