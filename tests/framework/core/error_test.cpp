// The check macros: message layout and the values they print.
#include "framework/core/error.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// Runs f and gives the text of the Error it throws, or an empty string when f returns normally, so
// a check that holds compares equal to "". An exception of another type is not caught here and
// leaves the helper.
std::string failureOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(Check, MessageNamesFileExpressionAndValues) {
  int seat = 11;
  constexpr int kMaxSeats = 10;
  std::string msg = failureOf([&] { QD_CHECK_LT(seat, kMaxSeats); });
  EXPECT_NE(msg.find("error_test.cpp:"), std::string::npos) << msg;
  EXPECT_NE(msg.find("check seat < kMaxSeats failed (seat = 11, kMaxSeats = 10)"),
            std::string::npos)
      << msg;
  EXPECT_NE(failureOf([] { QD_CHECK(1 + 1 == 3); }).find("check 1 + 1 == 3 failed"),
            std::string::npos);
  EXPECT_EQ(failureOf([] { QD_CHECK_EQ(2, 2); }), "");
}

}  // namespace
}  // namespace qd
