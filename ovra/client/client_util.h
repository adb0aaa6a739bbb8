// The functions the UI front-end calls, by name, through the client host:
// they read the current client object and Self and hand the client the
// user's actions (game modes, computer-player limits, the waiting page,
// surrender, custom marks, the request UI, display texts and settings forms).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "framework/host/client_host.h"

namespace qd {

class Client;

// One helper: the front-end's arguments in order, its answer (nil for none).
using UiHelper = Value (*)(Client& client, const ValueList& args);

// Every helper, by its name ("GetCompNum", "ResetClient" …).
const std::map<std::string, UiHelper, std::less<>>& uiHelpers();

// Runs a helper as one entry into the native client, on its current client
// object. An unknown name, a client object that is not the card game's, or
// a helper that fails logs a warning and answers nil: the front-end's call
// never throws.
Value callUiHelper(NativeClient& native, std::string_view name, const ValueList& args = {});

}  // namespace qd
