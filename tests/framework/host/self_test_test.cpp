// The self-test runner: its report lines, its counts and the exit status.
#include "framework/host/self_test.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/control_flow.h"

namespace qd {
namespace {

// Runs small lists of self-tests through runSelfTests and compares the report text, the counts and
// the exit status. The tests leave marks in a shared list, which shows that they ran in the order
// given. Kill stands for control flow that escapes a test body, and its name must appear in the
// report.
struct Kill final : ControlFlow {
  const char* name() const noexcept override { return "kill"; }
};

TEST(SelfTestKitRunner, CountsPassesAndFailuresInOrder) {
  std::vector<std::string> ran;
  const std::vector<SelfTest> tests = {
      {"steady_hand: draws", [&] { ran.push_back("a"); }},
      {"steady_hand: refuses",
       [&] {
         ran.push_back("b");
         throw std::runtime_error("expected 2 cards, got 1");
       }},
      {"loose: kill",
       [&] {
         ran.push_back("c");
         throw Kill();
       }},
      {"empty", {}},
      {"last", [&] { ran.push_back("d"); }},
  };
  std::ostringstream out;
  const SelfTestSummary summary = runSelfTests(tests, out);
  // A failure does not stop the tests after it.
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(summary.passed, 2);
  // The three failures are the exception, the escaped Kill and the test with an empty function,
  // which is reported without being called.
  EXPECT_EQ(summary.failed, 3);
  EXPECT_NE(summary.exitStatus(), 0);
  EXPECT_EQ(out.str(),
            "PASS steady_hand: draws\n"
            "FAIL steady_hand: refuses: expected 2 cards, got 1\n"
            "FAIL loose: kill: uncaught control flow: kill\n"
            "FAIL empty: the test has no body\n"
            "PASS last\n"
            "2 passed, 3 failed\n");
}

TEST(SelfTestKitRunner, ReportsAnEmptyRegistryAndSucceeds) {
  SelfTestRegistry registry;
  std::ostringstream out;
  const SelfTestSummary summary = runSelfTests(registry.tests(), out);
  // Having nothing to run counts as success, since the status depends on failures alone.
  EXPECT_EQ(summary.exitStatus(), 0);
  EXPECT_EQ(out.str(), "No self-tests are registered.\n0 passed, 0 failed\n");

  registry.add({"fine", [] {}});
  std::ostringstream again;
  EXPECT_EQ(runSelfTests(registry.tests(), again).exitStatus(), 0);
  EXPECT_EQ(again.str(), "PASS fine\n1 passed, 0 failed\n");
}

}  // namespace
}  // namespace qd
