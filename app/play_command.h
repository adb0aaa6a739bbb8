// `quendrel play`: one game of a mode on the local host, with robot and
// scripted seats, its log as a client shows it, then the seats and winners.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qd::app {

struct PlayOptions {
  std::string mode = "aaa_role_mode";
  std::optional<int> seats;
  std::optional<int> robots;
  std::optional<std::string> script;
  std::optional<int64_t> seed;
  std::optional<int> timeout;
  std::optional<std::string> lang;
  std::optional<std::string> store;
  std::optional<std::string> record;
  std::optional<int> view;
  // NAME=VALUE texts for the rows of the mode's (or its board game's)
  // settings form, in order.
  std::vector<std::string> settings;
  bool fullView = false;
  bool realTime = false;
  bool progress = false;
};

// Adds the subcommand and its options, which fill `options`.
CLI::App* addPlayCommand(CLI::App& app, PlayOptions& options);

// Exit status: 0 for a finished game, 1 when it broke off with an error or
// its record could not be written, 2 for bad options (a record or store path
// that cannot be used among them, checked before the game); messages on the
// standard error.
int runPlay(const PlayOptions& options);

}  // namespace qd::app
