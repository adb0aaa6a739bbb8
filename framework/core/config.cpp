// The process-wide client configuration.
#include "framework/core/config.h"

namespace qd {

// Keeps one shared value, built on first use, behind all three functions.
Value& Config() {
  static Value config = Value::map({{"language", kDefaultLanguage}});
  return config;
}

// Assigns in place, so references already taken from Config() see the new value.
void setConfig(Value config) { Config() = std::move(config); }

std::string configLanguage() {
  Value lang = Config().get("language");
  return lang.isText() ? lang.asText() : std::string(kDefaultLanguage);
}

}  // namespace qd
