// Text helpers: character counts and indexing over 1- to 4-byte UTF-8
// characters and invalid bytes, split pieces, byte-wise prefix and suffix
// tests, number texts in joins, and repetition.
#include "framework/core/string_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qd {
namespace {

// The error text raised by f, or "" when it raises none.
std::string errorOf(auto&& f) {
  // Only Error is caught here; an exception of another type leaves errorOf and fails the running
  // test. An Error with an empty text would look the same as no error at all.
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Both texts are compared in full, so a change of wording in the helpers fails the rows that use
// them.
constexpr std::string_view kRange = "string index out of range";
constexpr std::string_view kZero = "str[0] is undefined behavior";

TEST(StringHelpers, CountsAndIndexesCharacters) {
  // 魏 and 蜀 take three bytes each, 😀 four.
  struct Case {
    std::string_view text;
    size_t chars;
    // Counts from 1 at the front and from -1 at the back: in 魏蜀, 1 and -2 both give 魏. 0 is
    // refused with a text of its own, even when the string is empty.
    int64_t index;
    std::string_view expected;  // the character, or the error text
  };
  const Case kCases[] = {
      {"魏蜀", 2, 1, "魏"},   {"魏蜀", 2, 2, "蜀"},    {"魏蜀", 2, -1, "蜀"}, {"魏蜀", 2, -2, "魏"},
      {"魏蜀", 2, 3, kRange}, {"魏蜀", 2, -3, kRange}, {"魏蜀", 2, 0, kZero}, {"", 0, 1, kRange},
      {"", 0, -1, kRange},    {"", 0, 0, kZero},       {"@mark", 5, 1, "@"},  {"@mark", 5, -1, "k"},
      {"a😀b", 3, 2, "😀"},     {"a😀b", 3, -2, "😀"},     {"a😀b", 3, 3, "b"},    {"😀", 1, -1, "😀"},
      {"#é魏😀", 4, 2, "é"},   {"#é魏😀", 4, -2, "魏"},  {"#é魏😀", 4, -4, "#"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " [" + std::to_string(c.index) + "]");
    EXPECT_EQ(str::len(c.text), c.chars);
    std::string_view got;
    // got is assigned only when charAt returns. After an error it stays empty and the next line
    // compares the error text instead; error is a named string so that the view made of it
    // outlives the comparison.
    const std::string error = errorOf([&] { got = str::charAt(c.text, c.index); });
    EXPECT_EQ(error.empty() ? got : std::string_view(error), c.expected);
  }
  // Bytes, not characters: 魏蜀 is 3 + 3 and a😀b is 1 + 4 + 1.
  EXPECT_EQ(str::rawlen("魏蜀"), 6u);
  EXPECT_EQ(str::rawlen("a😀b"), 6u);
}

TEST(StringHelpers, InvalidUtf8HasNoCountAndCannotBeIndexed) {
  const std::string_view kCases[] = {
      "\xff",                // never a lead byte
      "\x80",                // continuation byte alone
      "a\xe9\xad",           // three-byte character cut short
      "\xc0\xaf",            // overlong form of "/"
      "\xed\xa0\x80",        // surrogate
      "\xf4\x90\x80\x80",    // above U+10FFFF
      "ok\xe9\xad\x8f\xff",  // valid start, bad end
  };
  for (std::string_view text : kCases) {
    // PrintToString escapes the odd bytes, which keeps invalid UTF-8 out of the test output.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    // One bad byte anywhere costs the whole text its count: the last row starts with three valid
    // characters and still gives nullopt, not 3.
    EXPECT_EQ(str::len(text), std::nullopt);
    // Character 1 of the last row is a plain "o", yet it cannot be read either, because validity
    // is asked of the whole text and not just of the part up to the index.
    EXPECT_EQ(errorOf([&] { (void)str::charAt(text, 1); }), "invalid UTF-8 text");
    EXPECT_EQ(str::rawlen(text), text.size());
  }
}

TEST(StringHelpers, SplitKeepsEmptyPieces) {
  struct Case {
    std::string_view text, delim;
    std::vector<std::string_view> expected;
  };
  // A text with n delimiters gives n + 1 pieces, so "," gives two empty ones; the empty text is
  // the exception and gives none. Matches are taken from the left without overlap: in "a___b" the
  // first two underscores match and "_b" is left.
  const Case kCases[] = {
      {"a,b,", ",", {"a", "b", ""}},
      {",a", ",", {"", "a"}},
      {"1+2", "+", {"1", "2"}},
      {"a__b__c", "__", {"a", "b", "c"}},
      {"a,,b", ",", {"a", "", "b"}},
      {",", ",", {"", ""}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {"a.b", ".", {"a", "b"}},  // plain bytes, no pattern classes
      {"魏|蜀|吴", "|", {"魏", "蜀", "吴"}},
      {"a___b", "__", {"a", "_b"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " by " + std::string(c.delim));
    EXPECT_EQ(str::split(c.text, c.delim), c.expected);
  }
  EXPECT_EQ(errorOf([] { (void)str::split("abc", ""); }), "split: the delimiter is empty");
}

TEST(StringHelpers, PrefixAndSuffixCompareBytes) {
  struct Case {
    std::string_view text, part;
    bool starts, ends;
  };
  // An empty part matches at both ends, even of an empty text, and a part longer than the text
  // matches at neither.
  const Case kCases[] = {
      {"abc", "", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"abc", "ab", true, false},
      {"abc", "bc", false, true},
      {"abc", "abcd", false, false},
      {"abc", "abc", true, true},
      {"魏蜀", "\xe9\xad", true, false},  // ends inside the first character
      {"魏蜀", "\x80", false, true},      // the last byte of 蜀
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.part));
    EXPECT_EQ(str::startsWith(c.text, c.part), c.starts);
    EXPECT_EQ(str::endsWith(c.text, c.part), c.ends);
  }
}

TEST(StringHelpers, ConcatJoinsTextForms) {
  // At least one side must be text. A whole number joins without a fraction, while a real one
  // keeps its ".0", as 2.0 does below.
  EXPECT_EQ(str::concat("10", 1), "101");
  EXPECT_EQ(str::concat(1, "0"), "10");
  EXPECT_EQ(str::concat("a", "b"), "ab");
  EXPECT_EQ(str::concat("x", 1.5), "x1.5");
  EXPECT_EQ(str::concat(2.0, "x"), "2.0x");

  struct Case {
    double number;
    std::string_view text;
  };
  // A real number always shows that it is real: by a fraction, an added ".0" or an exponent.
  // 123456789012.0 is still written out, 1e15 is not.
  const Case kCases[] = {
      {1.5, "1.5"},
      {1.0, "1.0"},
      {-0.25, "-0.25"},
      {1e20, "1e+20"},
      {0.1, "0.1"},
      {1e15, "1e+15"},
      {123456789012.0, "123456789012.0"},
      {1.0 / 0.0, "inf"},
      {-1.0 / 0.0, "-inf"},
  };
  for (const Case& c : kCases) EXPECT_EQ(str::numberText(c.number), c.text);
  // The explicit int64_t selects the whole-number form, which adds no ".0".
  EXPECT_EQ(str::numberText(int64_t{-7}), "-7");

  EXPECT_EQ(str::concat(Value("10"), Value(1)), "101");
  EXPECT_EQ(str::concat(Value(2.5), Value("x")), "2.5x");
  EXPECT_EQ(str::concat(Value("a"), Value::bytes("b")), "ab");
  EXPECT_EQ(errorOf([] { (void)str::concat(Value(1), Value(2)); }),
            "attempt to concatenate a integer and a integer");
  // Only the fact that nil is refused is checked here, not the wording.
  EXPECT_NE(errorOf([] { (void)str::concat(Value("a"), Value()); }), "");
}

TEST(StringHelpers, RepeatsText) {
  EXPECT_EQ(str::repeat("3", 2), "33");
  EXPECT_EQ(str::repeat("魏", 3), "魏魏魏");
  EXPECT_EQ(str::repeat("ab", 0), "");
  // A negative count acts like 0 and raises nothing.
  EXPECT_EQ(str::repeat("ab", -2), "");
  EXPECT_EQ(str::repeat("", 5), "");
}

}  // namespace
}  // namespace qd
