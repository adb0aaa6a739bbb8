// Strict UTF-8 character decoding and encoding.
#include "framework/core/utf8.h"

#include <cstdint>
#include <cstring>

namespace qd::utf8 {

// The lead byte fixes the length, its own payload bits and `min`, the smallest code point that
// needs that length. On failure *codePoint keeps its old value; a `pos` at or past the end also
// gives 0.
size_t decode(std::string_view s, size_t pos, char32_t* codePoint) {
  if (pos >= s.size()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char b0 = byte(0);
  size_t len;
  char32_t cp;
  char32_t min;
  if (b0 < 0x80) {
    *codePoint = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, because byte() indexes without a bound.
  if (pos + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(i);
    if ((b & 0xC0) != 0x80) return 0;
    // For E2 82 AC: 0xE2 & 0x0F = 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
    // 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80 would give 0, which is below its `min` of 0x80 and so is refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *codePoint = cp;
  return len;
}

bool isValid(std::string_view s) {
  size_t pos = 0;
  char32_t cp;
  while (pos < s.size()) {
    // Eight bytes at a time while they are all ASCII, which holds for most
    // text (names, keys, log types).
    if (s.size() - pos >= 8) {
      uint64_t word;
      // Copied rather than read through a cast, since `pos` may fall at an unaligned address.
      std::memcpy(&word, s.data() + pos, 8);
      if ((word & 0x8080808080808080u) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    size_t n = decode(s, pos, &cp);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  char32_t cp;
  while (pos < s.size()) {
    const size_t n = static_cast<unsigned char>(s[pos]) < 0x80 ? 1 : decode(s, pos, &cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so that a good character after a broken start survives: E2 41 becomes
      // U+FFFD and then "A".
      ++pos;
    } else {
      out.append(s.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

// The branches pick the shortest form, which is what decode() accepts: 0x20AC is below 0x10000 and
// becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace qd::utf8
