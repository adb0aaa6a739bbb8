// The card game as a board game: the registration of "sennovra" (engine,
// room and client classes, main page, settings form), the bounds of its
// numeric settings as the server reads them, and the start-up options that
// create the ruleset engine and register the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/core/engine_base.h"
#include "framework/core/value.h"
#include "framework/startup.h"

namespace qd {

class RoomBase;

inline constexpr std::string_view kSennovra = "sennovra";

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

// The settings form: the groups "Properties", "Game Rule" and "Observe".
Value sennovraSettingsForm();

// Registers "sennovra" on the engine with the ruleset's server room and
// client room classes, which the server room and the client provide (null
// until they exist). The engine must be Qd(); its getBoardGame fallback
// gets the same classes.
void registerSennovra(EngineBase& engine, const RoomClass* room_klass = nullptr,
                      const ClientClass* client_klass = nullptr);

// The room's value of a bounded setting (settings lookup through "_mode",
// "_game" and the top level), clamped into its bounds; nullopt when it is
// absent or not a number. A key without bounds is read as it is.
std::optional<int64_t> boundedSetting(const RoomBase& room, std::string_view key);

// The options with makeEngine creating the ruleset engine and
// registerBoardGames registering "sennovra", each unless already set.
StartupOptions withRuleset(StartupOptions options = {});

}  // namespace qd
