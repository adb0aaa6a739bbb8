// RoomActions: the game's actions that content hooks and game-event wrappers
// call. The server room carries them out; the computer players' benefit
// simulation scores them instead. Content binds to this interface, never to
// a concrete room.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/seat_array.h"
#include "framework/core/value.h"
#include "framework/server/game_logic.h"
#include "ovra/core/ask_arrange_params.h"
#include "ovra/core/ask_box_params.h"
#include "ovra/core/ask_general_params.h"
#include "ovra/core/ask_params.h"
#include "ovra/core/ask_use_params.h"
#include "ovra/core/board_upkeep_params.h"
#include "ovra/core/card.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/card_types.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/skill_use_data.h"

namespace qd {

class AbstractRoom;
class Card;
class Player;
class Request;
class Skill;
class TriggerEventClass;
enum class Gender : int;
enum class Phase : int;
struct LogMessage;

// The question whether a player uses a skill.
// What a virtual card's use carries besides its name, user and targets.
struct UseVirtualCardParams {
  std::vector<int> subcards{};
  std::string skillName{};
  bool extraUse = false;
  Value extraData{};
};

struct AskToSkillInvokeParams {
  // The reason, shown as the focus text.
  std::string skill_name{};
  // A prompt key joined with its arguments by ":"; empty for none.
  std::string prompt{};
};
// How changeHero changes a slot.
struct ChangeHeroOptions {
  // Fill hp to the new maximum.
  bool full = false;
  bool isDeputy = false;
  bool sendLog = false;
  // Recompute the maximum hp from the generals.
  bool maxHpChange = true;
  // The kingdom follows a new main general.
  bool kingdomChange = true;
};
// How removeDeputy resets hp afterwards.
struct RemoveDeputyParams {
  // Recompute the maximum hp from the generals.
  bool change_max_hp = true;
  // Fill hp to the new maximum.
  bool recover = false;
  bool send_log = true;
};
// The question which of the texts a player picks.
struct AskToChoiceParams {
  std::vector<std::string> choices{};
  // The reason, shown as the focus text.
  std::string skill_name{};
  std::string prompt{};
  // Every choice shown; those not in choices are disabled. None: choices.
  std::optional<std::vector<std::string>> all_choices{};
  // Unset: declinable, yet the answer without a reply is the first choice.
  std::optional<bool> cancelable{};
  // Each choice is shown with its description.
  bool detailed = false;
};
// The question which one or more of the texts a player picks.
struct AskToChoicesParams : AskToChoiceParams {
  int min_num = 1;
  int max_num = 1;
  // A one-click box without OK and Cancel.
  bool single = false;
};

// The question which texts of an option box a player picks.
struct AskToOptionParams {
  std::vector<std::string> options{};
  std::string skill_name{};
  std::string prompt{};
  // Every option shown; those not in options are disabled. None: options.
  std::optional<std::vector<std::string>> all_options{};
  // Unset: declinable, yet never asked when the options are forced.
  std::optional<bool> cancelable{};
};
struct AskToOptionsParams : AskToOptionParams {
  int min_num = 1;
  int max_num = 1;
  // A one-click box; unset: left out of the request.
  std::optional<bool> single{};
};
// Texts of a joint request: one list for every player, or one list per
// player in the order of the players.
using JointTexts = std::variant<std::vector<std::string>, std::vector<std::vector<std::string>>>;
// The players of a joint request and what it shows them.
struct AskToJointTextsBase {
  std::vector<Player*> players{};
  std::string skill_name = "AskForChoice";
  std::string prompt = "AskForChoice";
  // A "#Choice" log of each player's answer.
  bool send_log = false;
};
// One text of a choice box asked of several players at once.
struct AskToJointChoiceParams : AskToJointTextsBase {
  JointTexts choices{};
  // None: the choices, in the same form.
  std::optional<JointTexts> all_choices{};
};
// One text of an option box asked of several players at once.
struct AskToJointOptionParams : AskToJointTextsBase {
  JointTexts options{};
  std::optional<JointTexts> all_options{};
};
// Own cards asked of several players at once.
struct AskToJointCardsParams {
  std::vector<Player*> players{};
  int min_num = 0;
  int max_num = 0;
  bool include_equip = false;
  std::string skill_name = "AskForCardChosen";
  bool cancelable = true;
  std::string pattern = ".";
  // Empty: "#AskForCard:::" max_num ":" min_num.
  std::string prompt{};
  // A pile of each player's by name, or a list of ids, whose cards may be
  // chosen too; the visible pile is only shown.
  Value expand_pile{};
  Value visible_pile{};
  // Only cards the player may discard (they are not discarded here).
  bool will_throw = false;
};

// The players of a room as a list that needs no allocation (at most ten).
using PlayerList = SeatArray<Player*>;

// ---- card-move operations ----

struct MoveCardToOptions {
  MoveReason reason = ReasonJustMove;
  std::string skillName{};
  // The private pile, for the special area.
  std::string specialName{};
  std::optional<bool> visible{};
  Player* proposer = nullptr;
  Value moveMark{};
  std::vector<int64_t> visiblePlayers{};
};
struct ObtainCardOptions {
  std::optional<bool> visible{};
  MoveReason reason = ReasonJustMove;
  // The obtaining player when null.
  Player* proposer = nullptr;
  std::string skillName{};
  Value moveMark{};
  std::vector<int64_t> visiblePlayers{};
};
struct DrawCardsOptions {
  std::optional<std::string> skillName{};
  // "top" or "bottom".
  std::string fromPlace = "top";
  Value moveMark{};
};
struct ThrowCardOptions {
  std::string skillName{};
  // The owner when null.
  Player* thrower = nullptr;
};
// Decides, for a move and one of its cards, whether cancelMove takes it.
using CancelMoveTest = std::function<bool(const MoveCardsData& move, const MoveInfo& info)>;

// The question which card of a player's to take.
struct AskToChooseCardParams {
  Player* target = nullptr;
  // {card_data = [[area name, ids], …]}.
  Value flag{};
  std::string skill_name{};
  std::string prompt{};
};
// Several cards of a player's areas (or of the record's piles).
struct AskToChooseCardsParams : AskToChooseCardParams {
  int min = 1;
  int max = 1;
  bool cancelable = false;
  // Visible cards must match it to be chosen; empty: any card.
  std::string pattern{};
};
// Cards of titled piles picked under a registered card-picking method.
struct AskToPoxiParams {
  std::string poxi_type{};
  // [[pile title, ids], …]; face-down positions are reshuffled in place.
  Value data{};
  // Passed to the method; its visible_data marks face-down ids (as text)
  // false.
  Value extra_data{};
  bool cancelable = true;
};
struct AddToPileOptions {
  // Absent: the move's own visibility rule.
  std::optional<bool> visible{};
  std::string skillName{};
  // The pile's owner when null.
  Player* proposer = nullptr;
  std::vector<int64_t> visiblePlayers{};
};

// Every action takes ruleset players; the kill-reward actions keep the
// framework's signatures, which the server room forwards.
class RoomActions : public KillRewardActions {
 public:
  ~RoomActions() override = default;

  // The room whose state the actions change: its players, piles and status
  // skills, for the queries a hook makes between actions.
  virtual const AbstractRoom& state() const = 0;

  // ---- queries of the shared move and use operations ----

  // The owner of a card (a virtual card: of its first sub-card), or null.
  virtual Player* getCardOwner(int cardId) const = 0;
  // The seat of that id, or null.
  virtual Player* getPlayerById(int64_t id) const = 0;
  // The real ids behind a card that lie in one of the areas; all of them
  // without areas.
  virtual std::vector<int> getSubcardsByRule(const Card& card,
                                             std::span<const CardArea> fromAreas = {}) const = 0;
  // The top (from "top") or bottom ("bottom") num ids of the draw pile,
  // reshuffling first when it holds too few; the pile is not changed.
  virtual std::vector<int> getNCards(int num, std::string_view from = "top") = 0;
  // Sorts the players in place into action order from `player` (the
  // current player when null).
  virtual void sortByAction(std::vector<Player*>& players,
                            const Player* player = nullptr) const = 0;

  // ---- room core: players, marks, piles ----

  // The living players in action order from the current player (the seat
  // list while seats are not linked); the same less the player.
  virtual PlayerList getAlivePlayers(bool sortBySeat = true) const = 0;
  virtual PlayerList getOtherPlayers(const Player& player, bool sortBySeat = true,
                                     bool includeDead = false) const = 0;
  // The lord, or null.
  virtual Player* getLord() const = 0;
  // Card marks, announced to the views that see the card; number marks
  // never fall below 0.
  virtual void setCardMark(Card& card, std::string_view mark, const Value& value) = 0;
  virtual void addCardMark(Card& card, std::string_view mark, int64_t count = 1) = 0;
  virtual void removeCardMark(Card& card, std::string_view mark, int64_t count = 1) = 0;
  // List marks of a player: append; append unless present (false then);
  // remove the first occurrence (false when absent).
  virtual void addTableMark(PlayerBase& player, std::string_view mark, const Value& value) = 0;
  virtual bool addTableMarkIfNeed(PlayerBase& player, std::string_view mark,
                                  const Value& value) = 0;
  virtual bool removeTableMark(PlayerBase& player, std::string_view mark, const Value& value) = 0;
  // The discard pile shuffled beneath the draw pile; the draw pile re-sent.
  virtual void shuffleDrawPile() = 0;
  virtual void syncDrawPile() = 0;
  // The general pile: draw n names, put names back, take one name out.
  virtual std::vector<std::string> getNGenerals(int n, std::string_view position = "top") = 0;
  virtual bool returnToGeneralPile(std::vector<std::string>& names,
                                   std::string_view position = "random") = 0;
  virtual std::optional<std::string> findGeneral(std::string_view name) = 0;

  // ---- the logic ----

  // Fires a timing point: whether an effect ended it, and the firing.
  virtual TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                                TriggerOptions options = {}) = 0;

  // ---- the event history ----

  // The running game event, the innermost on the game loop's stack; null
  // outside the loop and in a simulation, which keeps no history.
  virtual GameEvent* currentEvent() const;
  // Up to n recorded events of the kind that pass `filter` (all when empty)
  // from the scope's event to its end, oldest first, as
  // GameLogic::getEventsOfScope gives them; empty without a history.
  virtual std::vector<GameEvent*> getEventsOfScope(const EventClass& kind, int n,
                                                   const GameEvent::Filter& filter,
                                                   HistoryScope scope) const;

  // The eight families of game actions follow, each run through its
  // executor with the action contract (ovra/server/events/).

  // ---- requests and notifications ----

  // Whether the player agrees to use the skill.
  virtual bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) = 0;
  // ---- requests to use a named skill, discard, pick cards, players, choices ----
  // Each writes its defaults into the record; see ovra/core/ask_params.h.
  virtual std::optional<ActiveSkillAnswer> askToUseActiveSkill(
      Player& player, AskToUseActiveSkillParams& params) = 0;
  // The thrown (with skip: the chosen) ids.
  virtual std::vector<int> askToDiscard(Player& player, AskToDiscardParams& params) = 0;
  virtual std::vector<int> askToCards(Player& player, AskToCardsParams& params) = 0;
  virtual std::vector<Player*> askToChoosePlayers(Player& player,
                                                  AskToChoosePlayersParams& params) = 0;
  virtual CardsAndPlayersAnswer askToChooseCardsAndPlayers(
      Player& player, AskToChooseCardsAndPlayersParams& params) = 0;
  virtual CardsAndChoiceAnswer askToChooseCardsAndChoice(
      Player& player, AskToChooseCardsAndChoiceParams& params) = 0;
  // The chosen text; viewCards offers "OK" alone.
  virtual std::string askToViewCardsAndChoice(Player& player, const ViewCardsParams& params) = 0;
  virtual void viewCards(Player& player, const ViewCardsParams& params) = 0;
  // ---- requests: handing out cards, generals, the dealing dialog, kingdoms ----
  // See ovra/core/ask_general_params.h. Unless skip, the cards are moved.
  virtual YijiPlan askToYiji(Player& player, AskToYijiParams& params) = 0;
  // The chosen names (one when one is chosen); empty for an unknown rule.
  virtual std::vector<std::string> askToChooseGeneral(Player& player,
                                                      const AskToChooseGeneralParams& params) = 0;
  // Writes its defaults into the record; the player is not used.
  virtual InitialGeneralChoice askToChooseIniticalGeneral(
      Player& player, AskToChooseIniticalGeneralParams& params) = 0;
  // The players (every alive one when none) whose general may belong to
  // several kingdoms choose one.
  virtual void askToChooseKingdom(std::optional<std::vector<Player*>> players = std::nullopt) = 0;
  // ---- requests to arrange cards in rows; see ovra/core/ask_arrange_params.h ----
  virtual CardRows askToArrangeCards(Player& player, AskToArrangeCardsParams& params) = 0;
  // Unless skip, the cards are in their new places in the draw pile.
  virtual GuanxingResult askToGuanxing(Player& player, AskToGuanxingParams& params) = 0;
  virtual CardRows askToExchange(Player& player, const AskToExchangeParams& params) = 0;
  // ---- requests: card box, mini games, custom dialogs, moves on the board ----
  // See ovra/core/ask_box_params.h. Shows a box of cards (ids or cards) to
  // the players; one player filled after another with the same cards joins
  // the newest box, anything else covers it with a new one.
  virtual void fillAG(std::span<Player* const> players, const Value& id_list,
                      const Value& disable_ids = {}) = 0;
  void fillAG(Player& player, const Value& id_list, const Value& disable_ids = {});
  // The card the player takes of the box; none when it may cancel and
  // did not answer.
  virtual std::optional<int> askToAG(Player& player, AskToAGParams& params) = 0;
  // Shows the take to the players (all without a list); the newest box
  // records it.
  virtual void takeAG(Player& taker, int id,
                      std::optional<std::span<Player* const>> notify_list = std::nullopt) = 0;
  // Without a player they act on everybody; closing the newest box for
  // its last player shows the older one again.
  virtual void disableAG(Player* player = nullptr) = 0;
  virtual void closeAG(Player* player = nullptr) = 0;
  // The finished request, whose results are the players' replies; null when
  // no player is given or the game is not registered.
  virtual std::unique_ptr<Request> askToMiniGame(std::span<Player* const> players,
                                                 const AskToMiniGameParams& params) = 0;
  // The reply as decoded; an empty text without one.
  virtual Value askToCustomDialog(Player& player, const AskToCustomDialogParams& params) = 0;
  // Moves one card between the two players' boards; none when no card can.
  virtual std::optional<MoveCardInBoardResult> askToMoveCardInBoard(
      Player& player, const AskToMoveCardInBoardParams& params) = 0;
  // How many requests the room has sent to players so far; a step that
  // must know whether it asked anybody compares two readings.
  virtual uint64_t requestsSent() const = 0;
  // Everybody waits this many seconds (an animation plays).
  virtual void animDelay(int seconds) = 0;
  // Announces the player's use of the skill: the log and its animation.
  virtual void notifySkillInvoked(const Player& player, std::string_view skillName,
                                  std::optional<std::string> skillType = std::nullopt,
                                  std::span<const int64_t> tos = {}) = 0;
  // The indicator line from one player to the targets.
  virtual void doIndicate(int64_t from, std::span<const int64_t> targets) = 0;
  // An emotion picture on the player's photo.
  virtual void setEmotion(const Player& player, std::string_view name,
                          std::optional<bool> permanent = std::nullopt) = 0;
  virtual void broadcastPlaySound(std::string_view path) = 0;
  // Shows the cards to everybody, as the shower's (when given) hand cards.
  virtual void showCards(const std::vector<int>& ids, Player* from = nullptr,
                         Player* proposer = nullptr) = 0;
  // A player mark that only the player's own views learn.
  virtual void setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) = 0;
  // Number marks of a player, announced to every view; they never fall
  // below 0.
  virtual void addPlayerMark(Player& player, std::string_view mark, int64_t count = 1) = 0;
  virtual void removePlayerMark(Player& player, std::string_view mark, int64_t count = 1) = 0;
  // Turns the player's general over (face down or up again), through its
  // timing points.
  virtual void turnOver(Player& player) = 0;
  // The quest skill succeeded or failed.
  virtual void updateQuestSkillState(Player& player, std::string_view skillName,
                                     bool failed = false) = 0;
  // The effect whose cost step is running, or null (the computer players
  // read it to know what they are asked about).
  virtual const Skill* currentCostSkill() const = 0;
  virtual void setCurrentCostSkill(const Skill* skill) = 0;

  // ---- misc: property changes ----
  // Each runs the property-change executor with that value alone and does
  // nothing when it is the player's present one.

  virtual void changeGender(Player& player, Gender gender, bool sendLog = false) = 0;
  virtual void changeKingdom(Player& player, std::string_view kingdom, bool sendLog = false) = 0;
  // Logged when sendLog is set or the player's role is shown.
  virtual void changeRole(Player& player, std::string_view role, bool sendLog = false) = 0;
  // Removes the deputy general (nothing without one), then resets hp.
  virtual void removeDeputy(Player& player, const RemoveDeputyParams& params = {}) = 0;
  // The text the player picks of the choices; "Cancel" is offered (not
  // written into the record) when cancelable is true.
  virtual std::string askToChoice(Player& player, const AskToChoiceParams& params) = 0;
  // ---- requests: several texts of a choice box ----
  // Writes its defaults (cancelable, all_choices) into the record.
  virtual std::vector<std::string> askToChoices(Player& player, AskToChoicesParams& params) = 0;
  // ---- requests: cards of a player's areas or of titled piles ----
  // Shuffles the face-down cards of each pile into the record's data.
  virtual std::vector<int> askToPoxi(Player& player, AskToPoxiParams& params) = 0;
  virtual std::vector<int> askToChooseCards(Player& chooser,
                                            const AskToChooseCardsParams& params) = 0;
  // ---- requests: option boxes, and one question to several players at once ----
  // askToOptions writes its defaults (cancelable, all_options) into the
  // record; the joint requests give each player's answer.
  virtual std::vector<std::string> askToOptions(Player& player, AskToOptionsParams& params) = 0;
  virtual std::string askToOption(Player& player, const AskToOptionParams& params) = 0;
  virtual PlayerMap<std::string> askToJointChoice(Player& player,
                                                  const AskToJointChoiceParams& params) = 0;
  virtual PlayerMap<std::string> askToJointOption(Player& player,
                                                  const AskToJointOptionParams& params) = 0;
  virtual PlayerMap<std::vector<int>> askToJointCards(Player& player,
                                                      const AskToJointCardsParams& params) = 0;

  // ---- hp: hp, damage, recovery, max hp, shield ----
  // Each gives true, false or nothing as its executor ends; callers read
  // the outcome from the record they passed.

  virtual std::optional<bool> changeHp(Player& player, int num, std::string_view reason = {},
                                       std::string_view skillName = {},
                                       RecordRef<DamageData> damage = {},
                                       RecordRef<HpLostData> hpLost = {}) = 0;
  virtual std::optional<bool> damage(const RecordRef<DamageData>& data) = 0;
  virtual std::optional<bool> loseHp(Player& player, int num = 1, std::string_view skillName = {},
                                     Player* proposer = nullptr) = 0;
  virtual std::optional<bool> recover(const RecordRef<RecoverData>& data) = 0;
  virtual std::optional<bool> changeMaxHp(Player& player, int num) = 0;
  virtual std::optional<bool> changeShield(Player& player, int num) = 0;

  // ---- death: dying, death, revival ----
  // No result: callers read the player's state and the record.

  virtual void enterDying(const RecordRef<DyingData>& data) = 0;
  virtual void killPlayer(const RecordRef<DeathData>& data) = 0;
  virtual void revivePlayer(Player& player, bool sendLog = true, std::string_view reason = {}) = 0;

  // ---- the seat's chain state, which a chaining damage clears ----

  // Chains or un-chains the player through its timing points; false when a
  // skill refused.
  virtual bool setChainState(Player& player, bool chained) = 0;

  // ---- skills ----

  // Runs the player's use of the skill in the skill-effect executor:
  // reveals, announces and counts it, lets other skills prevent it and
  // otherwise runs `effect`. Gives the effect's record: `prevented`, and
  // `trigger_break` set to the effect's answer when it ran to its end.
  virtual RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                              const std::function<bool()>& effect,
                                              SkillUseData& data) = 0;
  // The same without use data: {cards empty, tos empty, from = player}. The
  // record's skill_data is null afterwards: that use data ends with the call.
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect);

  // Gives the player each named skill that it lacks and takes each name
  // with a leading "-" that it has.
  virtual void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                                   const AddLoseSkillsOptions& options) = 0;
  // The same with the names joined by "|" in one text (empty parts dropped).
  void handleAddLoseSkills(Player& player, std::string_view skill_names,
                           const AddLoseSkillsOptions& options = {});

  // ---- seats and skills the skill effects and skill changes reach ----

  // Adds `source` to the skill's invalidations in the player's mark
  // "InvalidSkills" + suffix (suffix empty for the plain mark); one source
  // may invalidate a skill several times.
  virtual void invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                               std::string_view suffix) = 0;
  // Takes one `source` out of the skill's invalidations in the player's mark
  // "InvalidSkills" + suffix (suffix empty for the plain mark).
  virtual void validateSkill(Player& player, std::string_view skillName, std::string_view source,
                             std::string_view suffix) = 0;

  // ---- scope ends and queued extra turns, which the game clock calls ----
  // Resets what the phase, turn or round scope owns when it ends (any other
  // scope raises qd::Error).
  virtual void clearHistory(HistoryScope scope) = 0;
  // Runs the queued extra turns, front first, until the queue is empty.
  virtual void actExtraTurn() = 0;

  // ---- board upkeep: seats, re-filtering, hand order, silent piles ----
  // Each seat operation numbers the seats again ("ArrangeSeats") and then,
  // unless told not to, re-plans the current round's remaining turns.
  virtual void swapSeat(Player& a, Player& b, SeatMoveOptions options = {}) = 0;
  // To the seat (1 … the number of players); the held seat changes nothing.
  virtual void moveSeatTo(Player& player, int seat, SeatMoveOptions options = {}) = 0;
  // Right after the target; with is_last right before it, or to the last
  // seat when the target holds seat 1.
  virtual void moveSeatToNext(Player& player, Player& target, SeatMoveOptions options = {}) = 0;
  // The card as the room's filters make it for the player, told to every
  // view that sees the card.
  virtual const Card* filterCard(int id, const Player* player, bool judgeEvent = false) = 0;
  // "SortProhibited" + suffix set (the hand order is taken over from the
  // client first) or lifted.
  virtual void banSortingHandcards(Player& player, std::string_view suffix = {}) = 0;
  virtual void unbanSortingHandcards(Player& player, std::string_view suffix = {}) = 0;
  // Places cards of the draw pile, discard pile or void into one of them
  // without a move: at random positions, or as the whole new list areaCards.
  virtual void changeCardArea(std::span<const int> cards, CardArea area,
                              std::optional<std::vector<int>> areaCards = std::nullopt) = 0;
  // A new order (or selection) of the cards already in the player's pile.
  virtual void setPlayerPile(Player& player, std::string_view pile, std::span<const int> ids) = 0;
  // [from, to] between whom a card on the board is to move, or empty.
  virtual std::vector<Player*> askToChooseToMoveCardInBoard(
      Player& player, AskToChooseToMoveCardInBoardParams& params) = 0;

  // ---- skills of the room a skeleton's gain and loss use ----

  // Whether the room has hooked the skill in (its status lists or the
  // logic's trigger tables); hooks it in with its related skills.
  virtual bool hasRoomSkill(std::string_view skillName) const = 0;
  virtual void addRoomSkill(std::string_view skillName) = 0;

  // ---- movecard: card moves ----
  // moveCardTo, obtainCard, drawCards, throwCard and cancelMove are written
  // once here, on getCardOwner, getPlayerById, getNCards, moveCards and
  // trigger alone, so the computer players' simulation runs them too.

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
  // For hooks of qd.BeforeCardsMove: takes out of the batch every card that
  // the ids hold (all without ids) and the test accepts (all without one);
  // gives them in batch order.
  std::vector<int> cancelMove(CardsMoveBatch& batch,
                              std::optional<std::vector<int>> ids = std::nullopt,
                              const CancelMoveTest& test = {}) const;

  // To the discard pile with the reason Recast, announced; then as many
  // cards drawn (none when the player died meanwhile), which it gives.
  virtual std::vector<int> recastCard(std::span<const int> ids, Player& player,
                                      std::string_view skillName = "recast",
                                      const Value& moveMark = {}) = 0;
  // Each entry's ids, less those already in its player's hand, into that
  // hand, one move per source owner (plus one for cards without owner), in
  // entry order, as one batch; gives every id meant to move.
  virtual std::vector<int> doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>& list,
                                  Player* proposer = nullptr,
                                  std::string_view skillName = "distribution_skill",
                                  const Value& moveMark = {}) = 0;
  // Into the target's equipment area, replacing what its slot holds (asked
  // of the proposer, else the target, when it holds several), or to the
  // discard pile when it cannot go there; one batch. Gives the ids placed.
  // A virtual card stands for its first sub-card.
  // Cards are ids or card handles.
  virtual std::vector<int> moveCardIntoEquip(Player& target, const std::vector<Value>& cards,
                                             std::string_view skillName = "", bool convert = true,
                                             Player* proposer = nullptr) = 0;
  // Cards without owner into the processing area, face up unless faceUp is
  // false; face down they show to the visible players, by default to the
  // player alone.
  virtual void turnOverCardsFromDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName, bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) = 0;
  // The ids in the processing area back onto the draw pile: on "top" with
  // the first given uppermost, or at the "bottom" in the given order.
  virtual void returnCardsToDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName,
      std::string_view place = "top", bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) = 0;
  // Two players exchange the given cards of one area through the processing
  // area; what a receiver cannot take is discarded by the clean-up.
  virtual void swapCards(Player& player, std::pair<Player*, std::vector<int>> first,
                         std::pair<Player*, std::vector<int>> second, std::string_view skillName,
                         CardArea area = CardArea::PlayerHand) = 0;
  // swapCards of everything in one area: "h", "e" or "j".
  virtual void swapAllCards(Player& player, Player& first, Player& second,
                            std::string_view skillName, std::string_view letter = "h") = 0;
  // The player's given-away cards against taken cards of a pile: "Top",
  // "Bottom", "discardPile" or one of the player's private piles.
  virtual void swapCardsWithPile(Player& player, std::vector<int> givenAway, std::vector<int> taken,
                                 std::string_view skillName, std::string_view pile,
                                 bool visible = false, Player* proposer = nullptr) = 0;

  // ---- seams of card moves that later actions fill ----
  // The ids still in the processing area (all of it without ids) to the
  // discard pile.
  virtual void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) = 0;
  // The card the chooser takes of the offered ones.
  virtual int askToChooseCard(Player& chooser, const AskToChooseCardParams& params) = 0;
  // The ids into the player's private pile.
  virtual void addToPile(Player& player, std::string_view pileName, std::span<const int> ids,
                         const AddToPileOptions& options) = 0;

  // Runs the moves as one batch of the move executor, in the given order:
  // false when no move has a card (nothing fires), true once
  // qd.AfterCardsMove is over, nothing when no card was left to move after
  // qd.BeforeCardsMove or the executor was interrupted.
  virtual std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) = 0;

  // ---- equipment ----

  // The cards of the player's equipment area, each id seen as the virtual
  // equipment that stands for it when there is one.
  virtual std::vector<const Card*> getEquipCards(const Player& player) const = 0;

  // ---- equipment: the armour-ignoring aim ----
  // The aim's target ignores armour until his effect ends (see
  // ServerPlayer::addQinggangTag).
  virtual void addQinggangTag(Player& target, AimRecord& aim) = 0;
  // Takes `count` off the player's "mark__armor_nullified" as an aim ends.
  virtual void lowerArmorNullified(Player& player, int count) = 0;

  // ---- usecard: card requests and card use ----

  // The use the player chose, or null when it declined.
  virtual RecordRef<CardUseRecord> askToUseCard(Player& player,
                                                const AskToUseCardParams& params) = 0;
  // Asks the players at once; the first use, or null.
  virtual RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                                      const AskToUseCardParams& params) = 0;
  virtual void useCard(CardUseData& use) = 0;
  // Plays a card in answer to a request; the caller reads its data after.
  virtual void responseCard(RespondCardData& response) = 0;

  // Uses a new virtual card of the name over the sub-cards on the targets
  // the user is not prohibited from; the use as it ended, or nothing when
  // the user may not use the card or no target is left.
  virtual std::optional<CardUseData> useVirtualCard(std::string_view name, Player& from,
                                                    std::span<Player* const> tos,
                                                    const UseVirtualCardParams& params = {}) = 0;

  // ---- requests to play out or use a card, and to pick a number ----
  // The card the player plays out in answer, or nothing; the caller plays
  // it with responseCard.
  virtual std::optional<RespondCardData> askToResponse(Player& player,
                                                       const AskToUseCardParams& params) = 0;
  // Each gives the use as chosen, or nothing; the card is used already
  // unless `skip` is set.
  virtual std::optional<CardUseData> askToUseRealCard(Player& player,
                                                      AskToUseRealCardParams& params) = 0;
  virtual std::optional<CardUseData> askToUseVirtualCard(Player& player,
                                                         AskToUseVirtualCardParams& params) = 0;
  virtual std::optional<CardUseData> askToPlayCard(Player& player,
                                                   AskToPlayCardParams& params) = 0;
  // The number chosen, or nothing when the player could cancel and did.
  virtual std::optional<int64_t> askToNumber(Player& player, AskToNumberParams& params) = 0;
  // ---- card media ----
  // The card's animation on the player (none for equipment) and its sound
  // to everybody; the paths are found once per card name and gender.
  virtual void playCardEmotionAndSound(const Player& player, const Card& card) = 0;

  // ---- card effects: the effect of a use and one card effect ----
  // Runs one card effect (its three stages, the offset and the effect).
  virtual void doCardEffect(const RecordRef<CardEffectRecord>& effect) = 0;
  // The four aim stages over the use's targets, then its placement or its
  // effect passes. Written once here, on sortByAction, getSubcardsByRule,
  // moveCards, doCardEffect and trigger alone, so the computer players'
  // simulation runs it too.
  void doCardUseEffect(const RecordRef<CardUseRecord>& use);

  // ---- card-use records: what their operations tell the clients ----

  // "GameLog" with the record to every seat.
  virtual void sendLog(const LogMessage& log) = 0;
  // "SetCardVirtName": the cards of these ids (virtual-card ids with
  // isVirtual) now show this name.
  virtual void sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                                bool isVirtual = false) = 0;

  // ---- judge: judgements ----
  // Runs a Judge game event on the record; the caller reads the outcome
  // from it (JudgeData::outcome, matchPattern).
  virtual void judge(const RecordRef<JudgeData>& data) = 0;
  // For hooks of qd.AskForRetrial: the new card replaces the judge card.
  virtual void changeJudge(const RetrialParams& params) = 0;

  // ---- pindian: pindians ----
  // Runs a Pindian game event on the record; the outcome stays in it.
  virtual void pindian(const RecordRef<PindianData>& data) = 0;
  // The player's pindian card changes by `number`, kept within 1 to 13;
  // the toast "#ChangePindianNumber" goes out whether he takes part or not.
  virtual void changePindianNumber(PindianData& data, Player& player, int number,
                                   std::string_view skillName) = 0;

  // ---- seat flow and hidden generals: turns run at once, hero changes, reveals ----

  // Runs a Turn game event for the player with the reason, the phases (the
  // six normal ones when empty) and the extra data.
  virtual void playTurn(Player& who, std::string_view reason, std::span<const Phase> phases,
                        const Value& extra_data) = 0;
  // Puts the general into the main (or deputy) slot through a property
  // change, swapping the slot's skills.
  virtual void changeHero(Player& player, std::string_view general,
                          const ChangeHeroOptions& options) = 0;
  // Reveals the player's hidden general whose skills hold the name, the
  // main slot first; nothing when no hidden slot holds it.
  virtual void revealBySkillName(Player& player, std::string_view skill_name) = 0;

  // ---- hidden generals: the reveal action ----

  // Shows the player's hidden main (or deputy) general.
  virtual void revealGeneral(Player& player, bool isDeputy) = 0;

  // ---- the play phase: carrying out a checked "PlayCard" reply ----

  // A skill reply is carried out here (through useSkill) and gives nothing;
  // a card reply gives the use {from, tos, card} that the phase then runs.
  virtual std::optional<CardUseData> handleUseCardReply(Player& player, const Value& reply) = 0;
  // Ends the running phase and the turn around it: no later phase runs.
  virtual void endTurn() = 0;

  // ---- phases of the running turn ----
  // Every later entry of the phase in the enclosing turn is skipped;
  // outside a turn nothing is.
  virtual void skip(Player& player, Phase phase) = 0;
  // ---- the default game rule: room tags, burial, game over ----

  // Server-only room values by name; nil when absent.
  virtual Value getTag(std::string_view name) const = 0;
  virtual void setTag(std::string_view name, Value value) = 0;
  // Lays the dead player to rest: skills lost, histories cleared, cards
  // discarded, marks and piles cleared, state reset.
  virtual void bury(Player& player) = 0;
  // Ends the game with the winner rule's answer (empty: a draw); inside the
  // game it does not return.
  virtual void gameOver(const Winners& winners) = 0;
  // The room's seeded generator: an integer 1 … m.
  virtual int64_t random(int64_t m) = 0;
  // Sets the seat's property and tells every client.
  virtual void setPlayerProperty(Player& player, std::string_view property, const Value& value) = 0;
  // The number of generals left in the general pile.
  virtual int64_t generalPileCount() const = 0;

  // ---- a seat's property that content changed, told to every client ----
  virtual void broadcastProperty(const PlayerBase& player, std::string_view property) = 0;
  // ---- the role mode's options: marks, banners, animations, pauses ----
  // Each change is told to every client. A mark or banner set to 0 is
  // removed (number marks: addPlayerMark).
  virtual void setPlayerMark(Player& player, std::string_view mark, const Value& value) = 0;
  virtual void setBanner(std::string_view name, Value value) = 0;
  // "Animate" of the type with the data, to every seat.
  virtual void doAnimate(std::string_view type, const Value& data) = 0;
  // Everybody waits this many milliseconds (an animation plays).
  virtual void delay(double ms) = 0;
  // ---- player areas, summoned bots, pile search and the quick start ----
  // Slot names: the five equipment slots, "HandSlot", "JudgeSlot". Sealing
  // empties what it seals into the discard pile ("gamerule_aborted"), logs
  // "#AbortArea" per slot and fires qd.AreaAborted; resuming removes every
  // sealed entry of a name ("#ResumeArea", qd.AreaResumed). A call that
  // changes nothing sends nothing.
  virtual void abortPlayerArea(Player& player, std::span<const std::string> slots) = 0;
  virtual void resumePlayerArea(Player& player, std::span<const std::string> slots) = 0;
  // A new slot joins the first of its kind ("#AddNewArea"); removing takes
  // one of each name out, its cards left where they are; setting replaces
  // the list.
  virtual void addPlayerEquipSlots(Player& player, std::span<const std::string> slots) = 0;
  virtual void removePlayerEquipSlots(Player& player, std::span<const std::string> slots) = 0;
  virtual void setPlayerEquipSlots(Player& player, std::vector<std::string> slots) = 0;
  virtual void setPlayerRest(Player& player, int roundNum) = 0;
  // A bot on the summoner's side seated just before nextPlayer, controlled
  // by the summoner's connection; null when the room is full.
  virtual Player* summonPlayer(Player& summoner, Player& nextPlayer) = 0;
  // Up to num ids, drawn at random, of the cards of "drawPile",
  // "discardPile" or "allPiles" that match the pattern; they stay there.
  virtual std::vector<int> getCardsFromPileByRule(std::string_view pattern, int num = 1,
                                                  std::string_view fromPile = "drawPile") = 0;
  // The host's preset roles written into the row dealt to `players` (the
  // room's player list when empty) by position, the rest of the row
  // shuffled over the other positions; the row unchanged without a preset.
  virtual std::vector<std::string> quickSetPlayerRole(std::vector<std::string>& roles,
                                                      std::span<Player* const> players = {}) = 0;
  // The players whose generals the host's preset deals; none without one.
  virtual std::vector<Player*> quickSetPlayerGeneral() = 0;
  // Plays the skill's voice line for the player ("PlaySkillSound"; -1 a
  // random line) without announcing or recording a use.
  virtual void broadcastSkillInvoke(const Player& player, std::string_view skillName,
                                    int index = -1) = 0;
  // ---- seat control, queued extra turns and the connection's died flag ----
  // Whether the controller's own connection controls the target now.
  virtual bool isControlling(const Player& controller, const Player& target) const = 0;
  // The controller's own connection takes the target over, or gives up its
  // topmost hold of it; each change is logged.
  virtual void control(Player& controller, Player& target) = 0;
  virtual void uncontrol(Player& controller, Player& target) = 0;
  // A turn for the player queued at the front of the room's extra turns,
  // with the skill as its reason.
  virtual void gainAnExtraTurn(Player& player, std::string_view skillName) = 0;
  // The died flag of the connection behind the seat.
  virtual void setPlayerDied(Player& player, bool died) = 0;
};

}  // namespace qd
