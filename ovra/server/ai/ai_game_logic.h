// The benefit simulation: a stand-in for the room and its game logic on
// which a computer player acts out an option (damage, hp changes, card
// moves, card use, judgements, skill effects) and reads back a benefit seen
// from its own side. It reads the live game by reference and never changes
// it: property changes and card moves only add to the running benefit, and
// no packet, log or request leaves the room.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/record_pool.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/strategy/smart_ai.h"
#include "ovra/server/ai/inert_room_actions.h"

namespace qd {

class BenefitSimulation;
class GameLogic;
class GameMode;
class SmartAI;
class TriggerEventClass;

// A trigger skill's strategy: whether, at this timing and seat, the skill
// would end the timing point.
class TriggerSkillAdvice {
 public:
  virtual ~TriggerSkillAdvice() = default;
  virtual bool getCorrect(BenefitSimulation& logic, const TriggerEventClass& event, Player* target,
                          Player& seat, const Value& data) const = 0;
};

// What the simulation needs of the computer player's strategies.
class BenefitAdvisor {
 public:
  virtual ~BenefitAdvisor() = default;
  // Whether `other` is an enemy of `self`: the friend rule of `mode` (the
  // two-camp rule without one).
  static bool isEnemy(const GameMode* mode, const Player& self, const Player& other);
  // The same under the mode of self's room.
  static bool isEnemy(const Player& self, const Player& other);
  // How much `owner` wants to keep the card.
  virtual double keepValue(const Player& owner, int cardId) const = 0;
  // The card-skill strategy's hooks of the named card skill.
  virtual void onUse(BenefitSimulation& logic, std::string_view cardSkill, CardUseData& use);
  virtual void onEffect(BenefitSimulation& logic, std::string_view cardSkill,
                        CardEffectData& effect);
  // The strategy registered for the trigger skill, or null (none are
  // registered today, so timing points change nothing).
  virtual const TriggerSkillAdvice* triggerAdvice(std::string_view skillName) const;
  // False only for an advisor whose triggerAdvice is null for every skill:
  // then a timing point asks no skill at all.
  virtual bool givesTriggerAdvice() const { return true; }
  // The computer player whose decision operations (its card chooser) a
  // simulated effect may ask; null for an advisor without them.
  virtual SmartAI* decisions() { return nullptr; }
  // Told when a simulation it advises is made and when it goes.
  virtual void simulationStarts() {}
  virtual void simulationEnds() {}
};

// The simulation scores some reads, timing points, moves, hp changes and
// uses: it implements each of those once over the quiet part of its
// interface, which gives the empty answer for the rest, and takes the inert
// asks, board, seats and media, which it never scores.
class BenefitSimulation : public QuietQueries,
                          public QuietFlow,
                          public QuietMoves,
                          public QuietHp,
                          public QuietUses,
                          public InertAsks,
                          public InertBoard,
                          public InertSeats,
                          public InertMedia,
                          public AIGameLogic {
 public:
  // `live` is the room the simulation stands for and `liveLogic` its game
  // logic (for the hooked trigger skills; null: none); `self` is the
  // computer player's seat.
  BenefitSimulation(RoomActions& live, const GameLogic* liveLogic, Player& self,
                    BenefitAdvisor& advisor, double benefit = 0);
  ~BenefitSimulation() override { advisor_.simulationEnds(); }
  BenefitSimulation(const BenefitSimulation&) = delete;
  BenefitSimulation& operator=(const BenefitSimulation&) = delete;

  // Code that reaches the room's logic lands here.
  BenefitSimulation& logic() { return *this; }
  Player& player() const { return self_; }
  BenefitAdvisor& advisor() const { return advisor_; }
  double benefit() const final { return benefit_; }
  void setBenefit(double benefit) final { benefit_ = benefit; }
  SmartAI* decisions() final { return advisor_.decisions(); }

  // The benefit of a change to `who` seen from the computer player: as it
  // is for a friend, negated for an enemy.
  double sided(const Player& who, double value) const;

  // ---- read from the live room ----
  Player* getCardOwner(int cardId) const override;
  Player* getPlayerById(int64_t id) const override;
  // The card's ids, whatever the areas.
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const override;
  // `num` placeholder ids, each 1; the draw pile is not read.
  std::vector<int> getNCards(int num, std::string_view from = "top") override;
  void sortByAction(std::vector<Player*>& players, const Player* player = nullptr) const override;
  PlayerList getAlivePlayers(bool sortBySeat = true) const override;
  PlayerList getOtherPlayers(const Player& player, bool sortBySeat = true,
                             bool includeDead = false) const override;
  Player* getLord() const override;
  std::vector<const Card*> getEquipCards(const Player& player) const override;
  bool hasRoomSkill(std::string_view skillName) const override;
  // The card as it counts now; nothing is filtered again or told.
  const Card* filterCard(int id, const Player* player, bool judgeEvent = false) override;
  // The living players of the list, in order.
  std::vector<Player*> deadPlayerFilter(std::span<Player* const> players) const;

  // A record of a simulated event, in the live game's record pool (on the
  // heap without a live logic): a simulation makes and drops several for
  // every option it weighs.
  template <typename T, typename Spec>
  RecordRef<T> newRecord(Spec&& spec) const {
    if (pool_) return makeRecord<T>(*pool_, std::forward<Spec>(spec));
    return makeRecord<T>(std::forward<Spec>(spec));
  }

  // ---- timing points ----
  // Asks the strategies of the trigger skills hooked to the timing, seat by
  // seat from the current player: the first true answer ends the walk.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) final;
  // The same on a simulated event's record, whose value is made only when
  // a strategy may answer at all.
  template <typename R>
  TriggerResult triggerOn(const TriggerEventClass& event, Player* target,
                          const RecordRef<R>& record) {
    if (!watchesTimingPoints()) return {};
    return trigger(event, target, recordValue(record));
  }

  // Whether a strategy watches the timing points of card moves; unwatched,
  // a move scores only what leaves or reaches a player.
  bool movesWatched() const;

  // ---- scored actions: true when the simulated event ran to its end ----
  void setPlayerProperty(const Player& player, std::string_view key, const Value& value) override;
  void applyMoveInfo(const MoveCardsData& move, const MoveInfo& info);

  std::optional<bool> changeHp(Player& player, int num, std::string_view reason = {},
                               std::string_view skillName = {}, RecordRef<DamageData> damage = {},
                               RecordRef<HpLostData> hpLost = {}) override;
  std::optional<bool> damage(const RecordRef<DamageData>& data) override;
  std::optional<bool> loseHp(Player& player, int num = 1, std::string_view skillName = {},
                             Player* proposer = nullptr) override;
  std::optional<bool> recover(const RecordRef<RecoverData>& data) override;
  using UseActions::useSkill;
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect,
                                      SkillUseData& data) override;
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) override;
  std::vector<int> recastCard(std::span<const int> ids, Player& player,
                              std::string_view skillName = "recast",
                              const Value& moveMark = {}) override;
  void useCard(CardUseData& use) override;
  // The same on a shared record; false when the use stopped.
  bool useCard(const RecordRef<CardUseRecord>& use);
  void doCardEffect(const RecordRef<CardEffectRecord>& effect) override;
  // The effect step of a card: at qd.CardEffecting only, a simulated skill
  // effect that runs the card-skill strategy's onEffect.
  void handleCardEffect(const TriggerEventClass& event, const RecordRef<CardEffectRecord>& effect);
  void judge(const RecordRef<JudgeData>& data) override;
  // The kill rewards' draw, as drawCards.
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override;
  using RoomActions::drawCards;

 private:
  // Whether a strategy watches the timing point: a trigger skill hooked to
  // it has advice.
  bool advised(const TriggerEventClass& event) const;

  // Whether any timing point can be answered: a live logic whose hooked
  // skills the advisor may advise on.
  bool watchesTimingPoints() const { return liveLogic_ && advisor_.givesTriggerAdvice(); }
  // The mode of the computer player's room, read at the first question: a
  // simulation never changes the live room, so it stays the same.
  const GameMode* gameMode() const;

  RoomActions& live_;
  const GameLogic* liveLogic_;
  mutable std::optional<const GameMode*> mode_;
  RecordPool* pool_;
  Player& self_;
  BenefitAdvisor& advisor_;
  double benefit_;
};

// One simulated event. getBenefit runs exec under the process-wide nesting
// limit: at most 20 run inside one another, a deeper one counts as stopped.
class AIGameEvent {
 public:
  static constexpr int kMaxDepth = 20;

  explicit AIGameEvent(BenefitSimulation& logic) : logic_(logic) {}
  virtual ~AIGameEvent() = default;
  // Its registered name: "AIGameEvent.Damage" …
  virtual std::string_view name() const = 0;
  // The steps; true when the event stopped before its end.
  virtual bool exec() = 0;
  // Whether the event stopped (run, refused, or beyond the limit).
  bool getBenefit();

  BenefitSimulation& room() const { return logic_; }
  BenefitSimulation& logic() const { return logic_; }
  Player& player() const { return logic_.player(); }

 protected:
  BenefitSimulation& logic_;
};

// The current nesting of simulated events (0 when none runs).
int aiEventDepth();

}  // namespace qd
