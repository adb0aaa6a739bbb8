// EngineRoom: the per-game state that the ruleset engine forwards to the
// room being run (the current response pattern and reason, printed cards,
// filtered versions) and what its queries read of that room (disabled
// packages and generals, the room's generator). The card-game room base,
// shared by the server room and the client, derives from it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

class Card;
class Rand;
class RoomBase;

class EngineRoom {
 public:
  EngineRoom() = default;
  virtual ~EngineRoom() = default;
  EngineRoom(const EngineRoom&) = delete;
  EngineRoom& operator=(const EngineRoom&) = delete;

  // The pattern and reason of the request being answered; set by the room
  // around a request, cleared after it.
  std::optional<std::string> currentResponsePattern;
  std::optional<std::string> currentResponseReason;
  // Real card id -> the version a filter skill makes that card count as.
  std::map<int, std::shared_ptr<Card>> filtered_cards;
  // Card id (-2 and below) -> a card printed during this game.
  std::map<int, std::shared_ptr<Card>> printed_cards;
  // Packages and generals switched off in this room; their generals and
  // cards are left out of the engine's queries.
  std::vector<std::string> disabled_packs;
  std::vector<std::string> disabled_generals;

  bool isPackageDisabled(std::string_view name) const;
  bool isGeneralDisabled(std::string_view name) const;

  // The room's own seeded generator on a server; null on a client, whose
  // random picks use the process-wide generator.
  virtual Rand* roomRandom() { return nullptr; }
};

// The room as an engine room, or null when it keeps no such state.
EngineRoom* asEngineRoom(RoomBase* room);
// The current room (Qd().currentRoom()) as an engine room, or null.
EngineRoom* currentEngineRoom();

}  // namespace qd
