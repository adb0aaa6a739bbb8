// ClientHooks: the lists of functions that the card game's client runs
// inside its methods, so that an add-on can follow the game on this client
// without replacing a method; they see the client as a CardClient. Each
// client class has one set, shared by every client object made from it.
// An add-on installs its functions on the client classes of the process
// through installClientAddon, and never needs the client classes' layer.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class CardClient;
struct ClientClass;
struct MoveCardsData;

struct ClientHooks {
  // Runs after the method, with the data the method got.
  using After = std::function<void(CardClient& client, const Value& data)>;
  // Runs after a "MoveCards" batch was applied, with the batch's moves.
  using AfterMoves = std::function<void(CardClient& client, std::span<const MoveCardsData> moves)>;
  // Runs before a batch is applied to the client's piles and trackers; what
  // it returns (possibly empty) runs after the batch was applied.
  using AroundMoves =
      std::function<AfterMoves(CardClient& client, std::span<const MoveCardsData> moves)>;

  // After each game-log message (the message), the client's own move and
  // reshuffle logs included.
  std::vector<After> appendLog;
  // After "PrepareDrawPile" (the received ids).
  std::vector<After> prepareDrawPile;
  // Around each "MoveCards" batch.
  std::vector<AroundMoves> moveCards;
  // After "AskForUseActiveSkill" set up its request (the request's data).
  std::vector<After> askForUseActiveSkill;
  // After "ShuffleDrawPile" (the received ids).
  std::vector<After> shuffleDrawPile;
  // After a room snapshot was restored (the snapshot).
  std::vector<After> deserialize;
  // After "UpdateQuestSkillUI" ([player id, skill name]).
  std::vector<After> updateQuestSkillUI;
};

// An add-on's installer: appends the add-on's functions to one class's
// lists. Its address names the add-on, so it installs once per class.
using ClientAddonInstall = void (*)(ClientHooks& hooks);

// Runs `install` on the hooks of `klass`; false when the class is absent,
// takes no hooks (its clients keep no draw pile) or has this add-on
// already, and then nothing runs.
bool installClientAddon(const ClientClass* klass, ClientAddonInstall install);
// installClientAddon on `client`, on the client class of every registered
// board game and on the class of the current client object, in that order.
void installClientAddonEverywhere(const ClientClass& client, ClientAddonInstall install);

}  // namespace qd
