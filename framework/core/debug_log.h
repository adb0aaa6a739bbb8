// The verbose debug log that the computer players and the emulated request
// UI write to, the colour conversion of game-log texts for a terminal, and
// small dump helpers for developers.
#pragma once

#include <string>
#include <string_view>

#include <fmt/printf.h>

#include "framework/core/value.h"

namespace qd {

// Messages of a level below this are not printed; the system writes levels
// 0 and 1, so every verbose message is printed.
inline constexpr int kVerboseThreshold = -1;

// Replaces the HTML-like colour tags of game-log texts by ANSI escapes.
std::string convertColourTags(std::string_view text);

// Prints "[%12.6f] %s" with the processor time used so far in seconds and
// the colour-converted text, when the level is printed.
void verboseText(int level, std::string_view text);

// printf-style verbose message; the text is formatted only when printed.
template <typename... Args>
void verbose(int level, std::string_view format, const Args&... args) {
  if (kVerboseThreshold > level) return;
  verboseText(level, fmt::sprintf(format, args...));
}

// Prints the readable dump of any value.
void p(const Value& v);
// Prints each key (or position from 1) and value of a map or list, one pair
// per line, tab-separated.
void pt(const Value& t);
// Prints the current trace (see traceback()).
void Traceback();

}  // namespace qd
