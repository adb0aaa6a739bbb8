// The quendrel program: one binary, one subcommand per way of running the game.
// Without a subcommand it starts an instance on the local host and prints the
// start-up log.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "framework/host/local_host_services.h"
#include "framework/startup.h"
#include "ovra/init.h"

namespace {

int runStartup() {
  qd::LocalHostServices host(qd::LocalHostOptions{.log = stdout});
  try {
    auto instance = qd::startup(qd::withRuleset({.host = &host}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quendrel: start-up failed: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quendrel: the game logic of a Three Kingdoms card game"};
  app.set_version_flag("--version", std::string("quendrel ") + QD_VERSION);
  app.require_subcommand(0, 1);
  CLI11_PARSE(app, argc, argv);
  if (app.get_subcommands().empty()) return runStartup();
  return 0;
}
