// `quendrel replay`: a replay record that `quendrel play --record` wrote,
// played back through the client, its log printed as `play` printed it.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "framework/core/value.h"

namespace qd::app {

struct ReplayOptions {
  std::string file;
  std::optional<std::string> lang;
  // Every card and role shown that the record holds.
  bool show = false;
};

// Adds the subcommand and its options, which fill `options`.
CLI::App* addReplayCommand(CLI::App& app, ReplayOptions& options);

// Why a decoded value is no replay record that can be played: the header's
// ten fields, the room entry and the recorder as CBOR texts of lists, then
// packet entries [time, isRequest, command, payload]; nothing when it is one.
std::optional<std::string> replayRecordProblem(const Value& record);

// Exit status: 0 once the record is played, 1 for a record that cannot be
// read or is corrupt or cut short, 2 for bad options; messages on the
// standard error.
int runReplay(const ReplayOptions& options);

}  // namespace qd::app
