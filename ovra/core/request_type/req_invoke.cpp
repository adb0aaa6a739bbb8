// The skill-invocation request handler.
#include "ovra/core/request_type/req_invoke.h"

#include "framework/core/reply_text.h"

namespace qd {

// Builds a two-button scene and turns a click into one of two fixed replies, through a shared
// deliver step that sends on a client and returns on a server.
ReqInvoke::ReqInvoke(AbstractRoom& room, Player& player, const Value&)
    : RoomRequestHandler(room, player) {
  setScene(std::make_unique<OKScene>(*this));
}

void ReqInvoke::setup() {
  scene().update("Button", "OK", "enabled", true);
  scene().update("Button", "Cancel", "enabled", true);
}

Value ReqInvoke::deliver(Value reply) const {
  if (isServerSide()) return reply;
  sendToUI("ReplyToServer", reply);
  return Value();
}

Value ReqInvoke::doOKButton() { return deliver("1"); }
Value ReqInvoke::doCancelButton() { return deliver(kCancelReply); }

// Drops what the button methods return, so server code that wants the reply calls them directly.
// Another button id returns true without replying.
bool ReqInvoke::update(std::string_view elemType, const Value& id, std::string_view, const Value&) {
  if (elemType != "Button") return false;
  if (id == Value("OK")) doOKButton();
  if (id == Value("Cancel")) doCancelButton();
  return true;
}

}  // namespace qd
