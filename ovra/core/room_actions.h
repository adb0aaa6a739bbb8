// RoomActions: the game's actions that content hooks and game-event wrappers
// call. The server room carries them out; the computer players' benefit
// simulation scores them instead. Content binds to this interface, never to
// a concrete room.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/seat_array.h"
#include "framework/core/value.h"
#include "framework/server/game_logic.h"
#include "ovra/core/card.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/card_types.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/skill_use_data.h"

namespace qd {

class AbstractRoom;
class Card;
class Player;
class Skill;
class TriggerEventClass;

// The question whether a player uses a skill.
struct AskToSkillInvokeParams {
  // The reason, shown as the focus text.
  std::string skill_name{};
  // A prompt key joined with its arguments by ":"; empty for none.
  std::string prompt{};
};

// The players of a room as a list that needs no allocation (at most ten).
using PlayerList = SeatArray<Player*>;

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

  // The eight families of game actions follow, each run through its
  // executor with the action contract (ovra/server/events/).

  // ---- requests and notifications ----

  // Whether the player agrees to use the skill.
  virtual bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) = 0;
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
  // The quest skill succeeded or failed.
  virtual void updateQuestSkillState(Player& player, std::string_view skillName,
                                     bool failed = false) = 0;
  // The effect whose cost step is running, or null (the computer players
  // read it to know what they are asked about).
  virtual const Skill* currentCostSkill() const = 0;
  virtual void setCurrentCostSkill(const Skill* skill) = 0;

  // ---- misc: property changes ----

  // ---- hp: hp, damage, recovery, max hp, shield ----

  // ---- death: dying, death, revival ----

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

  // Reveals the player's hidden general that holds the skill (by its main
  // skill's name); nothing when no hidden general holds it.
  virtual void revealBySkillName(Player& player, std::string_view skillName) = 0;
  // Takes `source` out of the skill's invalidations in the player's mark
  // "InvalidSkills" + suffix (suffix empty for the plain mark).
  virtual void validateSkill(Player& player, std::string_view skillName, std::string_view source,
                             std::string_view suffix) = 0;

  // ---- skills of the room a skeleton's gain and loss use ----

  // Whether the room has hooked the skill in (its status lists or the
  // logic's trigger tables); hooks it in with its related skills.
  virtual bool hasRoomSkill(std::string_view skillName) const = 0;
  virtual void addRoomSkill(std::string_view skillName) = 0;

  // ---- movecard: card moves ----

  // Runs the moves as one batch of the move executor, in the given order:
  // false when no move has a card (nothing fires), true once
  // qd.AfterCardsMove is over, nothing when no card was left to move after
  // qd.BeforeCardsMove or the executor was interrupted.
  virtual std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) = 0;

  // ---- equipment ----

  // The cards of the player's equipment area, each id seen as the virtual
  // equipment that stands for it when there is one.
  virtual std::vector<const Card*> getEquipCards(const Player& player) const = 0;

  // ---- usecard: card requests and card use ----

  // The use the player chose, or none when it declined.
  virtual std::optional<CardUseData> askToUseCard(Player& player,
                                                  const AskToUseCardParams& params) = 0;
  // Asks the players at once; the first use, or none.
  virtual std::optional<CardUseData> askToNullification(std::span<Player* const> players,
                                                        const AskToUseCardParams& params) = 0;
  virtual void useCard(CardUseData& use) = 0;

  // ---- judge: judgements ----

  // ---- pindian: pindians ----
};

}  // namespace qd
