// robot_soak: plays seeded robot games over the registry with every check
// after every step, and prints each failure with the command that replays
// it. Exits 1 when any check failed.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "tests/soak/soak_driver.h"

// Options come from the environment and then the command line, planSoak turns them into a list of
// games, and one SoakRunner plays that list in order. Each result is added to running totals and
// to a merged coverage record, which the closing summary prints. Failures are printed as soon as
// their game ends, while the exit code waits for the whole run. A plan with no games ends early
// with code 2, apart from the 1 of a failed game.
int main(int argc, char** argv) {
  using namespace qd::soak;
  SoakOptions options;
  options.games = 0;
  // Read before the parse, so --games overrides it. Text that is no number gives 0 from atoi,
  // which still plans one game per mode and seat count.
  if (const char* env = std::getenv("QD_SOAK_GAMES"); env && *env) options.games = std::atoi(env);
  int fuzzEvery = 4;
  CLI::App app("seeded robot games with every check after every step");
  app.add_option("--games", options.games, "games to play (default: QD_SOAK_GAMES, else one per mode and seat count)");
  app.add_option("--seed", options.seed, "seed of the first game; the others count up");
  app.add_option("--modes", options.modes, "game modes (default: every registered one)");
  app.add_option("--seats", options.seats, "seat counts (default: every count a mode allows)");
  app.add_option("--fuzz-every", fuzzEvery, "every N-th game has a seat answering at random (0: none)");
  bool verbose = false;
  app.add_flag("--verbose", verbose, "a line per game");
  // The macro returns from main by itself on --help or a bad option, so nothing costly is started
  // before it.
  CLI11_PARSE(app, argc, argv);

  SoakRunner runner;
  const std::vector<SoakGame> games = planSoak(runner.engine(), options);
  // planSoak raises the count to the number of matching pairs, so 20 pairs with --games 5 still
  // give 20 games; the list is empty just when the filters leave no pair.
  if (games.empty()) {
    std::fprintf(stderr, "robot_soak: no game mode and seat count match\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  int failed = 0;
  int64_t steps = 0;
  int64_t cardUses = 0;
  int64_t cardRuleFaults = 0;
  std::map<std::string, int64_t> cardUsesByRule;
  std::set<std::string> generals;
  Coverage coverage;
  for (size_t i = 0; i < games.size(); ++i) {
    SoakGame game = games[i];
    const Checks checks = Check::CardPlaces | Check::HpBounds | Check::Requests |
                          Check::AiReplies | Check::CardIds | Check::NoCriticals |
                          Check::Snapshots | Check::Mirror | Check::Reconnect |
                          Check::LateObserver | Check::CardRules;
    // With 4, the games at index 3, 7, 11 get a fuzzed seat. The test for > 0 must come first, as
    // it keeps 0 out of the modulo. Seed 7 with 4 seats gives seat 1 + 3 = 4.
    if (fuzzEvery > 0 && i % static_cast<size_t>(fuzzEvery) == static_cast<size_t>(fuzzEvery) - 1)
      game.fuzzSeat = 1 + static_cast<int>(game.seed % game.seats);
    const SoakResult result = runner.play(game, checks);
    steps += result.steps;
    cardUses += result.cardUses;
    cardRuleFaults += result.cardRuleFaults;
    for (const auto& [rule, n] : result.cardUsesByRule) cardUsesByRule[rule] += n;
    generals.insert(result.generals.begin(), result.generals.end());
    coverage.merge(result.coverage);
    if (verbose) {
      std::printf("seed %lld, %s, %d seats: %lld packets, %lld events, %lld snapshots, "
                  "%lld fuzzed replies, winners %s, signature %s\n",
                  static_cast<long long>(game.seed), game.mode.c_str(), game.seats,
                  static_cast<long long>(result.packets), static_cast<long long>(result.events),
                  static_cast<long long>(result.snapshots),
                  static_cast<long long>(result.fuzzReplies), result.winners.c_str(),
                  result.signature.c_str());
    }
    if (!result.finished || !result.failures.empty()) {
      // Counts games, not failures: a game that breaks three checks adds one.
      ++failed;
      if (result.failures.empty())
        std::printf("%s\n", describeFailure(game, {"game end", result.steps, result.error}).c_str());
      for (const SoakFailure& f : result.failures)
        std::printf("%s\n", describeFailure(game, f).c_str());
      // Pushes the report out now, so a crash in a later game cannot lose it in the buffer.
      std::fflush(stdout);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu games, %lld steps, %d failed, %.1f s; %zu of %zu generals in play\n",
              games.size(), static_cast<long long>(steps), failed, seconds, generals.size(),
              runner.engine().getAllGenerals().size());
  // What the role mode brings into play and no game of the run reached.
  const std::vector<std::string> never =
      unreached(contentInPlay(runner.engine(), "aaa_role_mode"), coverage, effectlessSkills());
  std::printf("%zu skills, %zu card kinds, %zu special uses took effect; never: %s\n",
              coverage.skills.size(), coverage.cards.size(), coverage.specialUses.size(),
              never.empty() ? "none" : fmt::format("{}", fmt::join(never, ", ")).c_str());
  // Counts each faulty use, whereas a game's failure list keeps just the first per check, so this
  // number can exceed the failures printed.
  std::printf("%lld card uses judged, %lld broke their target rule; by rule:",
              static_cast<long long>(cardUses), static_cast<long long>(cardRuleFaults));
  for (const auto& [rule, n] : cardUsesByRule)
    std::printf(" %s %lld;", rule.c_str(), static_cast<long long>(n));
  std::printf("\n");
  // Content listed as never reached does not affect the code.
  return failed == 0 ? 0 : 1;
}
