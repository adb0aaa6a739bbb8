// The card game's logic factory for game modes, through the maker the server
// layer installs.
#include "ovra/core/card_logic_hooks.h"

#include <utility>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"

namespace qd {
namespace {

CardLogicMaker& cardLogicMaker() {
  static CardLogicMaker maker;
  return maker;
}

}  // namespace

void installCardLogicMaker(CardLogicMaker maker) { cardLogicMaker() = std::move(maker); }

LogicFactory cardLogicFactory(CardLogicHooks hooks) {
  return [hooks = std::move(hooks)](RoomBase& room) -> std::unique_ptr<GameLogic> {
    const CardLogicMaker& make = cardLogicMaker();
    if (!make) throw Error("no card game logic to run the mode's steps");
    return make(room, hooks);
  };
}

}  // namespace qd
