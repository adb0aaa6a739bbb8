// A bot that joins a running game: the framework seats it, the room gives
// it a role, generals and skills, and the round's remaining turns are
// planned again so that it plays in the round it joined.
#include "framework/core/error.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

ServerPlayer& Room::addNpc(Player& nextPlayer, AddNpcParams params) {
  ServerPlayer* bot = dynamic_cast<ServerPlayer*>(&ServerRoomBase::addNpc(nextPlayer));
  QD_CHECK(bot != nullptr);
  recomputeAlivePlayers();
  if (params.controller) bot->setInitController(*params.controller);
  if (params.skip_preparation) return *bot;

  bot->setRoleShown(params.role_shown);
  broadcastProperty(*bot, "role_shown");
  bot->setRole(params.role);
  broadcastProperty(*bot, "role");
  setPlayerGeneral(*bot, params.general, true, true);
  bot->setDeputyGeneral(params.deputy);
  // The per-player start steps belong to the card game's logic; under
  // another logic the bot keeps the general alone.
  if (auto* game = dynamic_cast<CardGameLogic*>(logic.get())) {
    game->broadcastGeneralForPlayer(*bot);
    game->recordInitialGeneral(*bot);
    game->attachGeneralSkillsToPlayer(*bot);
  }
  arrangeTurn();
  return *bot;
}

}  // namespace qd
