// `quendrel bench` run as the user runs it, and its games in process: the
// figures it prints, a signature that repeats for the same games and
// differs for others, the recorded signature of the default run, printing
// that does not feed back into the games, and the refusal of bad options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/local/robot_games.h"
#include "tests/framework/host/local/builtin_local_host.h"

namespace qd::testing {
namespace {

// One finished run of the program: its exit status, its standard output split into lines, and its
// standard error. The status stays -1 unless a normal exit is seen, and signature() is empty
// unless the last line carries the prefix.
struct BenchRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string err;
  std::string signature() const {
    const std::string prefix = "Signature: ";
    // rfind with position 0 can match only at the start of the line, so this is a plain test for a
    // prefix.
    if (lines.empty() || lines.back().rfind(prefix, 0) != 0) return {};
    return lines.back().substr(prefix.size());
  }
};

// A file that can't be opened reads as an empty string, so a failed run shows up in the callers'
// checks.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The arguments are the test's own, never outside input.
BenchRun bench(const std::string& args) {
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test programs running side by side apart. Runs within one process reuse
  // the same two names, which works because they follow each other and the files are read before
  // they are removed.
  const std::string tag = std::to_string(::getpid());
  const auto out = dir / ("qd_bench_" + tag + ".out");
  const auto err = dir / ("qd_bench_" + tag + ".err");
  // The paths are quoted for the shell, but args is not, so that it splits into separate words.
  const std::string command = std::string("'") + QD_PROGRAM + "' bench " + args + " > '" +
                              out.string() + "' 2> '" + err.string() + "'";
  BenchRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only after
  // a normal exit.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream text(readFile(out));
  for (std::string line; std::getline(text, line);) run.lines.push_back(line);
  run.err = readFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

TEST(BenchSignature, TheDefaultRunPrintsItsFiguresAndTheRecordedSignature) {
  const BenchRun run = bench("");
  ASSERT_EQ(run.status, 0) << run.err;
  const char* kNames[] = {"Games: ", "Events: ", "Packets: ", "CPU time: ", "Games/s: ",
                          "Signature: "};
  // An ASSERT, because the fixed indexes into lines below need all six of them.
  ASSERT_EQ(run.lines.size(), std::size(kNames));
  for (size_t i = 0; i < run.lines.size(); ++i)
    EXPECT_EQ(run.lines[i].rfind(kNames[i], 0), 0U) << run.lines[i];
  EXPECT_EQ(run.lines[0], "Games: 16");
  EXPECT_TRUE(run.lines[3].ends_with(" ms")) << run.lines[3];
  const std::string signature = run.signature();
  // Sixteen hex digits are one 64-bit value, with leading zeros kept.
  ASSERT_EQ(signature.size(), 16U);
  EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos) << signature;
  std::string recorded = readFile(QD_BENCH_SIGNATURE_FILE);
  // getline has already cut the line end from the program's output, so the recorded file must lose
  // its own before the two are compared.
  while (!recorded.empty() && (recorded.back() == '\n' || recorded.back() == '\r'))
    recorded.pop_back();
  EXPECT_EQ(signature, recorded)
      << "the games behave otherwise than when bench/signature was recorded";
}

TEST(BenchSignature, TheSameGamesGiveTheSameSignatureOtherGamesAnother) {
  const BenchRun first = bench("--games 2 --seats 3,5 --seed 7");
  const BenchRun again = bench("--games 2 --seats 3,5 --seed 7");
  const BenchRun other = bench("--games 2 --seats 3,5 --seed 8");
  // Stops the test before lines[0] is read from a run that printed nothing.
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.lines[0], "Games: 2");
  EXPECT_EQ(first.signature(), again.signature());
  // Events and packets must repeat exactly. The CPU time and the games per second vary from run to
  // run and are left out.
  EXPECT_EQ(first.lines[1], again.lines[1]) << "the same events";
  EXPECT_EQ(first.lines[2], again.lines[2]) << "the same packets";
  EXPECT_NE(first.signature(), other.signature());
}

TEST(BenchSignature, BadOptionsExitTwoWithAMessage) {
  for (const char* args : {"--games 0", "--games many", "--seats 99", "--seats 0",
                           "--modes no_such_mode", "--bogus"}) {
    SCOPED_TRACE(args);
    const BenchRun run = bench(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
    // Nothing on standard output means that the options were refused before any figure was
    // printed.
    EXPECT_TRUE(run.lines.empty());
  }
}

// The games on an instance of the built-in content, in process.
class BenchSignatureGames : public BuiltinLocalHost {
 protected:
  // Every call in a test plays on the same host_, so state left by one batch of games would reach
  // the next.
  RobotGamesResult play(RobotGamesOptions options) { return playRobotGames(host_, options); }
};

TEST_F(BenchSignatureGames, PrintingTheLogDoesNotFeedBackIntoTheGames) {
  // Two games, so that the second starts where the first left the host.
  const std::vector<RobotGameSpec> games =
      robotGameSchedule({{.mode = "aaa_role_mode", .seats = 4}}, 2, 21);
  const RobotGamesResult quiet = play({.games = games});
  std::vector<std::string> lines;
  const RobotGamesResult printed =
      play({.games = games, .lines = [&](const std::string& l) { lines.push_back(l); }});
  // Played again after other games: a game depends on its seed alone.
  const RobotGamesResult again = play({.games = games});
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // messages themselves.
  EXPECT_EQ(quiet.failures, std::vector<std::string>{});
  // Guards the comparisons below: games that stopped at once would have equal signatures too.
  EXPECT_GT(quiet.events, 100) << "the events of both games, counted at game over";
  EXPECT_FALSE(lines.empty()) << "the client showed the log";
  EXPECT_EQ(quiet.signature.hex(), printed.signature.hex());
  EXPECT_EQ(quiet.signature.hex(), again.signature.hex());
  EXPECT_EQ(quiet.packets, printed.packets);
  EXPECT_EQ(quiet.events, printed.events);
}

// Run together, both pairs would read "abc", so only a mark between the items can tell "ab", "c"
// from "a", "bc".
TEST(BenchSignatureHash, ItemsAreKeptApart) {
  GameSignature a, b, c;
  a.addLogLine("ab");
  a.addLogLine("c");
  b.addLogLine("a");
  b.addLogLine("bc");
  EXPECT_NE(a.value(), b.value()) << "the separator keeps items apart";
  // The packets in d and e each differ from this one in a single argument, so a difference in
  // value comes from that argument alone.
  c.addPacket(1, false, "X", "y");
  GameSignature d;
  d.addPacket(2, false, "X", "y");
  EXPECT_NE(c.value(), d.value()) << "the recipient counts";
  GameSignature e;
  e.addPacket(1, true, "X", "y");
  EXPECT_NE(c.value(), e.value()) << "a request is not a notification";
  // With nothing added the hash is still at its start value. Another start value would change
  // every signature, the recorded one included.
  EXPECT_EQ(GameSignature().hex(), "cbf29ce484222325") << "the FNV-1a offset basis";
}

}  // namespace
}  // namespace qd::testing
