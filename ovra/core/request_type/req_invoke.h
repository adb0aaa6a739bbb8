// ReqInvoke: the handler of "AskForSkillInvoke", a yes-or-no question with
// OK ("1") and Cancel ("__cancel"); any button finishes it.
#pragma once

#include "ovra/core/request_type/room_request_handler.h"

namespace qd {

class ReqInvoke : public RoomRequestHandler {
 public:
  static constexpr std::string_view kClassName = "ReqInvoke";

  ReqInvoke(AbstractRoom& room, Player& player, const Value& data);

  // Enables OK and Cancel.
  void setup() override;
  // "1" and "__cancel": sent on a client, returned on a server (which
  // sends nothing).
  Value doOKButton();
  Value doCancelButton();
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;
  // The client sets the request's prompt after opening the handler.
  using RequestHandler::keepPrompt;

 private:
  Value deliver(Value reply) const;
};

}  // namespace qd
