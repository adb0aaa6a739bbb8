// Seeded games of robots only on the local host, one after the other, with
// what they did summed up: games run, game events, packets and the
// signature of every log line and packet. `quendrel bench` prints these;
// the soak runs its checks on the same games.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/local/client_recorder.h"
#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/game_signature.h"
#include "framework/host/local/local_server_player.h"

namespace qd {

class ServerRoomBase;

struct RobotGameSpec {
  std::string mode;
  int seats = 0;
  int64_t seed = 0;
};

struct RobotGamesOptions {
  // Played in this order.
  std::vector<RobotGameSpec> games;
  // With a sink, an outside observer's client shows each game's log there;
  // without, no client runs. What the games do is the same either way.
  ClientRecorder::LineSink lines{};
  // Every connection is sent every card id (the host's masking off).
  bool fullView = false;
  // Every packet to every connection of every game, after the signature
  // took it.
  LocalServerPlayer::PacketTap onPacket{};
  // Run for each game's room before its first resume; what it gives lives
  // until the game is over.
  std::function<std::shared_ptr<void>(ServerRoomBase& room, const RobotGameSpec& game)>
      onRoomMade{};
};

struct RobotGamesResult {
  int games = 0;
  // Game events run, summed over the games.
  int64_t events = 0;
  int64_t packets = 0;
  GameSignature signature;
  // One line per game that broke off: "seed S, mode M, K seats: <error>".
  std::vector<std::string> failures;
};

// The host must be the process's current host services (start-up installed
// them), with the built-in content loaded.
RobotGamesResult playRobotGames(ClockedHostServices& host, const RobotGamesOptions& options);

// The games of `count` seeds from `firstSeed` on, each taking the next of
// `combos` (mode and seat count) in turn.
std::vector<RobotGameSpec> robotGameSchedule(const std::vector<RobotGameSpec>& combos,
                                             int count, int64_t firstSeed);

}  // namespace qd
