// LogMessage: one entry of the game log as the server sends it ("GameLog"):
// a translation key with the players, cards and arguments that fill its
// placeholders.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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
  // Cards given as objects (virtual cards among them), sent after the ids.
  std::vector<Value> cardObjects{};
  // "%arg", "%arg2" … "%arg9": translated when shown; nil is absent.
  Value arg{};
  Value arg2{};
  Value arg3{};
  Value arg4{};
  Value arg5{};
  Value arg6{};
  Value arg7{};
  Value arg8{};
  Value arg9{};

  // "arg2" … "arg9" with their values, in order.
  std::array<std::pair<const char*, const Value*>, 8> extraArgs() const {
    return {{{"arg2", &arg2},
             {"arg3", &arg3},
             {"arg4", &arg4},
             {"arg5", &arg5},
             {"arg6", &arg6},
             {"arg7", &arg7},
             {"arg8", &arg8},
             {"arg9", &arg9}}};
  }
  // Shown as a toast as well as in the log.
  bool toast = false;
};

}  // namespace qd
