// Player marks: arithmetic that floors at 0, removal by 0, copies on read,
// live objects, insertion order and the suffix rules of hasMark.
#include "framework/core/player_base.h"

#include <gtest/gtest.h>

#include "tests/framework/core/seat_fixture.h"

namespace qd {
namespace {

using testing::TestPlayer;

// Every row runs on a fresh player and is judged by the raw mark map, getMark, getMarkNames and
// the untouched neighbour "@m". A nil in stored means that the key is gone, not that a 0 is kept.
// Removing 5 from 3 gives -2, which is floored to 0, and a 0 takes the mark away.
TEST(PlayerMarks, ArithmeticFloorsAtZeroAndZeroRemoves) {
  enum class Op { Add, Remove, Set };
  struct Case {
    const char* label;
    Value before;  // nil: absent
    Op op;
    Value arg;
    Value stored;  // nil: absent afterwards
  };
  const Case kCases[] = {
      {"add 2 to absent", Value(), Op::Add, 2, 2},
      {"add default to 1", 1, Op::Add, Value(), 2},
      {"remove 5 from 3", 3, Op::Remove, 5, Value()},
      {"remove 1 from 1", 1, Op::Remove, 1, Value()},
      {"remove from absent", Value(), Op::Remove, 1, Value()},
      {"add -2 to absent", Value(), Op::Add, -2, Value()},
      {"add to a real", 2.5, Op::Add, 1, 3.5},
      {"set 0", 7, Op::Set, 0, Value()},
      {"set 0.0", 7, Op::Set, 0.0, Value()},
      {"set nil", 7, Op::Set, Value(), Value()},
      {"set a text", Value(), Op::Set, "x", "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestPlayer p;
    p.setMark("@m", Value(1));  // a neighbour that must stay in place
    // Skipped for nil, so the "absent" rows start from a player on which "m" was never written.
    if (!c.before.isNil()) p.setMark("m", c.before);
    switch (c.op) {
      case Op::Add:
        // A nil argument means the call without a count, which adds 1: a mark of 1 becomes 2.
        c.arg.isNil() ? p.addMark("m") : p.addMark("m", c.arg.asInt());
        break;
      case Op::Remove:
        p.removeMark("m", c.arg.asInt());
        break;
      case Op::Set:
        p.setMark("m", c.arg);
        break;
    }
    EXPECT_EQ(p.mark().get("m"), c.stored);
    // The raw map gives nil for a removed mark where getMark gives 0, so only the pair of checks
    // can tell a removed mark from a stored 0.
    EXPECT_EQ(p.getMark("m"), c.stored.isNil() ? Value(0) : c.stored);
    std::vector<std::string> names = p.getMarkNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "m"), c.stored.isNil() ? 0 : 1);
    EXPECT_EQ(p.getMark("@m"), Value(1));
  }
}

TEST(PlayerMarks, ArithmeticOnANonNumberRaises) {
  TestPlayer p;
  p.setMark("t", "text");
  p.setMark("l", Value::list({1}));
  EXPECT_THROW(p.addMark("t"), Error);
  EXPECT_THROW(p.removeMark("l"), Error);
  // The failed addMark must leave the text as it was.
  EXPECT_EQ(p.getMark("t"), Value("text"));
}

TEST(PlayerMarks, ListsAreStoredByReferenceAndReadAsOneLevelCopies) {
  TestPlayer p;
  Value inner = Value::list({1, 2});
  Value stored = Value::list({inner, 3});
  p.setMark("@$cards", stored);

  Value read = p.getMark("@$cards");
  EXPECT_FALSE(read.sameAs(stored));
  read.asList().push_back(4);  // the copy grows, the mark does not
  EXPECT_EQ(p.getMark("@$cards").size(), 2u);
  read.at(0).asList().push_back(9);  // the inner list is shared
  EXPECT_EQ(p.getMark("@$cards").at(0), Value::list({1, 2, 9}));
  stored.asList().push_back(5);  // setMark kept the list itself
  EXPECT_EQ(p.getMark("@$cards").size(), 3u);

  // getTableMark also hands out a new outer list. By now the mark holds {{1, 2, 9}, 3, 5}, since
  // both the inner push and the push to stored reached it.
  Value table = p.getTableMark("@$cards");
  EXPECT_FALSE(table.sameAs(stored));
  EXPECT_EQ(table, stored);

  Value map = Value::map({{"a", 1}});
  p.setMark("m", map);
  Value readMap = p.getMark("m");
  readMap.asMap().set("b", 2);
  EXPECT_EQ(p.getMark("m"), Value::map({{"a", 1}}));
}

TEST(PlayerMarks, LiveObjectsAndPlainValuesReadAsThemselves) {
  TestPlayer p, other;
  p.setMark("target", Value::ref(&other));
  EXPECT_EQ(p.getMark("target").asObject(), &other);
  p.setMark("off", false);
  // Through getMark, a mark set to false looks the same as one that was never set.
  EXPECT_EQ(p.getMark("off"), Value(0));
  EXPECT_EQ(p.getMark("absent"), Value(0));
  // A table mark of anything but a list or map is an empty list.
  for (const char* name : {"target", "off", "absent"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(p.getTableMark(name), Value::list());
  }
}

TEST(PlayerMarks, NamesKeepInsertionOrder) {
  TestPlayer p;
  // Starting from c, a, b, the removal of "a" leaves c, b. Replacing "c" moves nothing, and the
  // new "a" goes to the end.
  for (const char* name : {"c", "a", "b"}) p.setMark(name, 1);
  p.setMark("a", 0);
  p.setMark("c", 5);  // replacing keeps the place
  p.setMark("a", 2);  // set again after removal: last
  EXPECT_EQ(p.getMarkNames(), (std::vector<std::string>{"c", "b", "a"}));
}

// A hit is the exact name, or the name followed by "-" and ending in a known suffix, with other
// text allowed between: "x-foo-phase" counts as "x", "x-foo" does not. A suffix list passed by the
// caller replaces the default one, so "x-turn" is no longer found once kCardSuffixes is given.
TEST(PlayerMarks, HasMarkSuffixRules) {
  constexpr std::string_view kCardSuffixes[] = {"-inhand"};
  struct Case {
    const char* mark;
    bool cardSuffixes;
    bool found;
  };
  const Case kCases[] = {
      {"x", false, true},        {"x-turn", false, true},    {"x-foo-phase", false, true},
      {"x-round", false, true},  {"x-noclear", false, true}, {"x-foo", false, false},
      {"xy-turn", false, false},  // another name that begins with x
      {"x-", false, false},      {"y-x-turn", false, false}, {"x-inhand", false, false},
      {"x-inhand", true, true},  {"x-turn", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mark);
    TestPlayer p;
    p.setMark(c.mark, 3);
    auto hit = c.cardSuffixes ? p.hasMark("x", kCardSuffixes) : p.hasMark("x");
    ASSERT_EQ(hit.has_value(), c.found);
    if (hit) {
      EXPECT_EQ(hit->name, c.mark);
      EXPECT_EQ(hit->value, Value(3));
    }
  }
}

TEST(PlayerMarks, HasMarkTakesTheFirstMatchInInsertionOrder) {
  TestPlayer p;
  Value list = Value::list({1});
  // The variant is set before the plain "x" and wins for that reason alone: an exact name has no
  // priority. Once the variant is removed, the same call finds "x".
  p.setMark("x-a-turn", list);
  p.setMark("x", 1);
  auto hit = p.hasMark("x");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "x-a-turn");
  EXPECT_EQ(hit->value, list);
  EXPECT_FALSE(hit->value.sameAs(list));  // read like getMark
  p.setMark("x-a-turn", 0);
  EXPECT_EQ(p.hasMark("x")->name, "x");
}

}  // namespace
}  // namespace qd
