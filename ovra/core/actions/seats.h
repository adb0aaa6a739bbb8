// Seats and their areas: seat order, control, summoned bots, sealed and
// added slots, hand order, the general pile and hero changes.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class SeatActions {
 public:
  virtual ~SeatActions() = default;

  // The general pile: draw n names, put names back, take one name out.
  virtual std::vector<std::string> getNGenerals(int n, std::string_view position = "top") = 0;
  virtual bool returnToGeneralPile(std::vector<std::string>& names,
                                   std::string_view position = "random") = 0;
  virtual std::optional<std::string> findGeneral(std::string_view name) = 0;
  // Removes the deputy general (nothing without one), then resets hp.
  virtual void removeDeputy(Player& player, const RemoveDeputyParams& params = {}) = 0;
  // Each seat operation numbers the seats again ("ArrangeSeats") and then,
  // unless told not to, re-plans the current round's remaining turns.
  virtual void swapSeat(Player& a, Player& b, SeatMoveOptions options = {}) = 0;
  // To the seat (1 … the number of players); the held seat changes nothing.
  virtual void moveSeatTo(Player& player, int seat, SeatMoveOptions options = {}) = 0;
  // Right after the target; with is_last right before it, or to the last
  // seat when the target holds seat 1.
  virtual void moveSeatToNext(Player& player, Player& target, SeatMoveOptions options = {}) = 0;
  // "SortProhibited" + suffix set (the hand order is taken over from the
  // client first) or lifted.
  virtual void banSortingHandcards(Player& player, std::string_view suffix = {}) = 0;
  virtual void unbanSortingHandcards(Player& player, std::string_view suffix = {}) = 0;
  // Puts the general into the main (or deputy) slot through a property
  // change, swapping the slot's skills.
  virtual void changeHero(Player& player, std::string_view general,
                          const ChangeHeroOptions& options) = 0;
  // Reveals the player's hidden general whose skills hold the name, the
  // main slot first; nothing when no hidden slot holds it.
  virtual void revealBySkillName(Player& player, std::string_view skill_name) = 0;
  // Shows the player's hidden main (or deputy) general.
  virtual void revealGeneral(Player& player, bool isDeputy) = 0;
  // Slot names: the five equipment slots, "HandSlot", "JudgeSlot". Sealing
  // empties what it seals into the discard pile ("gamerule_aborted"), logs
  // "#AbortArea" per slot and fires qd.AreaAborted; resuming removes every
  // sealed entry of a name ("#ResumeArea", qd.AreaResumed). A call that
  // changes nothing sends nothing.
  virtual void abortPlayerArea(Player& player, std::span<const std::string> slots) = 0;
  virtual void resumePlayerArea(Player& player, std::span<const std::string> slots) = 0;
  // A new slot joins the first of its kind ("#AddNewArea"); removing takes
  // one of each name out, its cards left where they are; setting replaces
  // the list.
  virtual void addPlayerEquipSlots(Player& player, std::span<const std::string> slots) = 0;
  virtual void removePlayerEquipSlots(Player& player, std::span<const std::string> slots) = 0;
  virtual void setPlayerEquipSlots(Player& player, std::vector<std::string> slots) = 0;
  virtual void setPlayerRest(Player& player, int roundNum) = 0;
  // A bot on the summoner's side seated just before nextPlayer, controlled
  // by the summoner's connection; null when the room is full.
  virtual Player* summonPlayer(Player& summoner, Player& nextPlayer) = 0;
  // The host's preset roles written into the row dealt to `players` (the
  // room's player list when empty) by position, the rest of the row
  // shuffled over the other positions; the row unchanged without a preset.
  virtual std::vector<std::string> quickSetPlayerRole(std::vector<std::string>& roles,
                                                      std::span<Player* const> players = {}) = 0;
  // The players whose generals the host's preset deals; none without one.
  virtual std::vector<Player*> quickSetPlayerGeneral() = 0;
  // The controller's own connection takes the target over, or gives up its
  // topmost hold of it; each change is logged.
  virtual void control(Player& controller, Player& target) = 0;
  virtual void uncontrol(Player& controller, Player& target) = 0;
  // The died flag of the connection behind the seat.
  virtual void setPlayerDied(Player& player, bool died) = 0;
};

}  // namespace qd
