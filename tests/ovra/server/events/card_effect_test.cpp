// Tests of the card-use and card-effect executors in a played room: a use
// stopped before its announcement, the timing points, footnote and log of a
// use, the card skill's veto before an effect, an offset effect stopped at
// the next check with the "judgebad" emotion, and a dead target.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/events/hp_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// A card skill whose veto and offset step the test scripts; its effect
// only notes that it ran.
class ScriptedCardSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  // A veto of true ends the effect before its first timing point: the tests below then see no
  // points at all, not even qd.CardEffectFinished. The use tests rely on this to leave out the
  // effect while the use's own points still run.
  bool aboutToEffect(RoomActions&, CardEffectData&) const override { return veto; }
  // Takes the place of the base class's offset step, so an offsetFunc in the effect data has no
  // say with this skill. Tests of that function need a skill that leaves preEffect alone, such as
  // CountingSkill below.
  void preEffect(RoomActions&, CardEffectData& effect) const override {
    effect.isCancellOut = offset;
  }
  void onEffect(RoomActions&, CardEffectData&) const override { ++effects; }
  // Answers nullopt unless a test sets fixed, so by default a use gains no targets from its skill.
  std::optional<std::vector<int64_t>> fixTargets(const Player&, std::span<const int>, const Card&,
                                                 const Value&) const override {
    return fixed;
  }
  // Has to agree with fixTargets: a player passes if its id is in fixed. With fixed unset the
  // answer is false for everyone, and the short circuit keeps the empty optional from being read.
  bool modTargetFilter(const Player&, const Player& to, std::span<const int64_t>, const Card&,
                       const Value&) const override {
    return fixed && std::find(fixed->begin(), fixed->end(), to.id()) != fixed->end();
  }
  // Player ids, not seat numbers. In these rooms the two happen to match, so {2} means the player
  // in seat 2.
  std::optional<std::vector<int64_t>> fixed;
  bool veto = false;
  bool offset = false;
  // Mutable because onEffect is const, yet the count has to survive for the test to read once the
  // scene is over.
  mutable int effects = 0;
};

// The payloads of one command that reached a connection, in order. A card
// (tag 33002) or virtual card (33003) reads as {"tag": tag, "content": …}.
std::vector<Value> payloads(const FakeServerPlayer& connection, std::string_view command) {
  // The options below hold a plain pointer to this table, so it has to live as long as the
  // decoding loop.
  CborTagTable tags;
  for (uint64_t tag : {kCardCborTag, kVirtualCardCborTag}) {
    // Keeps the tag beside the content, so that a test can tell a real card from a virtual one and
    // can compare whole cards by value.
    tags.set(tag, [](uint64_t t, const Value& content) {
      return Value::map({{"tag", static_cast<int64_t>(t)}, {"content", content}});
    });
  }
  CborDecodeOptions options;
  options.tags = &tags;
  std::vector<Value> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    std::optional<Value> v = decodeCbor(packet.data, options);
    // A packet that cannot be decoded still takes its place as an empty Value. The size checks of
    // the tests therefore count every packet with the command, and a broken one shows up as a
    // mismatch instead of vanishing.
    out.push_back(v ? *v : Value());
  }
  return out;
}

// Seats the room's players in a ring from seat 1, whose turn it is.
std::vector<Player*> seatRing(Room& room) {
  const auto listed = room.cardPlayers();
  std::vector<Player*> players(listed.begin(), listed.end());
  for (size_t i = 0; i < players.size(); ++i) {
    players[i]->setSeat(static_cast<int>(i) + 1);
    // The modulo closes the ring: with two players, index 0 points to index 1, and index 1 points
    // to (1 + 1) % 2 = 0. Seats count from 1 while the indices count from 0.
    players[i]->setNext(players[(i + 1) % players.size()]);
  }
  room.setCurrent(players[0]);
  return players;
}

// Scenes in a room of seats in a ring from seat 1, every packet audited
// for card ids its view may not see.
class CardUseEvents : public RoomTest {
 protected:
  // The factory captures the fixture and fills its audit when the room is made, so a QdTest built
  // from these options belongs with play(), which reads and drops that audit. One fixture holds
  // one audit at a time, so each scene needs its own QdTest.
  QdTest::Options options(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              // The audit is built on the room itself, not on the smart pointer. Returning the
              // pointer moves the ownership but not the object, so the audit still refers to the
              // right room afterwards.
              audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  // Runs a scene in a room that is already seated, then checks the audit. Scenes can rely on the
  // ring and the list of living players being set up. Packets are read by the caller afterwards,
  // from the same QdTest.
  void play(QdTest& t, const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      seatRing(room);
      room.recomputeAlivePlayers();
      scene(room);
    });
    // Fails when the QdTest was not made from options(), since nothing would have filled the
    // audit. A fatal check here leaves play() but not the calling test, which goes on with its own
    // checks.
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
    // The fixture outlives the QdTest of a scene, and tests loop over several of them. Dropping
    // the audit here ends it before its QdTest goes away and leaves the field empty for the next
    // room.
    audit.reset();
  }

  std::unique_ptr<CardIdAudit> audit;
};

// What one effect left behind: the names of the timing points in the order they fired, and the
// "Emotion" animations sent to seat 1.
struct EffectOutcome {
  Texts points;
  std::vector<Value> emotions;
};

using OffsetFunc = std::function<bool(RoomActions&, CardEffectData&)>;

// Runs one effect of a slash over card 1 from seat 1 on seat 2.
EffectOutcome playEffect(Engine& engine, const CardSkill& skill, bool targetDead = false,
                         OffsetFunc offsetFunc = {}) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  EffectOutcome out;
  // The room is given raw pointers to the hooks, so they are owned out here, beyond the lambda.
  // They all write to the one list in out, which is why that list shows the order across different
  // events.
  std::vector<std::unique_ptr<PointHook>> hooks;
  for (const TriggerEventClass* point : {&PreCardEffect(), &BeforeCardEffect(), &CardEffecting(),
                                         &CardEffectFinished(), &CardEffectCancelledOut()})
    hooks.push_back(std::make_unique<PointHook>(*point, out.points));
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = seatRing(room);
    for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
    // Marked dead after seating, so the target still has its place in the ring and the effect
    // still names it. The executor itself has to notice the death.
    players[1]->setDead(targetDead);
    CardEffectData effect;
    effect.from = players[0];
    effect.to = players[1];
    effect.tos = {players[1]};
    effect.card =
        engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
    // Replaces the slash's own skill, so the scripted steps run in place of the real ones. The
    // cast is needed because the field takes a non-const pointer; the tests hold their skills as
    // non-const locals.
    effect.card->skill = const_cast<CardSkill*>(&skill);
    effect.offsetFunc = offsetFunc;
    // Drops whatever setting up the room sent, so the packets read after the run come from the
    // effect alone.
    t.connection(1).clearRecords();
    // The effect data moves into the record here, so the local must not be read after this line.
    // What a test learns comes through the hooks, the skill's counter and the packets.
    room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
  });
  for (const Value& v : payloads(t.connection(1), "Animate"))
    if (v.get("type") == Value("Emotion")) out.emotions.push_back(v);
  return out;
}

// An empty list is the point of this test: a veto differs from a dead target, for which
// qd.CardEffectFinished still fires.
TEST_F(CardUseEvents, VetoBeforeTheEffectFiresNothing) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const EffectOutcome out = playEffect(engine, skill);
  EXPECT_EQ(out.points, Texts{});
  EXPECT_EQ(skill.effects, 0);
}

// With the offset flag set by preEffect, qd.BeforeCardEffect and qd.CardEffecting are missing from
// the list and qd.CardEffectCancelledOut stands in their place. The effect still finishes, and
// onEffect never runs.
TEST_F(CardUseEvents, OffsetEffectStopsAtTheNextStage) {
  ScriptedCardSkill skill("scripted_skill");
  skill.offset = true;
  const EffectOutcome out = playEffect(engine, skill);
  EXPECT_EQ(out.points,
            (Texts{"qd.PreCardEffect", "qd.CardEffectCancelledOut", "qd.CardEffectFinished"}));
  EXPECT_EQ(skill.effects, 0);
  ASSERT_EQ(out.emotions.size(), 1u);
  EXPECT_EQ(out.emotions[0].get("emotion"), Value("judgebad"));
}

// Neither veto nor offset is set, so the death alone has to keep onEffect from running. The
// finishing point fires even though qd.PreCardEffect did not.
TEST_F(CardUseEvents, DeadTargetTakesNoEffect) {
  ScriptedCardSkill skill("scripted_skill");
  const EffectOutcome out = playEffect(engine, skill, true);
  EXPECT_EQ(out.points, Texts{"qd.CardEffectFinished"});
  EXPECT_EQ(skill.effects, 0);
}

struct UseOutcome {
  Texts points;
  std::vector<Value> shown, logs;
  size_t indicates = 0;
};

// Seat 1 uses a virtual slash without sub-cards on seat 2; the skill's veto
// keeps the effect itself out of the scene.
UseOutcome playUse(Engine& engine, const ScriptedCardSkill& skill, bool stopAtPre,
                   bool noIndicate = false, bool noTargets = false) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  UseOutcome out;
  std::vector<std::unique_ptr<PointHook>> hooks;
  // The order of this list does not decide the order of the result: each hook listens to a
  // different event, so the names land in the list as the use reaches them.
  for (const TriggerEventClass* point :
       {&AfterCardUseDeclared(), &AfterCardTargetDeclared(), &CardUsing(), &TargetSpecifying(),
        &TargetConfirming(), &TargetSpecified(), &TargetConfirmed(), &BeforeCardUseEffect(),
        &CardUseFinished()})
    hooks.push_back(std::make_unique<PointHook>(*point, out.points));
  // Stopping: an effect that answers true at qd.PreCardUse.
  class Stop : public PointHook {
   public:
    using PointHook::PointHook;
    // Calls the base first so that the point is still recorded, then drops its answer and returns
    // true, which stops the use.
    bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat, Value& data) const override {
      PointHook::effect(e, target, seat, data);
      return true;
    }
  };
  // Either way qd.PreCardUse is recorded once; the two hooks differ just in whether they stop the
  // use. Adding both would put the name in the list twice.
  if (stopAtPre)
    hooks.insert(hooks.begin(), std::make_unique<Stop>(PreCardUse(), out.points));
  else
    hooks.insert(hooks.begin(), std::make_unique<PointHook>(PreCardUse(), out.points));
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = seatRing(room);
    room.recomputeAlivePlayers();
    for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
    CardUseData use;
    use.from = players[0];
    // Leaving the targets empty hands the choice to the skill's fixTargets, so a test that asks
    // for this sets fixed beforehand.
    if (!noTargets) use.tos = {players[1]};
    use.noIndicate = noIndicate;
    use.card = engine.cloneCard("slash", std::nullopt, std::nullopt);
    use.card->skill = const_cast<ScriptedCardSkill*>(&skill);
    t.connection(1).clearRecords();
    room.uses().useCard(use);
  });
  out.shown = payloads(t.connection(1), "ShowVirtualCard");
  for (const Value& v : payloads(t.connection(1), "GameLog")) {
    const std::string type = v.get("type").textOr("");
    // The two log types are the forms with and without targets. Collecting both lets a test check
    // which of them was chosen, and that it was sent once.
    if (type == "#UseCardToTargets" || type == "#UseCard") out.logs.push_back(v);
  }
  for (const Value& v : payloads(t.connection(1), "Animate"))
    if (v.get("type") == Value("Indicate")) ++out.indicates;
  return out;
}

// Stopping at the first point skips the announcement but not the end: qd.CardUseFinished still
// fires, so whatever waits for the end of a use also hears of a stopped one.
TEST_F(CardUseEvents, StopAtPreCardUseShowsNothingAndFinishes) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, true);
  EXPECT_EQ(out.points, (Texts{"qd.PreCardUse", "qd.CardUseFinished"}));
  EXPECT_TRUE(out.shown.empty());
  EXPECT_TRUE(out.logs.empty());
}

TEST_F(CardUseEvents, UseRunsItsPointsInOrder) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, false);
  EXPECT_EQ(out.points, (Texts{"qd.PreCardUse", "qd.AfterCardUseDeclared",
                               "qd.AfterCardTargetDeclared", "qd.CardUsing", "qd.TargetSpecifying",
                               "qd.TargetConfirming", "qd.TargetSpecified", "qd.TargetConfirmed",
                               "qd.BeforeCardUseEffect", "qd.CardUseFinished"}));
  // A card without real cards is shown with its footnote and the event id.
  ASSERT_EQ(out.shown.size(), 1u);
  // The shape is checked with fatal assertions before any element is read. The tests here and
  // below find the player at index 1, the footnote at index 2 and the event id at index 3.
  ASSERT_TRUE(out.shown[0].isList());
  const ValueList& shown = out.shown[0].asList();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].get("type"), Value("##UseCardTo"));
  EXPECT_NE(shown[3], Value(0));
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("type"), Value("#UseCardToTargets"));
  EXPECT_EQ(out.indicates, 1u);
}

// The use starts with no targets and the skill supplies player 2. One qd.TargetConfirming and a
// log with "to" equal to [2] show that the supplied target goes through the same steps as a chosen
// one.
TEST_F(CardUseEvents, FixedTargetsJoinAUseWithoutTargets) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  skill.fixed = std::vector<int64_t>{2};
  const UseOutcome out = playUse(engine, skill, false, false, true);
  EXPECT_EQ(std::count(out.points.begin(), out.points.end(), "qd.TargetConfirming"), 1);
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("to"), Value::list({2}));
}

// The flag changes three things together: no pointing line is sent, the log takes its form without
// targets, and so does the footnote. The use itself still has its target.
TEST_F(CardUseEvents, NoIndicateHidesTheTargets) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  const UseOutcome out = playUse(engine, skill, false, true);
  EXPECT_EQ(out.indicates, 0u);
  ASSERT_EQ(out.logs.size(), 1u);
  EXPECT_EQ(out.logs[0].get("type"), Value("#UseCard"));
  ASSERT_EQ(out.shown.size(), 1u);
  EXPECT_EQ(out.shown[0].asList()[2].get("type"), Value("##UseCard"));
}

// One response scene. The text after "@" in points is the id of the player the event was fired
// for, shownFrom is the player the clients are told of, and cardAfter is where card 1 lies when
// the response is over.
struct ResponseCase {
  const char* name;
  bool customFrom;
  bool skipDrop;
  bool realCard;
  Texts points;
  int64_t shownFrom;
  CardArea cardAfter;
};

// Seat 1 plays a jink (over card 1 of its hand, or without real cards), in seat 2's
// name when customFrom is set.
TEST_F(CardUseEvents, ResponseShowsItsPlayerAndDropsItsCards) {
  // With customFrom set, qd.CardResponding fires for player 2 while the first and last points stay
  // with player 1. In the last case the jink has no sub-cards, so card 1 plays no part and stays
  // in the hand. With skipDrop it is left in the processing area.
  const std::vector<ResponseCase> cases = {
      {"own", false, false, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@1", "qd.CardRespondFinished@1"}, 1,
       CardArea::DiscardPile},
      {"custom_from", true, false, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@2", "qd.CardRespondFinished@1"}, 2,
       CardArea::DiscardPile},
      {"skip_drop", false, true, true,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@1", "qd.CardRespondFinished@1"}, 1,
       CardArea::Processing},
      {"virtual_custom_from", true, false, false,
       Texts{"qd.PreCardRespond@1", "qd.CardResponding@2", "qd.CardRespondFinished@1"}, 2,
       CardArea::PlayerHand},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    QdTest t({.seats = 2,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
    // The animation folder has to exist in the host's files, because the emotion checked further
    // down carries this very path.
    t.host().addDir("packages/cards/image/anim/jink");
    Texts points;
    std::vector<std::unique_ptr<PointHook>> hooks;
    for (const TriggerEventClass* point :
         {&PreCardRespond(), &CardResponding(), &CardRespondFinished()})
      hooks.push_back(std::make_unique<PointHook>(*point, points, true, PointHook::Reaction()));
    // Starts as a value that no case expects, so a run that ends before the area is read cannot
    // pass by accident.
    CardArea after = CardArea::Unknown;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = seatRing(room);
      for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
      // Card 1 is put in the hand in every case, also where the jink is not made from it; that
      // case uses it to show that the hand is left alone.
      place(room, CardArea::PlayerHand, {1}, players[0]);
      RespondCardData response;
      response.from = players[0];
      if (c.customFrom) response.customFrom = players[1];
      response.skipDrop = c.skipDrop;
      response.card = engine.cloneCard("jink", std::nullopt, std::nullopt, std::nullopt,
                                       c.realCard ? Value::list({1}) : Value::list({}));
      t.connection(1).clearRecords();
      room.uses().responseCard(response);
      after = room.cards().getCardArea(1);
    });
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(after, c.cardAfter);
    // The jink's animation plays on the shown player.
    std::vector<Value> emotions;
    for (const Value& v : payloads(t.connection(1), "Animate"))
      if (v.get("type") == Value("Emotion")) emotions.push_back(v);
    ASSERT_EQ(emotions.size(), 1u);
    EXPECT_EQ(emotions[0].get("player"), Value(c.shownFrom));
    EXPECT_EQ(emotions[0].get("emotion"), Value("./packages/cards/image/anim/jink"));
    std::vector<Value> logs;
    for (const Value& v : payloads(t.connection(1), "GameLog"))
      if (v.get("type") == Value("#ResponsePlayCard")) logs.push_back(v);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].get("from"), Value(c.shownFrom));
    const std::vector<Value> shown = payloads(t.connection(1), "ShowVirtualCard");
    // A response made from a real card is not sent as a virtual card. Without real cards there is
    // nothing to move to the table, so the clients are told what to show.
    if (c.realCard) {
      EXPECT_TRUE(shown.empty());
    } else {
      // The table shows the card under the player who really played it.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].asList()[1], Value(1));
      EXPECT_EQ(shown[0].asList()[2].get("from"), Value(c.shownFrom));
    }
  }
}

// A virtual use needs a card the user may use and a target it may aim at;
// a hook stopping it at qd.PreCardUse keeps the slash's effect out.
TEST_F(CardUseEvents, VirtualUseLeavesOutProhibitions) {
  struct Case {
    const char* name;
    bool barUse, barTarget, ran;
  };
  for (const Case& c : {Case{"free", false, false, true}, Case{"use_barred", true, false, false},
                        Case{"target_barred", false, true, false}}) {
    SCOPED_TRACE(c.name);
    QdTest t({.seats = 2,
              .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
    Texts points;
    class Stop : public PointHook {
     public:
      using PointHook::PointHook;
      bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat,
                  Value& data) const override {
        PointHook::effect(e, target, seat, data);
        return true;
      }
    };
    // Lives on the stack and is registered by address, so it is declared before the run and
    // outlasts it. It is the one hook here, so points can hold nothing but qd.PreCardUse.
    Stop stop(PreCardUse(), points);
    // Added to the room in every case. With neither function set, the "free" case shows that the
    // skill's mere presence bars nothing.
    TestProhibit bar("bar");
    if (c.barUse) bar.use = [](const Player&, const Card&) { return true; };
    if (c.barTarget)
      bar.target = [](const Player*, const Player& to, const Card&) { return to.id() == 2; };
    std::optional<CardUseData> use;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = seatRing(room);
      room.recomputeAlivePlayers();
      room.logic->addTriggerSkill(&stop);
      room.addStatusSkill(&bar);
      Player* const tos[] = {players[1]};
      // The result is empty when a prohibition applies. A use stopped later, by the hook, still
      // returns its data, which is why the "free" case has a value although its slash never took
      // effect.
      use = room.uses().useVirtualCard("slash", *players[0], tos, {.skillName = "test_skill"});
    });
    // Fatal, because the checks below read through the optional.
    ASSERT_EQ(use.has_value(), c.ran);
    if (!c.ran) {
      // No use event ran at all.
      EXPECT_TRUE(points.empty());
      continue;
    }
    EXPECT_EQ(points, Texts{"qd.PreCardUse"});
    ASSERT_EQ(use->tos.size(), 1u);
    EXPECT_EQ(use->tos[0]->id(), 2);
    EXPECT_EQ(use->card->name, "slash");
    EXPECT_EQ(use->card->skillName(), "test_skill");
  }
}

// The card skill's standard offset step with the effect's own offset
// function in place of the requests: an offset stops the effect at the next
// stage; otherwise the effect runs.
TEST_F(CardUseEvents, OffsetFunctionDecidesTheOffsetStep) {
  // Leaves preEffect as the base class has it, since that is the step which calls the offset
  // function. ScriptedCardSkill would replace it and the function would never be asked.
  class CountingSkill : public CardSkill {
   public:
    using CardSkill::CardSkill;
    void onEffect(RoomActions&, CardEffectData&) const override { ++effects; }
    mutable int effects = 0;
  };
  struct Case {
    const char* name;
    bool offset;
    Texts points;
    int effects;
    size_t emotions;
  };
  const std::vector<Case> cases = {
      {"offset", true,
       Texts{"qd.PreCardEffect", "qd.CardEffectCancelledOut", "qd.CardEffectFinished"}, 0, 1},
      {"not_offset", false,
       Texts{"qd.PreCardEffect", "qd.BeforeCardEffect", "qd.CardEffecting",
             "qd.CardEffectFinished"},
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSkill skill("counting_skill");
    int asked = 0;
    // The false argument keeps the target alive, so the function's answer alone decides between
    // the two lists of points.
    const EffectOutcome out =
        playEffect(engine, skill, false, [&](RoomActions&, CardEffectData& effect) {
          ++asked;
          EXPECT_EQ(effect.to->id(), 2);
          return c.offset;
        });
    // The function is asked exactly once whatever it answers; asking it again would repeat its
    // side effects.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(out.points, c.points);
    EXPECT_EQ(skill.effects, c.effects);
    EXPECT_EQ(out.emotions.size(), c.emotions);
  }
}

// Seat 1 uses a virtual slash without sub-cards on the first n others: the
// footnote names its targets only for one or two of them.
TEST_F(CardUseEvents, FootnoteNamesAtMostTwoTargets) {
  struct Case {
    size_t targets;
    std::string type;
    Value to;
  };
  const std::vector<Case> cases = {
      {1, "##UseCardTo", Value::list({2})},
      {2, "##UseCardTo", Value::list({2, 3})},
      {3, "##UseCard", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targets);
    ScriptedCardSkill skill("scripted_skill");
    skill.veto = true;
    QdTest t(options(4));
    play(t, [&](Room& room) {
      CardUseData use{.from = &player(room, 1)};
      // Ids start at 2 because player 1 is the user: with two targets, i = 0 and 1 give players 2
      // and 3. Three targets use up the room of four.
      for (size_t i = 0; i < c.targets; ++i) use.tos.push_back(&player(room, int64_t(i) + 2));
      use.card = engine.cloneCard("slash", std::nullopt, std::nullopt);
      use.card->skill = &skill;
      room.uses().useCard(use);
    });
    const std::vector<Value> shown = payloads(t.connection(1), "ShowVirtualCard");
    ASSERT_EQ(shown.size(), 1u);
    const Value& note = shown[0].asList()[2];
    EXPECT_EQ(note.get("type"), Value(c.type));
    EXPECT_EQ(note.get("from"), Value(1));
    // With three targets the footnote carries no list, so "to" reads as an empty Value and equals
    // the one in the table.
    EXPECT_EQ(note.get("to"), c.to);
    std::vector<Value> logs;
    for (const Value& v : payloads(t.connection(1), "GameLog"))
      if (v.get("type") == Value("#UseCardToTargets")) logs.push_back(v);
    ASSERT_EQ(logs.size(), 1u);
    // The limit holds for the footnote alone: the log names all the targets, three of them in the
    // last case.
    EXPECT_EQ(logs[0].get("to").asList().size(), c.targets);
  }
}

// A weapon used on seat 2: with every weapon slot taken by two weapons the
// target picks the one to replace; one taken slot is replaced unasked; a
// free slot replaces nothing.
TEST_F(CardUseEvents, FullWeaponSlotsAskWhichToReplace) {
  // The held weapons are those on the target before the use, and kept is its equipment afterwards,
  // in order. Slot is the choice noted in the use, empty if nothing had to go.
  struct Case {
    const char* name;
    size_t slots;
    Ids held;
    Value reply;
    bool asked;
    std::optional<std::string> slot;
    Ids kept;
  };
  // Card 6 is the crossbow and card 7 the blade. In the first case the reply names slot 2, so 7
  // goes and the new card 1 joins 6, giving {6, 1}. With one slot, 6 goes and {1} is left. With a
  // free second slot, 1 is simply added.
  const std::vector<Case> cases = {
      {"two_full",
       2,
       {6, 7},
       Value::list({"#EquipmentChoice:2::blade"}),
       true,
       "#EquipmentChoice:2::blade",
       {6, 1}},
      // The only candidate is taken without a request.
      {"one_full", 1, {6}, Value(), false, "#EquipmentChoice:1::crossbow", {1}},
      {"free_slot", 2, {6}, Value(), false, std::nullopt, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    // The reply has to be queued before the scene runs, since the request is answered from within
    // it. The other cases queue nothing, as the target must not be asked there.
    if (c.asked) QdTest::setNextReplies(t.connection(2), {c.reply});
    Ids equips;
    std::optional<std::string> slot;
    play(t, [&](Room& room) {
      Player& to = player(room, 2);
      // Makes c.slots copies of the same slot name, so "two slots" means two entries of
      // "WeaponSlot", not one entry with a capacity.
      to.setEquipSlots(std::vector<std::string>(c.slots, "WeaponSlot"));
      place(room, CardArea::PlayerEquip, c.held, &to);
      place(room, CardArea::PlayerHand, {1}, &player(room, 1));
      CardUseData use{.from = &player(room, 1)};
      use.tos = {&to};
      use.card =
          engine.cloneCard("crossbow", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
      room.uses().useCard(use);
      equips = to.getEquipments();
      // The executor writes the chosen slot back into the caller's data, so it can be read here
      // once useCard returns.
      slot = use.toPutSlot;
    });
    EXPECT_EQ(equips, c.kept);
    std::vector<Value> asked;
    for (const auto& r : t.connection(2).requests())
      if (r.command == "AskForChoices") asked.push_back(*decodeCbor(r.data));
    EXPECT_EQ(slot, c.slot);
    if (!c.asked) {
      EXPECT_TRUE(asked.empty());
      continue;
    }
    ASSERT_EQ(asked.size(), 1u);
    const ValueList& payload = asked[0].asList();
    // The choices follow the order of the slots and carry the slot's number as well as the
    // weapon's name, so two slots holding weapons of the same name would still be told apart.
    EXPECT_EQ(payload[0],
              Value::list({"#EquipmentChoice:1::crossbow", "#EquipmentChoice:2::blade"}));
    EXPECT_EQ(payload[4], Value("replace_equip"));
    EXPECT_EQ(payload[5], Value("#GameRuleReplaceEquipment"));
  }
}

// Where each real card of a used or played card came from, read as it
// stood before it left: its owner, area and pile, and the card as it
// counted there with a copy of its marks.
TEST_F(CardUseEvents, CardOriginsAreTakenBeforeTheMove) {
  // The area and pile say where card 1 starts; countedAs and mark say how its origin should
  // describe it there.
  struct Case {
    const char* name;
    CardArea area;
    std::string pile;
    bool response;
    std::string countedAs;
    // A real card's marks are its room's; a virtual card has its own.
    int mark;
  };
  // In the judge area card 1 lies under a virtual indulgence, so it counts as that trick and not
  // as a slash. The marks are then the trick's own, hence 0 although card 1 itself carries 3.
  const std::vector<Case> cases = {
      {"hand", CardArea::PlayerHand, "", false, "slash", 3},
      {"private_pile", CardArea::PlayerSpecial, "test_pile", false, "slash", 3},
      {"under_virtual_trick", CardArea::PlayerJudge, "", false, "indulgence", 0},
      {"response", CardArea::PlayerHand, "", true, "slash", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    std::vector<CardOriginEntry> origins;
    Value markAfter;
    play(t, [&](Room& room) {
      Player& from = player(room, 1);
      place(room, c.area, {1}, &from, c.pile);
      if (c.area == CardArea::PlayerJudge) {
        auto trick = engine.cloneCard("indulgence", std::nullopt, std::nullopt);
        trick->addSubcard(1);
        // Placing card 1 in the judge area is not enough to make it count as the trick. The
        // virtual card with card 1 as its sub-card has to be registered with the player as well.
        from.addVirtualEquip(trick);
      }
      // Shares no ownership: built from an empty pointer, it points to the engine's card and never
      // deletes it. The response needs a shared pointer, but the card stays the engine's.
      std::shared_ptr<Card> card(std::shared_ptr<Card>(), engine.getCardById(1, true));
      // Set before the card is used, as the origin is taken then. The value 3 is what the copy
      // should keep.
      card->setMark("@test_mark", 3);
      if (c.response) {
        RespondCardData response{.from = &from, .card = card};
        room.uses().responseCard(response);
        origins = response.subcardsFromInfo;
      } else {
        ScriptedCardSkill skill("scripted_skill");
        skill.veto = true;
        auto slash =
            engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
        slash->skill = &skill;
        CardUseData use{.from = &from, .card = slash};
        use.tos = {&player(room, 2)};
        room.uses().useCard(use);
        origins = use.subcardsFromInfo;
      }
      // Clearing the mark before reading the copy is what proves it is a copy: an origin that
      // still looked at the live card would now give 0 instead of 3.
      card->setMark("@test_mark", 0);
      // Guarded because the fatal checks on origins come after the run. The mark is read inside
      // the scene, while the room is the current one.
      if (!origins.empty() && origins[0].beforeCard)
        markAfter = origins[0].beforeCard->getMark("@test_mark");
    });
    ASSERT_EQ(origins.size(), 1u);
    const CardOriginEntry& origin = origins[0];
    EXPECT_EQ(origin.cardId, 1);
    ASSERT_NE(origin.from, nullptr);
    EXPECT_EQ(origin.from->id(), 1);
    EXPECT_EQ(origin.fromArea, c.area);
    // A place without a named pile is expected as nullopt, not as an empty string.
    EXPECT_EQ(origin.fromSpecialName,
              c.pile.empty() ? std::nullopt : std::optional<std::string>(c.pile));
    ASSERT_NE(origin.beforeCard, nullptr);
    // Even a card that lay plainly in the hand is described by a virtual card, which can hold its
    // own name and marks apart from the real one.
    EXPECT_TRUE(origin.beforeCard->isVirtual());
    EXPECT_EQ(origin.beforeCard->name, c.countedAs);
    // The copy keeps the mark the card had, after the card lost it.
    EXPECT_EQ(markAfter, Value(c.mark));
  }
}

// The view-as skill that made the card hears of its use or response once
// the event is over, also when the use was stopped before its
// announcement; a skill that keeps the card silent gives it no sound.
TEST_F(CardUseEvents, ViewAsSkillHearsOfItsCardAfterTheEvent) {
  // Writes to the same list as the event hooks, so that the order between the end of the event and
  // the skill's callback can be checked. The id it notes is that of the player handed to the
  // callback.
  class NotingViewAs : public ViewAsSkill {
   public:
    NotingViewAs(Texts& trace) : ViewAsSkill("noting_view_as"), trace_(trace) {}
    void afterUse(Player& player, const CardUseData& use) const override {
      trace_.push_back("afterUse@" + std::to_string(player.id()) + ":" + use.card->name);
    }
    void afterResponse(Player& player, const RespondCardData& response) const override {
      trace_.push_back("afterResponse@" + std::to_string(player.id()) + ":" + response.card->name);
    }

   private:
    Texts& trace_;
  };
  struct Case {
    const char* name;
    bool response, stop, mute;
    Texts trace;
    size_t sounds;
  };
  // The callback comes after the finishing point in every case and names player 2, who used the
  // skill, although player 1 uses the card. A stopped use makes no sound since it is never
  // announced, yet the callback still comes.
  const std::vector<Case> cases = {
      {"use", false, false, false, Texts{"qd.CardUseFinished", "afterUse@2:slash"}, 1},
      {"use_stopped", false, true, false,
       Texts{"qd.PreCardUse", "qd.CardUseFinished", "afterUse@2:slash"}, 0},
      {"use_muted", false, false, true, Texts{"qd.CardUseFinished", "afterUse@2:slash"}, 0},
      {"response", true, false, false, Texts{"qd.CardRespondFinished", "afterResponse@2:jink"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texts trace;
    NotingViewAs viewAs(trace);
    // The card refers to its skill by name, so the skill has to be in the engine under that name.
    // The engine keeps a raw pointer to this local, which is why the entry is erased again before
    // the iteration ends.
    engine.skills.insert_or_assign(viewAs.name, &viewAs);
    class Stop : public PointHook {
     public:
      using PointHook::PointHook;
      bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat,
                  Value& data) const override {
        PointHook::effect(e, target, seat, data);
        return true;
      }
    };
    Stop stop(PreCardUse(), trace);
    // Registered for both kinds of event in every case. The missing name in each expected list
    // shows that a use does not fire the end of a response, nor the other way round.
    PointHook useEnd(CardUseFinished(), trace);
    PointHook responseEnd(CardRespondFinished(), trace);
    ScriptedCardSkill skill("scripted_skill");
    skill.veto = true;
    QdTest t(options(2));
    play(t, [&](Room& room) {
      if (c.stop) room.logic->addTriggerSkill(&stop);
      room.logic->addTriggerSkill(&useEnd);
      room.logic->addTriggerSkill(&responseEnd);
      // The user of the skill is deliberately not the user of the card, so the trace tells which
      // of the two the callback gets.
      const AttachedSkillAndUser made{.user = 2, .skillName = viewAs.name, .muteCard = c.mute};
      if (c.response) {
        RespondCardData response{.from = &player(room, 1),
                                 .card = engine.cloneCard("jink", std::nullopt, std::nullopt),
                                 .attachedSkillAndUser = made};
        room.uses().responseCard(response);
      } else {
        CardUseData use{.from = &player(room, 1)};
        use.tos = {&player(room, 2)};
        use.card = engine.cloneCard("slash", std::nullopt, std::nullopt);
        use.card->skill = &skill;
        use.attachedSkillAndUser = made;
        room.uses().useCard(use);
      }
    });
    engine.skills.erase(viewAs.name);
    EXPECT_EQ(trace, c.trace);
    size_t sounds = 0;
    // Adds a bool to the count, so a sound counts 1 and other log events count 0.
    for (const Value& v : payloads(t.connection(1), "LogEvent"))
      sounds += v.get("type") == Value("PlaySound");
    EXPECT_EQ(sounds, c.sounds);
  }
}

// A host whose file tests are counted.
class CountingHost : public MemoryHostServices {
 public:
  // Counts first and then answers as the base does, so counting does not change what is found.
  bool exists(std::string_view path) override {
    ++tests;
    return MemoryHostServices::exists(path);
  }
  int tests = 0;
};

// The media of a card: the animation and the gendered sound of its own
// package, else the first package folder with the animation and the sound
// of the registered kind of its name; equipment sounds by kind. Each name
// and gender is looked up once.
TEST_F(CardUseEvents, CardMediaAreFoundOncePerNameAndGender) {
  // The empty folder is listed to show that a package without the animation is passed over, and
  // zzz_extra is the only one with a jink. The one sound file is the male slash.
  CountingHost files;
  files.addDir("packages/aaa_empty");
  files.addDir("packages/cards/image/anim/slash");
  files.addFile("packages/cards/audio/card/male/slash.mp3");
  files.addDir("packages/zzz_extra/image/anim/jink");
  PackageBase elsewhere("elsewhere");
  struct Case {
    const char* name;
    std::string card;
    bool male;
    bool foreignPackage;
    std::optional<std::string> animation;
    std::string sound;
  };
  // In "kind_fallback" the card's own package has no files, so the kind of that name leads to the
  // cards package. The female path is sent although no such file was added: the last resort is not
  // tested for. Weapons and armor have no animation here and take a common sound.
  const std::vector<Case> cases = {
      {"own_package", "slash", true, false, "./packages/cards/image/anim/slash",
       "./packages/cards/audio/card/male/slash"},
      {"kind_fallback", "slash", false, true, "./packages/cards/image/anim/slash",
       "./packages/cards/audio/card/female/slash"},
      {"first_listed_animation", "jink", true, false, "./packages/zzz_extra/image/anim/jink",
       "./packages/cards/audio/card/male/jink"},
      {"weapon", "blade", true, false, std::nullopt, "./audio/card/common/weapon"},
      {"armor", "eight_diagram", false, false, std::nullopt, "./audio/card/common/armor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(1));
    std::vector<int> tests;
    play(t, [&](Room& room) {
      // Puts the counting files in place for the rest of the scene, so the lookups made below are
      // the ones counted.
      ScopedHostServices scope(files);
      Player& p = player(room, 1);
      p.setGender(c.male ? Gender::Male : Gender::Female);
      auto card = engine.cloneCard(c.card, std::nullopt, std::nullopt);
      if (c.foreignPackage) card->package = &elsewhere;
      for (int i = 0; i < 2; ++i) {
        // Reset before each play, so the second number covers the second play alone instead of a
        // running total.
        files.tests = 0;
        room.media().playCardEmotionAndSound(p, *card);
        tests.push_back(files.tests);
      }
    });
    // Nothing is tested again on the second play.
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[1], 0);
    std::vector<Value> emotions;
    for (const Value& v : payloads(t.connection(1), "Animate"))
      if (v.get("type") == Value("Emotion")) emotions.push_back(v);
    // One emotion for each of the two plays, or none without an animation. This check also guards
    // the loop below, which reads the optional and would otherwise do so when it is empty.
    ASSERT_EQ(emotions.size(), c.animation ? 2u : 0u);
    for (const Value& v : emotions) {
      EXPECT_EQ(v.get("emotion"), Value(*c.animation));
      EXPECT_EQ(v.get("player"), Value(1));
    }
    std::vector<Value> sounds;
    for (const Value& v : payloads(t.connection(1), "LogEvent"))
      if (v.get("type") == Value("PlaySound")) sounds.push_back(v.get("name"));
    // Both plays must send the same path, so remembering the result changes the number of lookups
    // and not what the clients hear.
    EXPECT_EQ(sounds, (std::vector<Value>(2, Value(c.sound))));
  }
}

// Card 1 (a slash) looks like a jink to its owner.
class SeesAJink : public FilterSkill {
 public:
  explicit SeesAJink(const Engine& engine) : FilterSkill("sees_a_jink"), engine_(engine) {}
  bool cardFilter(const Card& card, const Player*, bool) const override { return card.id == 1; }
  // Returns a fresh jink without an id or sub-cards of its own choosing. The test below checks
  // that the card played in this form still has id 1.
  std::shared_ptr<Card> viewAs(const Player*, const Card&) const override {
    return engine_.cloneCard("jink", std::nullopt, std::nullopt);
  }

 private:
  const Engine& engine_;
};

// A real card is played in answer as its filters make it look, and the
// table shows that name over it; without the filter it keeps its own.
TEST_F(CardUseEvents, ResponseIsPlayedInTheFilteredForm) {
  // The run without the filter is the control: the same card must then stay a slash and send no
  // name to the table.
  for (const bool filtered : {true, false}) {
    SCOPED_TRACE(filtered);
    SeesAJink filter(engine);
    QdTest t(options(2));
    std::string played;
    play(t, [&](Room& room) {
      place(room, CardArea::PlayerHand, {1}, &player(room, 1));
      if (filtered) room.addStatusSkill(&filter);
      RespondCardData response{
          .from = &player(room, 1),
          .card = std::shared_ptr<Card>(std::shared_ptr<Card>(), engine.getCardById(1, true))};
      room.uses().responseCard(response);
      // Read from the response after the call, because the executor puts the filtered card into it
      // in place of the one passed in.
      played = response.card->name;
      EXPECT_EQ(response.card->id, 1);
    });
    EXPECT_EQ(played, filtered ? "jink" : "slash");
    const std::vector<Value> names = payloads(t.connection(1), "SetCardVirtName");
    if (!filtered) {
      EXPECT_TRUE(names.empty());
      continue;
    }
    ASSERT_EQ(names.size(), 1u);
    // The payload is the list of card ids followed by the name to show over them.
    EXPECT_EQ(names[0].asList()[0], Value::list({1}));
    EXPECT_EQ(names[0].asList()[1], Value("jink"));
  }
}

// A use whose first target attacks a player of its own: the pointing line
// of that slot runs on to the sub-target and a log names the pair; a
// target without sub-targets gets neither.
TEST_F(CardUseEvents, SubTargetsJoinTheIndicationAndTheirLog) {
  ScriptedCardSkill skill("scripted_skill");
  skill.veto = true;
  QdTest t(options(4));
  play(t, [&](Room& room) {
    Player* const sub[] = {&player(room, 4)};
    CardUseData use{.from = &player(room, 1)};
    // Each slot ties a target to its own sub-targets, so the second slot is given an empty list to
    // keep the two from being mixed up.
    use.appendSlot(&player(room, 2), sub);
    use.appendSlot(&player(room, 3), {});
    use.card = engine.cloneCard("slash", std::nullopt, std::nullopt);
    use.card->skill = &skill;
    room.uses().useCard(use);
  });
  std::vector<Value> indicated;
  for (const Value& v : payloads(t.connection(1), "Animate"))
    if (v.get("type") == Value("Indicate")) indicated.push_back(v);
  ASSERT_EQ(indicated.size(), 1u);
  EXPECT_EQ(indicated[0].get("from"), Value(1));
  // One inner list for each slot: the target first, then its sub-targets. Player 2 leads on to 4,
  // while player 3 stands alone.
  EXPECT_EQ(indicated[0].get("to"), Value::list({Value::list({2, 4}), Value::list({3})}));
  std::vector<Value> logs;
  for (const Value& v : payloads(t.connection(1), "GameLog")) {
    const std::string type = v.get("type").textOr("");
    if (type == "#UseCardToTargets" || type == "#CardUseCollaborator") logs.push_back(v);
  }
  // Two logs for two targets and one pair: the log of the use comes first, and player 3 adds none.
  // The main log lists the targets 2 and 3 without the sub-target 4.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].get("type"), Value("#UseCardToTargets"));
  EXPECT_EQ(logs[0].get("to"), Value::list({2, 3}));
  EXPECT_EQ(logs[1].get("type"), Value("#CardUseCollaborator"));
  EXPECT_EQ(logs[1].get("from"), Value(2));
  EXPECT_EQ(logs[1].get("to"), Value::list({4}));
  // The used card travels as a card, in both logs.
  const Value used = Value::map({{"tag", static_cast<int64_t>(kVirtualCardCborTag)},
                                 {"content", logs[1].get("arg").get("content")}});
  // The expected value is built from this log's own content, so this line tests the tag: the card
  // must be sent as a virtual card. The next checks then look at the content and compare it with
  // the other log.
  EXPECT_EQ(logs[1].get("arg"), used);
  EXPECT_EQ(logs[1].get("arg").get("content").get(2), Value("slash"));
  EXPECT_EQ(logs[0].get("card"), Value::list({used}));
}

}  // namespace
}  // namespace qd::testing
