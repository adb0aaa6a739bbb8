// `quendrel play`: its options, the game on the local host and the output.
#include "app/play_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <variant>

#include "app/builtin_instance.h"
#include "framework/core/config.h"
#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/local_game_host.h"
#include "framework/host/local/seat_script.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/host/local_host_services.h"
#include "framework/startup.h"
#include "ovra/core/engine.h"

namespace qd::app {

namespace {

constexpr int kBadOptions = 2;
constexpr int kDefaultSeats = 8;
constexpr int kDefaultTimeout = 15;
// The bounds the settings form gives a choosing time-out.
constexpr int kMinTimeout = 10;
constexpr int kMaxTimeout = 60;

int badOptions(const std::string& message) {
  std::fprintf(stderr, "quendrel play: %s\n", message.c_str());
  return kBadOptions;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// The progress line on the standard error, rewritten in place at most once
// per second of wall time.
class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}
  ~ProgressLine() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  void update(const LocalGameProgress& p) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    shown_ = true;
    std::fprintf(stderr, "\r\033[Kround %lld, turn of seat %lld, %lld events",
                 static_cast<long long>(p.round), static_cast<long long>(p.seat),
                 static_cast<long long>(p.events));
    std::fflush(stderr);
  }

 private:
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

void writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::string seatLine(const SeatSummary& s) {
  std::string general = s.general.empty() ? std::string("-") : s.general;
  if (!s.deputy.empty()) general += "/" + s.deputy;
  return fmt::format("seat {}: {} {} hp {}/{} {}", s.id, general, s.role.empty() ? "-" : s.role,
                     s.hp, s.maxHp, s.dead ? "dead" : "alive");
}

// Writes the replay record to the file, or into the folder under a name
// built from its label.
bool saveRecord(const std::string& target, const ClientRecorder::Record& record) {
  std::filesystem::path path(target);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) path /= recordFileName(record.label);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << record.bytes;
  return static_cast<bool>(out);
}

}  // namespace

CLI::App* addPlayCommand(CLI::App& app, PlayOptions& o) {
  CLI::App* play = app.add_subcommand("play", "play a whole game on this machine");
  play->add_option("--mode", o.mode, "game mode")->capture_default_str();
  play->add_option("--seats", o.seats, "number of seats (default: the robots and scripted seats, else 8)");
  play->add_option("--robots", o.robots, "robot seats (default: every seat the script does not name)");
  play->add_option("--script", o.script, "JSON file of prepared replies per seat");
  play->add_option("--seed", o.seed, "seed of every generator: the game replays exactly");
  play->add_option("--timeout", o.timeout, "request time-out in seconds (10 to 60)");
  play->add_option("--lang", o.lang, "language of the log");
  play->add_option("--store", o.store, "folder of the stored states (default: in memory)");
  play->add_option("--record", o.record, "file (or folder) for the printed client's replay record");
  play->add_option("--view", o.view, "print the log as this seat sees it (default: an observer)");
  play->add_flag("--full-view", o.fullView, "send every card id to every connection");
  play->add_flag("--real-time", o.realTime, "wait for real instead of on the virtual clock");
  play->add_flag("--progress", o.progress, "show a progress line on the standard error");
  return play;
}

int runPlay(const PlayOptions& o) {
  // The checks that need no engine come first.
  if (o.script && !std::filesystem::is_regular_file(*o.script))
    return badOptions(fmt::format("the script {} cannot be read", *o.script));
  if (o.robots && *o.robots < 0) return badOptions("--robots cannot be negative");

  VirtualClock clock(o.realTime);
  LocalHostServices local(LocalHostOptions{.log = stderr, .minLevel = LogLevel::Warning,
                                           .out = stderr});
  ClockedHostServices host(local, clock);
  std::unique_ptr<Instance> instance = startBuiltinInstance(host, o.seed);
  if (!instance) return 1;
  if (o.lang) setConfig(Value::map({{"language", *o.lang}}));

  const Engine& engine = rulesetEngine();
  auto mode = engine.game_modes.find(o.mode);
  if (mode == engine.game_modes.end() || !mode->second)
    return badOptions(fmt::format("there is no game mode \"{}\"", o.mode));
  const GameMode& gameMode = *mode->second;

  std::string scriptText;
  if (o.script) {
    std::optional<std::string> text = readWholeFile(*o.script);
    if (!text) return badOptions(fmt::format("the script {} cannot be read", *o.script));
    scriptText = std::move(*text);
  }
  // Seats first: the script's seat ids are checked against them.
  int seats = kDefaultSeats;
  if (o.seats) {
    seats = *o.seats;
  } else if (o.robots) {
    seats = *o.robots;
    if (o.script) {
      // The scripted seats come on top of the robots; count them with the
      // widest bound, then check again below.
      auto counted = parseSeatScripts(scriptText, gameMode.maxPlayer);
      if (auto* s = std::get_if<SeatScripts>(&counted)) seats += static_cast<int>(s->size());
    }
  }
  if (seats < gameMode.minPlayer || seats > gameMode.maxPlayer) {
    return badOptions(fmt::format("{} seats: the mode {} takes {} to {}", seats, o.mode,
                                  gameMode.minPlayer, gameMode.maxPlayer));
  }

  LocalGameOptions game;
  game.mode = o.mode;
  game.seats = seats;
  game.seed = o.seed;
  game.timeout = std::clamp(o.timeout.value_or(kDefaultTimeout), kMinTimeout, kMaxTimeout);
  game.fullView = o.fullView;
  if (o.store) game.storeDir = std::filesystem::path(*o.store);
  if (o.script) {
    auto parsed = parseSeatScripts(scriptText, seats);
    if (auto* message = std::get_if<std::string>(&parsed))
      return badOptions(fmt::format("{}: {}", *o.script, *message));
    game.scripts = std::move(std::get<SeatScripts>(parsed));
  }
  const int robots = seats - static_cast<int>(game.scripts.size());
  if (o.robots && *o.robots != robots) {
    return badOptions(fmt::format("{} robots and {} scripted seats do not fill {} seats",
                                  *o.robots, game.scripts.size(), seats));
  }
  if (o.view) {
    if (*o.view < 1 || *o.view > seats)
      return badOptions(fmt::format("--view {}: there is no such seat", *o.view));
    game.view = *o.view;
  }

  ProgressLine progress(o.progress || ::isatty(STDERR_FILENO));
  LocalGameHost localHost(host);
  const LocalGameResult result =
      localHost.play(game, writeLine, [&](const LocalGameProgress& p) { progress.update(p); });
  std::fflush(stdout);
  if (o.record) {
    if (!result.record) {
      std::fprintf(stderr, "quendrel play: the client kept no replay record\n");
    } else if (!saveRecord(*o.record, *result.record)) {
      std::fprintf(stderr, "quendrel play: the record could not be written to %s\n",
                   o.record->c_str());
    }
  }
  if (!result.finished) {
    std::fprintf(stderr, "quendrel play: the game broke off: %s\n", result.error.c_str());
    return 1;
  }
  for (const SeatSummary& s : result.seats) writeLine(seatLine(s));
  writeLine(result.winners.empty() ? std::string("Winners: none (draw)")
                                   : "Winners: " + result.winners);
  return 0;
}

}  // namespace qd::app
