// Room: the server's room of the card game, one record that is both the
// card-game room (cards, players, status skills, snapshot) and the server
// room (resume protocol, broadcasts, requests, game over), and the room
// that carries out the game's actions for content.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/seat_array.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/room_actions.h"

namespace qd {

struct MoveCardsData;

class Room : public AbstractRoom, public ServerRoomBase, public RoomActions {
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
  using CardManager::shuffleDrawPile;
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
  // Whether a connection of the view may see the card: the view's seat
  // rule; an outside observer sees as the seat with "enableObserverViewCard",
  // else as the public view. Everything without masking.
  bool visibleTo(const NotifyView& view, int cardId, const MoveCardsData* move = nullptr) const;
  // The snapshot of both bases, written for the view: the ids it may not
  // see are -1, what went to one seat alone only in that seat's view.
  using ServerRoomBase::serialize;
  Value serialize() const override { return AbstractRoom::serialize(); }
  Value serialize(const NotifyView& view) const override;

  // ---- seams of the bases ----
  const GameMode* findGameMode(std::string_view name) const override;
  void fileStatusSkill(StatusSkill& skill) override;
  bool hasStatusSkill(const StatusSkill& skill) const override;
  void addTriggerSkill(const TriggerSkill& skill) override;
  using ServerRoomBase::addTriggerSkill;
  Rand* roomRandom() override { return &_rng; }
  std::string cardLogText(int64_t cardId) const override;
  std::string cardLogText(const Object& card) const override;

  // ---- RoomActions ----
  const AbstractRoom& state() const override { return *this; }
  using AbstractRoom::getCardOwner;
  Player* getCardOwner(int cardId) const override;
  Player* getPlayerById(int64_t id) const override;
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const override;
  // Fires through the room's logic.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) override;
  std::vector<const Card*> getEquipCards(const Player& player) const override;
  // The actions below are carried out by the game events of the room; until
  // they exist each raises qd::Error naming itself.
  void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) override;
  std::optional<CardUseData> askToUseCard(Player& player,
                                          const AskToUseCardParams& params) override;
  std::optional<CardUseData> askToNullification(std::span<Player* const> players,
                                                const AskToUseCardParams& params) override;
  void useCard(CardUseData& use) override;
  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) override;
  void animDelay(int seconds) override;
  bool useSkill(Player& player, const Skill& skill, const std::function<bool()>& effect,
                SkillUseData& data) override;
  // Raised by each request the room sends; none is sent yet.
  uint64_t requestsSent() const override { return requestsSent_; }
  const Skill* currentCostSkill() const override { return current_cost_skill_; }
  void setCurrentCostSkill(const Skill* skill) override { current_cost_skill_ = skill; }
  std::vector<int> getNCards(int num, std::string_view from = "top") override;
  void sortByAction(std::vector<Player*>& players, const Player* player = nullptr) const override;
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override;
  void throwAllCards(PlayerBase& player, std::string_view flag) override;

 protected:
  // Both bases keep a typed view of the one seat list.
  void seatsChanged() override;

 private:
  uint64_t requestsSent_ = 0;
  const Skill* current_cost_skill_ = nullptr;
  // The game-over of an empty pile: a toast log, then a draw.
  void endForEmptyPile(std::string_view logType);
  // "SetCardMark" to the views that see the card.
  void notifyCardMark(int cardId, std::string_view mark, const Value& value);
  void onChangeSkin(int64_t sender, std::span<const std::string> fields);
};

// The room class of the card game, by which the board game names it.
const RoomClass& roomClass();

}  // namespace qd
