// Implementations of the action interfaces in which every action does
// nothing and gives the empty value of its result: false, an empty list, an
// empty optional, null. They never ask anybody, wait or send anything. Each
// QuietX leaves pure the actions of its interface that the computer players'
// simulation scores, and InertX adds those; the simulation takes the quiet
// parts and the inert asks, board, seats and media, and test stand-ins take
// every inert part.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/request.h"
#include "ovra/core/actions/parts_of.h"
#include "ovra/core/room_actions.h"

namespace qd {

// RoomQueries members not overridden here, such as getCardOwner and getAlivePlayers, stay pure, so
// a class built on this one has to supply them before it can be created.
class QuietQueries : public RoomQueries {
 public:
  // Gives a nil Value for any name, so a tag passed to InertBoard::setTag cannot be read back
  // through this.
  Value getTag(std::string_view) const override { return {}; }
  // Zero agrees with InertSeats, where getNGenerals and findGeneral have no general to give
  // either.
  int64_t generalPileCount() const override { return 0; }
  std::vector<int> getCardsFromPileByRule(std::string_view, int, std::string_view) override {
    return {};
  }
  bool isControlling(const Player&, const Player&) const override { return false; }
  // Null reads as "no event is running": a loop that climbs from the current event through its
  // parents ends before its first step.
  GameEvent* currentEvent() const override { return nullptr; }
  // The filter is never called, so a caller that counts or collects inside its filter gets nothing
  // from it.
  std::vector<GameEvent*> getEventsOfScope(const EventClass&, int, const GameEvent::Filter&,
                                           HistoryScope) const override {
    return {};
  }
};

// Answers like a room without players or cards. Callers have to cope with null pointers and empty
// lists even for ids that are valid elsewhere.
class InertQueries : public QuietQueries {
 public:
  Player* getCardOwner(int) const override { return nullptr; }
  // Null for any id, so code that turns ids into players has to drop the nulls, as
  // RequestAI::getSelectedTargets does.
  Player* getPlayerById(int64_t) const override { return nullptr; }
  std::vector<int> getSubcardsByRule(const Card&, std::span<const CardArea>) const override {
    return {};
  }
  // The count asked for is not honoured: a request for 3 cards gives a list of size 0. Callers
  // must go by the size of the result before they index it.
  std::vector<int> getNCards(int, std::string_view) override { return {}; }
  // Leaves the list in the order the caller gave it, with nobody added or removed.
  void sortByAction(std::vector<Player*>&, const Player*) const override {}
  // Together with the empty getOtherPlayers and the null getLord this describes a table with
  // nobody at it, so taking the first element without a check is invalid.
  PlayerList getAlivePlayers(bool) const override { return {}; }
  PlayerList getOtherPlayers(const Player&, bool, bool) const override { return {}; }
  Player* getLord() const override { return nullptr; }
  bool hasRoomSkill(std::string_view) const override { return false; }
  std::vector<const Card*> getEquipCards(const Player&) const override { return {}; }
  // Null even for a valid card id; there is no fallback to the unfiltered card.
  const Card* filterCard(int, const Player*, bool) override { return nullptr; }

};

// Settles the turn and phase actions and leaves trigger pure, so a class built on this one decides
// only what firing an event does.
class QuietFlow : public FlowActions {
 public:
  // Returns at once without running a phase from the span, so code after the call finds the state
  // exactly as it was before.
  void playTurn(Player&, std::string_view, std::span<const Phase>, const Value&) override {}
  void clearHistory(HistoryScope) override {}
  void actExtraTurn() override {}
  void endTurn() override {}
  void skip(Player&, Phase) override {}
  // Returns to its caller like an ordinary function. Nothing is stopped, so the statements after a
  // gameOver call still run.
  void gameOver(const Winners&) override {}
  // The exception to the empty results: it gives 1, whatever the argument. Calls therefore repeat
  // exactly, and a loop that draws again until the number changes would never end.
  int64_t random(int64_t) override { return 1; }
  void gainAnExtraTurn(Player&, std::string_view) override {}
};

class InertFlow : public QuietFlow {
 public:
  // Runs no listener. The Value and the options arrive by value and are dropped, and the caller
  // gets a value-initialised result that no skill has influenced.
  TriggerResult trigger(const TriggerEventClass&, Player*, Value, TriggerOptions) override {
    return {};
  }

};

// Leaves judge, moveCards, recastCard and drawCards pure. The pile, swap and equip actions here do
// not fall back on those four, so overriding moveCards does not make swapCards move anything.
class QuietMoves : public MoveActions {
 public:
  void changeJudge(const RetrialParams&) override {}
  // The record is not filled in: whatever the caller reads from it afterwards is what it held
  // before the call.
  void pindian(const RecordRef<PindianData>&) override {}
  void changePindianNumber(PindianData&, Player&, int, std::string_view) override {}
  // The draw pile keeps its order, so a caller that knows the order beforehand still knows it
  // afterwards.
  void shuffleDrawPile() override {}
  void syncDrawPile() override {}
  // Hands out none of the listed cards. The empty result is the same whether the list was empty or
  // named several players.
  std::vector<int> doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>&, Player*,
                          std::string_view, const Value&) override {
    return {};
  }
  // Empty means that no card reached an equip area, even when the cards passed in would fit.
  std::vector<int> moveCardIntoEquip(Player&, const std::vector<Value>&, std::string_view, bool,
                                     Player*) override {
    return {};
  }
  void turnOverCardsFromDrawPile(Player&, std::span<const int>, std::string_view, bool,
                                 std::optional<std::vector<int64_t>>) override {}
  void returnCardsToDrawPile(Player&, std::span<const int>, std::string_view, std::string_view,
                             bool, std::optional<std::vector<int64_t>>) override {}
  void swapCards(Player&, std::pair<Player*, std::vector<int>>,
                 std::pair<Player*, std::vector<int>>, std::string_view, CardArea) override {}
  void swapAllCards(Player&, Player&, Player&, std::string_view, std::string_view) override {}
  void swapCardsWithPile(Player&, std::vector<int>, std::vector<int>, std::string_view,
                         std::string_view, bool, Player*) override {}
  void cleanProcessingArea(std::span<const int>, std::string_view) override {}
  void addToPile(Player&, std::string_view, std::span<const int>,
                 const AddToPileOptions&) override {}
  void changeCardArea(std::span<const int>, CardArea, std::optional<std::vector<int>>) override {}
  void setPlayerPile(Player&, std::string_view, std::span<const int>) override {}
  void throwAllCards(PlayerBase&, std::string_view) override {}
};

// Adds the four moves that QuietMoves leaves open, so that no card changes place through this
// interface.
class InertMoves : public QuietMoves {
 public:
  // Turns no card over. The record keeps the values it came with, so its result fields are only as
  // good as what the caller put there.
  void judge(const RecordRef<JudgeData>&) override {}
  // Gives an optional that holds false, not an empty one. With `auto r = moveCards(...)`, `if (r)`
  // is taken while `*r` is false, so a caller has to test the value inside. InertHp differs: its
  // optionals are empty.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo>) override { return false; }
  std::vector<int> recastCard(std::span<const int>, Player&, std::string_view,
                              const Value&) override {
    return {};
  }
  void drawCards(PlayerBase&, int, std::string_view) override {}

};

// Leaves changeHp, damage, loseHp and recover pure; deaths, chains, shields and maximum health are
// settled here.
class QuietHp : public HpActions {
 public:
  // An empty optional rather than false: the change neither succeeded nor was refused with a
  // value. Reading it with `*` without a check is undefined behaviour.
  std::optional<bool> changeMaxHp(Player&, int) override { return std::nullopt; }
  std::optional<bool> changeShield(Player&, int) override { return std::nullopt; }
  void enterDying(const RecordRef<DyingData>&) override {}
  // The player is not marked dead and the record is not changed, so a check for who is alive gives
  // the same answer before and after.
  void killPlayer(const RecordRef<DeathData>&) override {}
  void revivePlayer(Player&, bool, std::string_view) override {}
  bool setChainState(Player&, bool) override { return false; }
  void bury(Player&) override {}
};

class InertHp : public QuietHp {
 public:
  // The damage and loss records are taken as handles by value and released on return; nothing is
  // written to them.
  std::optional<bool> changeHp(Player&, int, std::string_view, std::string_view,
                               RecordRef<DamageData>, RecordRef<HpLostData>) override {
    return std::nullopt;
  }
  // Does not pass through changeHp, so a class that overrides changeHp alone still sees no health
  // change from damage, loseHp or recover.
  std::optional<bool> damage(const RecordRef<DamageData>&) override { return std::nullopt; }
  std::optional<bool> loseHp(Player&, int, std::string_view, Player*) override {
    return std::nullopt;
  }
  std::optional<bool> recover(const RecordRef<RecoverData>&) override { return std::nullopt; }

};

// Leaves useCard, doCardEffect and useSkill pure, and unlike the other quiet parts it keeps a
// piece of state, the skill whose cost is being paid.
class QuietUses : public UseActions {
 public:
  void responseCard(RespondCardData&) override {}
  // Empty means that no use was made. No CardUseData is built from the name, the player or the
  // targets, so there is nothing to inspect afterwards.
  std::optional<CardUseData> useVirtualCard(std::string_view, Player&, std::span<Player* const>,
                                            const UseVirtualCardParams&) override {
    return std::nullopt;
  }
  std::optional<CardUseData> handleUseCardReply(Player&, const Value&) override {
    return std::nullopt;
  }
  void addQinggangTag(Player&, AimRecord&) override {}
  void lowerArmorNullified(Player&, int) override {}
  // Gives back the last pointer passed to setCurrentCostSkill: after a call with &s it is &s,
  // after a call with null it is null again.
  const Skill* currentCostSkill() const override { return currentCostSkill_; }
  // Stores instead of ignoring, so code that sets the skill around a cost and reads it inside
  // works as usual. Nothing clears it by itself; whoever sets it has to restore the earlier value.
  void setCurrentCostSkill(const Skill* skill) override { currentCostSkill_ = skill; }

 private:
  // Not owned. The skill must outlive the time it is set here, because readers get the bare
  // pointer.
  const Skill* currentCostSkill_ = nullptr;
};

// Cards have no effect here, but skills do: useSkill really runs the effect it is given.
class InertUses : public QuietUses {
 public:
  using UseActions::useSkill;
  void useCard(CardUseData&) override {}
  void doCardEffect(const RecordRef<CardEffectRecord>&) override {}
  // This override would hide other useSkill overloads of UseActions, which is why the
  // using-declaration above brings them back into scope.
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect,
                                      SkillUseData& data) override {
    // The record stores the addresses of the player, the skill and the caller's data, so all three
    // must outlive it if it is kept after the call.
    auto record = makeRecord<SkillEffectData>(SkillEffectDataSpec{
        .who = &player, .skill = &skill, .skill_cb = effect, .skill_data = &data});
    // Runs the effect once, before returning, and keeps its answer: an effect that returns true
    // gives a record with trigger_break true. No event is fired around it. The function must not
    // be empty, since calling an empty std::function throws std::bad_function_call.
    record->trigger_break = effect();
    return record;
  }

 private:
  const Skill* currentCostSkill_ = nullptr;
};

// Answers at once as a player who declines or chooses nothing. Minimum counts and other demands in
// the parameters are not looked at, so callers must accept fewer cards, players or choices than
// they asked for.
class InertAsks : public AskActions {
 public:
  using AskActions::fillAG;
  // The result is a plain int, so "nothing chosen" comes out as 0 and not as an empty optional;
  // callers have to treat 0 as no card.
  int askToChooseCard(Player&, const AskToChooseCardParams&) override { return 0; }
  // A null record means that no card was used; check it before reading any use data.
  RecordRef<CardUseRecord> askToUseCard(Player&, const AskToUseCardParams&) override {
    return nullptr;
  }
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const>,
                                              const AskToUseCardParams&) override {
    return nullptr;
  }
  std::optional<RespondCardData> askToResponse(Player&, const AskToUseCardParams&) override {
    return std::nullopt;
  }
  std::optional<CardUseData> askToUseRealCard(Player&, AskToUseRealCardParams&) override {
    return std::nullopt;
  }
  std::optional<CardUseData> askToUseVirtualCard(Player&, AskToUseVirtualCardParams&) override {
    return std::nullopt;
  }
  std::optional<CardUseData> askToPlayCard(Player&, AskToPlayCardParams&) override {
    return std::nullopt;
  }
  std::optional<int64_t> askToNumber(Player&, AskToNumberParams&) override { return std::nullopt; }
  // Declines the skill, so code guarded by this question is skipped.
  bool askToSkillInvoke(Player&, const AskToSkillInvokeParams&) override { return false; }
  std::optional<ActiveSkillAnswer> askToUseActiveSkill(Player&,
                                                       AskToUseActiveSkillParams&) override {
    return std::nullopt;
  }
  // Empty even when the parameters make the discard compulsory: a demand for 2 cards still yields
  // 0.
  std::vector<int> askToDiscard(Player&, AskToDiscardParams&) override { return {}; }
  std::vector<int> askToCards(Player&, AskToCardsParams&) override { return {}; }
  std::vector<Player*> askToChoosePlayers(Player&, AskToChoosePlayersParams&) override {
    return {};
  }
  CardsAndPlayersAnswer askToChooseCardsAndPlayers(Player&,
                                                   AskToChooseCardsAndPlayersParams&) override {
    return {};
  }
  CardsAndChoiceAnswer askToChooseCardsAndChoice(Player&,
                                                 AskToChooseCardsAndChoiceParams&) override {
    return {};
  }
  std::string askToViewCardsAndChoice(Player&, const ViewCardsParams&) override { return {}; }
  void viewCards(Player&, const ViewCardsParams&) override {}
  CardRows askToArrangeCards(Player&, AskToArrangeCardsParams&) override { return {}; }
  GuanxingResult askToGuanxing(Player&, AskToGuanxingParams&) override { return {}; }
  CardRows askToExchange(Player&, const AskToExchangeParams&) override { return {}; }
  // This override would hide other fillAG overloads of AskActions, hence the using-declaration at
  // the top of the class.
  void fillAG(std::span<Player* const>, const Value&, const Value&) override {}
  std::optional<int> askToAG(Player&, AskToAGParams&) override { return std::nullopt; }
  void takeAG(Player&, int, std::optional<std::span<Player* const>>) override {}
  void disableAG(Player*) override {}
  void closeAG(Player*) override {}
  // No Request object is made. The caller receives an empty unique_ptr and must test it before
  // asking it for replies.
  std::unique_ptr<Request> askToMiniGame(std::span<Player* const>,
                                         const AskToMiniGameParams&) override {
    return nullptr;
  }
  Value askToCustomDialog(Player&, const AskToCustomDialogParams&) override { return Value(); }
  std::optional<MoveCardInBoardResult> askToMoveCardInBoard(
      Player&, const AskToMoveCardInBoardParams&) override {
    return std::nullopt;
  }
  // Stays at 0 however many questions were asked, so a caller comparing the count before and after
  // a step sees that nothing was sent.
  uint64_t requestsSent() const override { return 0; }
  std::vector<Player*> askToChooseToMoveCardInBoard(Player&,
                                                    AskToChooseToMoveCardInBoardParams&) override {
    return {};
  }
  // The empty text need not be one of the offered choices, so a caller that looks it up among them
  // must allow for no match.
  std::string askToChoice(Player&, const AskToChoiceParams&) override { return {}; }
  std::vector<std::string> askToChoices(Player&, AskToChoicesParams&) override { return {}; }
  std::vector<int> askToPoxi(Player&, AskToPoxiParams&) override { return {}; }
  std::vector<int> askToChooseCards(Player&, const AskToChooseCardsParams&) override { return {}; }
  std::vector<std::string> askToOptions(Player&, AskToOptionsParams&) override { return {}; }
  std::string askToOption(Player&, const AskToOptionParams&) override { return {}; }
  // The map has no entry for the players asked, rather than an entry with an empty text; look
  // players up without assuming that they are present.
  PlayerMap<std::string> askToJointChoice(Player&, const AskToJointChoiceParams&) override {
    return {};
  }
  PlayerMap<std::string> askToJointOption(Player&, const AskToJointOptionParams&) override {
    return {};
  }
  PlayerMap<std::vector<int>> askToJointCards(Player&, const AskToJointCardsParams&) override {
    return {};
  }
  YijiPlan askToYiji(Player&, AskToYijiParams&) override { return {}; }
  std::vector<std::string> askToChooseGeneral(Player&, const AskToChooseGeneralParams&) override {
    return {};
  }
  InitialGeneralChoice askToChooseIniticalGeneral(Player&,
                                                  AskToChooseIniticalGeneralParams&) override {
    return {};
  }
  void askToChooseKingdom(std::optional<std::vector<Player*>>) override {}
};

// Marks, tags, skills and properties set through this are discarded, so a value written here
// cannot be expected in a later read.
class InertBoard : public BoardActions {
 public:
  using BoardActions::handleAddLoseSkills;
  void setCardMark(Card&, std::string_view, const Value&) override {}
  void addCardMark(Card&, std::string_view, int64_t) override {}
  void removeCardMark(Card&, std::string_view, int64_t) override {}
  void addTableMark(PlayerBase&, std::string_view, const Value&) override {}
  // False says that the mark was not added; it is not a sign that the mark was already there.
  bool addTableMarkIfNeed(PlayerBase&, std::string_view, const Value&) override { return false; }
  bool removeTableMark(PlayerBase&, std::string_view, const Value&) override { return false; }
  void handleAddLoseSkills(Player&, std::span<const std::string>,
                           const AddLoseSkillsOptions&) override {}
  // Not remembered: InertQueries::hasRoomSkill stays false for the same name afterwards.
  void addRoomSkill(std::string_view) override {}
  void broadcastProperty(const PlayerBase&, std::string_view) override {}
  void setPlayerMarkForOwner(Player&, std::string_view, const Value&) override {}
  void turnOver(Player&) override {}
  void updateQuestSkillState(Player&, std::string_view, bool) override {}
  void invalidateSkill(Player&, std::string_view, std::string_view, std::string_view) override {}
  void validateSkill(Player&, std::string_view, std::string_view, std::string_view) override {}
  void changeGender(Player&, Gender, bool) override {}
  void changeKingdom(Player&, std::string_view, bool) override {}
  void changeRole(Player&, std::string_view, bool) override {}
  // The Value is taken by value and destroyed on return; QuietQueries::getTag goes on giving nil.
  void setTag(std::string_view, Value) override {}
  void setPlayerProperty(Player&, std::string_view, const Value&) override {}
  // The role mode's options.
  void setPlayerMark(Player&, std::string_view, const Value&) override {}
  void addPlayerMark(Player&, std::string_view, int64_t) override {}
  void removePlayerMark(Player&, std::string_view, int64_t) override {}
  void setBanner(std::string_view, Value) override {}
};

// Nobody changes seat, general or equip slots, and the general pile acts as empty.
class InertSeats : public SeatActions {
 public:
  std::vector<std::string> getNGenerals(int, std::string_view) override { return {}; }
  // The names stay in the caller's vector and false reports that none was returned, so the caller
  // still holds them.
  bool returnToGeneralPile(std::vector<std::string>&, std::string_view) override { return false; }
  std::optional<std::string> findGeneral(std::string_view) override { return std::nullopt; }
  void changeHero(Player&, std::string_view, const ChangeHeroOptions&) override {}
  void revealBySkillName(Player&, std::string_view) override {}
  void swapSeat(Player&, Player&, SeatMoveOptions) override {}
  void moveSeatTo(Player&, int, SeatMoveOptions) override {}
  void moveSeatToNext(Player&, Player&, SeatMoveOptions) override {}
  void banSortingHandcards(Player&, std::string_view) override {}
  void unbanSortingHandcards(Player&, std::string_view) override {}
  void removeDeputy(Player&, const RemoveDeputyParams&) override {}
  void revealGeneral(Player&, bool) override {}
  void abortPlayerArea(Player&, std::span<const std::string>) override {}
  void resumePlayerArea(Player&, std::span<const std::string>) override {}
  void addPlayerEquipSlots(Player&, std::span<const std::string>) override {}
  void removePlayerEquipSlots(Player&, std::span<const std::string>) override {}
  void setPlayerEquipSlots(Player&, std::vector<std::string>) override {}
  void setPlayerRest(Player&, int) override {}
  Player* summonPlayer(Player&, Player&) override { return nullptr; }
  // Gives back a copy of the roles in the order received, not an empty list: {"a", "b"} returns
  // {"a", "b"}. The caller's vector is left alone and no player is given a role.
  std::vector<std::string> quickSetPlayerRole(std::vector<std::string>& roles,
                                              std::span<Player* const>) override {
    return roles;
  }
  std::vector<Player*> quickSetPlayerGeneral() override { return {}; }
  void control(Player&, Player&) override {}
  void uncontrol(Player&, Player&) override {}
  void setPlayerDied(Player&, bool) override {}
};

class InertMedia : public MediaActions {
 public:
  void sendLog(const LogMessage&) override {}
  void sendCardVirtName(const std::vector<int>&, std::string_view, bool) override {}
  // Returns at once, as delay does, so code that paces its animations runs through without
  // pausing.
  void animDelay(int) override {}
  void notifySkillInvoked(const Player&, std::string_view, std::optional<std::string>,
                          std::span<const int64_t>) override {}
  void doIndicate(int64_t, std::span<const int64_t>) override {}
  void setEmotion(const Player&, std::string_view, std::optional<bool>) override {}
  void broadcastPlaySound(std::string_view) override {}
  void showCards(const std::vector<int>&, Player*, Player*) override {}
  void playCardEmotionAndSound(const Player&, const Card&) override {}
  void doAnimate(std::string_view, const Value&) override {}
  void delay(double) override {}
  void broadcastSkillInvoke(const Player&, std::string_view, int) override {}
};

// Every interface inert, as one handle over the room it reads (none until
// one is given).
class InertRoomActions : public InertQueries,
                         public InertFlow,
                         public InertMoves,
                         public InertHp,
                         public InertUses,
                         public InertAsks,
                         public InertBoard,
                         public InertSeats,
                         public InertMedia,
                         public RoomActions {
 public:
  // Bases are built in the order they are listed. RoomActions comes last, so the nine inert parts
  // already exist when partsOf receives *this. room_ is set only after that and must not be read
  // during partsOf. The room is not owned and has to outlive this object.
  explicit InertRoomActions(const AbstractRoom* room = nullptr)
      : RoomActions(partsOf(room, *this)), room_(room) {}
  // Both the handle and the moves name drawCards: the handle's draw with
  // options, the moves' kill-reward draw.
  using InertMoves::drawCards;
  using RoomActions::drawCards;

 protected:
  // The room read, for stand-ins that answer from it.
  const AbstractRoom* room_;
};

}  // namespace qd
