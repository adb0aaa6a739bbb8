// Text helpers: character count and character indexing over UTF-8, byte
// length, plain split, prefix and suffix tests, joining a text with a text or
// a number, and repetition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/core/value.h"

namespace qd::str {

// Number of UTF-8 characters; nullopt when the text is not valid UTF-8.
std::optional<size_t> len(std::string_view s);

// Number of bytes.
inline size_t rawlen(std::string_view s) { return s.size(); }

// The i-th character (positions from 1; -1 is the last, -n the first) as a
// view into s of one to four bytes. Raises qd::Error "string index out of
// range" when |i| exceeds the character count, "str[0] is undefined behavior"
// for 0 (the empty text included), and "invalid UTF-8 text" when s is not
// valid UTF-8.
std::string_view charAt(std::string_view s, int64_t i);

// Pieces of s between occurrences of delim, searched as plain bytes: a leading
// or trailing delimiter gives an empty first or last piece, two adjacent ones
// an empty piece between them; an empty s gives no pieces. The pieces view s.
// An empty delimiter raises qd::Error "split: the delimiter is empty".
std::vector<std::string_view> split(std::string_view s, std::string_view delim);

// Byte-wise; the empty prefix or suffix is found in every text.
inline bool startsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}
inline bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

namespace detail {
std::string integerText(int64_t n);
std::string realText(double d);
std::string join(std::string_view a, std::string_view b);
template <class N>
concept Number = std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char> &&
                 !std::is_same_v<N, char8_t>;
}  // namespace detail

// A number's text form in scripts: integers in decimal ("1"), reals with up to
// 14 significant digits and a ".0" when they would read as an integer ("1.5",
// "1.0", "1e+20"), and "inf", "-inf", "nan" or "-nan".
template <detail::Number N>
std::string numberText(N n) {
  if constexpr (std::is_integral_v<N>)
    return detail::integerText(static_cast<int64_t>(n));
  else
    return detail::realText(static_cast<double>(n));
}

// A text joined with a text or a number turned to its text form: "10" and 1
// give "101", never 11.
inline std::string concat(std::string_view a, std::string_view b) { return detail::join(a, b); }
template <detail::Number N>
std::string concat(std::string_view a, N b) {
  return detail::join(a, numberText(b));
}
template <detail::Number N>
std::string concat(N a, std::string_view b) {
  return detail::join(numberText(a), b);
}
// For values: a text on one side and a text or number on the other; raises
// qd::Error for any other pair. (A template so that texts and numbers take
// the overloads above rather than converting to Value.)
namespace detail {
std::string concatValues(const Value& a, const Value& b);
}
template <class V>
requires std::is_same_v<V, Value> std::string concat(const V& a, const V& b) {
  return detail::concatValues(a, b);
}

// s repeated n times; the empty text for n of 0 or less.
std::string repeat(std::string_view s, int64_t n);

// The views above would dangle on a temporary string.
template <class S>
requires std::is_same_v<S, std::string> std::string_view charAt(S&& s, int64_t i)
= delete;
template <class S>
requires std::is_same_v<S, std::string> std::vector<std::string_view> split(S&& s,
                                                                            std::string_view delim)
= delete;

}  // namespace qd::str
