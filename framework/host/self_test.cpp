// The process's self-test registry and the runner that reports on it.
#include "framework/host/self_test.h"

#include <exception>
#include <stdexcept>

#include "framework/core/control_flow.h"

namespace qd {

SelfTestRegistry& selfTests() {
  static SelfTestRegistry registry;
  return registry;
}

SelfTestSummary runSelfTests(std::span<const SelfTest> tests, std::ostream& out) {
  SelfTestSummary summary;
  if (tests.empty()) out << "No self-tests are registered.\n";
  for (const SelfTest& test : tests) {
    std::string error;
    bool passed = false;
    try {
      if (!test.body) throw std::runtime_error("the test has no body");
      test.body();
      passed = true;
    } catch (const ControlFlow& flow) {
      // A kill, break or game over that no game event caught.
      error = std::string("uncaught control flow: ") + flow.name();
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (passed) {
      ++summary.passed;
      out << "PASS " << test.name << '\n';
    } else {
      ++summary.failed;
      out << "FAIL " << test.name << ": " << error << '\n';
    }
  }
  out << summary.passed << " passed, " << summary.failed << " failed\n";
  out.flush();
  return summary;
}

}  // namespace qd
