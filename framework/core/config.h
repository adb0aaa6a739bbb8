// The client configuration of this instance: the decoded configuration file
// kept whole. Only its key "language" is read.
#pragma once

#include <string>

#include "framework/core/value.h"

namespace qd {

inline constexpr const char* kDefaultLanguage = "zh_CN";

// The configuration; until start-up reads the file, the map with language
// "zh_CN".
Value& Config();
// Replaces the configuration (start-up does so once).
void setConfig(Value config);
// Config.language when it is a text, else "zh_CN".
std::string configLanguage();

}  // namespace qd
