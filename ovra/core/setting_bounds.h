// The bounds of the card game's numeric settings, which its settings form
// offers and the server clamps to when it reads a room's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qd {

class RoomBase;

// A numeric setting that the form bounds; the server clamps what arrives.
struct SettingBounds {
  std::string_view key;
  std::string_view title;
  int64_t from;
  int64_t to;
};
inline constexpr SettingBounds kSennovraSpinSettings[] = {
    {"generalNum", "Select generals num", 3, 18},
    {"generalTimeout", "Choose General timeout", 10, 60},
    {"luckTime", "Luck Card Times", 0, 8},
};

// The room's value of a bounded setting (settings lookup through "_mode",
// "_game" and the top level), clamped into its bounds; nullopt when it is
// absent or not a number. A key without bounds is read as it is.
std::optional<int64_t> boundedSetting(const RoomBase& room, std::string_view key);

}  // namespace qd
