// Robot games one after the other, their sums and their signature.
#include "framework/host/local/robot_games.h"

#include <fmt/format.h>

#include "framework/host/local/local_game_host.h"

namespace qd {

// Spreads consecutive seeds over the given combinations, then plays such a list of games through
// one local host. Log lines and packets flow into the signature as they occur, by way of a log tap
// on the host services and a packet tap on each game. A game that breaks off adds a line to the
// failures and the remaining games still run.
std::vector<RobotGameSpec> robotGameSchedule(const std::vector<RobotGameSpec>& combos,
                                             int count, int64_t firstSeed) {
  std::vector<RobotGameSpec> games;
  // Without this the modulo below would divide by zero.
  if (combos.empty()) return games;
  for (int i = 0; i < count; ++i) {
    // With two combinations, a count of 5 and a first seed of 100, the games take combinations 0,
    // 1, 0, 1, 0 and seeds 100 to 104.
    RobotGameSpec game = combos[static_cast<size_t>(i) % combos.size()];
    game.seed = firstSeed + i;
    games.push_back(std::move(game));
  }
  return games;
}

RobotGamesResult playRobotGames(ClockedHostServices& host, const RobotGamesOptions& options) {
  RobotGamesResult result;
  GameSignature& signature = result.signature;
  // The tap holds a reference into the local result, so it must be taken off before this function
  // returns.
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
    // The hook stays empty when the caller gave none, as calling an empty function would raise.
    // The captured spec lives in the options, which outlast the game.
    if (options.onRoomMade)
      game.onRoomMade = [&](ServerRoomBase& room) { return options.onRoomMade(room, spec); };
    const LocalGameResult played =
        localHost.play(game, options.lines ? options.lines : ClientRecorder::LineSink{});
    // Games that broke off are counted too.
    ++result.games;
    result.events += played.events;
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
