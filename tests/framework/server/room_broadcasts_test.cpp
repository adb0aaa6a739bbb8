// Room broadcasts: the payloads of the notifications, marks and banners,
// the seat order, room skills and pre-lit skills, outside observers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/skill.h"
#include "framework/server/server_room_base.h"
#include "framework/server/trigger_event.h"
#include "tests/framework/core/status_fixture.h"
#include "tests/framework/server/broadcast_fixture.h"

namespace qd {
namespace {

using testing::BroadcastFixture;
using testing::BroadcastRoom;
using testing::received;
using Texts = std::vector<std::string>;

// A started room of `seats` seats that only waits.
OwnedRoom<BroadcastRoom> startedRoom(BroadcastFixture& f, FakeRoom& native) {
  // A flow that waits forever keeps the room alive and still, so the test can call its methods
  // directly without the game ending.
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  // Removes what was sent during start-up, so later checks see only what the test itself caused.
  for (FakeServerPlayer* p : native.players()) p->clearRecords();
  return room;
}

// Each case runs one action in a new two-seat room and expects exactly one matching notification
// on both seats. A property that the seat does not keep is sent without a value, and focus without
// a given time uses the room's 15 s as 15000 ms.
TEST(Broadcast, NotificationsCarryTheirPayloadsToEverySeat) {
  struct Case {
    const char* name;
    std::function<void(BroadcastRoom&)> act;
    const char* command;
    Value payload;
  };
  const Case cases[] = {
      {"a property", [](BroadcastRoom& r) { r.setPlayerProperty(r.seat(1), "role", "rebel"); },
       "PropertyUpdate", Value::list({2, "role", "rebel"})},
      {"a property the seat does not keep",
       [](BroadcastRoom& r) { r.broadcastProperty(r.seat(0), "state"); }, "PropertyUpdate",
       Value::list({1, "state"})},
      {"focus with the room's time-out",
       [](BroadcastRoom& r) { r.notifyMoveFocus(r.players(), "AskForUseCard"); }, "MoveFocus",
       Value::list({Value::list({1, 2}), "AskForUseCard", 15000})},
      {"focus on one seat", [](BroadcastRoom& r) { r.notifyMoveFocus(r.seat(1), "x", 2500); },
       "MoveFocus", Value::list({Value::list({2}), "x", 2500})},
      {"a banner as given", [](BroadcastRoom& r) { r.setBanner("@round", 0); }, "SetBanner",
       Value::list({"@round", 0})},
      {"chat", [](BroadcastRoom& r) { r.seat(0).chat("hi"); }, "Chat",
       Value::map({{"type", 2}, {"sender", 1}, {"msg", "hi"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    FakeRoom& native = f.makeRoom(1, 2);
    auto room = startedRoom(f, native);
    c.act(*room);
    for (FakeServerPlayer* p : native.players()) {
      EXPECT_EQ(received(*p, c.command), std::vector<Value>{c.payload});
    }
  }
}

// The record is declared const, yet "type" appears in it: the room writes into the map that the
// caller's Value refers to. A caller who reuses the record will find the type still set.
TEST(Broadcast, AnimationTypeIsSetOnTheCallersRecordAndUnknownPropertiesRaise) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 2);
  auto room = startedRoom(f, native);
  const Value data = Value::map({{"from", 1}});
  // A receiver list limits the animation to seat 2, so seat 1 must get nothing.
  ServerPlayerBase* second[] = {&room->seat(1)};
  room->doAnimate("Indicate", data, second);
  EXPECT_EQ(data.get("type"), Value("Indicate"));
  EXPECT_TRUE(received(*native.players()[0], "Animate").empty());
  EXPECT_EQ(received(*native.players()[1], "Animate"), std::vector<Value>{data});

  // The unknown name has to be refused before anything is sent, or clients would hold a property
  // that the server lacks.
  EXPECT_THROW(room->setPlayerProperty(room->seat(0), "no_such_field", 1), Error);
  EXPECT_TRUE(received(*native.players()[0], "PropertyUpdate").empty());
}

// Removal stops at zero, so 2 - 3 gives 0 and not -1. Zero is still sent to the clients, but the
// mark itself is dropped. Adding without an amount adds 1 and keeps fractions, so 1.5 becomes 2.5.
TEST(Broadcast, MarksStayNumbersAtOrAboveZeroAndZeroRemovesThem) {
  struct Case {
    const char* name;
    Value start;  // nil: no mark
    std::function<void(BroadcastRoom&, PlayerBase&)> act;
    Value sent;
    Value after;  // as getMark reads it
  };
  const Case cases[] = {
      {"set to 0", 2,
       [](BroadcastRoom& r, PlayerBase& p) { r.setPlayerMark(p, "@m", 0, ownFormWriter()); }, 0, 0},
      {"3 removed from 2", 2,
       [](BroadcastRoom& r, PlayerBase& p) { r.removePlayerMark(p, "@m", 3); }, 0, 0},
      {"added to nothing", Value(),
       [](BroadcastRoom& r, PlayerBase& p) { r.addPlayerMark(p, "@m", 2); }, 2, 2},
      {"a real number stays real", 1.5,
       [](BroadcastRoom& r, PlayerBase& p) { r.addPlayerMark(p, "@m"); }, 2.5, 2.5},
      {"a list as given", Value(),
       [](BroadcastRoom& r, PlayerBase& p) {
         r.setPlayerMark(p, "@m", Value::list({3}), ownFormWriter());
       },
       Value::list({3}), Value::list({3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    FakeRoom& native = f.makeRoom(1, 2);
    auto room = startedRoom(f, native);
    PlayerBase& p = room->seat(1);
    // Set on the player directly, which sends nothing, so the notification checked below comes
    // from the action alone.
    if (!c.start.isNil()) p.setMark("@m", c.start);
    c.act(*room, p);
    // Read on seat 1 although the mark belongs to seat 2, which shows that marks are sent to the
    // other seats too.
    EXPECT_EQ(received(*native.players()[0], "SetPlayerMark"),
              std::vector<Value>{Value::list({2, "@m", c.sent})});
    EXPECT_EQ(p.getMark("@m"), c.after);
    // A missing mark also reads as 0, so the list of names is needed to tell a removed mark from
    // one stored with the value 0.
    EXPECT_EQ(p.getMarkNames().empty(), c.after == Value(0));
  }

  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 1);
  auto room = startedRoom(f, native);
  room->seat(0).setMark("@text", "x");
  // Text cannot be added to, and the error must come before the broadcast, so that no client sees
  // a half-made change.
  EXPECT_THROW(room->addPlayerMark(room->seat(0), "@text"), Error);
  EXPECT_TRUE(native.players()[0]->notifications().empty());
}

TEST(Broadcast, ArrangeSeatsNumbersTheSeatsClosesTheRingAndAnnouncesTheOrder) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 3);
  auto room = startedRoom(f, native);
  // Checks the order, the seat numbers from 1 and the ring. The modulo closes it: for 3, 1, 2 the
  // last index gives (2 + 1) % 3 = 0, so player 2 is followed by player 3.
  auto expectRing = [&](std::vector<int64_t> ids) {
    std::vector<int64_t> order;
    for (PlayerBase* p : room->players()) order.push_back(p->id());
    EXPECT_EQ(order, ids);
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(room->players()[i]->seat(), static_cast<int>(i + 1));
      EXPECT_EQ(room->players()[i]->next(), room->players()[(i + 1) % ids.size()]);
    }
  };

  // Without an argument the present order is kept and numbered, and it is announced all the same.
  room->arrangeSeats();
  expectRing({1, 2, 3});
  PlayerBase* order[] = {&room->seat(2), &room->seat(0), &room->seat(1)};
  room->arrangeSeats(order);
  expectRing({3, 1, 2});
  EXPECT_EQ(received(*native.players()[0], "ArrangeSeats"),
            (std::vector<Value>{Value::list({1, 2, 3}), Value::list({3, 1, 2})}));

  PlayerBase* tooShort[] = {&room->seat(0), &room->seat(1)};
  EXPECT_THROW(room->arrangeSeats(tooShort), Error);
  // Has the right length but names one player twice, so a check of the size alone would let it
  // through.
  PlayerBase* twice[] = {&room->seat(0), &room->seat(0), &room->seat(1)};
  EXPECT_THROW(room->arrangeSeats(twice), Error);
  // Both refused calls must leave the last valid order untouched, including the seat numbers and
  // the ring.
  expectRing({3, 1, 2});
}

// The function-local static gives one timing object with a fixed address, shared by the skills'
// event lists and the table lookups. It is built on first use, after TriggerEvent::klass() can be
// called.
const TriggerEventClass& testTiming() {
  static const TriggerEventClass timing("qd.TestBroadcast", TriggerEvent::klass());
  return timing;
}

// Skills of the room: a status skill, a trigger skill and a plain one.
struct SkillScene {
  SkillScene() {
    trigger.events = {{&testTiming(), 1}};
    trigger.related_skills = {&status, &plain};
    // A cycle back to the first skill.
    plain.related_skills = {&trigger};
    for (Skill* s : {static_cast<Skill*>(&trigger), static_cast<Skill*>(&status),
                     static_cast<Skill*>(&plain)}) {
      f.engine->skills[s->name] = s;
    }
  }
  BroadcastFixture f;
  TriggerSkill trigger{"steady_hand"};
  testing::KindSkill<StatusSkillKind::Distance> status{"#steady_hand_distance"};
  Skill plain{"steady_hand_note"};
};

// Adding the trigger skill also brings in its related status skill. Adding that one again files
// nothing new but is announced a second time. The plain skill is not filed, and an unknown name is
// passed over without an error.
TEST(Broadcast, RoomSkillsFileEachSkillOnceAndAnnounceStatusSkillsEveryTime) {
  SkillScene s;
  FakeRoom& native = s.f.makeRoom(1, 1);
  auto room = startedRoom(s.f, native);
  room->addSkill("steady_hand");
  room->addSkill(s.status);
  room->addSkill("no_such_skill");

  EXPECT_EQ(room->logic->skills(), Texts{"steady_hand"});
  EXPECT_EQ(room->logic->skill_table(testTiming()).size(), 1u);
  // One entry after two additions, while the notifications below count two.
  EXPECT_EQ(room->statusSkills, std::vector<StatusSkill*>{&s.status});
  EXPECT_EQ(received(*native.players()[0], "AddStatusSkill"),
            (std::vector<Value>{Value::list({"#steady_hand_distance"}),
                                Value::list({"#steady_hand_distance"})}));
  EXPECT_TRUE(room->hasSkill("steady_hand"));
  EXPECT_TRUE(room->hasSkill(s.status));
  EXPECT_FALSE(room->hasSkill("steady_hand_note"));
  EXPECT_FALSE(room->hasSkill("no_such_skill"));
}

// Hooking any effect by name hooks every trigger effect of the same skeleton, the main skill
// first. Status skills are left out, and a related skill with another skeleton or none is not
// followed.
TEST(Broadcast, PreLitSkillHooksTheTriggerEffectsOfItsSkeletonOnly) {
  SkillScene s;
  SkillSkeleton skeleton("steady_hand");
  TriggerSkill second("#steady_hand_2");
  TriggerSkill foreign("other_trigger");
  second.events = foreign.events = {{&testTiming(), 1}};
  for (Skill* skill : {static_cast<Skill*>(&s.trigger), static_cast<Skill*>(&s.status),
                       static_cast<Skill*>(&second)}) {
    skill->skeleton = &skeleton;
  }
  // Replaces the links set by the scene, so the plain skill and its cycle play no part here.
  s.trigger.related_skills = {&s.status, &second};
  // Reached through the skeleton's effects but made by another skeleton.
  s.status.related_skills = {&foreign};
  // The effect is looked up by its name, so it must be known to the engine before the room can
  // find it.
  s.f.engine->skills[second.name] = &second;
  FakeRoom& native = s.f.makeRoom(1, 1);
  auto room = startedRoom(s.f, native);

  // Named by an effect: the whole skeleton goes live.
  room->addFakeSkill(room->seat(0), "#steady_hand_2");
  // The seat records just the name that was asked for, while the room logic below receives both
  // trigger skills.
  EXPECT_EQ(room->testSeat(0).fakeSkills, Texts{"#steady_hand_2"});
  EXPECT_EQ(room->logic->skills(), (Texts{"steady_hand", "#steady_hand_2"}));
  EXPECT_TRUE(room->hasSkill(second));
  EXPECT_FALSE(room->hasSkill(foreign));
  // Pre-lighting stays hidden from the clients: no status skill becomes active and no notification
  // is sent.
  EXPECT_TRUE(room->statusSkills.empty());
  EXPECT_TRUE(native.players()[0]->notifications().empty());

  // The error text itself is under test, so the exception is caught by hand; ADD_FAILURE covers
  // the case where nothing is thrown.
  try {
    room->addFakeSkill(room->seat(0), "no_such_skill");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Skill not found");
  }
}

// The observer joins through the scheduler, gets a snapshot from the first seat's view and then
// receives what that seat receives. Repeated or unknown requests are accepted without effect, and
// leaving ends the copies.
TEST(Broadcast, ObserverIsShownTheFirstSeatsViewBoundThereAndLeavesOnce) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 2);
  // The extra key "x" shows that settings the server does not need still reach the observer.
  native.setSettings(encodeCbor(Value::map({{"gameMode", "test_mode"}, {"x", 1}})));
  f.flow = testing::waitForever;
  f.start(1);
  BroadcastRoom& room = f.running(1);
  FakeServerPlayer& ann = native.createObserver(21, "ann", "a.png");
  ann.setTotalGameTime(90);
  for (FakeServerPlayer* p : native.players()) p->clearRecords();

  EXPECT_TRUE(f.scheduler.handleRequest("1,21,observe"));
  ASSERT_EQ(ann.notifiedCommands(), (Texts{"Observe", "RoomOwner", "AddObserver"}));
  const Value snapshot = testing::payload(ann.notifications()[0]);
  EXPECT_EQ(snapshot.get("you"), Value(1));
  EXPECT_EQ(snapshot.get("settings"),
            Value::map({{"gameMode", "test_mode"}, {"x", 1}, {"isObserver", true}}));
  // The observer flag goes into a copy for the snapshot. Written into the room's own settings, it
  // would reach the players as well.
  EXPECT_FALSE(room.settings.asMap().contains("isObserver"));
  EXPECT_EQ(testing::payload(ann.notifications()[1]), Value::list({1}));
  // The last number is the total game time set above. The same record goes to the observer and to
  // both players.
  const std::vector<Value> joined = {Value::list({21, "ann", "a.png", false, 90})};
  EXPECT_EQ(received(ann, "AddObserver"), joined);
  for (FakeServerPlayer* p : native.players()) EXPECT_EQ(received(*p, "AddObserver"), joined);
  // The elapsed time is zero because the fake clock does not move during the request.
  EXPECT_EQ(f.logs(LogLevel::Info), Texts{"[Observe] 1, ann, in 0.000ms"});
  ASSERT_EQ(room.observers.size(), 1u);
  EXPECT_EQ(room.observers[0].watchedId, 1);

  // A second "observe" of the same connection changes nothing.
  ann.clearRecords();
  EXPECT_TRUE(f.scheduler.handleRequest("1,21,observe"));
  // No connection has the id 99. The request still counts as handled, and the list of observers
  // stays at one.
  EXPECT_TRUE(f.scheduler.handleRequest("1,99,observe"));
  EXPECT_EQ(room.observers.size(), 1u);
  EXPECT_TRUE(ann.notifications().empty());
  // Sent to the watched seat only; the observer receives it through the binding to that seat.
  room.seat(0).doNotify("Test", 1);
  EXPECT_EQ(received(ann, "Test").size(), 1u);

  for (FakeServerPlayer* p : native.players()) p->clearRecords();
  ann.clearRecords();
  EXPECT_TRUE(f.scheduler.handleRequest("1,21,leave"));
  // The second leave finds no observer, so the players must see just one removal.
  EXPECT_TRUE(f.scheduler.handleRequest("1,21,leave"));
  EXPECT_TRUE(room.observers.empty());
  for (FakeServerPlayer* p : native.players()) {
    EXPECT_EQ(received(*p, "RemoveObserver"), std::vector<Value>{Value::list({21})});
  }
  // The one who left is not told about the removal, and the next line's notification to the
  // watched seat must no longer reach that connection.
  EXPECT_TRUE(ann.notifications().empty());
  room.seat(0).doNotify("Test", 2);
  EXPECT_TRUE(ann.notifications().empty());
}

}  // namespace
}  // namespace qd
