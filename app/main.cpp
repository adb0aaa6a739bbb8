// The quendrel program: one binary, one subcommand per way of running the game.
// Without a subcommand it starts an instance on the local host and prints the
// start-up log; `play` plays a whole game on this machine; `replay` plays
// back a record of one; `bench` times
// seeded robot games; `selftest` runs
// the skills' self-tests (the offline package's among them); `rpc` serves
// the native server as its child process.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "app/bench_command.h"
#include "app/play_command.h"
#include "app/replay_command.h"
#include "card-counter/offline-generals/load.h"
#include "framework/host/local_host_services.h"
#include "framework/host/self_test.h"
#include "framework/server/rpc/rpc_main.h"
#include "framework/startup.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace {

// The ruleset with the content folders this program is built with.
qd::StartupOptions programOptions(qd::HostServices* host) {
  return qd::withRuleset({.host = host, .packages = &qd::builtinPackageRegistry()});
}

int runStartup() {
  qd::LocalHostServices host(qd::LocalHostOptions{.log = stdout});
  try {
    auto instance = qd::startup(programOptions(&host));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quendrel: start-up failed: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Starts an instance (its log on the standard error, so that the standard
// output holds only the test report), then runs every registered self-test.
int runSelfTests() {
  qd::LocalHostServices host(qd::LocalHostOptions{.log = stderr});
  std::unique_ptr<qd::Instance> instance;
  try {
    instance = qd::startup(programOptions(&host));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quendrel: start-up failed: %s\n", e.what());
    return 1;
  }
  // A local single-player host: it grants the offline package's one-shot
  // permission, so that its skills' self-tests run too.
  qd::Value permission("true");
  try {
    qd::offline_generals::loadOfflineGenerals(instance->engine(), permission);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quendrel: the offline package failed to load: %s\n", e.what());
    return 1;
  }
  return qd::runSelfTests(qd::selfTests().tests(), std::cout).exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quendrel: the game logic of a Three Kingdoms card game"};
  app.set_version_flag("--version", std::string("quendrel ") + QD_VERSION);
  app.require_subcommand(0, 1);
  CLI::App* selftest = app.add_subcommand("selftest", "run the self-tests that skills carry");
  CLI::App* rpc = app.add_subcommand(
      "rpc", "serve JSON-RPC on standard input and output as a child of the native server");
  qd::app::PlayOptions playOptions;
  CLI::App* play = qd::app::addPlayCommand(app, playOptions);
  qd::app::ReplayOptions replayOptions;
  CLI::App* replay = qd::app::addReplayCommand(app, replayOptions);
  qd::app::BenchOptions benchOptions;
  CLI::App* bench = qd::app::addBenchCommand(app, benchOptions);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; bad options exit 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  if (play->parsed()) return qd::app::runPlay(playOptions);
  if (replay->parsed()) return qd::app::runReplay(replayOptions);
  if (bench->parsed()) return qd::app::runBench(benchOptions);
  if (selftest->parsed()) return runSelfTests();
  if (rpc->parsed()) return qd::rpc::runRpcChild(programOptions(nullptr));
  if (app.get_subcommands().empty()) return runStartup();
  return 0;
}
