// RoomFlow: the server room's game flow: timing points, scope ends, turns
// and their phases, extra turns, the room's generator and the game's end.
#pragma once

#include <string>
#include <vector>

#include "ovra/core/actions/flow.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerRoomBase;

// A turn queued to run after the current one.
struct ExtraTurn {
  Player* who = nullptr;
  std::string reason;
  // The phases it runs; empty for the normal order.
  std::vector<Phase> phases;
  Value extra_data;
};

// Owned by a room. It reads the room's logic at each call, since a room
// makes its logic only when the game starts.
class RoomFlow : public FlowActions {
 public:
  struct Refs {
    // The server record: the logic, marks, banners, tags, the generator and
    // the game's end.
    ServerRoomBase& record;
    // The card layer: typed seats and the card zones.
    AbstractRoom& zones;
    // The handle, for the card marks and the seat lookup.
    RoomActions& actions;
    // The room's queue of extra turns, front first.
    std::vector<ExtraTurn>& extraTurns;
  };
  explicit RoomFlow(const Refs& refs) : refs_(refs) {}
  RoomFlow(const RoomFlow&) = delete;
  RoomFlow& operator=(const RoomFlow&) = delete;

  // Fires through the room's logic, which must exist.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) override;
  void clearHistory(HistoryScope scope) override;
  // Each queued turn is run by its seat; an entry without a server seat is
  // dropped.
  void actExtraTurn() override;
  void playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                const Value& extra_data) override;
  // Marks the enclosing phase and turn ended; nothing outside a turn.
  void endTurn() override;
  // The seat's skip; a player without a server seat skips nothing.
  void skip(Player& player, Phase phase) override;
  // The record's game over with the room's text of the winners.
  void gameOver(const Winners& winners) override;
  int64_t random(int64_t m) override;
  // Queued by the seat; a player without a server seat gains nothing.
  void gainAnExtraTurn(Player& player, std::string_view skillName) override;

 private:
  Refs refs_;
};

}  // namespace qd
