// Factories of the card game's request handler classes.
#include "ovra/core/request_type/request_handler_classes.h"

#include <fmt/format.h>

#include "framework/core/error.h"
#include "ovra/core/engine.h"
#include "ovra/core/request_type/req_invoke.h"
#include "ovra/core/request_type/req_play_card.h"

namespace qd {

namespace {

// Fills the engine's table of request handler factories, keyed by each class's kClassName. A
// factory casts the room and player to the card-game types and throws if either is of another
// type, before any handler is built.
template <typename Handler>
void add(Engine& engine) {
  engine.addRequestHandlerClass(
      std::string(Handler::kClassName),
      [](RoomBase& room, PlayerBase& player,
         const Value& data) -> std::unique_ptr<RequestHandlerBase> {
        auto* gameRoom = dynamic_cast<AbstractRoom*>(&room);
        auto* gamePlayer = dynamic_cast<Player*>(&player);
        if (!gameRoom || !gamePlayer)
          throw Error(fmt::format("{} needs a card-game room and player", Handler::kClassName));
        return std::make_unique<Handler>(*gameRoom, *gamePlayer, data);
      });
}

}  // namespace

// A listed class must declare its own kClassName; an inherited one would register under its base's
// name.
void registerRequestHandlerClasses(Engine& engine) {
  add<ReqActiveSkill>(engine);
  add<ReqResponseCard>(engine);
  add<ReqUseCard>(engine);
  add<ReqPlayCard>(engine);
  add<ReqInvoke>(engine);
}

}  // namespace qd
