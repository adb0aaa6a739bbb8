// Tests of the timing catalogue: every family's points in declaration order
// under their parents, one descriptor per registered name, the break tests
// of the damage and rescue points, and qd.GameFinished at game over.
#include "ovra/core/events/timing_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/engine_base.h"
#include "framework/core/string_helpers.h"
#include "framework/server/game_finished.h"
#include "framework/server/request.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/player.h"
#include "ovra/server/events/registry.h"
#include "tests/framework/server/server_room_fixture.h"
#include "tests/framework/server/trigger_fixture.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// Compares the catalogue with a hand-written table, row by row and name by name. A point that is
// added, moved or renamed needs the same change in its row here.
TEST(TimingCatalogue, EveryFamilysPointsInDeclarationOrderUnderTheirParents) {
  struct Row {
    std::string_view family;  // empty: the points derive from TriggerEvent
    std::string_view data;
    std::string_view points;
  };
  // Names in a row are parted by single spaces, and a string continued on the next line keeps its
  // trailing space, so the joined text still splits cleanly.
  const Row kRows[] = {
      {"DrawInitialEvent", "DrawInitialData", "qd.DrawInitialCards qd.AfterDrawInitialCards"},
      {"RoundEvent", "RoundData", "qd.RoundStart qd.RoundEnd qd.GameStart qd.EventTurnChanging"},
      {"TurnEvent", "TurnData", "qd.PreTurnStart qd.BeforeTurnStart qd.TurnStart qd.TurnEnd"},
      {"PhaseEvent", "PhaseData",
       "qd.EventPhaseStart qd.EventPhaseProceeding qd.EventPhaseEnd qd.EventPhaseChanging "
       "qd.EventPhaseSkipping qd.EventPhaseSkipped qd.BeforePlayCard"},
      {"DrawNCardsEvent", "PhaseData", "qd.DrawNCards qd.AfterDrawNCards"},
      {"", "StartPlayCardData", "qd.StartPlayCard"},
      {"JudgeEvent", "JudgeData", "qd.StartJudge qd.AskForRetrial qd.FinishRetrial qd.FinishJudge"},
      {"SkillEffectEvent", "SkillEffectData", "qd.SkillEffect qd.AfterSkillEffect"},
      {"", "SkillModifyData", "qd.EventLoseSkill qd.EventAcquireSkill"},
      {"HpChangedEvent", "HpChangedData", "qd.BeforeHpChanged qd.HpChanged"},
      {"DamageEvent", "DamageData",
       "qd.PreDamage qd.DamageCaused qd.DetermineDamageCaused qd.DamageInflicted "
       "qd.DetermineDamageInflicted qd.Damage qd.Damaged qd.DamageFinished"},
      {"HpLostEvent", "HpLostData", "qd.PreHpLost qd.HpLost"},
      {"RecoverEvent", "RecoverData", "qd.PreHpRecover qd.HpRecover"},
      {"MaxHpChangedEvent", "MaxHpChangedData", "qd.BeforeMaxHpChanged qd.MaxHpChanged"},
      {"ShieldChangedEvent", "ShieldChangedData", "qd.BeforeShieldChanged qd.ShieldChanged"},
      {"DyingEvent", "DyingData",
       "qd.EnterDying qd.AfterDying qd.AskForPeaches qd.AskForPeachesDone"},
      {"DeathEvent", "DeathData",
       "qd.Death qd.BeforeGameOverJudge qd.GameOverJudge qd.Deathed qd.BuryVictim"},
      {"ReviveEvent", "ReviveData", "qd.AfterPlayerRevived"},
      {"PindianEvent", "PindianData",
       "qd.StartPindian qd.PindianCardsDisplaying qd.PindianCardsDisplayed qd.PindianFinished"},
      {"SinglePindianEvent", "SinglePindianData", "qd.PindianResultConfirmed"},
      {"MoveCardsEvent", "MoveCardsData list", "qd.BeforeCardsMove qd.AfterCardsMove"},
      {"DrawEvent", "DrawData", "qd.BeforeDrawCard"},
      {"RespondCardEvent", "RespondCardData",
       "qd.PreCardRespond qd.CardResponding qd.CardRespondFinished"},
      {"UseCardEvent", "UseCardData",
       "qd.PreCardUse qd.AfterCardUseDeclared qd.AfterCardTargetDeclared qd.CardUsing "
       "qd.BeforeCardUseEffect qd.CardUseFinished"},
      {"AimEvent", "AimData",
       "qd.TargetSpecifying qd.TargetConfirming qd.TargetSpecified qd.TargetConfirmed"},
      {"CardEffectEvent", "CardEffectData",
       "qd.PreCardEffect qd.BeforeCardEffect qd.CardEffecting qd.CardEffectFinished "
       "qd.CardEffectCancelledOut"},
      {"PrepareGeneralEvent", "PrepareGeneralData", "qd.PreparingGeneral"},
      {"PropertyChangeEvent", "PropertyChangeData",
       "qd.BeforePropertyChange qd.PropertyChange qd.AfterPropertyChange"},
      {"SimpleChangeEvent", "SimpleChangeData",
       "qd.BeforeTurnOver qd.TurnedOver qd.BeforeChainStateChange qd.ChainStateChanged"},
      {"NilEvent", "none or an empty record; the request points carry the Request",
       "qd.AfterDrawPileShuffle qd.BeforeRequestAsk qd.AfterRequestAsk qd.GamePrepared"},
      {"", "BeforeTriggerSkillUseData", "qd.BeforeTriggerSkillUse"},
      {"", "CardShownData", "qd.CardShown"},
      {"AreaAbortResumeEvent", "AreaAbortResumeData", "qd.AreaAborted qd.AreaResumed"},
      {"ShowGeneralEvent", "ShowGeneralData", "qd.GeneralShown qd.GeneralRevealed"},
      {"StringEvent", "text", "qd.GeneralHidden"},
      {"GameFinishEvent", "GameFinishData", "qd.GameFinished"},
      {"AskForCardEvent", "AskForCardData",
       "qd.AskForCardUse qd.AskForCardResponse qd.HandleAskForPlayCard qd.AfterAskForCardUse "
       "qd.AfterAskForCardResponse qd.AfterAskForNullification"},
  };
  const TimingCatalogue& catalogue = TimingCatalogue::instance();
  // Fatal on a mismatch, because the loop uses the row number as an index into the families.
  ASSERT_EQ(catalogue.families().size(), std::size(kRows));
  size_t count = 0;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& row = kRows[i];
    const TimingFamily& family = catalogue.families()[i];
    SCOPED_TRACE(row.points);
    EXPECT_EQ(family.data.name, row.data);
    if (row.family.empty()) {
      EXPECT_EQ(family.family, nullptr);
    } else {
      ASSERT_NE(family.family, nullptr);
      EXPECT_EQ(family.family->name(), row.family);
      // A family class sits directly below TriggerEvent, so its points are two levels down.
      EXPECT_EQ(family.family->parent(), &TriggerEvent::klass());
    }
    Texts names;
    for (const TriggerEventClass* point : family.points) {
      names.push_back(point->name());
      // The request points keep the base they were declared on.
      const bool onBase =
          row.family.empty() || point == &BeforeRequestAsk() || point == &AfterRequestAsk();
      EXPECT_EQ(point->parent(), onBase ? &TriggerEvent::klass() : family.family) << point->name();
      // Compares addresses: the name has to lead to the very descriptor that the family lists.
      EXPECT_EQ(catalogue.find(point->name()), point);
      // Fatal, since the next line reads through the pointer.
      ASSERT_NE(catalogue.dataOf(*point), nullptr);
      EXPECT_EQ(catalogue.dataOf(*point)->name, row.data);
    }
    Texts expected;
    for (std::string_view name : str::split(row.points, " ")) expected.emplace_back(name);
    EXPECT_EQ(names, expected);
    count += names.size();
  }
  // The loop already matches names against rows; the fixed total also catches a point removed from
  // the catalogue and the table together.
  EXPECT_EQ(count, 108u);
  // Records of this layer know their type; those of later executors not yet.
  EXPECT_EQ(catalogue.dataOf(GeneralRevealed())->recordType, ShowGeneralData::type());
  EXPECT_EQ(catalogue.dataOf(GameFinished())->recordType, GameFinishData::type());
  // The record type need not match the shape's name: points listed under "AimData" carry an
  // AimRecord, and those under "UseCardData" a CardUseRecord.
  EXPECT_EQ(catalogue.dataOf(TargetConfirmed())->recordType, AimRecord::type());
  EXPECT_EQ(catalogue.dataOf(CardUsing())->recordType, CardUseRecord::type());
  EXPECT_EQ(catalogue.find("qd.NoSuchPoint"), nullptr);
}

// Names are unique across built-in and added points. A refused add throws and leaves the catalogue
// as it was.
TEST(TimingCatalogue, ARuntimeDescriptorTakesAFreeNameOnlyOnce) {
  // The one shared instance: what is added here stays after the test, so the descriptors are
  // static and the name must be one that no other test registers.
  TimingCatalogue& catalogue = TimingCatalogue::instance();
  static const TriggerEventClass custom("qd.TimingCatalogueTestCustom", TriggerEvent::klass());
  // A second object with the same name, to show that the name decides and not the address.
  static const TriggerEventClass twin("qd.TimingCatalogueTestCustom", TriggerEvent::klass());
  // Takes the name of a built-in point, which is refused in the same way as an added one.
  static const TriggerEventClass damaged("qd.Damaged", TriggerEvent::klass());
  catalogue.add(custom, DataShape{.name = "text"});
  EXPECT_EQ(catalogue.find("qd.TimingCatalogueTestCustom"), &custom);
  EXPECT_EQ(catalogue.added().back(), &custom);
  EXPECT_EQ(catalogue.dataOf(custom)->name, "text");
  // Taken after the one successful add, to show below that the refusals did not lengthen the list.
  const size_t added = catalogue.added().size();
  for (const TriggerEventClass* taken : {&custom, &twin, &damaged}) {
    SCOPED_TRACE(taken->name());
    try {
      catalogue.add(*taken);
      // Reached only if add() did not throw. It marks the failure without leaving the loop, so the
      // other descriptors are still tried.
      ADD_FAILURE() << "registered twice";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "the timing point " + taken->name() + " is registered already");
    }
  }
  // The first holder keeps the name; an unregistered twin has no entry.
  EXPECT_EQ(catalogue.find("qd.Damaged"), &Damaged());
  // The shape is looked up by descriptor, not by name: "qd.Damaged" is registered, but this object
  // is not.
  EXPECT_EQ(catalogue.dataOf(damaged), nullptr);
  EXPECT_EQ(catalogue.added().size(), added);

  // After start-up the catalogue is as fixed as the engine.
  static const TriggerEventClass late("qd.TimingCatalogueTestLate", TriggerEvent::klass());
  {
    EngineBase engine;
    engine.seal();
    // The name is still free, so the refusal can come only from the sealed engine.
    EXPECT_THROW(catalogue.add(late), Error);
  }
  EXPECT_EQ(catalogue.find("qd.TimingCatalogueTestLate"), nullptr);
}

// The first hook changes the record and the second shows whether the firing went on. Two points
// stop at damage 0 or a prevented flag; Damaged goes on at 1 unprevented, and DamageFinished goes
// on even with both set.
TEST(TimingCatalogue, DamagePointsEndOnceTheDamageIsGoneButTheLastOneDoesNot) {
  struct Case {
    const TriggerEventClass* point;
    int lowerTo;
    bool prevent;
    Texts trace;
  };
  const Case kCases[] = {
      {&DamageCaused(), 0, false, {"lower@1"}},
      {&DamageInflicted(), 1, true, {"lower@1"}},
      {&Damaged(), 1, false, {"lower@1", "watch@2"}},
      {&DamageFinished(), 0, true, {"lower@1", "watch@2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.point->name());
    TriggerGame g;
    // Starts at 2, so that 1 is a lowered hit that still counts and 0 one that is gone.
    auto record = makeRecord<DamageData>(DamageDataSpec{.damage = 2});
    g.hook("lower",
           {.event = c.point, .owner = 1, .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
              // The data refers to the shared record, so the point's break test sees the change as
              // soon as the effect returns.
              auto& damage = triggerData<DamageData>(e.data());
              damage.damage = c.lowerTo;
              damage.prevented = c.prevent;
              // Answers false, so that a stop can come only from the point's own test and not from
              // the effect.
              return false;
            }});
    // Has no effect of its own; being asked is enough to leave "watch@2" in the trace.
    g.hook("watch", {.event = c.point, .owner = 2});
    g.play([&](TestLogic& logic) { logic.trigger(*c.point, g.seat(1), recordValue(record)); });
    EXPECT_EQ(g.trace, c.trace);
  }
}

// Sets the dying player's hp to 0 and to 1. At 0 the second seat is still asked; at 1 the rescue
// is done and the trace ends with "peach@1".
TEST(TimingCatalogue, TheRescuePointEndsOnceTheDyingPlayerIsAboveZero) {
  for (int hp : {0, 1}) {
    SCOPED_TRACE(hp);
    TriggerGame g;
    // A player apart from the seats; the record points to it, and the point's break test reads its
    // hp from there.
    Player dying;
    auto record = makeRecord<DyingData>(DyingDataSpec{.who = &dying});
    g.hook("peach", {.event = &AskForPeaches(),
                     .owner = 1,
                     .effect = [&](TriggerEvent&, PlayerBase*, PlayerBase&) {
                       dying.setHp(hp);
                       // As above, false leaves the decision to the point: a true answer would end
                       // the firing for hp 0 as well.
                       return false;
                     }});
    g.hook("second", {.event = &AskForPeaches(), .owner = 2});
    g.play(
        [&](TestLogic& logic) { logic.trigger(AskForPeaches(), g.seat(1), recordValue(record)); });
    EXPECT_EQ(g.trace, (hp > 0 ? Texts{"peach@1"} : Texts{"peach@1", "second@2"}));
  }
}

// Ends a game with two winners and checks that a skill hooked to qd.GameFinished receives them as
// players in its data.
TEST(TimingCatalogue, GameFinishedReachesAHookedSkillAtGameOver) {
  ServerFixture f;
  FakeRoom& native = f.makeRoom(1, 3);
  std::vector<std::string> trace;
  Texts winners;
  ScriptSkill skill("watcher", &trace,
                    {.event = &GameFinished(),
                     .owner = kAnySeat,
                     .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase& seat) {
                       // The skill answers for any seat, so the winners are noted at seat 1 alone;
                       // otherwise they would be listed once for each seat asked.
                       if (seat.id() != 1) return false;
                       for (PlayerBase* p : triggerData<GameFinishData>(e.data()).players)
                         winners.push_back(std::to_string(p->id()));
                       return false;
                     }});
  // Set before the room is made and resumed, since this is the script that the room runs.
  f.flow = [&](ServerTestRoom& room) {
    const auto players = room.players();
    // The seats need a ring and a current player before a timing point can walk them.
    for (size_t i = 0; i < players.size(); ++i)
      players[i]->setNext(players[(i + 1) % players.size()]);
    room.setCurrent(players[0]);
    room.logic->addTriggerSkill(&skill);
    // The winners are ids joined by "+", and their order is kept: "3+1" arrives as 3, then 1,
    // which differs from seat order.
    room.gameOver("3+1");
  };
  auto room = f.makeDirect(native);
  EXPECT_TRUE(room->resume());
  EXPECT_EQ(winners, (Texts{"3", "1"}));
  // Checks just the first entry: the current player is asked first.
  EXPECT_EQ(trace.front(), "watcher@1");
}

}  // namespace
}  // namespace qd::testing
