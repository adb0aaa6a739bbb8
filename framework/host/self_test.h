// Self-tests that skills carry: the process's registry of them and the runner
// behind `quendrel selftest`, which runs each one and counts the results.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qd {

// One self-test. Its body fails by raising a std::exception, whose message
// is reported; returning means it passed.
struct SelfTest {
  std::string name;
  std::function<void()> body;
};

// The self-tests in the order they were registered, one per name: a second
// start-up in one process registers its skills' tests again and adds nothing.
class SelfTestRegistry {
 public:
  // True when added; false when a test of that name is registered already.
  bool add(SelfTest test) {
    for (const SelfTest& t : tests_)
      if (t.name == test.name) return false;
    tests_.push_back(std::move(test));
    return true;
  }
  std::span<const SelfTest> tests() const { return tests_; }
  void clear() { tests_.clear(); }

 private:
  std::vector<SelfTest> tests_;
};

// The registry that skills fill and `quendrel selftest` runs.
SelfTestRegistry& selfTests();

struct SelfTestSummary {
  int passed = 0;
  int failed = 0;
  // The process's exit status: non-zero when a test failed.
  int exitStatus() const { return failed > 0 ? 1 : 0; }
};

// Runs the tests in order and writes one line per test ("PASS <name>" or
// "FAIL <name>: <message>"), then "<n> passed, <n> failed". Without tests it
// says so before that closing line.
SelfTestSummary runSelfTests(std::span<const SelfTest> tests, std::ostream& out);

}  // namespace qd
