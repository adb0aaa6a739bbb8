// Text helpers: UTF-8 counting and indexing, split, number texts, joining.
#include "framework/core/string_helpers.h"

#include <cstdio>

#include "framework/core/utf8.h"

namespace qd::str {

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// ASCII.
bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
// Continuation bytes have the top bits 10: 0xA9 masks to 0x80, while the lead byte 0xC3 masks to
// 0xC0.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<size_t> len(std::string_view s) {
  size_t count = 0;
  size_t pos = 0;
  char32_t cp;
  while (pos < s.size()) {
    if (isAscii(s[pos])) {
      ++pos;
    } else {
      const size_t n = utf8::decode(s, pos, &cp);
      // Stopping here also keeps the loop finite, since a length of 0 would never move pos.
      if (n == 0) return std::nullopt;
      pos += n;
    }
    ++count;
  }
  return count;
}

std::string_view charAt(std::string_view s, int64_t i) {
  const std::optional<size_t> n = len(s);
  if (!n) throw Error("invalid UTF-8 text");
  const auto count = static_cast<int64_t>(*n);
  // The range is tested before zero, so on an empty text 1 is out of range while 0 reaches the
  // next error.
  if (i > count || i < -count) throw Error("string index out of range");
  if (i == 0) throw Error("str[0] is undefined behavior");
  // The text is valid, so characters are told apart by their lead bytes.
  if (i > 0) {
    // The walk needs no bounds test, because i <= count guarantees another lead byte ahead. For i
    // = 2 in a three-character text of 1, 2 and 1 bytes, pos stops at 1 and end at 3.
    size_t pos = 0;
    for (int64_t k = 1; k < i; ++k) {
      ++pos;
      while (isContinuation(s[pos])) ++pos;
    }
    size_t end = pos + 1;
    while (end < s.size() && isContinuation(s[end])) ++end;
    return s.substr(pos, end - pos);
  }
  // Walks back one character a round, end taking the start of the character just passed. In the
  // same four-byte text, i = -2 gives pos 3, then end 3 and pos 1.
  size_t end = s.size();
  size_t pos = end;
  for (int64_t k = 0; k > i; --k) {
    end = pos;
    --pos;
    while (isContinuation(s[pos])) --pos;
  }
  return s.substr(pos, end - pos);
}

std::vector<std::string_view> split(std::string_view s, std::string_view delim) {
  if (delim.empty()) throw Error("split: the delimiter is empty");
  std::vector<std::string_view> pieces;
  if (s.empty()) return pieces;
  size_t start = 0;
  // The search resumes after the whole delimiter, so matches never overlap: "aaa" split by "aa"
  // gives "" and "a".
  for (size_t hit; (hit = s.find(delim, start)) != std::string_view::npos;
       start = hit + delim.size())
    pieces.push_back(s.substr(start, hit - start));
  pieces.push_back(s.substr(start));
  return pieces;
}

namespace detail {

std::string integerText(int64_t n) { return std::to_string(n); }

std::string realText(double d) {
  // Fourteen digits with sign, point and exponent fit easily in 40 bytes, so n is the full length.
  // 1e13 prints as plain digits and gains ".0"; 1e14 already prints as "1e+14".
  char buf[40];
  const int n = std::snprintf(buf, sizeof buf, "%.14g", d);
  std::string out(buf, static_cast<size_t>(n));
  // A real keeps looking like a real: add ".0" unless the text already has a
  // point or an exponent, or is inf or nan.
  if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
  return out;
}

std::string join(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

}  // namespace detail

std::string detail::concatValues(const Value& a, const Value& b) {
  const auto text = [](const Value& v) -> std::string {
    if (v.isText()) return v.asText();
    // Integers are told apart before reals, so 1 joins as "1" and not "1.0".
    if (v.isInt()) return numberText(v.asInt());
    return numberText(v.asNumber());
  };
  const bool ok = (a.isText() && (b.isText() || b.isNumeric())) || (a.isNumeric() && b.isText());
  if (!ok)
    throw Error(std::string("attempt to concatenate a ") + std::string(kindName(a.kind())) +
                " and a " + std::string(kindName(b.kind())));
  return detail::join(text(a), text(b));
}

std::string repeat(std::string_view s, int64_t n) {
  std::string out;
  if (n <= 0 || s.empty()) return out;
  // Dividing avoids overflow in the product, and the early return for an empty s rules out a zero
  // divisor.
  if (static_cast<uint64_t>(n) > out.max_size() / s.size())
    throw Error("resulting string too large");
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) out.append(s);
  return out;
}

}  // namespace qd::str
