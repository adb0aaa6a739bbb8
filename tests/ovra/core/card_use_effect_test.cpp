// Tests of the effect of a card use: the four aim stages (cancelling,
// doubled targets, redirection, late targets), the effect passes with their
// extra effects and dying targets, and the placement of equipment and
// delayed tricks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/move_reason.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/usecard.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_actions_double.h"

namespace qd::testing {
namespace {

// A card skill that counts the start and the end of each effect pass.
class PassCountingSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  // The flag is false at the start of a pass and true at its end, so one whole pass leaves the
  // pair false, true.
  void onAction(RoomActions&, CardUseData&, bool finished) const override {
    actions.push_back(finished);
  }
  // Mutable because onAction is const and still has to record its calls.
  mutable std::vector<bool> actions;
};

// Records the timing points, the effects and the moves of a use, and runs
// the hooks a test installs at the timing points.
class EffectActions : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // The target is 0 when the point fires without a player.
  struct Point {
    std::string name;
    int64_t target;
    bool operator==(const Point&) const = default;
  };
  // A copy of the values an effect had when it was about to run; `to` is 0 for an effect that has
  // no target player.
  struct Effect {
    int64_t to;
    bool disresponsive;
    int additionalDamage;
    std::vector<int64_t> subTargets;
  };
  // The point is recorded before the hook runs, so it counts even when the hook cancels the target
  // it was fired for. The empty result leaves it to the hook to influence the use through the
  // record in `data`.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data,
                        TriggerOptions) override {
    points.push_back({event.name(), target ? target->id() : 0});
    if (hook) hook(event.name(), data);
    return {};
  }
  // The values are copied before onEffect runs, so a hook that kills the target or adds responses
  // does not alter what the test later compares.
  void doCardEffect(const RecordRef<CardEffectRecord>& effect) override {
    std::vector<int64_t> subTargets;
    for (const Player* p : effect->subTargets) subTargets.push_back(p->id());
    effects.push_back({effect->to ? effect->to->id() : 0, effect->disresponsive,
                       effect->additionalDamage, std::move(subTargets)});
    if (onEffect) onEffect(*effect);
  }
  // The sort has to be stable: two records of one player have equal seats, and their relative
  // order tells the first from the second.
  void sortByAction(std::vector<Player*>& players, const Player*) const override {
    std::stable_sort(players.begin(), players.end(),
                     [](const Player* a, const Player* b) { return a->seat() < b->seat(); });
  }
  // The areas are ignored. A virtual card stands for its sub-cards, so a converted card over card
  // 1 yields 1, while a real card yields its own id.
  std::vector<int> getSubcardsByRule(const Card& card, std::span<const CardArea>) const override {
    return card.isVirtual() ? card.subcards : std::vector<int>{card.id};
  }
  // The batch is kept whole, so a test can tell one move of two parts from two moves. No card
  // really changes its area; success is merely reported.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> batch) override {
    moves.push_back(std::move(batch));
    return true;
  }
  // The names of the points fired, with this target only when given.
  std::vector<std::string> names(int64_t target = -1) const {
    // With target 0 this selects the points fired without a player; a negative target selects all
    // of them.
    std::vector<std::string> out;
    for (const Point& p : points)
      if (target < 0 || p.target == target) out.push_back(p.name);
    return out;
  }
  size_t count(std::string_view name) const {
    return std::count_if(points.begin(), points.end(),
                         [&](const Point& p) { return p.name == name; });
  }

  std::function<void(const std::string&, const Value&)> hook;
  // Runs after the effect has been recorded and may change the live record, for example to kill
  // its target.
  std::function<void(CardEffectRecord&)> onEffect;
  std::vector<Point> points;
  std::vector<Effect> effects;
  std::vector<std::vector<CardsMoveInfo>> moves;
};

class CardUseEffectTest : public ChecksTest {
 protected:
  // Every engine card shares the one counting skill, so a use of whichever card reports its passes
  // there. The body runs after the members are built, so the address is already valid.
  CardUseEffectTest() {
    for (Card* c : engine.cards) c->skill = &passSkill;
  }
  // The handle owns nothing: it aliases an empty shared_ptr and merely points at the fixture's
  // card. Dropping it deletes nothing, and it must not outlive the fixture.
  std::shared_ptr<Card> real(int id) {
    return std::shared_ptr<Card>(std::shared_ptr<Card>(), &card(id));
  }
  // A use of the card by player 1 on the given players.
  RecordRef<CardUseRecord> use(int cardId, std::initializer_list<int64_t> tos) {
    // The targets are pushed directly and not through addTarget, so subTos starts out empty.
    CardUseData data;
    data.from = &player(1);
    data.card = real(cardId);
    for (int64_t id : tos) data.tos.push_back(&player(id));
    return makeRecord<CardUseRecord>(std::move(data));
  }
  std::vector<int64_t> effectTargets() const {
    std::vector<int64_t> out;
    for (const auto& e : actions.effects) out.push_back(e.to);
    return out;
  }

  PassCountingSkill passSkill{"pass_counting_skill"};
  EffectActions actions{room.get()};
};

using AimStages = CardUseEffectTest;
using Names = std::vector<std::string>;

// There are two targets but one TargetConfirming: the hook cancels both at the first, so the stage
// ends before it reaches player 3. The use then stops without BeforeCardUseEffect and without a
// pass.
TEST_F(AimStages, AllCancelledAtConfirmingEndsTheUseQuietly) {
  actions.hook = [&](const std::string& name, const Value& data) {
    if (name == "qd.TargetConfirming") triggerData<AimRecord>(data).cancelAllTarget();
  };
  auto u = use(1, {2, 3});
  actions.doCardUseEffect(u);
  EXPECT_EQ(actions.count("qd.TargetConfirming"), 1u);
  EXPECT_EQ(actions.count("qd.TargetSpecified"), 0u);
  EXPECT_EQ(actions.count("qd.BeforeCardUseEffect"), 0u);
  EXPECT_TRUE(actions.effects.empty());
  EXPECT_TRUE(actions.moves.empty());
  EXPECT_TRUE(passSkill.actions.empty());
}

TEST_F(AimStages, PlayerTargetedTwiceHasTwoRecordsAndTwoEffects) {
  // The second record of player 2 is made disresponsive at the first stage
  // and keeps that through the later ones.
  int seen = 0;
  actions.hook = [&](const std::string& name, const Value& data) {
    if (name != "qd.TargetSpecifying") return;
    AimRecord& aim = triggerData<AimRecord>(data);
    // `seen` grows only for records of player 2, so the value 2 marks that player's second record
    // wherever player 3 stands.
    if (aim.to->id() == 2 && ++seen == 2) aim.disresponsive = true;
  };
  auto u = use(1, {2, 3, 2});
  actions.doCardUseEffect(u);
  for (const char* stage :
       {"qd.TargetSpecifying", "qd.TargetConfirming", "qd.TargetSpecified", "qd.TargetConfirmed"})
    EXPECT_EQ(actions.count(stage), 3u) << stage;
  // The two specifying stages are missing here because they fire with the user, player 1, as their
  // target.
  EXPECT_EQ(actions.names(2), (Names{"qd.TargetConfirming", "qd.TargetConfirming",
                                     "qd.TargetConfirmed", "qd.TargetConfirmed"}));
  // Slots in action order: 2, 2, 3.
  ASSERT_EQ(effectTargets(), (std::vector<int64_t>{2, 2, 3}));
  // The flag stays with the second record through the sort, so the two effects on player 2 differ.
  EXPECT_FALSE(actions.effects[0].disresponsive);
  EXPECT_TRUE(actions.effects[1].disresponsive);
}

// The targets go into action order with their sub-target slots, whether
// they came in order or not; trailing empty slots and slots beyond the
// targets are dropped.
TEST_F(AimStages, EachTargetKeepsItsSubTargetsInActionOrder) {
  using Ids = std::vector<int64_t>;
  // `subTos` holds the slots before the use, `subTargets` what each effect received and
  // `subTosAfter` the slots left in the use.
  struct Case {
    const char* what;
    Ids tos;
    std::vector<Ids> subTos;
    Ids effects;
    std::vector<Ids> subTargets;
    std::vector<Ids> subTosAfter;
  };
  // In the first case player 2 has slot {1} and player 3 an empty one; sorted, that gives {1}, {}
  // and the trailing empty slot goes. In the second the empty slot comes first and stays, since
  // dropping it would hand player 3's sub-target to player 2.
  const Case kCases[] = {
      {"out of order", {3, 2}, {{}, {1}}, {2, 3}, {{1}, {}}, {{1}}},
      {"out of order, the last slot empty", {3, 2}, {{1}, {}}, {2, 3}, {{}, {1}}, {{}, {1}}},
      {"in order", {2, 3}, {{1}, {}}, {2, 3}, {{1}, {}}, {{1}}},
      {"in order, the last slot full", {2, 3}, {{}, {1}}, {2, 3}, {{}, {1}}, {{}, {1}}},
      {"in order, a slot beyond the targets", {2, 3}, {{1}, {}, {1}}, {2, 3}, {{1}, {}}, {{1}}},
      {"out of order, a slot beyond the targets", {3, 2}, {{1}, {}, {1}}, {2, 3}, {{}, {1}},
       {{}, {1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    actions.effects.clear();
    auto u = use(1, {});
    for (int64_t id : c.tos) u->tos.push_back(&player(id));
    // An empty list still adds a slot, so the number of slots can differ from the number of
    // targets.
    for (const Ids& slot : c.subTos) {
      u->subTos.emplace_back();
      for (int64_t id : slot) u->subTos.back().push_back(&player(id));
    }
    actions.doCardUseEffect(u);
    EXPECT_EQ(effectTargets(), c.effects);
    std::vector<Ids> subTargets;
    for (const auto& e : actions.effects) subTargets.push_back(e.subTargets);
    EXPECT_EQ(subTargets, c.subTargets);
    std::vector<Ids> after;
    for (const auto& slot : u->subTos) {
      after.emplace_back();
      for (const Player* p : slot) after.back().push_back(p->id());
    }
    EXPECT_EQ(after, c.subTosAfter);
  }
}

TEST_F(AimStages, RedirectedTargetSeesTheLaterStagesOnly) {
  actions.hook = [&](const std::string& name, const Value& data) {
    if (name != "qd.TargetConfirming") return;
    AimRecord& aim = triggerData<AimRecord>(data);
    // The added player 3 reaches this same stage, so without this check it would be cancelled and
    // added again in turn.
    if (aim.to->id() != 2) return;
    aim.cancelCurrentTarget(actions);
    aim.addTarget(actions, player(3));
  };
  auto u = use(1, {2});
  actions.doCardUseEffect(u);
  EXPECT_EQ(actions.names(3), (Names{"qd.TargetConfirming", "qd.TargetConfirmed"}));
  // qd.TargetSpecified fires with the user as its target, for player 3.
  EXPECT_EQ(actions.count("qd.TargetSpecified"), 1u);
  // Player 3 joins after the first stage has passed, so that stage has fired once, for player 2.
  EXPECT_EQ(actions.count("qd.TargetSpecifying"), 1u);
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{3}));
}

// The player is added when the four stages are over and so has no aim record: it stays in the
// target list but gets no effect.
TEST_F(AimStages, TargetAddedAfterAimingTakesNoEffect) {
  auto u = use(1, {2});
  actions.hook = [&](const std::string& name, const Value&) {
    if (name == "qd.BeforeCardUseEffect") u->addTarget(player(3));
  };
  actions.doCardUseEffect(u);
  EXPECT_EQ(u->tos.size(), 2u);
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{2}));
}

TEST_F(AimStages, AimRecordsHandOnTheirValues) {
  auto u = use(1, {2});
  u->additionalDamage = 1;
  actions.hook = [&](const std::string& name, const Value& data) {
    // The value is assigned, not added, so the 3 expected below is the use's 1 plus the record's
    // 2.
    if (name == "qd.TargetConfirmed") triggerData<AimRecord>(data).additionalDamage = 2;
  };
  actions.doCardUseEffect(u);
  ASSERT_EQ(actions.effects.size(), 1u);
  EXPECT_EQ(actions.effects[0].additionalDamage, 3);
}

TEST_F(AimStages, AdditionalEffectGivesASecondPassWithItsHooks) {
  auto u = use(1, {2, 3});
  // The count is of extra passes: 1 means two passes in all, and it has been counted down to 0 at
  // the end.
  u->additionalEffect = 1;
  actions.doCardUseEffect(u);
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{2, 3, 2, 3}));
  EXPECT_EQ(passSkill.actions, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(u->additionalEffect, 0);
}

TEST_F(AimStages, PerPlayerExtraEffectsRunInARowAndAreUsedUp) {
  auto u = use(1, {2, 3});
  u->additionalEffect = 1;
  // In the first pass player 2 takes 1 + 2 = 3 effects before player 3 takes one. The second pass
  // gives one each, since the extra ones are spent.
  u->additionalEffectToPlayer[&player(2)] = 2;
  actions.doCardUseEffect(u);
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{2, 2, 2, 3, 2, 3}));
}

// Without the death the order would be 2, 2, 3, 2, 3. Player 2 loses both its extra effect and its
// part in the second pass, while player 3 keeps both of its effects.
TEST_F(AimStages, TargetDyingInItsFirstEffectTakesNoMore) {
  auto u = use(1, {2, 3});
  u->additionalEffect = 1;
  u->additionalEffectToPlayer[&player(2)] = 1;
  actions.onEffect = [&](CardEffectRecord& e) {
    if (e.to->id() == 2) e.to->setDead(true);
  };
  actions.doCardUseEffect(u);
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{2, 3, 3}));
}

TEST_F(AimStages, UseAimedAtACardRunsOneEffectWithoutAiming) {
  auto u = use(4, {});
  u->toCard = real(5);
  // The effect has no target player, so `e.to` must not be read here. The response added to the
  // effect has to reach the use afterwards.
  actions.onEffect = [&](CardEffectRecord& e) { e.cardsResponded.push_back(real(2)); };
  actions.doCardUseEffect(u);
  EXPECT_EQ(actions.names(), (Names{"qd.BeforeCardUseEffect"}));
  EXPECT_EQ(effectTargets(), (std::vector<int64_t>{0}));
  EXPECT_TRUE(passSkill.actions.empty());
  ASSERT_EQ(u->cardsResponded.size(), 1u);
  EXPECT_EQ(u->cardsResponded[0]->id, 2);
}

// The single weapon slot holds card 6, so one batch first discards 6 and then equips 7. Equipment
// is placed by that move and runs no card effect.
TEST_F(AimStages, FullSlotIsReplacedInTheSameMove) {
  player(2).setEquipSlots({"WeaponSlot"});
  place(CardArea::PlayerEquip, {6}, &player(2));
  auto u = use(7, {2});
  actions.doCardUseEffect(u);
  ASSERT_EQ(actions.moves.size(), 1u);
  const auto& batch = actions.moves[0];
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].ids, std::vector<int>{6});
  EXPECT_EQ(batch[0].toArea, CardArea::DiscardPile);
  EXPECT_EQ(batch[0].moveReason, ReasonPutIntoDiscardPile);
  EXPECT_EQ(batch[1].ids, std::vector<int>{7});
  EXPECT_EQ(batch[1].toArea, CardArea::PlayerEquip);
  EXPECT_EQ(batch[1].to, &player(2));
  EXPECT_EQ(batch[1].moveReason, ReasonUse);
  EXPECT_TRUE(actions.effects.empty());
}

TEST_F(AimStages, EmptySlotReplacesNothing) {
  // Card 6 fills one of two weapon slots, so the batch holds nothing but the placement of card 7.
  player(2).setEquipSlots({"WeaponSlot", "WeaponSlot"});
  place(CardArea::PlayerEquip, {6}, &player(2));
  auto u = use(7, {2});
  actions.doCardUseEffect(u);
  ASSERT_EQ(actions.moves.size(), 1u);
  ASSERT_EQ(actions.moves[0].size(), 1u);
  EXPECT_EQ(actions.moves[0][0].ids, std::vector<int>{7});
}

TEST_F(AimStages, ChosenSlotPicksAmongTheFullOnes) {
  player(2).setEquipSlots({"WeaponSlot", "WeaponSlot"});
  place(CardArea::PlayerEquip, {6, 7}, &player(2));
  // A virtual crossbow over card 1 replaces the second weapon.
  auto u = use(1, {2});
  // The card is swapped in after `use` because that helper takes engine ids only.
  u->card = engine.cloneCard("crossbow", std::nullopt, std::nullopt);
  u->card->addSubcard(1);
  // Both slots are full, with 6 first and 7 second; the 2 in the choice selects card 7.
  u->toPutSlot = "#EquipmentChoice:2::blade";
  actions.doCardUseEffect(u);
  ASSERT_EQ(actions.moves.size(), 1u);
  ASSERT_EQ(actions.moves[0].size(), 2u);
  EXPECT_EQ(actions.moves[0][0].ids, std::vector<int>{7});
  EXPECT_EQ(actions.moves[0][1].ids, std::vector<int>{1});
  // The card that moves is the real sub-card 1, and the virtual crossbow travels with it as the
  // equipment it counts as.
  EXPECT_EQ(actions.moves[0][1].virtualEquip, u->card);
}

TEST_F(AimStages, NotPlacedWhenNullifiedOrDuplicateTrick) {
  struct Case {
    const char* name;
    int cardId;
    std::function<void()> setup;
  };
  const std::vector<Case> cases = {
      {"nullified equipment", 7,
       [this] {
         actions.hook = [](const std::string& name, const Value& data) {
           if (name == "qd.TargetConfirmed") triggerData<AimRecord>(data).nullified = true;
         };
       }},
      {"duplicate delayed trick", 5, [this] { place(CardArea::PlayerJudge, {5}, &player(2)); }},
      {"sealed judge area", 5, [this] { player(2).setSealedSlots({"JudgeSlot"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actions.moves.clear();
    // The hook and the sealed slots are reset before setup runs; resetting them later would undo
    // what the case has just installed.
    actions.hook = nullptr;
    player(2).setSealedSlots({});
    c.setup();
    auto u = use(c.cardId, {2});
    actions.doCardUseEffect(u);
    EXPECT_TRUE(actions.moves.empty());
    EXPECT_TRUE(actions.effects.empty());
  }
}

// With nothing in the way the trick is placed in front of its target.
TEST_F(AimStages, DelayedTrickGoesToTheJudgeArea) {
  auto u = use(5, {2});
  actions.doCardUseEffect(u);
  ASSERT_EQ(actions.moves.size(), 1u);
  EXPECT_EQ(actions.moves[0][0].toArea, CardArea::PlayerJudge);
  EXPECT_EQ(actions.moves[0][0].to, &player(2));
}

}  // namespace
}  // namespace qd::testing
