#include "framework/ui_emu/request_handler.h"

#include <optional>

#include "framework/core/pcall.h"

namespace qd {

RequestHandler::RequestHandler(RoomBase& room, PlayerBase& player, UiSink* sink)
    : room_(&room), player_(&player), sink_(sink) {
  if (!isServerSide())
    if (auto* current = dynamic_cast<RequestHandler*>(room.current_request_handler()))
      current->_finish();
}

RequestHandler::~RequestHandler() = default;

void RequestHandler::_finish() {
  if (finished_) return;
  finished_ = true;
  startChange();
  finish();
  notifyUI();
}

bool RequestHandler::update(std::string_view, const Value&, std::string_view, const Value&) {
  return false;
}

void RequestHandler::setPrompt(std::string text) {
  if (!hasChange()) return;
  change().set("_prompt", text);
  prompt_ = std::move(text);
}

void RequestHandler::sendToUI(std::string_view command, const Value& data) const {
  if (sink_ != nullptr) sink_->notifyUI(command, data);
}

namespace {
// One event at a time: an event caused while another runs is dropped.
bool gHandlingEvent = false;
}  // namespace

void updateRequestUI(RoomBase& room, std::string_view elemType, const Value& id,
                     std::string_view action, const Value& data) {
  auto* handler = dynamic_cast<RequestHandler*>(room.current_request_handler());
  if (handler == nullptr || gHandlingEvent) return;
  handler->startChange();
  std::optional<bool> done;
  {
    struct Busy {
      Busy() { gHandlingEvent = true; }
      ~Busy() { gHandlingEvent = false; }
    } busy;
    // A failing content hook is logged and the event counts as not finishing
    // the request: a user event never throws into the client.
    done = Pcall([&] { return handler->update(elemType, id, action, data); });
  }
  if (done.value_or(false))
    handler->_finish();
  else
    handler->notifyUI();
}

void finishRequestUI(RoomBase& room) {
  if (auto* handler = dynamic_cast<RequestHandler*>(room.current_request_handler()))
    handler->_finish();
  room.setCurrentRequestHandler(nullptr);
}

}  // namespace qd
