// Robot games one after the other, their sums and their signature.
#include "framework/host/local/robot_games.h"

#include <fmt/format.h>

#include "framework/host/local/local_game_host.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_room_base.h"

namespace qd {

namespace {
// Reads the room's event count when the game is over, just before the room
// goes, and keeps the caller's companion alive as long.
struct EventCounter {
  ServerRoomBase& room;
  int64_t& events;
  std::shared_ptr<void> inner;
  ~EventCounter() {
    inner.reset();
    if (room.logic) events += room.logic->current_event_id();
  }
};
}  // namespace

std::vector<RobotGameSpec> robotGameSchedule(const std::vector<RobotGameSpec>& combos,
                                             int count, int64_t firstSeed) {
  std::vector<RobotGameSpec> games;
  if (combos.empty()) return games;
  for (int i = 0; i < count; ++i) {
    RobotGameSpec game = combos[static_cast<size_t>(i) % combos.size()];
    game.seed = firstSeed + i;
    games.push_back(std::move(game));
  }
  return games;
}

RobotGamesResult playRobotGames(ClockedHostServices& host, const RobotGamesOptions& options) {
  RobotGamesResult result;
  GameSignature& signature = result.signature;
  host.setLogTap([&signature](LogLevel, std::string_view text) { signature.addLogLine(text); });
  LocalGameHost localHost(host);
  for (const RobotGameSpec& spec : options.games) {
    // Each game starts at the clock's start, as `quendrel play` does: what
    // a game does depends on its seed alone, not on the games before it.
    host.clock().restart();
    LocalGameOptions game;
    game.mode = spec.mode;
    game.seats = spec.seats;
    game.seed = spec.seed;
    game.client = static_cast<bool>(options.lines);
    game.fullView = options.fullView;
    game.onPacket = [&](const LocalServerPlayer& to, bool request, std::string_view command,
                        std::string_view data) {
      ++result.packets;
      signature.addPacket(to.getId(), request, command, data);
      if (options.onPacket) options.onPacket(to, request, command, data);
    };
    game.onRoomMade = [&](ServerRoomBase& room) -> std::shared_ptr<void> {
      auto counter = std::make_shared<EventCounter>(
          EventCounter{.room = room, .events = result.events, .inner = nullptr});
      if (options.onRoomMade) counter->inner = options.onRoomMade(room, spec);
      return counter;
    };
    const LocalGameResult played =
        localHost.play(game, options.lines ? options.lines : ClientRecorder::LineSink{});
    ++result.games;
    if (!played.finished) {
      result.failures.push_back(
          fmt::format("seed {}, mode {}, {} seats: {}", spec.seed, spec.mode, spec.seats,
                      played.error));
    }
  }
  host.setLogTap({});
  return result;
}

}  // namespace qd
