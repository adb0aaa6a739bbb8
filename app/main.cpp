// The quendrel program: one binary, one subcommand per way of running the game.
#include <cstdio>

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"quendrel: the game logic of a Three Kingdoms card game"};
  app.set_version_flag("--version", std::string("quendrel ") + QD_VERSION);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
