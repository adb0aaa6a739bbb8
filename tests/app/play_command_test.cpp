// `quendrel play` run as the user runs it: whole robot games of the role
// mode, their replay from a seed, scripted seats, the views the log is
// printed from, the mode's settings, and the refusal of bad options; and
// `quendrel replay` reading back the records that `play` writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/codec.h"

namespace {

using qd::encodeCbor;
using qd::Value;

// The output is kept as raw text, so that runs can be compared byte for byte; lines() splits it
// anew at each call and drops the line ends.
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

// Gives each test a folder of its own, where run() puts the program's two output files and the
// tests put their scripts, records and stores.
class PlayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep tests apart that run at the same time in
    // several processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("qd_play_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was cut off could still be
    // here.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Reads the bytes unchanged, which the comparisons of records need. A missing file gives an
  // empty string.
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path file(const std::string& name, const std::string& text) const {
    const auto p = dir_ / name;
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the path is returned.
    std::ofstream(p) << text;
    return p;
  }
  // The arguments are the test's own, never outside input.
  ProgramRun play(const std::string& args) const { return run("play", args); }
  // Each call overwrites out.txt and err.txt, so the texts are copied into the result before the
  // next run.
  ProgramRun run(const std::string& subcommand, const std::string& args) const {
    const auto out = dir_ / "out.txt";
    const auto err = dir_ / "err.txt";
    // Only the paths built here are quoted. The shell splits args into words, so a test that
    // passes a path must quote it itself.
    const std::string command = std::string("'") + QD_PROGRAM + "' " + subcommand + " " + args +
                                " > '" + out.string() + "' 2> '" + err.string() + "'";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // Stays -1 when there was no normal exit, a value that no expected status equals.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read(out);
    run.err = read(err);
    return run;
  }
  // The search goes on one character after each hit, so overlapping hits count: "aa" occurs twice
  // in "aaa".
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::filesystem::path dir_;
};

// The seat lines and the winners line close every finished game.
void expectFinished(const ProgramRun& run, int seats) {
  // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.lines();
  // There must be at least one line more than there are seats, or the index below would fall
  // before the first line.
  ASSERT_GT(lines.size(), static_cast<size_t>(seats)) << run.out;
  EXPECT_EQ(lines.back().rfind("Winners: ", 0), 0U) << lines.back();
  for (int s = 0; s < seats; ++s) {
    // With 10 lines and 2 seats, the seat lines are at 7 and 8 and the winners line at 9.
    const std::string& line = lines[lines.size() - 1 - seats + s];
    EXPECT_EQ(line.rfind("seat " + std::to_string(s + 1) + ": ", 0), 0U) << line;
    EXPECT_TRUE(line.ends_with(" alive") || line.ends_with(" dead")) << line;
  }
}

TEST_F(PlayCommand, RobotGamesEndWithTheirWinners) {
  // 2 and 8 are the ends of the range that the role mode's help gives, and 5 lies between.
  for (int seats : {2, 5, 8}) {
    SCOPED_TRACE(seats);
    expectFinished(play("--robots " + std::to_string(seats) + " --seed 3"), seats);
  }
}

TEST_F(PlayCommand, TheSameSeedPrintsTheSameBytes) {
  const ProgramRun a = play("--robots 8 --seed 42");
  const ProgramRun b = play("--robots 8 --seed 42");
  expectFinished(a, 8);
  // The whole output is compared, so anything that varies between runs, such as a time, must stay
  // out of it.
  EXPECT_EQ(a.out, b.out);
  const ProgramRun c = play("--robots 8 --seed 43");
  expectFinished(c, 8);
  EXPECT_NE(a.out, c.out);
}

TEST_F(PlayCommand, AScriptedEntryOutOfStepFallsBackWithOneWarning) {
  // No request has this name, so the entry never matches and stays next in seat 2's script for the
  // whole game.
  const auto script =
      file("script.json", R"({"2": [{"command": "NoSuchRequest", "reply": "__cancel"}]})");
  const ProgramRun run = play("--seats 4 --script '" + script.string() + "' --seed 5");
  expectFinished(run, 4);
  // Seat 2 is asked many times in a game, yet the mismatch is reported once.
  EXPECT_EQ(count(run.err, "Seat 2: the script's next entry is NoSuchRequest"), 1U) << run.err;
  // The entry was never consumed, so the script must not be reported as finished.
  EXPECT_EQ(count(run.err, "used up"), 0U);
}

TEST_F(PlayCommand, LanguageProgressRecordAndStore) {
  // The yardstick for this test: the options tried below must leave this game as it is.
  const ProgramRun plain = play("--robots 2 --seed 4");
  expectFinished(plain, 2);

  // The same game in another language.
  const ProgramRun english = play("--robots 2 --seed 4 --lang en_US");
  expectFinished(english, 2);
  EXPECT_EQ(english.lines().front(), "The game begins");
  // The language changes the words but not the events, so the number of lines stays the same.
  EXPECT_EQ(english.lines().size(), plain.lines().size());

  const ProgramRun progress = play("--robots 2 --seed 4 --progress");
  // Progress goes to standard error, so the printed log keeps its exact bytes.
  EXPECT_EQ(progress.out, plain.out);
  // Off a terminal: a line per round from the first on, then the last line.
  EXPECT_NE(progress.err.find("round 1, turn of seat "), std::string::npos) << progress.err;
  EXPECT_NE(progress.err.find("round 2, "), std::string::npos) << progress.err;
  EXPECT_EQ(count(progress.err, "game over after round "), 1U) << progress.err;

  // A folder gets a file named from the record's label, inside it.
  const auto records = dir_ / "records";
  // The folder has to exist before the run: an existing folder is what makes the program choose a
  // file name itself.
  std::filesystem::create_directories(records);
  const auto file = dir_ / "game.rec";
  EXPECT_EQ(play("--robots 2 --seed 4 --record '" + file.string() + "'").out, plain.out);
  EXPECT_GT(std::filesystem::file_size(file), 100U);
  EXPECT_EQ(play("--robots 2 --seed 4 --record '" + records.string() + "'").out, plain.out);
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(records)) saved.push_back(entry);
  // The name comes from the record's label, so the test lists the folder instead of guessing it.
  // The ASSERT guards saved[0] below.
  ASSERT_EQ(saved.size(), 1U);
  // Two runs wrote these files, so equal bytes also show that a record depends on the game and not
  // on where or when it was saved.
  EXPECT_EQ(read(saved[0]), read(file));

  // A stored file that does not parse is a warning and an empty store.
  const auto store = dir_ / "store";
  std::filesystem::create_directories(store);
  std::ofstream(store / "global.json") << "{";
  const ProgramRun stored = play("--robots 2 --seed 4 --store '" + store.string() + "'");
  // A broken store must not stop or change the game; it is played as if nothing had been stored.
  EXPECT_EQ(stored.out, plain.out);
  EXPECT_NE(stored.err.find("global.json are ignored: it is not JSON"), std::string::npos)
      << stored.err;
}

TEST_F(PlayCommand, BadOptionsExitTwoWithAMessage) {
  // Each of these files breaks one rule: text that is no JSON, a seat beyond the four in play, an
  // entry without a command, and a plain file where a folder is wanted.
  const auto notJson = file("bad.json", "{");
  const auto unknownSeat = file("seat9.json", R"({"9": []})");
  const auto badEntry = file("entry.json", R"({"1": [{"reply": 1}]})");
  const auto plainFile = file("plain.txt", "x");
  struct Case {
    std::string args;
    std::string message;
  };
  // Each message is a fragment that standard error must contain, so the wording around it is free
  // to change. 4294967298 is 2^32 + 2: cut to 32 bits it would become 2, a valid number of seats,
  // so the range has to be checked before any narrowing.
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
      // Numbers out of range are refused, never saturated.
      {"--seed 99999999999999999999", "out of range"},
      {"--seed -99999999999999999999", "out of range"},
      {"--seats 4294967298", "out of range"},
      {"--timeout 1e3", "not a whole number"},
      {"--view 2x", "not a whole number"},
      // Paths are checked before the game.
      {"--store '" + (dir_ / "missing").string() + "'", "there is no such folder"},
      {"--store '" + plainFile.string() + "'", "it is not a folder"},
      {"--record '" + (dir_ / "missing" / "game.rec").string() + "'", "there is no folder"},
      {"--record '" + (plainFile / "game.rec").string() + "'", "there is no folder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const ProgramRun run = play(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Empty output shows that the refusal came before the game printed anything.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(PlayCommand, ARecordThatCannotBeWrittenNamesItsReasonAndExitsOne) {
  // The path passes the check before the game; the write itself fails.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device can be opened, but every write to it fails for lack of space, which gives a late
  // failure without filling a disk.
  const ProgramRun run = play("--robots 2 --seed 4 --record /dev/full");
  // Status 1 stands for a failure after the options were accepted; refused options end with 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the record could not be written to /dev/full: No space left on device"),
            std::string::npos)
      << run.err;
  // The game itself still ends with its winners.
  EXPECT_NE(run.out.find("Winners: "), std::string::npos);
}

TEST_F(PlayCommand, AnUnwritableRecordFolderIsRefusedBeforeTheGame) {
  // The permission bits set below do not hold root back, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const auto locked = dir_ / "locked";
  std::filesystem::create_directories(locked);
  // Without the write bit the folder can still be listed and entered, but no file can be created
  // in it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  // The folder itself and a file inside it are two ways to name the target, and both must be
  // refused.
  for (const auto& target : {locked, locked / "game.rec"}) {
    SCOPED_TRACE(target);
    const ProgramRun run = play("--robots 2 --seed 4 --record '" + target.string() + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Gives the rights back so that TearDown can clear the folder whatever lies in it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(PlayCommand, SettingsOfTheModeAreCheckedAndPlayed) {
  // Options of the role mode on: the option skills run in a whole game.
  const ProgramRun on =
      play("--robots 8 --seed 11 --set KorvathFourEmblems=true --set DesignateHeir=on "
           "--set RenegadeWild=yes --set KorvathBattleRoyal=1 --set LordIsWhat=rebel");
  expectFinished(on, 8);
  // The seed is the same, so a different output can only come from the settings, which shows that
  // they reach the game. The run above also tries four spellings of a true value: true, on, yes
  // and 1.
  EXPECT_NE(on.out, play("--robots 8 --seed 11").out);
  // A board-game row is set too, and clamped as the server clamps it.
  const ProgramRun clamped = play("--robots 2 --seed 4 --set generalNum=99");
  // A value out of range is no error: the game is played to its end with the clamped one, and a
  // note goes to standard error.
  expectFinished(clamped, 2);
  EXPECT_NE(clamped.err.find("--set generalNum=99: generalNum is"), std::string::npos)
      << clamped.err;
  // A row the form disables at this seat count is set, with a note.
  const ProgramRun disabled = play("--robots 5 --seed 4 --set DesignateHeir=true");
  expectFinished(disabled, 5);
  EXPECT_NE(disabled.err.find("disables it for 5 seats"), std::string::npos) << disabled.err;

  struct Case {
    std::string args;
    std::string message;
  };
  // One case for each way to fail: an unknown row, a missing value, a word that is no truth value,
  // a choice outside the list, and text for a number. Unlike a number that is too large, these
  // stop the program.
  const Case kCases[] = {
      {"--set NoSuchRow=1", "there is no setting NoSuchRow"},
      {"--set KorvathFourEmblems", "NAME=VALUE"},
      {"--set KorvathFourEmblems=maybe", "takes true or false"},
      {"--set LordIsWhat=emperor", "takes one of False, lord"},
      {"--set generalNum=lots", "takes a whole number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const ProgramRun run = play("--robots 2 " + c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(PlayCommand, HelpListsTheModesAndTheirSettings) {
  const ProgramRun help = play("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"--set", "aaa_role_mode (2 to 8 seats)",
                           "LordIsWhat: one of False, lord, loyalist, rebel, renegade",
                           "KorvathBattleRoyal: true or false", "generalNum: "}) {
    // The whole help text is printed on a failure, because the missing fragment alone would not
    // show what stands there instead.
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  }
}

// Takes over the folder and the runner of PlayCommand and adds what is needed to compare a replay
// with the game that was played.
class ReplayCommand : public PlayCommand {
 protected:
  // The lines `play` printed from its client's log: all but the seat lines
  // before the winners line.
  static std::string logOf(const ProgramRun& played, int seats) {
    std::vector<std::string> lines = played.lines();
    // With 10 lines and 3 seats this erases the lines at 6 to 8 and keeps the winners line at 9.
    // The output must have at least seats + 1 lines.
    lines.erase(lines.end() - 1 - seats, lines.end() - 1);
    std::string text;
    // Puts back the line ends that lines() took away, so the result can be compared with the raw
    // output of a replay.
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
};

TEST_F(ReplayCommand, ARecordPlaysBackToTheLinesPlayPrinted) {
  struct Case {
    std::string args;
    int seats;
  };
  const Case kCases[] = {
      {"--robots 5 --seed 6", 5},                // an observer's record
      {"--robots 3 --seed 8 --view 2", 3},       // a seat's record
      {"--robots 4 --seed 9 --lang en_US", 4},   // in another language
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    // The cases share one file name, so each game's record replaces the one before it.
    const auto record = dir_ / "game.rec";
    const ProgramRun played = play(c.args + " --record '" + record.string() + "'");
    expectFinished(played, c.seats);
    // The replay is given the language again, since its lines must match those printed in the
    // game's language.
    const std::string lang = c.args.find("--lang") == std::string::npos ? "" : " --lang en_US";
    const ProgramRun replayed = run("replay", "'" + record.string() + "'" + lang);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, logOf(played, c.seats));
    // A sound record has to play back without a single warning.
    EXPECT_EQ(replayed.err, "");
  }
}

TEST_F(ReplayCommand, ShowRevealsWhatAFullViewRecordHolds) {
  const auto record = dir_ / "full.rec";
  const ProgramRun played =
      play("--robots 4 --seed 9 --full-view --record '" + record.string() + "'");
  expectFinished(played, 4);
  const ProgramRun plain = run("replay", "'" + record.string() + "'");
  const ProgramRun shown = run("replay", "--show '" + record.string() + "'");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(shown.status, 0) << shown.err;
  // Revealed cards may change the words within lines, so only the number of lines and the winners
  // line are required to agree.
  EXPECT_EQ(shown.lines().size(), plain.lines().size());
  EXPECT_EQ(shown.lines().back(), plain.lines().back());
}

TEST_F(ReplayCommand, ACorruptOrTruncatedRecordIsAClearError) {
  const auto record = dir_ / "game.rec";
  // One sound record is the source of the damaged copies below, so each fails for its own damage.
  expectFinished(play("--robots 2 --seed 4 --record '" + record.string() + "'"), 2);
  const std::string bytes = read(record);
  const auto truncated = file("truncated.rec", bytes.substr(0, bytes.size() / 2));
  std::string flipped = bytes;
  // In CBOR this byte is the complete number 1, so the rest of the file is left over behind a
  // finished item.
  flipped[0] = '\x01';  // a number where the list begins
  const auto notAList = file("number.rec", flipped);
  // Well-formed CBOR of the wrong shape.
  std::optional<Value> decoded = qd::decodeCbor(bytes);
  // The decoded value is edited as a list below, so the test must stop here if it is not one.
  ASSERT_TRUE(decoded && decoded->isList());
  // A proper list, but with two of the ten header fields.
  const auto shortHeader = file("short.rec", encodeCbor(Value::list({"v", "label"})));
  Value badEntry = *decoded;
  // The ten header fields take the indexes 0 to 9, so index 11 lies among the packets. The message
  // counts from one and calls it entry 12.
  badEntry.asList()[11] = Value::list({0, false, "GameLog"});
  const auto entry = file("entry.rec", encodeCbor(badEntry));
  struct Case {
    std::string file;
    std::string message;
  };
  // The first four cases fail at reading or decoding, the last two only when the decoded list is
  // checked for its shape.
  const Case kCases[] = {
      {(dir_ / "missing.rec").string(), "cannot be read"},
      {truncated.string(), "it is not CBOR: cut short or corrupt"},
      {file("text.rec", "not a record").string(), "it is not CBOR"},
      {notAList.string(), "not CBOR"},
      {shortHeader.string(), "its header is cut short: 2 of 10 fields"},
      {entry.string(), "entry 12 is no packet"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // The variable run is already in scope in its own initializer and hides the method, so the
    // call needs this->.
    const ProgramRun run = this->run("replay", "'" + c.file + "'");
    // The command line was valid and the file's content was not, hence 1 and not the 2 of bad
    // options.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
