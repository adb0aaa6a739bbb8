// LogMessage: one entry of the game log as the server sends it ("GameLog"):
// a translation key with the players, cards and arguments that fill its
// placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"

namespace qd {

struct LogMessage {
  // Translation key of the text ("#GameEvent", "#NoEventDraw" ...).
  std::string type{};
  // Player ids: "%from" and "%to".
  std::optional<int64_t> from{};
  std::vector<int64_t> to{};
  // Card ids for "%card"; -1 is a card the reader may not see.
  std::vector<int64_t> card{};
  // "%arg", "%arg2", "%arg3": translated when shown; nil is absent.
  Value arg{};
  Value arg2{};
  Value arg3{};
  // Shown as a toast as well as in the log.
  bool toast = false;
};

}  // namespace qd
