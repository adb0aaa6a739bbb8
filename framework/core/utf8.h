// UTF-8 decoding and encoding of single characters, shared by the text
// helpers and the codecs. Strict: overlong forms, surrogates and code points
// above U+10FFFF are invalid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd::utf8 {

// Decodes the character that starts at byte `pos`; returns its length in
// bytes (1-4) and stores the code point, or returns 0 when the bytes there do
// not form a valid character.
size_t decode(std::string_view s, size_t pos, char32_t* codePoint);

// Whether the whole text is valid UTF-8.
bool isValid(std::string_view s);

// The text with every byte that does not start a valid character replaced by
// U+FFFD; valid text comes back unchanged.
std::string repaired(std::string_view s);

// Appends the UTF-8 form of a code point (which must be at most U+10FFFF).
void append(std::string& out, char32_t codePoint);

}  // namespace qd::utf8
