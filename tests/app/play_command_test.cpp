// `quendrel play` run as the user runs it: whole robot games of the role
// mode, their replay from a seed, scripted seats, the views the log is
// printed from, and the refusal of bad options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

class PlayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qd_play_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path file(const std::string& name, const std::string& text) const {
    const auto p = dir_ / name;
    std::ofstream(p) << text;
    return p;
  }
  // The arguments are the test's own, never outside input.
  ProgramRun play(const std::string& args) const {
    const auto out = dir_ / "out.txt";
    const auto err = dir_ / "err.txt";
    const std::string command = std::string("'") + QD_PROGRAM + "' play " + args + " > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read(out);
    run.err = read(err);
    return run;
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::filesystem::path dir_;
};

// The seat lines and the winners line close every finished game.
void expectFinished(const ProgramRun& run, int seats) {
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.lines();
  ASSERT_GT(lines.size(), static_cast<size_t>(seats)) << run.out;
  EXPECT_EQ(lines.back().rfind("Winners: ", 0), 0U) << lines.back();
  for (int s = 0; s < seats; ++s) {
    const std::string& line = lines[lines.size() - 1 - seats + s];
    EXPECT_EQ(line.rfind("seat " + std::to_string(s + 1) + ": ", 0), 0U) << line;
    EXPECT_TRUE(line.ends_with(" alive") || line.ends_with(" dead")) << line;
  }
}

TEST_F(PlayCommand, RobotGamesEndWithTheirWinners) {
  for (int seats : {2, 5, 8}) {
    SCOPED_TRACE(seats);
    expectFinished(play("--robots " + std::to_string(seats) + " --seed 3"), seats);
  }
}

TEST_F(PlayCommand, TheSameSeedPrintsTheSameBytes) {
  const ProgramRun a = play("--robots 8 --seed 42");
  const ProgramRun b = play("--robots 8 --seed 42");
  expectFinished(a, 8);
  EXPECT_EQ(a.out, b.out);
  const ProgramRun c = play("--robots 8 --seed 43");
  expectFinished(c, 8);
  EXPECT_NE(a.out, c.out);
}

TEST_F(PlayCommand, AScriptedEntryOutOfStepFallsBackWithOneWarning) {
  const auto script =
      file("script.json", R"({"2": [{"command": "NoSuchRequest", "reply": "__cancel"}]})");
  const ProgramRun run = play("--seats 4 --script '" + script.string() + "' --seed 5");
  expectFinished(run, 4);
  EXPECT_EQ(count(run.err, "Seat 2: the script's next entry is NoSuchRequest"), 1U) << run.err;
  EXPECT_EQ(count(run.err, "used up"), 0U);
}

TEST_F(PlayCommand, LanguageProgressRecordAndStore) {
  const ProgramRun plain = play("--robots 2 --seed 4");
  expectFinished(plain, 2);

  // The same game in another language.
  const ProgramRun english = play("--robots 2 --seed 4 --lang en_US");
  expectFinished(english, 2);
  EXPECT_EQ(english.lines().front(), "The game begins");
  EXPECT_EQ(english.lines().size(), plain.lines().size());

  const ProgramRun progress = play("--robots 2 --seed 4 --progress");
  EXPECT_EQ(progress.out, plain.out);
  EXPECT_NE(progress.err.find("round "), std::string::npos) << progress.err;

  // A folder gets a file named from the record's label, inside it.
  const auto records = dir_ / "records";
  std::filesystem::create_directories(records);
  const auto file = dir_ / "game.rec";
  EXPECT_EQ(play("--robots 2 --seed 4 --record '" + file.string() + "'").out, plain.out);
  EXPECT_GT(std::filesystem::file_size(file), 100U);
  EXPECT_EQ(play("--robots 2 --seed 4 --record '" + records.string() + "'").out, plain.out);
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(records)) saved.push_back(entry);
  ASSERT_EQ(saved.size(), 1U);
  EXPECT_EQ(read(saved[0]), read(file));

  // A stored file that does not parse is a warning and an empty store.
  const auto store = dir_ / "store";
  std::filesystem::create_directories(store);
  std::ofstream(store / "global.json") << "{";
  const ProgramRun stored = play("--robots 2 --seed 4 --store '" + store.string() + "'");
  EXPECT_EQ(stored.out, plain.out);
  EXPECT_NE(stored.err.find("global.json are ignored: it is not JSON"), std::string::npos)
      << stored.err;
}

TEST_F(PlayCommand, BadOptionsExitTwoWithAMessage) {
  const auto notJson = file("bad.json", "{");
  const auto unknownSeat = file("seat9.json", R"({"9": []})");
  const auto badEntry = file("entry.json", R"({"1": [{"reply": 1}]})");
  struct Case {
    std::string args;
    std::string message;
  };
  const Case kCases[] = {
      {"--seats 99", "99 seats"},
      {"--mode no_such_mode", "no_such_mode"},
      {"--script '" + (dir_ / "missing.json").string() + "'", "cannot be read"},
      {"--script '" + notJson.string() + "'", "not JSON"},
      {"--seats 4 --script '" + unknownSeat.string() + "'", "seat \"9\""},
      {"--seats 4 --script '" + badEntry.string() + "'", "entry 1 of seat 1"},
      {"--seats 4 --robots 3", "do not fill"},
      {"--view 0", "--view 0"},
      {"--seats x", "--seats"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const ProgramRun run = play(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
