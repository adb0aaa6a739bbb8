// Value: reference semantics, copies, equality, map order and the depth limit.
#include "framework/core/value.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// Both Things in the equality table print as "thing", so only object identity can make them differ
// there.
struct Thing : Object {
  std::string toString() const override { return "thing"; }
};

TEST(Value, ListsAndMapsAreSharedByReference) {
  Value inner = Value::list({1, 2});
  // The map stores a reference to the list, and alias shares the map, so pushing 3 through alias
  // grows inner from two elements to three.
  Value outer = Value::map({{"k", inner}});
  Value alias = outer;
  alias.asMap().get("k").asList().push_back(3);
  EXPECT_EQ(inner.asList().size(), 3u);
  EXPECT_TRUE(alias.sameAs(outer));

  // copy makes a new outer map whose members still point at the same lists, while deepCopy
  // duplicates the nested list too. The push of 4 therefore leaves deep with 1, 2, 3, 4 and outer
  // with 1, 2, 3.
  Value shallow = outer.copy();
  EXPECT_FALSE(shallow.sameAs(outer));
  EXPECT_TRUE(shallow.get("k").sameAs(inner));  // one level only
  Value deep = outer.deepCopy();
  EXPECT_FALSE(deep.get("k").sameAs(inner));
  EXPECT_EQ(deep, outer);
  deep.get("k").asList().push_back(4);
  EXPECT_NE(deep, outer);
}

TEST(Value, EqualityAcrossKinds) {
  struct Case {
    Value a, b;
    bool equal;
  };
  auto obj = std::make_shared<Thing>();
  // Integers and floats compare by number, inside lists as well, while the text "1" differs from
  // the number 1. List order matters and map order does not. A handle made with Value::ref equals
  // one made from the shared pointer when both name the same object.
  const Case kCases[] = {
      {1, 1.0, true},
      {1, 1.5, false},
      {"1", 1, false},
      {Value(), Value(), true},
      {false, Value(), false},
      {"ab", Value::bytes("ab"), true},
      {Value::list({1, "x"}), Value::list({1.0, "x"}), true},
      {Value::list({1, "x"}), Value::list({"x", 1}), false},
      {Value::map({{"a", 1}, {2, "b"}}), Value::map({{2, "b"}, {"a", 1}}), true},
      {Value::map({{"a", 1}}), Value::map({{"a", 1}, {"b", 2}}), false},
      {Value(obj), Value::ref(obj.get()), true},
      {Value(obj), Value(std::make_shared<Thing>()), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.a.toDebugString() + " vs " + c.b.toDebugString());
    EXPECT_EQ(c.a == c.b, c.equal);
  }
}

TEST(Value, TruthinessAndTypedAccess) {
  EXPECT_FALSE(Value().truthy());
  EXPECT_FALSE(Value(false).truthy());
  // Zero and empty text count as true, so a truthy check cannot stand in for a test against zero
  // or emptiness.
  EXPECT_TRUE(Value(0).truthy());
  EXPECT_TRUE(Value("").truthy());
  // A float converts only when it has no fraction: 3.0 gives 3, and 3.5 raises instead of
  // rounding.
  EXPECT_EQ(Value(3.0).asInt(), 3);
  EXPECT_THROW(Value(3.5).asInt(), Error);
  EXPECT_THROW(Value("x").asList(), Error);
  EXPECT_EQ(Value("x").intOr(7), 7);
  // Reading a member of nil or an index past the end yields nil instead of raising, so chained
  // reads need no check at each step.
  EXPECT_TRUE(Value().get("k").isNil());
  EXPECT_TRUE(Value::list({1}).at(5).isNil());
}

TEST(Value, MapKeepsInsertionOrderAndDropsNil) {
  ValueMap m;
  // Even numbers become text keys and odd ones integer keys, giving "20", 19, "18", 17 and so on
  // down to 1, each storing its own number.
  for (int i = 20; i > 0; --i) m.set(i % 2 ? MapKey(i) : MapKey(std::to_string(i)), i);
  ASSERT_EQ(m.size(), 20u);  // past the linear-scan size: the index is in use
  EXPECT_EQ(m.entries().front().first, MapKey("20"));
  m.set(MapKey("20"), 99);  // replacing keeps the position
  EXPECT_EQ(m.entries().front().second, 99);
  m.set(MapKey(19), Value());  // nil removes
  EXPECT_FALSE(m.contains(19));
  EXPECT_EQ(m.entries()[1].first, MapKey("18"));
  // Removing 19 moved each later entry down one place. Key 1 went from position 19 to 18, so a
  // stale index would miss it or return a neighbour.
  EXPECT_EQ(m.get(1), 1);
  EXPECT_TRUE(m.erase("18"));
  EXPECT_FALSE(m.erase("18"));
  EXPECT_EQ(m.get(17), 17);
  std::vector<std::string> order;
  for (const auto& [k, v] : m) order.push_back(k.toString());
  EXPECT_EQ(order.front(), "20");
  EXPECT_EQ(order[1], "17");
  EXPECT_EQ(order.back(), "1");
}

TEST(Value, SmallMapFindsEachKeyByKindLengthAndEveryByte) {
  // Keys that share a length, a first byte or a last byte, an empty text,
  // and integers beside texts of the same digits.
  const MapKey kKeys[] = {"", "a", "ab", "ba", "bb", "abc", "abd", "xbc", 1, "1", 0, -7};
  ValueMap m;
  int n = 0;
  // Each value is the key's position in the table, so a lookup that hits the wrong entry shows a
  // wrong number: integer 1 must give 8 and text "1" must give 9.
  for (const MapKey& k : kKeys) m.set(k, n++);
  ASSERT_EQ(m.size(), std::size(kKeys));  // small enough to be searched without the index
  n = 0;
  for (const MapKey& k : kKeys) {
    SCOPED_TRACE(k.toString());
    EXPECT_EQ(m.get(k), n++);
  }
  // These are near misses: "ac" shares its first byte with "ab", "abcd" extends "abc", and 2 and
  // "2" resemble neither stored form of 1.
  const MapKey kAbsent[] = {"b", "ac", "abcd", "c", "2", 2, -1, " "};
  for (const MapKey& k : kAbsent) {
    SCOPED_TRACE(k.toString());
    EXPECT_FALSE(m.contains(k));
  }
}

TEST(Value, AssigningAcrossKindsLeavesExactlyTheNewValue) {
  auto obj = std::make_shared<Thing>();
  const Value kValues[] = {Value(),   Value(true), Value(false),        Value(-3),
                           Value(2.5), Value("a long text that needs the heap"),
                           Value::bytes("ab"), Value::list({1, "x"}), Value::map({{"k", 1}}),
                           Value(obj)};
  // Ten values give a hundred pairs, including each value assigned over its own kind, so each old
  // content has to be released before or while any new one is put in.
  for (const Value& from : kValues) {
    for (const Value& to : kValues) {
      SCOPED_TRACE(from.toDebugString() + " := " + to.toDebugString());
      Value copied = from;
      copied = to;
      EXPECT_EQ(copied.kind(), to.kind());
      EXPECT_TRUE(copied.sameAs(to));
      // The move takes from a fresh copy, so the table entry stays whole for the remaining pairs.
      Value source = to;
      Value moved = from;
      moved = std::move(source);
      EXPECT_EQ(moved.kind(), to.kind());
      EXPECT_TRUE(moved.sameAs(to));
      EXPECT_EQ(Value(to).truthy(), to.truthy());
    }
  }
  // Bytes and text with the same content compare equal, so the kind has to be asked for
  // separately.
  EXPECT_TRUE(Value::bytes("ab").isBytes());
  EXPECT_FALSE(Value("ab").isBytes());
}

TEST(Value, AssigningAValueOneOfItsOwnMembersKeepsTheMember) {
  // Each link is held only by the one before it.
  Value chain = Value::map({{"n", 1}});
  for (int i = 2; i <= 4; ++i) chain = Value::map({{"n", i}, {"next", chain}});
  // The map with n = 4 is the sole holder of the map being assigned. Assignment must take hold of
  // the new value before releasing the old one, or the source dies while it is read.
  chain = chain.get("next");
  EXPECT_EQ(chain.get("n"), 3);
  chain = Value(chain.get("next"));
  EXPECT_EQ(chain.get("n"), 2);
  Value list = Value::list({Value::list({"inner", 5})});
  // The source of this move lies inside the list that the assignment releases, so its content must
  // be taken out first.
  list = std::move(list.asList()[0]);
  EXPECT_EQ(list, Value::list({"inner", 5}));
  list = list.at(1);
  EXPECT_EQ(list, 5);
}

TEST(Value, ListsAndMapsMadeAgainStartEmpty) {
  // Lists and maps dropped with contents are made again from what they left.
  for (int round = 0; round < 3; ++round) {
    // The vector ends with each round, so its 160 lists and maps are all dropped before the next
    // round makes new ones.
    std::vector<Value> dropped;
    for (int i = 0; i < 80; ++i) {
      dropped.push_back(Value::list({i, i + 1, i + 2}));
      dropped.push_back(Value::map({{"a", i}, {"b", i}, {"c", i}}));
    }
  }
  EXPECT_EQ(Value::list().size(), 0u);
  EXPECT_EQ(Value::map().size(), 0u);
  EXPECT_EQ(Value(ValueList{}).size(), 0u);
  EXPECT_EQ(Value(ValueMap{}).size(), 0u);
  const Value m = Value::map({{"z", 1}, {"a", Value()}, {"y", 2}, {"z", 3}});
  std::vector<std::string> keys;
  for (const auto& [k, v] : m.asMap()) keys.push_back(k.toString());
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "y"}));  // nil dropped, a repeat replaces
  EXPECT_EQ(m.get("z"), 3);
  const Value copied = m.copy();
  EXPECT_EQ(copied, m);
  EXPECT_FALSE(copied.sameAs(m));
  // Map equality ignores order, so the copy's order needs its own check.
  EXPECT_EQ(copied.asMap().entries().front().first, MapKey("z"));
  EXPECT_EQ(Value::list({1, 2}).copy(), Value::list({1, 2}));
}

TEST(Value, CyclesAndDeepNestingRaiseDepthError) {
  Value cyclic = Value::list();
  cyclic.asList().push_back(cyclic);
  EXPECT_THROW(cyclic.deepCopy(), ValueDepthError);
  EXPECT_THROW(cyclic.toDebugString(), ValueDepthError);
  Value other = Value::list();
  other.asList().push_back(other);
  // Two separate cycles are needed here: each step compares another pair of distinct lists with
  // equal sizes, so only the depth limit ends the comparison.
  EXPECT_THROW((void)(cyclic == other), ValueDepthError);

  Value deep = Value::list();
  // This nesting has no cycle, so the error must come from counting levels and not from meeting
  // the same list twice.
  for (int i = 0; i < kMaxValueDepth + 5; ++i) deep = Value::list({deep});
  EXPECT_THROW(deep.deepCopy(), ValueDepthError);
  // The error is an ordinary catchable qd::Error.
  try {
    deep.deepCopy();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "value nested too deeply");
  }
  // Unlink the cycles so the lists can be freed.
  cyclic.asList().clear();
  other.asList().clear();
}

}  // namespace
}  // namespace qd
