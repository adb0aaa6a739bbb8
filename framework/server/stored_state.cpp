// Saving and loading stored states through the host, with their warnings
// and waits.
#include "framework/server/stored_state.h"

#include <exception>
#include <optional>

#include "framework/core/codec.h"
#include "framework/host/host_services.h"
#include "framework/server/server_room_base.h"

namespace qd {

void saveStoredState(ServerRoomBase* room, bool offered, const StoredStateWarnings& warnings,
                     const Value& data, const std::function<bool(std::string_view json)>& save) {
  if (!offered) {
    hostServices().qWarning(std::string(warnings.lacking));
    return;
  }
  // Stays empty when toJson throws a std::exception, which then ends as a warning without save
  // being called.
  std::optional<std::string> json;
  std::string error;
  try {
    json = toJson(data);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!json) {
    hostServices().qWarning(std::string(warnings.failed) + error);
    return;
  }
  // save runs even without a room; a null room only skips the wait, so a late host may still be
  // busy on return.
  if (save(*json) && room) room->waitForQueryDone();
}

Value loadStoredState(ServerRoomBase* room, bool offered, const StoredStateWarnings& warnings,
                      const std::function<StoredJson()>& load) {
  if (!offered) {
    hostServices().qWarning(std::string(warnings.lacking));
    return Value::map();
  }
  StoredJson text = load();
  if (!text) {
    // Without a room nothing can wait, so a late answer gives an empty record and no warning.
    if (!room) return Value::map();
    text = room->waitForStoredValue();
  }
  // Empty text is read as "{}" and logs nothing, while cut-off text such as "{" fails to parse and
  // is logged.
  JsonParse parsed = parseJsonReporting(text->empty() ? std::string_view("{}") : *text);
  if (!parsed.value) {
    hostServices().qWarning(std::string(warnings.failed) + parsed.error);
    return Value::map();
  }
  return std::move(*parsed.value);
}

}  // namespace qd
