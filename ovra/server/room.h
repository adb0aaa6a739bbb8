// Room: the server's room of the card game: the server room (its record,
// resume protocol, broadcasts, requests, game over) with the card-game
// layer built on that record (cards, players, status skills, snapshot), and
// the handle through which content reaches the parts that carry out the
// game's actions.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/seat_array.h"
#include "framework/server/server_room_base.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/room_asker.h"
#include "ovra/server/room_board.h"
#include "ovra/server/room_flow.h"
#include "ovra/server/room_hp.h"
#include "ovra/server/room_lookup.h"
#include "ovra/server/room_media.h"
#include "ovra/server/room_moves.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/room_uses.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {

class GameEvent;
struct MoveCardsData;
class NativeServerPlayer;
class ServerPlayer;
struct UseReply;

// How a bot joining during the game is prepared (Room::addNpc).
struct AddNpcParams {
  // The connection that first controls the bot; the bot's own when null.
  NativeServerPlayer* controller = nullptr;
  std::string general = "blank_shibing";
  std::string deputy;
  std::string role = "rebel";
  bool role_shown = false;
  // The seat alone, without role, generals or skills: for a mode's logic
  // that prepares its players itself.
  bool skip_preparation = false;
  // Whether the summoning that adds the bot logs it; addNpc ignores it.
  bool send_log = true;
};

// What the room's board part is built on: the room's record, card layer,
// handle and view judgement.
RoomBoard::Refs boardRefs(Room& room);
// What the room's flow part is built on: the room's record, card layer,
// handle and queue of extra turns.
RoomFlow::Refs flowRefs(Room& room);
// What the room's lookup part is built on: the room's record, card layer,
// handle, general pile and view judgement.
RoomLookup::Refs lookupRefs(Room& room);
// What the room's moves part is built on: the room's record, card layer,
// handle, media and the eyes of each view.
RoomMoves::Refs movesRefs(Room& room);

// How a room gets the parts that carry out its actions: each maker defaults
// to the room's own part, so a scene names only those it replaces
// (`Room(native, {.flow = SceneFlow::make})`). A maker is called once, while
// the room is built, before its handle; what it returns must not be null.
struct RoomMakers {
  using AskerMaker = std::function<std::unique_ptr<RoomAsker>(Room& room)>;
  using BoardMaker = std::function<std::unique_ptr<RoomBoard>(Room& room)>;
  using SeatsMaker = std::function<std::unique_ptr<RoomSeats>(Room& room)>;
  using FlowMaker = std::function<std::unique_ptr<RoomFlow>(Room& room)>;
  using MovesMaker = std::function<std::unique_ptr<RoomMoves>(Room& room)>;
  using LookupMaker = std::function<std::unique_ptr<RoomLookup>(Room& room)>;
  // Parts that carry out the hp or card-use actions in place of the room's
  // own members (a scene's scripted chain change or skill use); null keeps
  // the room's own. A given part must live as long as the room.
  HpActions* hp = nullptr;
  UseActions* uses = nullptr;
  AskerMaker asker = [](Room& room) { return std::make_unique<RoomAsker>(room); };
  BoardMaker board = [](Room& room) { return std::make_unique<RoomBoard>(boardRefs(room)); };
  SeatsMaker seats = [](Room& room) { return std::make_unique<RoomSeats>(room); };
  FlowMaker flow = [](Room& room) { return std::make_unique<RoomFlow>(flowRefs(room)); };
  MovesMaker moves = [](Room& room) { return std::make_unique<RoomMoves>(movesRefs(room)); };
  LookupMaker lookup = [](Room& room) { return std::make_unique<RoomLookup>(lookupRefs(room)); };
};

// The parts of the room that carry out an action interface for it. They are
// built after the record and the card layer, which they refer to, and before
// the handle, which names them.
struct RoomParts {
  RoomParts(Room& room, const RoomMakers& makers);
  // Never null.
  std::unique_ptr<RoomAsker> asker;
  std::unique_ptr<RoomBoard> board;
  std::unique_ptr<RoomSeats> seats;
  std::unique_ptr<RoomFlow> flow;
  std::unique_ptr<RoomMoves> moves;
  std::unique_ptr<RoomLookup> lookup;
};

// The room is the handle of the action interfaces; each is carried out by a
// part it owns. Hp, card use and media are parts it holds as members; the
// asker, the board, the seats, the flow, the moves and the lookup are built
// before the handle, which names them. The room keeps the operations that
// join several parts (seats and bots, the owner's views, the generals); the
// game clock's executors carry out their steps on the parts themselves. The
// framework's record comes first: the card layer is built on it.
class Room : public ServerRoomBase,
             public AbstractRoom,
             private RoomParts,
             public RoomActions {
 public:
  // Keeps the native room, which must outlive this room; its seats are
  // ServerPlayers.
  explicit Room(NativeRoom& room);
  ~Room() override;

  bool isServerRoom() const override { return true; }
  RoomActions* actions() override { return this; }
  // The parts its events, seats and robots reach by type.
  RulesetParts* rulesetParts() override { return &rulesetParts_; }
  // The media part with the room's own shows beyond the interface
  // (footnotes, light boxes, log events, virtual cards).
  RoomMedia& media() { return media_; }
  // The board part with the card overloads of the table marks and the
  // clearing of hand marks.
  RoomBoard& board() { return *RoomParts::board; }
  // The seats part with the general pile's search and the summoning with
  // its parameters.
  RoomSeats& seats() { return *RoomParts::seats; }
  // The flow part: timing points, turns, phases, extra turns, the
  // generator and the game's end.
  RoomFlow& flow() { return *RoomParts::flow; }
  // The lookup part with the list of every seat in turn order.
  RoomLookup& queries() { return *RoomParts::lookup; }
  const RoomLookup& queries() const { return *RoomParts::lookup; }
  // The moves part: batches, the moves built on them, judgements, pindians
  // and the silent pile changes.
  RoomMoves& moves() { return *RoomParts::moves; }

  // ---- room core ----
  // "<Room #id>".
  std::string toString() const;
  // Builds the general pile, then starts the game.
  void run() override;

  // The generals not yet dealt, top first.
  std::vector<std::string> general_pile;
  // An extra turn queued to run after the current turn.
  using ExtraTurn = qd::ExtraTurn;
  // Run front first by the flow part; the latest queued stands at the front.
  std::vector<ExtraTurn> extra_turn_list;
  // Without the setting "disableSameConvert", one general per true name
  // (once the game has started, none of a true name a player's main general
  // has); only generals this room allows; in registration order, then
  // shuffled with the room's generator.
  bool makeGeneralPile();

  // A player id that came from outside (a message field, a reply): the seat
  // of an integer id, null for anything else.
  Player* findPlayerFromOutside(const Value& id) const;
  Player* findPlayerFromText(std::string_view idText) const;

  // The listed players that are alive, in list order.
  PlayerList deadPlayerFilter(std::span<Player* const> players) const;

  // ---- views ----
  // The seat whose eyes the view has: its own; an outside observer's the
  // watched seat's with "enableObserverViewCard"; null for the public view.
  const Player* eyesOf(const NotifyView& view) const;
  // Whether a connection of the view may see the card: the seat rule of
  // those eyes; outside a move also a card their tracker knows where it
  // lies (for the public view, one every seat's tracker knows) and a printed
  // or derived card in the void. Everything without masking.
  bool visibleTo(const NotifyView& view, int cardId, const MoveCardsData* move = nullptr) const;
  // The snapshot of both bases, written for the view: the ids it may not
  // see are -1, what went to one seat alone only in that seat's view.
  using ServerRoomBase::serialize;
  Value serialize() const override { return AbstractRoom::serialize(); }
  void deserialize(const Value& snapshot) override { AbstractRoom::deserialize(snapshot); }
  Player* getCurrent() const override { return AbstractRoom::getCurrent(); }
  Value serialize(const NotifyView& view) const override;
  std::string encodeFor(const NotifyView& view, const Value& payload) const override;

  // ---- notifications: current player, generals, effects ----
  // Makes the player current (or none) and announces it: "SetCurrent"
  // [id], or [] when cleared.
  void setCurrent(PlayerBase* player) override;
  // A name the engine does not know changes nothing. Sets `general` and
  // `gender`: "general" to the owner alone, "gender" to everybody; with
  // changeKingdom also `kingdom`, to the owner alone under noBroadcast.
  void setPlayerGeneral(Player& player, std::string_view general, bool changeKingdom = false,
                        bool noBroadcast = false);
  // A name the engine does not know changes nothing; else `deputyGeneral`,
  // told to the owner alone.
  void setDeputyGeneral(Player& player, std::string_view general);
  // Deals the player's generals: qd.PreparingGeneral may replace them and
  // attach skills; the generals taken are removed from the pile by true
  // name. Unless dealt in public, "general", "deputyGeneral", "kingdom" and
  // the marks "InitialGeneral" and "ExtraAttachedSkills" reach the owner's
  // views alone; "gender" goes to everybody.
  void prepareGeneral(Player& player, std::string_view general,
                      std::optional<std::string> deputy = std::nullopt, bool broadcast = false);
  // The command to the connections that view the owner's seat, and to its
  // outside observers only with "enableObserverViewCard": what the owner
  // alone may know.
  void notifyOwnerViews(const Player& owner, std::string_view command, const Value& data);
  // The same with the payload's live objects written by `writer`.
  void notifyOwnerViews(const Player& owner, std::string_view command, const Value& data,
                        const CborObjectWriter& writer);
  // "PropertyUpdate" to the owner's views alone; the snapshots of other
  // views leave the property out until it is broadcast.
  void notifyOwnerProperty(Player& player, std::string_view property);
  // The record's broadcast, which also notes that every view now knows the
  // property; the board's broadcast reaches it through the record.
  void broadcastProperty(const PlayerBase& player, std::string_view property) override;
  // "SetPlayerHandCards" for the owner's hand, then "SetPlayerPile" for each
  // of its "$" piles, through `send`: what a view that comes to see them is
  // told.
  using AreaSender = std::function<void(std::string_view command, const Value& data)>;
  void sendHiddenAreas(const Player& owner, const AreaSender& send) const;
  // A connection switched to answer for another seat gets the hands and
  // "$" piles that seat sees and its old one did not.
  void viewSwitched(NativeServerPlayer& connection, const ServerPlayerBase* from,
                    const ServerPlayerBase& to) override;
  // The focus on the players; a single player whose fake skill names the
  // text puts an empty focus on every alive player, so that the holder
  // stays unknown.
  // A log is everybody's: the card objects it gives were used or shown in
  // front of all, so they are written for everyone.
  void sendLog(const LogMessage& log) override;
  using ServerRoomBase::notifyMoveFocus;
  void notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                       std::optional<int64_t> timeoutMs = std::nullopt) override;

  // ---- card moves: the notifier ----
  // The notifier's notify: "MoveCards" [moves, event id or 0] to the
  // players (every seat, dead ones too, when empty). Under masking each
  // view gets the entries it may not see as {cardId -1, fromArea,
  // fromSpecialName}; views with equal sight share one encoding.
  void notifyMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                       std::optional<int64_t> eventId = std::nullopt);
  // The sight judgement and "MoveCards" packets of this room's moves,
  // which the move executor is given.
  MoveNotifier& moveNotifier() { return moveNotifier_; }
  // The first [source, target] of players (the living players when not
  // given) and targets (players when not given) where the source may move
  // a card of the flagged board areas, less the excluded ids, to the
  // target; empty when none. flag: none, "e", "j", "ej" or "je" (else
  // qd::Error).
  std::vector<Player*> canMoveCardInBoard(
      std::optional<std::string_view> flag = std::nullopt,
      std::optional<std::span<Player* const>> players = {}, std::span<const int> excludeIds = {},
      std::optional<std::span<Player* const>> targets = {}) const;

  // ---- seams of the bases ----
  const GameMode* findGameMode(std::string_view name) const override;
  void fileStatusSkill(StatusSkill& skill) override;
  bool hasStatusSkill(const StatusSkill& skill) const override;
  void addTriggerSkill(const TriggerSkill& skill) override;
  using ServerRoomBase::addTriggerSkill;
  Rand* roomRandom() override { return &_rng; }
  std::string cardLogText(int64_t cardId) const override;
  std::string cardLogText(const Object& card) const override;

  // The seat of the id as a card-game player, or null.
  Player* getPlayerById(int64_t id) const override;

  // ---- board upkeep: seats, bots, hand order ----
  // Seats (room_seats.cpp). The logic's: the first lord to seat 1.
  void adjustSeats();
  // Inside a Round event (the current one or the nearest above it) and with
  // a current player: the round's turn table becomes a copy of the players,
  // or, without them, the seat list from the round's coming turn owner to
  // the last seat (kept when the round names no owner).
  void arrangeTurn(std::optional<std::span<Player* const>> players = std::nullopt);
  // A bot seated right before nextPlayer (room_npc.cpp): the base's seat,
  // then its role, generals, hit points and skills (none of the last with
  // skip_preparation), no hand; the round's remaining turns follow the new
  // seating, so a bot seated after the turn's owner plays this round.
  ServerPlayer& addNpc(Player& nextPlayer, AddNpcParams params = {});
  // Hand order (room_hand_order.cpp). The client's order of the player's
  // hand: "GetPlayerHandcards" to that player alone, whose reply counts only
  // when it holds exactly the server's hand cards in some order; else, and
  // for a computer player or a time-out, the server's order.
  std::vector<int> getPlayerClientCards(Player& player);
  // Makes the client's order the hand's order and tells it
  // ("SetPlayerHandCards") to the views that see the hand.
  std::vector<int> syncPlayerClientCards(Player& player);

  // The card request being asked now: the handler being replayed, else the
  // request this room is waiting on.
  const CardRequestView* currentCardRequest() const override;
  // A "PlayCard" reply carried out by the asker: a view-as card is
  // used at once; a plain card comes back as the use to make.
  std::optional<CardUseData> handleUseCardReply(Player& player, const Value& reply);
  // The same from the use the play phase's check decoded.
  virtual std::optional<CardUseData> handleUseCardReply(Player& player, const UseReply& reply);
  // ---- property changes (room_property.cpp) ----
  // Asks the seat's player through askToChoice under the skill name "trigger".
  TriggerChooser& triggerChooser() override;
  // Max hp from the generals (with the game mode's adjustment) unless
  // maxHpChange is false, hp capped (or filled with full), and
  // "#ShowHPAndMaxHP" when either changed.
  void resetPlayerHp(Player& player, bool full, bool maxHpChange);

  // ---- the default game rule ----

  // ---- game over, player areas and the quick start ----
  // (room_game_over.cpp) Players give their ids in list order; a text of
  // role names joined by "+" the ids, in seat order, of the players whose
  // role it names; naming nobody is a draw.
  std::string winnersText(const Winners& winners) const override;
  // The "GameSummary" list, one record per seat for the result text; empty
  // (or cut short) at the first seat never arranged.
  Value getGameSummary(std::string_view winners) const;
  // The generals' win rates (a game that started and counts), the summary
  // banner, then every hand and "$" pile shown to every connection.
  void summarizeGame(std::string_view winners) override;
  // The room's printed card, which every client prints too ("PrintCard").
  Card& printCard(std::string_view name, Suit suit, int number);

 protected:
  // A room with some of its parts made or given by a scene (an asker that
  // answers some requests from a script, a board, seats, flow, moves or
  // lookup of its own, scripted hp or card-use actions).
  Room(NativeRoom& room, const RoomMakers& makers);
  // Both bases keep a typed view of the one seat list.
  void seatsChanged() override;
  // Plays the filter skill's voice line and "InvokeSkill" animation unless
  // it is mute (room_filter.cpp).
  void onFilterApplied(const FilterSkill& filter, const Player* player) override;

 public:
  // The draw when a player is offered no general: "#NoGeneralDraw".
  void endForNoGeneral() { endForEmptyPile(*this, "#NoGeneralDraw"); }

 private:
  void onChangeSkin(int64_t sender, std::span<const std::string> fields);

  // The parts, which the handle names; each is given the narrow pieces of
  // the room it uses.
  RoomHp hp_{*this};
  RoomUses uses_{*this, *this,
                 [this](Player& player, const Value& reply) {
                   return handleUseCardReply(player, reply);
                 },
                 [this](Player& player, const UseReply& reply) {
                   return handleUseCardReply(player, reply);
                 }};
  RoomMedia media_{*this, *this, *this};
  MoveNotifier moveNotifier_{*this, *this,
                             [this](const NotifyView& view, int cardId) {
                               return visibleTo(view, cardId);
                             }};
  // Set at game over, once every hand is shown to every view.
  bool allCardsShown_ = false;
  RulesetParts rulesetParts_{.record = *this,
                             .zones = *this,
                             .actions = *this,
                             .moveNotifier = moveNotifier_,
                             .media = media_,
                             .board = *RoomParts::board,
                             .seats = *RoomParts::seats,
                             .useReplies = uses_,
                             .room = *this};
  // "prelight" [id, "prelight", skill name, "true" or else].
  void onPrelight(int64_t sender, std::span<const std::string> fields);
};

// The room class of the card game, by which the board game names it.
const RoomClass& roomClass();

}  // namespace qd
