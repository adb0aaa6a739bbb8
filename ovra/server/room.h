// Room: the server's room of the card game: the server room (its record,
// resume protocol, broadcasts, requests, game over) with the card-game
// layer built on that record (cards, players, status skills, snapshot), and
// the room that carries out the game's actions for content.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/seat_array.h"
#include "framework/server/server_room_base.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/move_notifier.h"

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

// A bot summoned for a player (Room::summonPlayer); what is left absent
// follows the summoner.
struct SummonParams {
  // The summoner's own connection when absent.
  NativeServerPlayer* controller = nullptr;
  std::string general = "blank_shibing";
  std::string deputy;
  // The summoner's role, "loyalist" for a lord, when absent.
  std::optional<std::string> role;
  // The summoner's role_shown when absent.
  std::optional<bool> role_shown;
  bool send_log = true;
};

// The room carries out every action interface itself and is its own handle
// of them. The framework's record comes first: the card layer is built on it.
class Room : public ServerRoomBase,
             public AbstractRoom,
             public RoomQueries,
             public FlowActions,
             public MoveActions,
             public HpActions,
             public UseActions,
             public AskActions,
             public BoardActions,
             public SeatActions,
             public MediaActions,
             public RoomActions {
 public:
  // Keeps the native room, which must outlive this room; its seats are
  // ServerPlayers.
  explicit Room(NativeRoom& room);
  ~Room() override;

  bool isServerRoom() const override { return true; }
  RoomActions* actions() override { return this; }

  // ---- room core ----
  // "<Room #id>".
  std::string toString() const;
  // Builds the general pile, then starts the game.
  void run() override;

  // The generals not yet dealt, top first.
  std::vector<std::string> general_pile;
  // An extra turn queued to run after the current turn.
  struct ExtraTurn {
    Player* who = nullptr;
    std::string reason;
    // The phases it runs; empty for the normal order.
    std::vector<Phase> phases;
    Value extra_data;
  };
  // Run front first; the latest queued stands at the front.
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
  // Sorted: from the current player round the table along `next` (dead
  // players included); before the start, or unsorted, the seat list.
  PlayerList getAllPlayers(bool sortBySeat = true) const;
  // Sorted: the living players from the current one along `next` (the seat
  // list while there is no current player or the ring is not linked);
  // unsorted: the living players in seat-list order.
  PlayerList getAlivePlayers(bool sortBySeat = true) const override;
  // The same lists less the player.
  PlayerList getOtherPlayers(const Player& player, bool sortBySeat = true,
                             bool includeDead = false) const override;
  // The first seat when its role is "lord", else the first lord, else null.
  Player* getLord() const override;

  // ---- card marks ----
  // Sets the mark (0 removes it); a real card's mark is announced with
  // "SetCardMark" [id, mark, value] to the views that see the card (all of
  // them when it lies in a public place); a virtual card's stays here.
  void setCardMark(Card& card, std::string_view mark, const Value& value) override;
  // Number marks: set to max(0, current ± count).
  void addCardMark(Card& card, std::string_view mark, int64_t count = 1) override;
  void removeCardMark(Card& card, std::string_view mark, int64_t count = 1) override;
  // Sets to 0 every positive number mark of that name on the player's hand.
  void clearHandMark(Player& player, std::string_view name);

  // ---- draw pile ----
  // The discard pile, shuffled, goes beneath the draw pile (whose cards keep
  // their order on top); announced with "ShuffleDrawPile", then
  // qd.AfterDrawPileShuffle fires. Nothing when both piles are empty.
  void shuffleDrawPile() override;
  // "SyncDrawPile" with the draw pile.
  void syncDrawPile() override;

  // ---- table marks: list marks of a player or a card ----
  void addTableMark(PlayerBase& player, std::string_view mark, const Value& value) override;
  void addTableMark(Card& card, std::string_view mark, const Value& value);
  // False, and nothing sent, when the value is there already.
  bool addTableMarkIfNeed(PlayerBase& player, std::string_view mark, const Value& value) override;
  bool addTableMarkIfNeed(Card& card, std::string_view mark, const Value& value);
  // Removes the first occurrence; the last one removes the mark (0 is sent).
  // False, and nothing sent, when the value is absent.
  bool removeTableMark(PlayerBase& player, std::string_view mark, const Value& value) override;
  bool removeTableMark(Card& card, std::string_view mark, const Value& value);

  // ---- general pile ----
  // Up to n names from the "top" or the "bottom", taken out, in drawing
  // order; when none is drawn the game ends as a draw ("#NoGeneralDraw").
  std::vector<std::string> getNGenerals(int n, std::string_view position = "top") override;
  // "bottom" appends in order; "top" puts them on top in the given order;
  // "random" inserts each, from the last given, at a position 1 … max(1,
  // size − 1). "top" and "random" empty the list.
  bool returnToGeneralPile(std::vector<std::string>& names,
                           std::string_view position = "random") override;
  // Takes out the first entry of that name or of its true name; none when
  // the engine knows no such general or the pile has none.
  std::optional<std::string> findGeneral(std::string_view name) override;
  // Takes out up to n names that the filter accepts, in pile order.
  std::vector<std::string> findGenerals(const std::function<bool(std::string_view)>& filter,
                                        int n = 1);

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
  // "PropertyUpdate" to the owner's views alone; the snapshots of other
  // views leave the property out until it is broadcast.
  void notifyOwnerProperty(Player& player, std::string_view property);
  void broadcastProperty(const PlayerBase& player, std::string_view property) override;
  // Sets the mark and tells it to the owner's views alone; the snapshots
  // of other views leave it out.
  void setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) override;
  void turnOver(Player& player) override;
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
  using ServerRoomBase::notifyMoveFocus;
  void notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                       std::optional<int64_t> timeoutMs = std::nullopt) override;
  // "SetCardFootnote" / "SetCardVirtName" [ids, text, virtual].
  void sendFootnote(const std::vector<int>& ids, const Value& log, bool isVirtual = false);
  void sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                        bool isVirtual = false) override;
  void sendLog(const LogMessage& log) override { ServerRoomBase::sendLog(log); }
  // "Animate" "Emotion" on a player (optionally permanent) or on a card.
  void setEmotion(const Player& player, std::string_view name,
                  std::optional<bool> permanent = std::nullopt) override;
  void setCardEmotion(int cardId, std::string_view name);
  // "Animate" "SuperLightBox" {path, data}; pause 2000 and fade 500 ms by
  // default; without a path the data defaults to {pause, fade} and the room
  // waits pause + 2 × fade, as it does when `wait` is true.
  void doSuperLightBox(std::optional<std::string> path = std::nullopt, Value extraData = {},
                       std::optional<int> pauseMs = std::nullopt,
                       std::optional<int> fadeMs = std::nullopt, bool wait = false);
  // "LogEvent" with the data (a map, given `type`) to the players, or to
  // every seat when empty.
  void sendLogEvent(std::string_view type, Value data,
                    std::span<ServerPlayerBase* const> players = {});
  // "LogEvent" "PlaySound" {name = path} to every seat.
  void broadcastPlaySound(std::string_view path) override;
  // Logs the use ("#InvokeSkillTo" with the targets, else "#InvokeSkill")
  // and plays its animation: a limited skill that is neither muted nor a
  // delayed effect, or the type "big", gets "InvokeUltSkill" under its
  // skeleton's name and a 2 s pause; anything else "InvokeSkill". An
  // unknown skill plays "InvokeSkill" with an empty type.
  void notifySkillInvoked(const Player& player, std::string_view skillName,
                          std::optional<std::string> skillType = std::nullopt,
                          std::span<const int64_t> tos = {}) override;
  // The seat's "PlaySkillSound" (room_mark_voice.cpp).
  void broadcastSkillInvoke(const Player& player, std::string_view skillName,
                            int index = -1) override;
  // Seat control, extra turns and the died flag, forwarded to the seat
  // (room_mark_voice.cpp); a player without a seat here, or a seat without
  // a connection, changes nothing.
  bool isControlling(const Player& controller, const Player& target) const override;
  void control(Player& controller, Player& target) override;
  void uncontrol(Player& controller, Player& target) override;
  void gainAnExtraTurn(Player& player, std::string_view skillName) override;
  void setPlayerDied(Player& player, bool died) override;
  // "Animate" "Indicate" {from, to = [[id], …]}.
  void doIndicate(int64_t from, std::span<const int64_t> targets) override;
  // Marks "__questPre_" + name "failed" or "succeed" and sends
  // "UpdateQuestSkillUI" [id, name] to every seat; a skill without the
  // quest tag raises qd::Error.
  void updateQuestSkillState(Player& player, std::string_view skillName,
                             bool failed = false) override;
  // "UpdateQuestSkillUI" once for each of the player's own skills, in order.
  void updateAllLimitSkillUI(const Player& player);
  // Shows the cards to everybody: logged, recorded as known in the shower's
  // hand (with a shower), "ShowCard" [ids, shower, skill event id or 0],
  // then qd.CardShown for the proposer (the shower by default).
  void showCards(const std::vector<int>& ids, Player* from = nullptr,
                 Player* proposer = nullptr) override;
  // "ShowVirtualCard" [card, shower, footnote, event id or 0].
  void showVirtualCard(const Value& card, const Player* player = nullptr, Value footnote = {},
                       int64_t eventId = 0);

  // ---- card moves: forwards to the move executor and the notifier ----
  // runCardsMoves on this room: the batch (sealed destinations split off to
  // the discard pile) and the move executor on it.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) override;
  // The notifier's notify: "MoveCards" [moves, event id or 0] to the
  // players (every seat, dead ones too, when empty). Under masking each
  // view gets the entries it may not see as {cardId -1, fromArea,
  // fromSpecialName}; views with equal sight share one encoding.
  void notifyMoveCards(std::span<Player* const> players, std::span<const MoveCardsData> moves,
                       std::optional<int64_t> eventId = std::nullopt);
  // The sight judgement and "MoveCards" packets of this room's moves,
  // which the move executor is given.
  MoveNotifier& moveNotifier() { return moveNotifier_; }
  // The move operations (room_move_ops.cpp).
  using RoomActions::drawCards;
  std::vector<int> recastCard(std::span<const int> ids, Player& player,
                              std::string_view skillName = "recast",
                              const Value& moveMark = {}) override;
  std::vector<int> doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>& list,
                          Player* proposer = nullptr,
                          std::string_view skillName = "distribution_skill",
                          const Value& moveMark = {}) override;
  std::vector<int> moveCardIntoEquip(Player& target, const std::vector<Value>& cards,
                                     std::string_view skillName = "", bool convert = true,
                                     Player* proposer = nullptr) override;
  void turnOverCardsFromDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName, bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) override;
  void returnCardsToDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName,
      std::string_view place = "top", bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) override;
  void swapCards(Player& player, std::pair<Player*, std::vector<int>> first,
                 std::pair<Player*, std::vector<int>> second, std::string_view skillName,
                 CardArea area = CardArea::PlayerHand) override;
  void swapAllCards(Player& player, Player& first, Player& second, std::string_view skillName,
                    std::string_view letter = "h") override;
  void swapCardsWithPile(Player& player, std::vector<int> givenAway, std::vector<int> taken,
                         std::string_view skillName, std::string_view pile, bool visible = false,
                         Player* proposer = nullptr) override;
  // Board upkeep (room_upkeep.cpp).
  void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) override;
  // The chosen id; -1 when there is no card to take (room_ask_choice.cpp).
  int askToChooseCard(Player& chooser, const AskToChooseCardParams& params) override;
  // The first [source, target] of players (the living players when not
  // given) and targets (players when not given) where the source may move
  // a card of the flagged board areas, less the excluded ids, to the
  // target; empty when none. flag: none, "e", "j", "ej" or "je" (else
  // qd::Error).
  std::vector<Player*> canMoveCardInBoard(
      std::optional<std::string_view> flag = std::nullopt,
      std::optional<std::span<Player* const>> players = {}, std::span<const int> excludeIds = {},
      std::optional<std::span<Player* const>> targets = {}) const;
  // One plain move (ReasonJustMove) into the named pile, proposed by the
  // given player, else the pile's owner; no move mark.
  void addToPile(Player& player, std::string_view pileName, std::span<const int> ids,
                 const AddToPileOptions& options) override;

  // ---- judgements (room_judge.cpp) ----
  void judge(const RecordRef<JudgeData>& data) override;
  void changeJudge(const RetrialParams& params) override;

  // ---- pindians (room_pindian.cpp) ----
  void pindian(const RecordRef<PindianData>& data) override;
  void changePindianNumber(PindianData& data, Player& player, int number,
                           std::string_view skillName) override;


  // ---- seams of the bases ----
  const GameMode* findGameMode(std::string_view name) const override;
  void fileStatusSkill(StatusSkill& skill) override;
  bool hasStatusSkill(const StatusSkill& skill) const override;
  void addTriggerSkill(const TriggerSkill& skill) override;
  using ServerRoomBase::addTriggerSkill;
  Rand* roomRandom() override { return &_rng; }
  std::string cardLogText(int64_t cardId) const override;
  std::string cardLogText(const Object& card) const override;

  // ---- the action interfaces ----
  Player* getCardOwner(int cardId) const override;
  Player* getPlayerById(int64_t id) const override;
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const override;
  // Fires through the room's logic.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) override;
  // The room's logic's running event and history (none without a logic).
  GameEvent* currentEvent() const override;
  std::vector<GameEvent*> getEventsOfScope(const EventClass& kind, int n,
                                           const GameEvent::Filter& filter,
                                           HistoryScope scope) const override;
  std::vector<const Card*> getEquipCards(const Player& player) const override;
  void addQinggangTag(Player& target, AimRecord& aim) override;
  void lowerArmorNullified(Player& player, int count) override;
  // The room's own skills (ServerRoomBase::hasSkill and addSkill) and card
  // moves, as a skeleton's gain and loss asks for them.
  bool hasRoomSkill(std::string_view skillName) const override;
  void addRoomSkill(std::string_view skillName) override;
  // ---- skill effects and skill gain and loss (room_skills.cpp) ----
  // Runs the skill-effect executor on {who, skill, effect, data}.
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect,
                                      SkillUseData& data) override;
  using UseActions::useSkill;
  // Runs the executor for a user (none for a card effect without one).
  RecordRef<SkillEffectData> runSkillEffect(Player* who, const Skill& skill,
                                            const std::function<bool()>& effect,
                                            SkillUseData& data);
  // Names in order: "-" + name loses a skill the player holds, any other
  // name gains a skill it lacks; unknown names are skipped. "AddSkill" and
  // "LoseSkill" [id, name] for every skill gained or no longer held, logs
  // of the visible ones with sendlog; then every living hand refiltered
  // once, then per change in order its timing point (unless no_trigger)
  // and the skeleton's hook. A loss of a held skill is a change, and clears
  // the skill's own invalidations, even when another source still gives it.
  void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) override;
  using BoardActions::handleAddLoseSkills;
  // Skill invalidation (room_upkeep.cpp).
  void invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                       std::string_view suffix) override;
  void validateSkill(Player& player, std::string_view skillName, std::string_view source,
                     std::string_view suffix) override;
  // Scope ends and extra turns (room_upkeep.cpp).
  void clearHistory(HistoryScope scope) override;
  void actExtraTurn() override;

  // ---- board upkeep: seats, filter, hand order, silent piles ----
  // Seats (room_seats.cpp). The logic's: the first lord to seat 1.
  void adjustSeats();
  void swapSeat(Player& a, Player& b, SeatMoveOptions options = {}) override;
  void moveSeatTo(Player& player, int seat, SeatMoveOptions options = {}) override;
  void moveSeatToNext(Player& player, Player& target, SeatMoveOptions options = {}) override;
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
  // The base's filtering (which plays the voice and animation of each
  // unmuted filter that turned the card), then "FilterCard" [id, player,
  // judgeEvent] to the views that see the card, to all when it lies in a
  // public place (room_filter.cpp).
  Card* filterCard(int id, const Player* player, bool judgeEvent = false) override;
  // Hand order (room_hand_order.cpp). The client's order of the player's
  // hand: "GetPlayerHandcards" to that player alone, whose reply counts only
  // when it holds exactly the server's hand cards in some order; else, and
  // for a computer player or a time-out, the server's order.
  std::vector<int> getPlayerClientCards(Player& player);
  // Makes the client's order the hand's order and tells it
  // ("SetPlayerHandCards") to the views that see the hand.
  std::vector<int> syncPlayerClientCards(Player& player);
  void banSortingHandcards(Player& player, std::string_view suffix = {}) override;
  void unbanSortingHandcards(Player& player, std::string_view suffix = {}) override;
  // Silent piles (room_piles.cpp). "ChangeCardArea" shows an id only when
  // its old or new area is the discard pile, and the new list only for the
  // discard pile; "SyncDrawPile" follows when the draw pile took part.
  void changeCardArea(std::span<const int> cards, CardArea area,
                      std::optional<std::vector<int>> areaCards = std::nullopt) override;
  // Every id must lie in that pile already. "SetPlayerPile" [id, pile,
  // ids]: a "$" pile's ids only to the views that see it, -1s to the others.
  void setPlayerPile(Player& player, std::string_view pile, std::span<const int> ids) override;
  // Not cancelable with nothing movable: empty, unasked. Unanswered: empty
  // when cancelable, else the first pair canMoveCardInBoard finds among all
  // living players (room_upkeep.cpp).
  std::vector<Player*> askToChooseToMoveCardInBoard(
      Player& player, AskToChooseToMoveCardInBoardParams& params) override;

  // Hp and death actions (room_hp.cpp).
  std::optional<bool> changeHp(Player& player, int num, std::string_view reason = {},
                               std::string_view skillName = {}, RecordRef<DamageData> damage = {},
                               RecordRef<HpLostData> hpLost = {}) override;
  std::optional<bool> damage(const RecordRef<DamageData>& data) override;
  std::optional<bool> loseHp(Player& player, int num = 1, std::string_view skillName = {},
                             Player* proposer = nullptr) override;
  std::optional<bool> recover(const RecordRef<RecoverData>& data) override;
  std::optional<bool> changeMaxHp(Player& player, int num) override;
  std::optional<bool> changeShield(Player& player, int num) override;
  void enterDying(const RecordRef<DyingData>& data) override;
  void killPlayer(const RecordRef<DeathData>& data) override;
  void revivePlayer(Player& player, bool sendLog = true, std::string_view reason = {}) override;
  bool setChainState(Player& player, bool chained) override;

  RecordRef<CardUseRecord> askToUseCard(Player& player, const AskToUseCardParams& params) override;
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                              const AskToUseCardParams& params) override;
  void useCard(CardUseData& use) override;
  void responseCard(RespondCardData& response) override;
  std::optional<CardUseData> useVirtualCard(std::string_view name, Player& from,
                                            std::span<Player* const> tos,
                                            const UseVirtualCardParams& params = {}) override;
  void doCardEffect(const RecordRef<CardEffectRecord>& effect) override;
  // Card use and response requests (room_ask_use.cpp). Every reply is
  // replayed through the request's handler at poll time; a refused one is
  // no answer.
  std::optional<RespondCardData> askToResponse(Player& player,
                                               const AskToUseCardParams& params) override;
  std::optional<CardUseData> askToUseRealCard(Player& player,
                                              AskToUseRealCardParams& params) override;
  std::optional<CardUseData> askToUseVirtualCard(Player& player,
                                                 AskToUseVirtualCardParams& params) override;
  std::optional<CardUseData> askToPlayCard(Player& player, AskToPlayCardParams& params) override;
  std::optional<int64_t> askToNumber(Player& player, AskToNumberParams& params) override;
  // Turns a reply of "AskForUseCard", "AskForResponseCard" or "PlayCard"
  // into a use: nothing when the reply ran a skill, was empty or names what
  // the player cannot answer with; a use for the caller to make; or a text
  // (empty: ask again; else a skill name to disable in the next ask).
  // Without params a card made by a view-as skill is used at once.
  // A reply that does not decode to a use is nothing.
  ViewAsUseResult handleUseCardReply(Player& player, const Value& reply,
                                     const HandleUseCardParams* params);
  // The same from the use a request's check decoded: the reply is not read
  // again.
  ViewAsUseResult handleUseCardReply(Player& player, const UseReply& reply,
                                     const HandleUseCardParams* params);
  // The card request being asked now: the handler being replayed, else the
  // request this room is waiting on.
  const CardRequestView* currentCardRequest() const override;
  // Card media (room_card_media.cpp).
  void playCardEmotionAndSound(const Player& player, const Card& card) override;
  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) override;
  // Requests to use a named skill, discard, pick cards, players, choices
  // (room_ask_active.cpp); every reply is replayed through its handler.
  std::optional<ActiveSkillAnswer> askToUseActiveSkill(Player& player,
                                                       AskToUseActiveSkillParams& params) override;
  std::vector<int> askToDiscard(Player& player, AskToDiscardParams& params) override;
  std::vector<int> askToCards(Player& player, AskToCardsParams& params) override;
  std::vector<Player*> askToChoosePlayers(Player& player,
                                          AskToChoosePlayersParams& params) override;
  CardsAndPlayersAnswer askToChooseCardsAndPlayers(
      Player& player, AskToChooseCardsAndPlayersParams& params) override;
  CardsAndChoiceAnswer askToChooseCardsAndChoice(Player& player,
                                                 AskToChooseCardsAndChoiceParams& params) override;
  std::string askToViewCardsAndChoice(Player& player, const ViewCardsParams& params) override;
  void viewCards(Player& player, const ViewCardsParams& params) override;
  // Handing out cards (room_ask_yiji.cpp), generals, the dealing dialog and
  // kingdoms (room_ask_general.cpp); every reply is checked against the
  // offer, a refused one is no answer.
  YijiPlan askToYiji(Player& player, AskToYijiParams& params) override;
  std::vector<std::string> askToChooseGeneral(Player& player,
                                              const AskToChooseGeneralParams& params) override;
  InitialGeneralChoice askToChooseIniticalGeneral(
      Player& player, AskToChooseIniticalGeneralParams& params) override;
  void askToChooseKingdom(std::optional<std::vector<Player*>> players = std::nullopt) override;
  // Arranging cards in rows (room_ask_arrange.cpp); a reply that does not
  // hold exactly the offered cards within the rows' bounds takes the default.
  CardRows askToArrangeCards(Player& player, AskToArrangeCardsParams& params) override;
  GuanxingResult askToGuanxing(Player& player, AskToGuanxingParams& params) override;
  CardRows askToExchange(Player& player, const AskToExchangeParams& params) override;
  // The card box, mini games, custom dialogs and moves on the board
  // (room_ask_box.cpp, room_ask_mini.cpp); replies are checked against the
  // offer.
  void fillAG(std::span<Player* const> players, const Value& id_list,
              const Value& disable_ids = {}) override;
  using AskActions::fillAG;
  std::optional<int> askToAG(Player& player, AskToAGParams& params) override;
  void takeAG(Player& taker, int id,
              std::optional<std::span<Player* const>> notify_list = std::nullopt) override;
  void disableAG(Player* player = nullptr) override;
  void closeAG(Player* player = nullptr) override;
  std::unique_ptr<Request> askToMiniGame(std::span<Player* const> players,
                                         const AskToMiniGameParams& params) override;
  Value askToCustomDialog(Player& player, const AskToCustomDialogParams& params) override;
  std::optional<MoveCardInBoardResult> askToMoveCardInBoard(
      Player& player, const AskToMoveCardInBoardParams& params) override;
  // "updatemini" [id, "updatemini", …]: the fields after the first two, as
  // texts, to the update function of the sender's running mini game.
  void onUpdateMini(int64_t sender, std::span<const std::string> fields);
  void animDelay(int seconds) override;
  // Raised by each request the room asks.
  uint64_t requestsSent() const override { return requests_asked; }
  const Skill* currentCostSkill() const override { return current_cost_skill_; }
  void setCurrentCostSkill(const Skill* skill) override { current_cost_skill_ = skill; }
  std::vector<int> getNCards(int num, std::string_view from = "top") override;
  void sortByAction(std::vector<Player*>& players, const Player* player = nullptr) const override;
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override;
  void playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                const Value& extra_data) override;
  // A "PlayCard" reply carried out (room_ask_use.cpp): a view-as card is
  // used at once; a plain card comes back as the use to make.
  std::optional<CardUseData> handleUseCardReply(Player& player, const Value& reply) override;
  // The same from the use the play phase's check decoded.
  virtual std::optional<CardUseData> handleUseCardReply(Player& player, const UseReply& reply);
  // ---- the game clock (room_clock.cpp) ----
  // Marks the enclosing phase and turn ended; nothing outside a turn.
  void endTurn() override;
  // The steps of the initial deal, the round, the turn and the phase
  // executors; a true prepare refuses the turn or phase.
  void runDrawInitial(DrawInitialData& data);
  void runRound(RoundData& round);
  bool prepareTurn(TurnData& turn);
  void runTurn(TurnData& turn);
  void clearTurn(TurnData& turn, bool interrupted);
  bool preparePhase(PhaseData& phase);
  void runPhase(PhaseData& phase);
  void clearPhase(PhaseData& phase, bool interrupted);
  // Deals num cards to the hand: at random from the pool's cards that lie
  // in the draw pile, the rest at random from the draw pile. No game event:
  // one masked "MoveCards", then "SyncDrawPile".
  std::vector<int> dealInitialHand(Player& player, int num,
                                   const std::optional<std::vector<int>>& pool);
  // Puts the whole hand back: real cards to the bottom of the draw pile,
  // printed ones to the void; one masked "MoveCards", then "SyncDrawPile".
  void returnInitialHand(Player& player);
  // ---- property changes (room_property.cpp) ----
  // An unknown general is "sunce", else "blank_shibing"; a new main general
  // whose kingdom may vary asks the kingdom first. Hp is reset afterwards,
  // also when a skill broke the change off.
  void changeHero(Player& player, std::string_view general,
                  const ChangeHeroOptions& options) override;
  void changeGender(Player& player, Gender gender, bool sendLog = false) override;
  void changeKingdom(Player& player, std::string_view kingdom, bool sendLog = false) override;
  void changeRole(Player& player, std::string_view role, bool sendLog = false) override;
  void removeDeputy(Player& player, const RemoveDeputyParams& params = {}) override;
  std::string askToChoice(Player& player, const AskToChoiceParams& params) override;
  std::vector<std::string> askToChoices(Player& player, AskToChoicesParams& params) override;
  std::vector<int> askToPoxi(Player& player, AskToPoxiParams& params) override;
  std::vector<int> askToChooseCards(Player& chooser, const AskToChooseCardsParams& params) override;
  // askToPoxi; drawFaceDown turns each -1 of the reply into a distinct
  // random face-down card of the offer before the method's post_select.
  std::vector<int> askToPoxiWith(Player& player, AskToPoxiParams& params, bool drawFaceDown);
  std::vector<std::string> askToOptions(Player& player, AskToOptionsParams& params) override;
  std::string askToOption(Player& player, const AskToOptionParams& params) override;
  PlayerMap<std::string> askToJointChoice(Player& player,
                                          const AskToJointChoiceParams& params) override;
  PlayerMap<std::string> askToJointOption(Player& player,
                                          const AskToJointOptionParams& params) override;
  PlayerMap<std::vector<int>> askToJointCards(Player& player,
                                              const AskToJointCardsParams& params) override;
  // Asks the seat's player through askToChoice under the skill name "trigger".
  TriggerChooser& triggerChooser() override;
  // Max hp from the generals (with the game mode's adjustment) unless
  // maxHpChange is false, hp capped (or filled with full), and
  // "#ShowHPAndMaxHP" when either changed.
  void resetPlayerHp(Player& player, bool full, bool maxHpChange);
  // The seat's revealBySkillName.
  void revealBySkillName(Player& player, std::string_view skill_name) override;
  void revealGeneral(Player& player, bool isDeputy) override;
  // The seat's skip (room_phase_skip.cpp).
  void skip(Player& player, Phase phase) override;

  // ---- the default game rule (room_game_rule.cpp) ----
  Value getTag(std::string_view name) const override { return ServerRoomBase::getTag(name); }
  void setTag(std::string_view name, Value value) override {
    ServerRoomBase::setTag(name, std::move(value));
  }
  void bury(Player& player) override;
  using ServerRoomBase::gameOver;
  void gameOver(const Winners& winners) override;
  using ServerRoomBase::random;
  int64_t random(int64_t m) override { return ServerRoomBase::random(m); }
  using ServerRoomBase::setPlayerProperty;
  void setPlayerProperty(Player& player, std::string_view property, const Value& value) override {
    ServerRoomBase::setPlayerProperty(player, property, value);
  }
  int64_t generalPileCount() const override { return static_cast<int64_t>(general_pile.size()); }
  // ---- the role mode's options: the base room's marks, banners and pauses ----
  using ServerRoomBase::setPlayerMark;
  void setPlayerMark(Player& player, std::string_view mark, const Value& value) override {
    ServerRoomBase::setPlayerMark(player, mark, value);
  }
  using ServerRoomBase::addPlayerMark;
  void addPlayerMark(Player& player, std::string_view mark, int64_t count = 1) override {
    ServerRoomBase::addPlayerMark(player, mark, count);
  }
  using ServerRoomBase::removePlayerMark;
  void removePlayerMark(Player& player, std::string_view mark, int64_t count = 1) override {
    ServerRoomBase::removePlayerMark(player, mark, count);
  }
  void setBanner(std::string_view name, Value value) override {
    ServerRoomBase::setBanner(name, std::move(value));
  }
  // The base's doAnimate to every seat; a list of seats reaches it through
  // ServerRoomBase.
  void doAnimate(std::string_view type, const Value& data) override {
    ServerRoomBase::doAnimate(type, data);
  }
  void delay(double ms) override { ServerRoomBase::delay(ms); }
  // The seat's throwAllCards with the reason "game_rule".
  void throwAllCards(PlayerBase& player, std::string_view flag) override;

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
  // (room_areas.cpp)
  void abortPlayerArea(Player& player, std::span<const std::string> slots) override;
  void resumePlayerArea(Player& player, std::span<const std::string> slots) override;
  void addPlayerEquipSlots(Player& player, std::span<const std::string> slots) override;
  void removePlayerEquipSlots(Player& player, std::span<const std::string> slots) override;
  void setPlayerEquipSlots(Player& player, std::vector<std::string> slots) override;
  void setPlayerRest(Player& player, int roundNum) override;
  // Null, and nothing changed, once the room holds kMaxSeats seats.
  ServerPlayer* summonPlayer(Player& summoner, Player& nextPlayer, const SummonParams& params);
  Player* summonPlayer(Player& summoner, Player& nextPlayer) override;
  std::vector<int> getCardsFromPileByRule(std::string_view pattern, int num = 1,
                                          std::string_view fromPile = "drawPile") override;
  // The room's printed card, which every client prints too ("PrintCard").
  Card& printCard(std::string_view name, Suit suit, int number);
  // (room_quick_start.cpp) The position in the list (the room's player
  // list when empty) of the seat a preset index names, counted round the
  // table from the list's first human (index 1); nullopt without a human.
  std::optional<size_t> getIndexFromHuman(std::optional<int64_t> idx,
                                          std::span<Player* const> list = {}) const;
  std::vector<std::string> quickSetPlayerRole(std::vector<std::string>& roles,
                                              std::span<Player* const> players = {}) override;
  std::vector<Player*> quickSetPlayerGeneral() override;
  // The host's presets of hp, skills, cards, uses, states, marks and
  // control, applied seat by seat at the start of round 1.
  void handleQuickStart();

 protected:
  // Both bases keep a typed view of the one seat list.
  void seatsChanged() override;
  // Plays the filter skill's voice line and "InvokeSkill" animation unless
  // it is mute (room_filter.cpp).
  void onFilterApplied(const FilterSkill& filter, const Player* player) override;

 private:
  // Asks the trigger dispatch's pick of a skill through askToChoice.
  class ChoiceTriggerChooser final : public TriggerChooser {
   public:
    explicit ChoiceTriggerChooser(Room& room) : room_(room) {}
    std::string askToChoice(PlayerBase& player, std::span<const std::string> choices,
                            std::string_view skill_name, std::string_view prompt) override;

   private:
    Room& room_;
  };
  ChoiceTriggerChooser triggerChooser_{*this};
  // The card request the room is waiting on, for the use checks.
  class AskedCardRequest final : public CardRequestView {
   public:
    AskedCardRequest(bool response, Value extra) : response_(response), extra_(std::move(extra)) {}
    bool isResponseRequest() const override { return response_; }
    Value requestExtraData() const override { return extra_; }

   private:
    bool response_;
    Value extra_;
  };
  std::optional<AskedCardRequest> askedCardRequest_;
  friend class AskedCardScope;
  // One repeat loop of a card request (room_ask_use.cpp).
  RecordRef<CardUseRecord> askForCard(Player& player, const AskToUseCardParams& params,
                                      bool response);
  const Skill* current_cost_skill_ = nullptr;
  // The game-over of an empty pile: a toast log, then a draw.
  void endForEmptyPile(std::string_view logType);

 public:
  // The draw when a player is offered no general: "#NoGeneralDraw".
  void endForNoGeneral() { endForEmptyPile("#NoGeneralDraw"); }

 private:
  // "SetCardMark" to the views that see the card.
  void notifyCardMark(int cardId, std::string_view mark, const Value& value);
  void onChangeSkin(int64_t sender, std::span<const std::string> fields);

  MoveNotifier moveNotifier_{*this, *this,
                             [this](const NotifyView& view, int cardId) {
                               return visibleTo(view, cardId);
                             }};
  // The media paths of each card name, found on first use per gender: slot
  // 0 for male players, 1 for the others. The package folders do not change
  // during a game, so no use after the first tests a file.
  struct CardMediaPaths {
    bool found = false;
    std::optional<std::string> animation;
    std::string sound;
  };
  std::map<std::string, std::array<CardMediaPaths, 2>, std::less<>> cardMedia_;
  // The phase bodies of the game clock.
  void judgePhase(PhaseData& phase);
  void drawPhase(PhaseData& phase);
  void playPhase(PhaseData& phase);
  void discardPhase(PhaseData& phase);
  // Set at game over, once every hand is shown to every view.
  bool allCardsShown_ = false;
  // "prelight" [id, "prelight", skill name, "true" or else].
  void onPrelight(int64_t sender, std::span<const std::string> fields);
};

// The room class of the card game, by which the board game names it.
const RoomClass& roomClass();

}  // namespace qd
