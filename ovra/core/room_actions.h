// RoomActions: the handle through which content hooks and game-event
// wrappers reach the game's actions. It bundles the room it reads with one
// part per action interface (ovra/core/actions/): the server room carries
// the actions out, the computer players' benefit simulation scores them.
// Content binds to this handle, never to a concrete room.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ovra/core/actions/action_params.h"
#include "ovra/core/actions/asks.h"
#include "ovra/core/actions/board.h"
#include "ovra/core/actions/flow.h"
#include "ovra/core/actions/hp.h"
#include "ovra/core/actions/media.h"
#include "ovra/core/actions/moves.h"
#include "ovra/core/actions/queries.h"
#include "ovra/core/actions/seats.h"
#include "ovra/core/actions/uses.h"

namespace qd {

// The parts a handle is made of; each reference outlives the handle.
struct RoomActionParts {
  // The room whose state the actions change; may be null for a stand-in
  // that reads no room.
  const AbstractRoom* state = nullptr;
  RoomQueries& queries;
  FlowActions& flow;
  MoveActions& moves;
  HpActions& hp;
  UseActions& uses;
  AskActions& asks;
  BoardActions& board;
  SeatActions& seats;
  MediaActions& media;
};

// Not virtual and not copied: a room or a simulation is its own handle, and
// the parts it names are its own.
class RoomActions {
 public:
  explicit RoomActions(const RoomActionParts& parts) : parts_(parts) {}
  RoomActions(const RoomActions&) = delete;
  RoomActions& operator=(const RoomActions&) = delete;

  // The room whose state the actions change: its players, piles and status
  // skills, for the queries a hook makes between actions.
  const AbstractRoom& state() const;

  RoomQueries& queries() const { return parts_.queries; }
  FlowActions& flow() const { return parts_.flow; }
  MoveActions& moves() const { return parts_.moves; }
  HpActions& hp() const { return parts_.hp; }
  UseActions& uses() const { return parts_.uses; }
  AskActions& asks() const { return parts_.asks; }
  BoardActions& board() const { return parts_.board; }
  SeatActions& seats() const { return parts_.seats; }
  MediaActions& media() const { return parts_.media; }

  // ---- card moves written once over the parts ----
  // moveCardTo, obtainCard, drawCards and throwCard join getCardOwner,
  // getPlayerById, getNCards (queries), moveCards (moves) and trigger
  // (flow) alone, so the computer players' simulation runs them too.

  // One move per current owner of the cards (groups in the order of their
  // first cards, ids in the given order), as one batch. The target is
  // required for the player areas and ignored for the others.
  void moveCardTo(std::span<const int> ids, CardArea toArea, Player* target = nullptr,
                  const MoveCardToOptions& options = {});
  void moveCardTo(const Card& card, CardArea toArea, Player* target = nullptr,
                  const MoveCardToOptions& options = {});
  // moveCardTo into the player's hand.
  void obtainCard(Player& player, std::span<const int> ids, const ObtainCardOptions& options = {});
  // qd.BeforeDrawCard may change the count, the place and the drawer (who
  // then also proposes); then that many ids from the draw pile into the
  // drawer's hand. The ids taken from the pile, whatever skills cancelled;
  // none for a count below 1.
  std::vector<int> drawCards(Player& player, int num, const DrawCardsOptions& options = {});
  // The owner's cards (cards without owner when null) to the discard pile;
  // a card of anybody else raises before anything moves.
  void throwCard(std::span<const int> ids, Player* owner, const ThrowCardOptions& options = {});

  // ---- the effect of a use, written once over the parts ----
  // The four aim stages over the use's targets, then its placement or its
  // effect passes, on sortByAction, getSubcardsByRule, moveCards,
  // doCardEffect and trigger alone, so the computer players' simulation
  // runs it too.
  void doCardUseEffect(const RecordRef<CardUseRecord>& use);

 private:
  RoomActionParts parts_;
};

}  // namespace qd
