// Client and ClientPlayer: the card game's client object, one room record
// that is both the shared card-game room and the client base, and its
// players, each one seat record that is both the card-game player and the
// client player; the client's copy of the game is this record, kept in step
// with the server's commands. Cards this client may not see stand as -1
// entries in their lists.
#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/host/client_host.h"
#include "framework/ui_emu/request_handler.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_client.h"
#include "ovra/core/client_hooks.h"
#include "ovra/core/player.h"

namespace qd {

// A card id as the visibility map's key, its decimal text, without an
// allocation.
class CardIdText {
 public:
  explicit CardIdText(int id)
      : size_(static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, id).ptr - text_)) {}
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[12];
  size_t size_;
};

class ClientPlayer final : public Player, public ClientPlayerBase {
 public:
  explicit ClientPlayer(NativeClientPlayer& native);

  // The card-game player's snapshot with the client's keys.
  using Player::serialize;
  Value serializeFor(const CardViewer& viewer) const override;
  // Properties, marks, skills and skill histories to the UI (card areas
  // come with the client's card moves).
  void sendDataToUI() override;
};

class Client : public ClientBase, public AbstractRoom, public CardClient {
 public:
  // Needs the ruleset engine.
  explicit Client(NativeClient& native);
  ~Client() override;

  bool isObserving() const override { return observing; }
  void setObserving(bool flag) override { observing = flag; }
  bool isReplaying() const override { return replaying; }
  void setReplaying(bool flag) override { replaying = flag; }
  bool isReplayingShow() const override { return replaying_show; }
  void setReplayingShow(bool flag) override { replaying_show = flag; }
  bool seesAllCards() const override { return sees_all_cards; }
  void setSeesAllCards(bool flag) override { sees_all_cards = flag; }
  void clearResponsePattern() override;
  std::vector<std::string>& disabledPacks() override { return disabled_packs; }
  void resetAlivePlayers() override { setAlivePlayers(players()); }

  std::unique_ptr<PlayerBase> createPlayer(NativeClientPlayer& native) override;
  // A "@[type]…" mark whose registered display answers "#hidden".
  bool markHiddenInUI(std::string_view name, const Value& value,
                      const PlayerBase& player) const override;

  // The card-game player of an id, or null.
  ClientPlayer* clientPlayerOf(int64_t id) const;

  // ---- add-ons ----

  // The hook lists of this object's class; null when it has none.
  ClientHooks* hooks() const { return klass() ? klass()->hooks.get() : nullptr; }
  // Runs one hook list of this object's class, in order.
  void runHooks(std::vector<ClientHooks::After> ClientHooks::*list, const Value& data);
  // What the add-ons see of this object, as a CardClient.
  void notifyUI(std::string_view command, const Value& value) const override {
    ClientBase::notifyUI(command, value);
  }
  AbstractRoom& cardRoom() override { return *this; }
  const AbstractRoom& cardRoom() const override { return *this; }
  std::shared_ptr<void>& addonSlot(std::string_view name) override;
  const std::shared_ptr<void>* findAddonSlot(std::string_view name) const override;

  // ---- overrides of the base's steps ----

  void startGame(const Value& data) override;
  // "dead" keeps the living players in step.
  void setPlayerProperty(PlayerBase& player, std::string_view property,
                         const Value& value) override;
  // The disabled packages and generals from the entered room's settings.
  void takeDisabledLists();

  // ---- summaries and game over ----

  // The room with its card layer, plus `you`: Self's id.
  Value serialize() const override;
  Player* getCurrent() const override { return AbstractRoom::getCurrent(); }
  // The room's reading, the game's card set, then the deserialize hooks.
  void deserialize(const Value& snapshot) override;
  // Self's buddies become every player.
  void showEveryHand() override;
  void carryDisabledLists(ClientBase& fresh) override;
  // Its cards as the client has them: it was told only what it may see.
  std::string encodeOwnCopy(const Value& value) const override;

  // ---- skills ----

  void addSkillCallback(const Value& data);
  void loseSkillCallback(const Value& data);
  // UI "UpdateLimitSkill" [pid, skeleton name, state] for a limited, wake,
  // switch, rhyme or quest skill; nothing for an invisible skill.
  void updateLimitSkill(int64_t playerId, const Skill& skill);

  // ---- requests ----

  // The card-choice data of "AskForCardChosen" [target, flag, prompt].
  Value cardChoiceData(const Value& data) const;

  // ---- cards this client may not see ----

  // Places one moved card: a real id leaves its stated source, else a -1
  // does (else the source's first entry); a -1 leaving makes every id the
  // source names -1 first, since any of them may be the card that left (so
  // the client never names a card where it may no longer be); a real id
  // still listed elsewhere becomes -1 there; then the id (or -1) goes to
  // the target, where a real id is recorded. False, with nothing changed,
  // when the source has no entry to give up.
  bool applyClientMoveInfo(const MoveCardsData& data, const MoveInfo& info);
  // Puts a real id into a list the caller fills: where another list still
  // names it, that entry becomes -1.
  void claimId(int cardId, const std::vector<int>* into);
  // Forgets the place of every placed id that no list names any more.
  void unplaceUnlisted();
  const std::vector<int>& game_cards() const override { return gameCards_; }

  void prepareDrawPileCallback(const Value& data);
  void shuffleDrawPileCallback(const Value& data);
  void syncDrawPileCallback(const Value& data);
  void changeCardAreaCallback(const Value& data);
  // Replaces a player's private pile or hand by a received list.
  void setPlayerCards(Player& player, CardArea area, std::string_view pile, const Value& ids);

  // ---- card moves and log text ----

  // "MoveCards" [moves, event id]: places the cards, feeds every tracker,
  // sends the UI one "MoveCards" with each card's visibility and the moves
  // merged for display, then writes the move logs.
  void moveCards(const Value& data);
  // The rich text of a log message; `visible` (card id text → seen) decides
  // which cards show, else every id but -1 does.
  std::string parseMsg(const Value& message, bool nocolor) const override;
  std::string parseMsg(const Value& message, bool nocolor, const Value* visible) const;
  // UI "GameLog", and "ShowToast" for a toast, "Ovra.SkillInvoked" for a
  // skill invocation.
  void appendLog(const Value& message) override;
  void appendLog(const Value& message, const Value* visible);
  // UI "SetCardFootnote" [id, text, virtual] for each id but -1.
  void setCardNote(std::span<const int> ids, const Value& message, bool isVirtual);
  // "ShowCard" [ids, shower or nil, event id].
  void showCard(const Value& data);
  // "ShowVirtualCard" [card or cards, player id, footnote or nil, event id].
  void showVirtualCard(const Value& data);

 protected:
  // The card layer keeps its typed seats in step.
  void seatsChanged() override { AbstractRoom::seatsChanged(); }

 private:
  // The request handlers' front-end: the native client's UI.
  class Sink final : public UiSink {
   public:
    explicit Sink(NativeClient& native) : native_(native) {}
    void notifyUI(std::string_view command, const Value& data) override {
      native_.notifyUI(command, data);
    }

   private:
    NativeClient& native_;
  };
  Sink sink_;
  std::vector<int> gameCards_;
  std::map<std::string, std::shared_ptr<void>, std::less<>> addonSlots_;
  // What each player sees of the cards of the batch in hand, one row per
  // player in `players` order (one cell per moved card), then Self's row
  // when Self holds no seat. Reused, so a batch allocates nothing for it
  // once it has grown.
  std::vector<uint8_t> moveSight_;
  // The skill of the last "AskForUseActiveSkill", whose extra data that
  // request set.
  std::string askedActiveSkill_;
};

// The card game's client class, which "sennovra" names.
const ClientClass& clientClass();

}  // namespace qd
