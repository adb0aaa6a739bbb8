// `quendrel bench`: the games, timed by the process's CPU clock.
#include "app/bench_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/builtin_instance.h"
#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/robot_games.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/host/local_host_services.h"
#include "framework/startup.h"
#include "ovra/core/engine.h"

namespace qd::app {

namespace {

// Plays a batch of robot games in one process and prints their counts, CPU time and signature on
// the standard output, with complaints on the standard error. runBench checks the plain numbers
// first, then starts the built-in content, since the modes and their seat ranges are read from the
// engine after start-up. It pairs modes with seat counts, has robotGameSchedule make the list of
// games from the pairs, and reads the CPU clock just before and just after playing them.
constexpr int kBadOptions = 2;

int badOptions(const std::string& message) {
  std::fprintf(stderr, "quendrel bench: %s\n", message.c_str());
  return kBadOptions;
}

// The clock counts the processor time of the whole process, so time spent waiting does not enter.
// Both parts are brought to milliseconds: 2 s and 500000000 ns give 2000 + 500 = 2500.
double cpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

// The options write straight into the fields of `o`, so `o` must outlive the parsing of `app`.
CLI::App* addBenchCommand(CLI::App& app, BenchOptions& o) {
  CLI::App* bench =
      app.add_subcommand("bench", "play seeded robot games and print their CPU time and signature");
  bench->add_option("--games", o.games, "number of games")->capture_default_str();
  bench->add_option("--seed", o.seed, "seed of the first game; the next take the next seeds")
      ->capture_default_str();
  bench->add_option("--seats", o.seats, "seat counts, taken in turn (default: all a mode allows)")
      ->delimiter(',');
  bench->add_option("--modes", o.modes, "game modes, taken in turn (default: every mode)")
      ->delimiter(',');
  return bench;
}

int runBench(const BenchOptions& o) {
  if (o.games < 1) return badOptions("--games must be at least 1");
  for (int seats : o.seats)
    if (seats < 1) return badOptions(fmt::format("--seats {}: there must be a seat", seats));

  // The start-up banner, printed again by each game's scheduler, goes
  // nowhere: the output is the figures alone.
  std::FILE* banner = std::fopen("/dev/null", "w");
  // The fallback is the standard error, which still keeps the banner out of the figures.
  if (!banner) banner = stderr;
  VirtualClock clock;
  LocalHostServices local(LocalHostOptions{.log = stderr, .minLevel = LogLevel::Critical,
                                           .out = banner});
  ClockedHostServices host(local, clock);
  std::unique_ptr<Instance> instance = startBuiltinInstance(host, o.seed);
  if (!instance) return 1;

  // Every mode with every seat count it allows, in the order asked (modes
  // by name when not asked).
  const Engine& engine = rulesetEngine();
  std::vector<std::string> modes = o.modes;
  if (modes.empty())
    for (const auto& [name, mode] : engine.game_modes)
      if (mode) modes.push_back(name);
  std::vector<RobotGameSpec> combos;
  for (const std::string& name : modes) {
    auto found = engine.game_modes.find(name);
    if (found == engine.game_modes.end() || !found->second)
      return badOptions(fmt::format("there is no game mode \"{}\"", name));
    const GameMode& mode = *found->second;
    if (o.seats.empty()) {
      for (int seats = mode.minPlayer; seats <= mode.maxPlayer; ++seats)
        combos.push_back({.mode = name, .seats = seats});
      continue;
    }
    for (int seats : o.seats) {
      // One count that does not fit ends the run instead of being skipped. Without --modes, a
      // count given with --seats must therefore suit every registered mode.
      if (seats < mode.minPlayer || seats > mode.maxPlayer) {
        return badOptions(fmt::format("{} seats: the mode {} takes {} to {}", seats, name,
                                      mode.minPlayer, mode.maxPlayer));
      }
      combos.push_back({.mode = name, .seats = seats});
    }
  }
  if (combos.empty()) return badOptions("there is no game to play");

  RobotGamesOptions games{.games = robotGameSchedule(combos, o.games, o.seed)};
  const double before = cpuMilliseconds();
  const RobotGamesResult result = playRobotGames(host, games);
  const double cpu = cpuMilliseconds() - before;

  writeLine(fmt::format("Games: {}", result.games));
  writeLine(fmt::format("Events: {}", result.events));
  writeLine(fmt::format("Packets: {}", result.packets));
  writeLine(fmt::format("CPU time: {:.0f} ms", cpu));
  // 16 games in 800 ms give 16 * 1000 / 800 = 20.0; the test avoids a division by zero.
  writeLine(fmt::format("Games/s: {:.1f}", cpu > 0 ? result.games * 1000.0 / cpu : 0.0));
  writeLine(fmt::format("Signature: {}", result.signature.hex()));
  std::fflush(stdout);
  for (const std::string& failure : result.failures)
    std::fprintf(stderr, "quendrel bench: a game broke off: %s\n", failure.c_str());
  // The instance goes before the banner stream is closed, because the host it was started on holds
  // that stream.
  instance.reset();
  if (banner != stderr) std::fclose(banner);
  return result.failures.empty() ? 0 : 1;
}

}  // namespace qd::app
