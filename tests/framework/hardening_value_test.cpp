// Values and the helpers every rule leans on: no value from a raw pointer,
// whole-suffix mark searches, large maps that erase in place, member reads
// by reference, room-seeded shuffles and event steps that add steps.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/player_base.h"
#include "framework/core/table_helpers.h"
#include "framework/core/value.h"
#include "framework/lib/rand.h"
#include "tests/framework/server/event_fixture.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd::testing {
namespace {

// A pointer would pass through the boolean constructor and store true.
static_assert(!std::is_constructible_v<Value, PlayerBase*>);
static_assert(!std::is_constructible_v<Value, const PlayerBase*>);
static_assert(!std::is_constructible_v<Value, Object*>);
static_assert(!std::is_constructible_v<Value, int*>);
static_assert(!std::is_convertible_v<PlayerBase*, Value>);
static_assert(std::is_constructible_v<Value, const char*>);
static_assert(std::is_constructible_v<Value, bool>);

TEST(HardeningValue, LiveObjectsGoInAsHandles) {
  PlayerBase p, target;
  p.setMark("target", Value::ref(&target));
  ASSERT_TRUE(p.getMark("target").isObject());
  EXPECT_EQ(p.getMark("target").asObject(), &target);
}

TEST(HardeningValue, HasMarkMatchesWholeSuffixesAfterTheName) {
  struct Case {
    const char* name;
    const char* mark;
    bool found;
  };
  const Case kCases[] = {
      {"AddMaxCards-turn", "AddMaxCards-turn", true},
      {"AddMaxCards-turn", "AddMaxCards-turn-foo", false},  // the suffix is the name's own
      {"AddMaxCards-turn", "AddMaxCards-turn-phase", true},
      {"AddMaxCards", "AddMaxCards-turn", true},
      {"AddMaxCards", "AddMaxCards-x-turn", true},
      {"AddMaxCards", "AddMaxCards-turn-x", true},
      {"AddMaxCards", "AddMaxCards-turnover", false},  // not a whole piece
      {"AddMaxCards", "AddMaxCards-x-returned", false},
      {"AddMaxCards", "AddMaxCards-x-roundabout-y", false},
      {"AddMaxCards", "AddMaxCards-noclear", true},
      {"AddMaxCards", "AddMaxCardsX-turn", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mark);
    PlayerBase p;
    p.setMark(c.mark, 2);
    const auto hit = p.hasMark(c.name);
    ASSERT_EQ(hit.has_value(), c.found);
    if (hit) {
      EXPECT_EQ(hit->name, c.mark);
    }
  }
  // A suffix given without its "-" must still be a whole piece.
  constexpr std::string_view kBare[] = {"turn"};
  PlayerBase p;
  p.setMark("A-return", 1);
  EXPECT_FALSE(p.hasMark("A", kBare).has_value());
  p.setMark("A-x-turn", 1);
  EXPECT_EQ(p.hasMark("A", kBare)->name, "A-x-turn");
}

// Past twelve entries a map keeps a hash index; removals shift it in place.
// Every lookup and the order must stay those of a plain list.
TEST(HardeningValue, LargeMapStaysRightThroughRemovalsAndReinsertions) {
  ValueMap map;
  std::vector<std::string> order;
  const auto check = [&] {
    ASSERT_EQ(map.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(map.entries()[i].first.asText(), order[i]);
      ASSERT_NE(map.find(order[i]), nullptr) << order[i];
      EXPECT_EQ(map.get(order[i]).asText(), order[i]);
    }
    EXPECT_EQ(map.find("absent-key-longer-than-fifteen"), nullptr);
  };
  for (int i = 0; i < 60; ++i) {
    order.push_back("key-number-" + std::to_string(i));  // longer than 15 bytes
    map.set(order.back(), order.back());
  }
  check();
  // Remove every third from the front, then the last, then one in the middle,
  // reinserting some: positions after each removal move down.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < order.size(); i += 3) {
      EXPECT_TRUE(map.erase(order[i]));
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
    }
    check();
    EXPECT_FALSE(map.erase("key-number-0"));
    const std::string back = "again-" + std::to_string(round) + "-with-a-long-name";
    map.set(back, back);
    order.push_back(back);
    map.set(order[order.size() / 2], Value());  // nil removes
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2));
    check();
  }
  map.set(7, "seven");
  EXPECT_EQ(map.get(7).asText(), "seven");
  EXPECT_TRUE(map.get("7").isNil());
  ValueMap copy = map;  // a copy keeps a working index
  EXPECT_TRUE(copy.erase(order.front()));
  EXPECT_EQ(copy.get(7).asText(), "seven");
  EXPECT_NE(map.find(order.front()), nullptr);
}

TEST(HardeningValue, ReadsByReferenceAndSelfAssignmentDownAPath) {
  Value chain = Value::map({{"next", Value::map({{"next", Value::map({{"end", 3}})}})}});
  Value cursor = chain;
  cursor = cursor.get("next");  // the old map holds the member being read
  cursor = cursor.get("next");
  EXPECT_EQ(cursor.get("end"), Value(3));
  chain = Value();
  EXPECT_EQ(cursor.get("end"), Value(3));  // the map lives on in cursor

  Value list = Value::list({Value::list({1, 2})});
  list = list.at(0);
  EXPECT_EQ(list, Value::list({1, 2}));
  EXPECT_TRUE(list.at(5).isNil());
  EXPECT_TRUE(Value(3).get("x").isNil());
  EXPECT_TRUE(Value::map().get("x").isNil());
}

TEST(HardeningValue, SharedListsCountTheirHolders) {
  Value a = Value::list({1});
  {
    Value b = a;
    Value c = std::move(b);
    c.asList().push_back(2);
  }
  EXPECT_EQ(a, Value::list({1, 2}));
  // Lists dropped and made again reuse their storage without sharing it.
  Value fresh = Value::list();
  EXPECT_EQ(fresh.size(), 0u);
  EXPECT_FALSE(fresh.sameAs(a));
}

// The room's generator, not the process-wide one, serves the helpers that
// take none: the same seed gives the same draws whatever else draws between.
TEST(HardeningValue, RoomShuffleReplaysFromItsSeed) {
  ServerFixture f;
  auto room = f.makeDirect(f.makeRoom(1));
  RoomInstanceGuard guard(room.get());
  const auto draw = [&](int seed, int globalDraws) {
    room->randomseed(seed);
    for (int i = 0; i < globalDraws; ++i) globalRandom().random();
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    table::shuffle(list);
    std::vector<int> picks = table::random(list, 3);
    picks.push_back(table::random(list).value());
    return std::pair(list, picks);
  };
  const auto first = draw(42, 0);
  EXPECT_EQ(draw(42, 7), first);
  Rand twin;
  twin.randomseed(42);
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  table::shuffle(list, twin);
  EXPECT_EQ(list, first.first);
  EXPECT_NE(draw(43, 0), first);
}

TEST(HardeningValue, HelpersWithoutAGeneratorOutsideARoomRaise) {
  RoomInstanceGuard noRoom(nullptr);
  std::vector<int> list{1, 2, 3};
  EXPECT_THROW(table::shuffle(list), Error);
  EXPECT_THROW((void)table::random(list), Error);
  EXPECT_THROW((void)table::random(list, 2), Error);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
}

// Steps run where they lie, not as copies: a step that adds many steps moves
// the list under itself, and must still run whole, once, with its captures.
TEST(HardeningValue, StepsThatAddStepsRunOnceEach) {
  EventGame g;
  std::vector<std::string>& t = g.trace;
  ScriptEvent& a = g.make("A");
  const std::string tag = "a capture longer than the inline buffer of a function";
  a.addCleaner([&t, &a, tag](GameEvent&) {
    for (int i = 0; i < 20; ++i)
      a.addCleaner([&t, i](GameEvent&) { t.push_back("c" + std::to_string(i)); });
    t.push_back("cleaner: " + tag);
  });
  a.addExitFunc([&t, &a, tag](GameEvent&) {
    for (int i = 0; i < 20; ++i)
      a.addExitFunc([&t, i](GameEvent&) { t.push_back("e" + std::to_string(i)); });
    t.push_back("exit: " + tag);
  });
  g.play([&](TestLogic&) { a.exec(); });
  std::vector<std::string> expected{"A.prepare", "A.main", "A.clear", "cleaner: " + tag};
  for (int i = 0; i < 20; ++i) expected.push_back("c" + std::to_string(i));
  expected.insert(expected.end(), {"A.exit", "exit: " + tag});
  for (int i = 0; i < 20; ++i) expected.push_back("e" + std::to_string(i));
  EXPECT_EQ(t, expected);
  // Every step is back in its place afterwards.
  ASSERT_EQ(a.extra_exit().size(), 21u);
  ASSERT_EQ(a.extra_clear().size(), 21u);
  for (const auto& step : a.extra_exit()) EXPECT_TRUE(step);
  for (const auto& step : a.extra_clear()) EXPECT_TRUE(step);
}

}  // namespace
}  // namespace qd::testing
