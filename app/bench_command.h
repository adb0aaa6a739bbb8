// `quendrel bench`: seeded robot games on the local host, their CPU time
// and the signature of everything they logged and sent.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace qd::app {

struct BenchOptions {
  int games = 16;
  int64_t seed = 1;
  // Empty: every seat count each mode allows.
  std::vector<int> seats;
  // Empty: every registered mode.
  std::vector<std::string> modes;
};

// Adds the subcommand and its options, which fill `options`.
CLI::App* addBenchCommand(CLI::App& app, BenchOptions& options);

// Prints the figures and the signature. Exit status: 0 when every game
// finished, 1 when one broke off (named on the standard error), 2 for bad
// options.
int runBench(const BenchOptions& options);

}  // namespace qd::app
