// RoomSeats: the server room's seats and their areas: seat order, control,
// summoned bots, sealed and added slots, hand order, the general pile and
// hero changes.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/actions/seats.h"

namespace qd {

class NativeServerPlayer;
class Room;
class ServerPlayer;

// A bot summoned for a player (RoomSeats::summonPlayer); what is left absent
// follows the summoner.
struct SummonParams {
  // The summoner's own connection when absent.
  NativeServerPlayer* controller = nullptr;
  std::string general = "blank_shibing";
  std::string deputy;
  // The summoner's role, "loyalist" for a lord, when absent.
  std::optional<std::string> role;
  // The summoner's role_shown when absent.
  std::optional<bool> role_shown;
  bool send_log = true;
};

// Owned by a room. A seat change joins most of the room: the record's seat
// list and connections, the card layer's players and piles, the general
// pile, the round's turn plan, hp after a change of general and the bots'
// preparation, so it is given the room itself.
class RoomSeats : public SeatActions {
 public:
  explicit RoomSeats(Room& room) : room_(room) {}
  RoomSeats(const RoomSeats&) = delete;
  RoomSeats& operator=(const RoomSeats&) = delete;

  // ---- general pile (room.cpp) ----
  // Up to n names from the "top" or the "bottom", taken out, in drawing
  // order; when none is drawn the game ends as a draw ("#NoGeneralDraw").
  std::vector<std::string> getNGenerals(int n, std::string_view position = "top") override;
  // "bottom" appends in order; "top" puts them on top in the given order;
  // "random" inserts each, from the last given, at a position 1 … max(1,
  // size − 1). "top" and "random" empty the list.
  bool returnToGeneralPile(std::vector<std::string>& names,
                           std::string_view position = "random") override;
  // Takes out the first entry of that name or of its true name; none when
  // the engine knows no such general or the pile has none.
  std::optional<std::string> findGeneral(std::string_view name) override;
  // Takes out up to n names that the filter accepts, in pile order.
  std::vector<std::string> findGenerals(const std::function<bool(std::string_view)>& filter,
                                        int n = 1);

  // ---- seat order (room_seats.cpp) ----
  void swapSeat(Player& a, Player& b, SeatMoveOptions options = {}) override;
  void moveSeatTo(Player& player, int seat, SeatMoveOptions options = {}) override;
  void moveSeatToNext(Player& player, Player& target, SeatMoveOptions options = {}) override;

  // ---- control and the died flag (room_mark_voice.cpp) ----
  // Forwarded to the seat; a player without a seat here, or a seat without
  // a connection, changes nothing.
  void control(Player& controller, Player& target) override;
  void uncontrol(Player& controller, Player& target) override;
  void setPlayerDied(Player& player, bool died) override;

  // ---- hand order (room_hand_order.cpp) ----
  void banSortingHandcards(Player& player, std::string_view suffix = {}) override;
  void unbanSortingHandcards(Player& player, std::string_view suffix = {}) override;

  // ---- generals (room_property.cpp, room_hidden.cpp, room_reveal.cpp) ----
  // An unknown general is "sunce", else "blank_shibing"; a new main general
  // whose kingdom may vary asks the kingdom first. Hp is reset afterwards,
  // also when a skill broke the change off.
  void changeHero(Player& player, std::string_view general,
                  const ChangeHeroOptions& options) override;
  void removeDeputy(Player& player, const RemoveDeputyParams& params = {}) override;
  // The seat's revealBySkillName.
  void revealBySkillName(Player& player, std::string_view skill_name) override;
  void revealGeneral(Player& player, bool isDeputy) override;

  // ---- areas and summoned bots (room_areas.cpp) ----
  void abortPlayerArea(Player& player, std::span<const std::string> slots) override;
  void resumePlayerArea(Player& player, std::span<const std::string> slots) override;
  void addPlayerEquipSlots(Player& player, std::span<const std::string> slots) override;
  void removePlayerEquipSlots(Player& player, std::span<const std::string> slots) override;
  void setPlayerEquipSlots(Player& player, std::vector<std::string> slots) override;
  void setPlayerRest(Player& player, int roundNum) override;
  // Null, and nothing changed, once the room holds kMaxSeats seats.
  ServerPlayer* summonPlayer(Player& summoner, Player& nextPlayer, const SummonParams& params);
  Player* summonPlayer(Player& summoner, Player& nextPlayer) override;

  // ---- the quick start's presets (room_quick_start.cpp) ----
  std::vector<std::string> quickSetPlayerRole(std::vector<std::string>& roles,
                                              std::span<Player* const> players = {}) override;
  std::vector<Player*> quickSetPlayerGeneral() override;
  // The position in the list (the room's player list when empty) of the
  // seat a preset index names, counted round the table from the list's
  // first human (index 1); nullopt without a human.
  std::optional<size_t> getIndexFromHuman(std::optional<int64_t> idx,
                                          std::span<Player* const> list = {}) const;
  // The host's presets of hp, skills, cards, uses, states, marks and
  // control, applied seat by seat at the start of round 1.
  void handleQuickStart();

 private:
  Room& room_;
};

}  // namespace qd
