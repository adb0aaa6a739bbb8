// EventRoom: what the event loop, its game events and the trigger dispatch
// ask of their server room (the room record, the start-of-game notice, the
// game log, game over, seat arrangement, the players' pick of a skill,
// translation and card log texts). The server room implements it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "framework/server/log_message.h"

namespace qd {

class PlayerBase;
class RoomBase;
class TriggerChooser;

class EventRoom {
 public:
  virtual ~EventRoom() = default;

  // The room record: its settings ("gameMode" names the root event) and the
  // seats that descriptions name.
  virtual RoomBase& roomRecord() = 0;

  // Sets the room's `game_started` (the root event sets it to true).
  virtual void setGameStarted(bool started) = 0;
  // Notifies every seat with a command and its payload ("StartGame"), which
  // each seat's notify encodes.
  virtual void doBroadcastNotify(std::string_view command, const Value& data) = 0;
  // Broadcasts "GameLog" with the record.
  virtual void sendLog(const LogMessage& log) = 0;
  // Ends the game with the winners text (empty: a draw). Inside the room's
  // main coroutine this suspends the room for good and does not return; a
  // room that returns from it makes the event loop return.
  virtual void gameOver(std::string_view winners) = 0;

  // Puts the seats in this order (each seat once), numbers them from 1,
  // links the ring through next and announces the order ("ArrangeSeats").
  virtual void arrangeSeats(std::span<PlayerBase* const> order) = 0;

  // Who asks a seat's player to pick the skill that acts first at a timing
  // point. By default nobody is asked and the first choice is taken.
  virtual TriggerChooser& triggerChooser();

  // The display text of a translation key; the engine's table by default
  // (the key itself without an engine).
  virtual std::string translate(std::string_view key) const;
  // The log form of the card with that id as the engine holds it, ignoring
  // any filter view. The ruleset's room knows cards; by default the id.
  virtual std::string cardLogText(int64_t cardId) const;
  // The log form of a card given as an object; by default its text form.
  virtual std::string cardLogText(const Object& card) const;
};

}  // namespace qd
