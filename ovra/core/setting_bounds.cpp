// The clamped reading of the card game's bounded settings.
#include "ovra/core/setting_bounds.h"

#include <algorithm>
#include <cmath>

#include "framework/core/room_base.h"

namespace qd {

std::optional<int64_t> boundedSetting(const RoomBase& room, std::string_view key) {
  const Value v = room.getSettings(key);
  int64_t n = 0;
  if (v.isInt()) {
    n = v.asInt();
  } else if (v.isNumber() && std::isfinite(v.asNumber())) {
    // Rounded toward zero, then clamped; a huge real clamps like a huge
    // integer.
    double d = std::trunc(v.asNumber());
    n = d >= 9.0e18 ? INT64_MAX : d <= -9.0e18 ? INT64_MIN : static_cast<int64_t>(d);
  } else {
    return std::nullopt;
  }
  for (const SettingBounds& b : kSennovraSpinSettings) {
    if (b.key == key) return std::clamp(n, b.from, b.to);
  }
  return n;
}

}  // namespace qd
