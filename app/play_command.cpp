// `quendrel play`: its options, the game on the local host and the output.
#include "app/play_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <variant>

#include "app/builtin_instance.h"
#include "app/mode_settings.h"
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

// Progress on the standard error: a line per round (on a terminal one line
// rewritten in place, also within a round at most once per second of wall
// time), and with --progress a last line at the end, since a game on the
// virtual clock may pass in less than a second.
class ProgressLine {
 public:
  ProgressLine(bool asked, bool terminal) : asked_(asked), terminal_(terminal) {}
  ~ProgressLine() {
    if (shown_ && terminal_) std::fputs("\r\033[K", stderr);
  }
  void update(const LocalGameProgress& p) {
    if (!asked_ && !terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    const bool newRound = !shown_ || p.round != last_.round;
    last_ = p;
    if (!newRound && (!terminal_ || now - lastShown_ < std::chrono::seconds(1))) return;
    lastShown_ = now;
    shown_ = true;
    const std::string text = describe(p);
    if (terminal_) {
      std::fprintf(stderr, "\r\033[K%s", text.c_str());
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
  }
  // The last line, once the game is over (or broke off).
  void finish(const LocalGameResult& result) {
    if (!asked_) return;
    if (shown_ && terminal_) std::fputs("\r\033[K", stderr);
    shown_ = false;
    std::fprintf(stderr, "%s after round %lld, %lld events, %lld resumes\n",
                 result.finished ? "game over" : "broke off", static_cast<long long>(last_.round),
                 static_cast<long long>(result.events), static_cast<long long>(result.resumes));
    std::fflush(stderr);
  }

 private:
  static std::string describe(const LocalGameProgress& p) {
    return fmt::format("round {}, turn of seat {}, {} events", p.round, p.seat, p.events);
  }

  bool asked_;
  bool terminal_;
  bool shown_ = false;
  LocalGameProgress last_{};
  std::chrono::steady_clock::time_point lastShown_{};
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

// The whole decimal number T holds, or a message; CLI11 would saturate an
// out-of-range number silently.
template <typename T>
CLI::Validator wholeNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        T n{};
        const char* end = text.data() + text.size();
        const auto [at, ec] = std::from_chars(text.data(), end, n);
        if (ec == std::errc::result_out_of_range)
          return fmt::format("{} is out of range ({} to {})", text, std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::max());
        if (ec != std::errc() || at != end) return fmt::format("{} is not a whole number", text);
        return {};
      },
      "", "whole number");
}

// Why a record could not be written to `target`, checked before the game:
// a folder must take new files, a file must be writable or creatable in an
// existing folder. Nothing when it can be tried.
std::optional<std::string> recordTargetProblem(const std::filesystem::path& target) {
  std::error_code ec;
  const auto status = std::filesystem::status(target, ec);
  if (std::filesystem::is_directory(status)) {
    if (::access(target.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::nullopt;
  }
  if (std::filesystem::exists(status)) {
    if (::access(target.c_str(), W_OK) != 0) return std::strerror(errno);
    return std::nullopt;
  }
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, ec))
    return fmt::format("there is no folder {}", folder.string());
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return std::nullopt;
}

// Writes the replay record to the file, or into the folder under a name
// built from its label. The reason when it fails.
std::optional<std::string> saveRecord(const std::string& target,
                                      const ClientRecorder::Record& record) {
  std::filesystem::path path(target);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) path /= recordFileName(record.label);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return std::strerror(errno);
  const bool written = std::fwrite(record.bytes.data(), 1, record.bytes.size(), out) ==
                           record.bytes.size() &&
                       std::fflush(out) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written) return std::strerror(writeError);
  if (!closed) return std::strerror(errno);
  return std::nullopt;
}

// Why the folder cannot hold the stored states; nothing when it can.
std::optional<std::string> storeFolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) return "there is no such folder";
  if (!std::filesystem::is_directory(status)) return "it is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return std::nullopt;
}

// The room settings that the --set texts give, or nullopt once the reason is
// on the standard error. Notes for clamped numbers and for rows the form
// disables at this seat count go there too.
std::optional<ValueMap> modeSettings(const GameMode& mode, int seats,
                                     const std::vector<std::string>& texts) {
  const Engine& engine = rulesetEngine();
  std::vector<std::string> notes;
  std::variant<ValueMap, std::string> read =
      readSettings(settingFields(engine, mode, seats), texts, notes);
  if (auto* message = std::get_if<std::string>(&read)) {
    badOptions(*message);
    return std::nullopt;
  }
  ValueMap& settings = std::get<ValueMap>(read);
  for (const std::string& key : disabledSettings(engine, mode, seats, settings)) {
    notes.push_back(fmt::format("--set {}: the settings form disables it for {} seats; it is set "
                                "all the same",
                                key, seats));
  }
  for (const std::string& note : notes) std::fprintf(stderr, "quendrel play: %s\n", note.c_str());
  return std::move(settings);
}

// The game modes and their settings, for --help: start-up runs for it.
std::string modesHelpText() {
  LocalHostServices host(LocalHostOptions{.log = stderr, .minLevel = LogLevel::Warning,
                                          .out = stderr});
  std::unique_ptr<Instance> instance = startBuiltinInstance(host, std::nullopt);
  if (!instance) return {};
  return modesHelp(rulesetEngine());
}

}  // namespace

CLI::App* addPlayCommand(CLI::App& app, PlayOptions& o) {
  CLI::App* play = app.add_subcommand("play", "play a whole game on this machine");
  play->add_option("--mode", o.mode, "game mode")->capture_default_str();
  play->add_option("--seats", o.seats, "number of seats (default: the robots and scripted seats, else 8)")
      ->check(wholeNumber<int>());
  play->add_option("--robots", o.robots, "robot seats (default: every seat the script does not name)")
      ->check(wholeNumber<int>());
  play->add_option("--script", o.script, "JSON file of prepared replies per seat");
  play->add_option("--seed", o.seed, "seed of every generator: the game replays exactly")
      ->check(wholeNumber<int64_t>());
  play->add_option("--timeout", o.timeout, "request time-out in seconds (10 to 60)")
      ->check(wholeNumber<int>());
  play->add_option("--lang", o.lang, "language of the log");
  play->add_option("--store", o.store, "folder of the stored states (default: in memory)");
  play->add_option("--record", o.record, "file (or folder) for the printed client's replay record");
  play->add_option("--view", o.view, "print the log as this seat sees it (default: an observer)")
      ->check(wholeNumber<int>());
  play->add_flag("--full-view", o.fullView, "send every card id to every connection");
  play->add_flag("--real-time", o.realTime, "wait for real instead of on the virtual clock");
  play->add_flag("--progress", o.progress,
                 "show the round on the standard error as the game goes, and a last line");
  play->add_option("--set", o.settings, "NAME=VALUE: a setting of the mode (repeatable; see below)")
      ->allow_extra_args(false);
  play->footer(&modesHelpText);
  return play;
}

int runPlay(const PlayOptions& o) {
  // The checks that need no engine come first.
  if (o.script && !std::filesystem::is_regular_file(*o.script))
    return badOptions(fmt::format("the script {} cannot be read", *o.script));
  if (o.robots && *o.robots < 0) return badOptions("--robots cannot be negative");
  if (o.store) {
    if (std::optional<std::string> problem = storeFolderProblem(*o.store))
      return badOptions(fmt::format("--store {}: {}", *o.store, *problem));
  }
  if (o.record) {
    if (std::optional<std::string> problem = recordTargetProblem(*o.record))
      return badOptions(fmt::format("--record {}: {}", *o.record, *problem));
  }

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
  std::optional<ValueMap> settings = modeSettings(gameMode, seats, o.settings);
  if (!settings) return kBadOptions;
  game.settings = std::move(*settings);

  ProgressLine progress(o.progress, ::isatty(STDERR_FILENO) != 0);
  LocalGameHost localHost(host);
  const LocalGameResult result =
      localHost.play(game, writeLine, [&](const LocalGameProgress& p) { progress.update(p); });
  std::fflush(stdout);
  progress.finish(result);
  bool recordFailed = false;
  if (o.record) {
    std::optional<std::string> problem = result.record ? saveRecord(*o.record, *result.record)
                                                       : "the client kept no replay record";
    if (problem) {
      std::fprintf(stderr, "quendrel play: the record could not be written to %s: %s\n",
                   o.record->c_str(), problem->c_str());
      recordFailed = true;
    }
  }
  if (!result.finished) {
    std::fprintf(stderr, "quendrel play: the game broke off: %s\n", result.error.c_str());
    return 1;
  }
  for (const SeatSummary& s : result.seats) writeLine(seatLine(s));
  writeLine(result.winners.empty() ? std::string("Winners: none (draw)")
                                   : "Winners: " + result.winners);
  return recordFailed ? 1 : 0;
}

}  // namespace qd::app
