// Value: reference semantics, copies, equality, map order and the depth limit.
#include "framework/core/value.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

struct Thing : Object {
  std::string toString() const override { return "thing"; }
};

TEST(Value, ListsAndMapsAreSharedByReference) {
  Value inner = Value::list({1, 2});
  Value outer = Value::map({{"k", inner}});
  Value alias = outer;
  alias.asMap().get("k").asList().push_back(3);
  EXPECT_EQ(inner.asList().size(), 3u);
  EXPECT_TRUE(alias.sameAs(outer));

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
  EXPECT_TRUE(Value(0).truthy());
  EXPECT_TRUE(Value("").truthy());
  EXPECT_EQ(Value(3.0).asInt(), 3);
  EXPECT_THROW(Value(3.5).asInt(), Error);
  EXPECT_THROW(Value("x").asList(), Error);
  EXPECT_EQ(Value("x").intOr(7), 7);
  EXPECT_TRUE(Value().get("k").isNil());
  EXPECT_TRUE(Value::list({1}).at(5).isNil());
}

TEST(Value, MapKeepsInsertionOrderAndDropsNil) {
  ValueMap m;
  for (int i = 20; i > 0; --i) m.set(i % 2 ? MapKey(i) : MapKey(std::to_string(i)), i);
  ASSERT_EQ(m.size(), 20u);  // past the linear-scan size: the index is in use
  EXPECT_EQ(m.entries().front().first, MapKey("20"));
  m.set(MapKey("20"), 99);  // replacing keeps the position
  EXPECT_EQ(m.entries().front().second, 99);
  m.set(MapKey(19), Value());  // nil removes
  EXPECT_FALSE(m.contains(19));
  EXPECT_EQ(m.entries()[1].first, MapKey("18"));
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

TEST(Value, CyclesAndDeepNestingRaiseDepthError) {
  Value cyclic = Value::list();
  cyclic.asList().push_back(cyclic);
  EXPECT_THROW(cyclic.deepCopy(), ValueDepthError);
  EXPECT_THROW(cyclic.toDebugString(), ValueDepthError);
  Value other = Value::list();
  other.asList().push_back(other);
  EXPECT_THROW((void)(cyclic == other), ValueDepthError);

  Value deep = Value::list();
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
