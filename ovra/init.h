// The card game as a board game: the registration of "sennovra" (engine,
// room and client classes, main page, settings form) and the start-up
// options that create the ruleset engine and register the game. The bounds
// of its numeric settings live below, in ovra/core/setting_bounds.h.
#pragma once

#include <string_view>

#include "framework/core/engine_base.h"
#include "framework/core/value.h"
#include "framework/startup.h"
#include "ovra/core/setting_bounds.h"

namespace qd {

inline constexpr std::string_view kSennovra = "sennovra";

// The settings form: the groups "Properties", "Game Rule" and "Observe".
Value sennovraSettingsForm();

// Registers "sennovra" on the engine with the ruleset's server room and
// client room classes, which the server room and the client provide (null
// until they exist). The engine must be Qd(); its getBoardGame fallback
// gets the same classes.
void registerSennovra(EngineBase& engine, const RoomClass* room_klass = nullptr,
                      const ClientClass* client_klass = nullptr);

// The options with makeEngine creating the ruleset engine and
// registerBoardGames registering "sennovra", each unless already set.
StartupOptions withRuleset(StartupOptions options = {});

}  // namespace qd
