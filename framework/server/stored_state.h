// The procedure that seats and rooms share to save and load their stored
// states through the host: the warnings of an older host and of data that
// does not convert, and the waits for a host that answers later.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "framework/host/server_host.h"

namespace qd {

class ServerRoomBase;

struct StoredStateWarnings {
  // Logged instead of calling a host that lacks the operation.
  std::string_view lacking;
  // Followed by the error text.
  std::string_view failed;
};

// Encodes data as JSON and hands it to `save`. When the host answers later
// (save gives true) the room waits for "query_done".
void saveStoredState(ServerRoomBase* room, bool offered, const StoredStateWarnings& warnings,
                     const Value& data, const std::function<bool(std::string_view json)>& save);

// Takes the JSON text from `load` ("{}" when there is none) and decodes it.
// When the host answers later (nullopt) the room waits for a resume reason
// that parses as JSON and takes it as the text. An empty record when the
// host lacks the operation or the text does not decode.
Value loadStoredState(ServerRoomBase* room, bool offered, const StoredStateWarnings& warnings,
                      const std::function<StoredJson()>& load);

}  // namespace qd
