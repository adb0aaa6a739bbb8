// List and record helpers: callback passes, value equality and the kind test
// of removals, slices, random draws, the list-extending merge and
// weight-ordered iteration.
#include "framework/core/table_helpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qd {
namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Each braced item converts to Value by itself, which lets one row mix numbers, texts and tables.
ValueList list(std::initializer_list<Value> items) { return ValueList(items); }

// The debug text shows order and kind as well as content: a text prints as "y" but a byte string
// as h'78', so a removal that took the wrong one of two similar elements is noticed.
std::string dump(const ValueList& l) { return Value(l).toDebugString(); }

// Gives prepared draws and records every draw it was asked for: "real" or
// "1..m".
struct FakeGenerator {
  // The two queues are consumed from the front and independently of each other; draws keeps the
  // order across both.
  std::deque<double> reals;
  std::deque<int64_t> wholes;
  Strings draws;

  double random() {
    // The draw is recorded before the queue is looked at, so an unexpected one also appears in the
    // comparison of draws.
    draws.push_back("real");
    EXPECT_FALSE(reals.empty()) << "unexpected real draw";
    // EXPECT_FALSE does not end the function, and front() on an empty deque is undefined, hence
    // the early return.
    if (reals.empty()) return 0.0;
    double r = reals.front();
    reals.pop_front();
    return r;
  }
  // Stands for a draw from 1 to m with both ends included. The range check guards the rows
  // themselves: a prepared 4 would be reported when the helper asks for 1..3.
  int64_t random(int64_t m) {
    draws.push_back("1.." + std::to_string(m));
    EXPECT_FALSE(wholes.empty()) << "unexpected whole draw";
    if (wholes.empty()) return 1;
    int64_t r = wholes.front();
    wholes.pop_front();
    EXPECT_TRUE(r >= 1 && r <= m) << r << " outside 1.." << m;
    return r;
  }
};

TEST(TableHelpers, CallbacksGetElementPositionAndList) {
  const Strings l = {"a", "b", "c"};
  std::string seen;
  // The callback may take the element alone, the element and its position counted from 1, or the
  // list as well. The address check shows that the list handed over is the caller's own and not a
  // copy.
  table::forEach(l, [&](const std::string& e, int64_t pos, const Strings& whole) {
    EXPECT_EQ(&whole, &l);
    seen += e + std::to_string(pos);
  });
  EXPECT_EQ(seen, "a1b2c3");

  int calls = 0;
  // The comma expression counts first and tests second: 2 passes, 3 fails, and 4 is never looked
  // at.
  EXPECT_FALSE(table::every(Ints{2, 3, 4}, [&](int e) { return ++calls, e % 2 == 0; }));
  EXPECT_EQ(calls, 2);  // stops at the first failure
  // On an empty list the predicate is not asked, so every holds even for one that is always false.
  EXPECT_TRUE(table::every(Ints{}, [](int) { return false; }));

  // Positions start at 1, and -1 means not found, so a result must not be used as a vector index
  // without subtracting 1.
  EXPECT_EQ(table::findIndex(l, [](const std::string& e) { return e == "b"; }), 2);
  EXPECT_EQ(table::findIndex(l, [](const std::string& e) { return e == "z"; }), -1);
  EXPECT_EQ(table::find(l, [](const std::string&, int64_t pos) { return pos == 3; }), "c");
  // find returns an optional, which keeps "not found" apart from an element that is itself empty.
  EXPECT_EQ(table::find(l, [](const std::string&) { return false; }), std::nullopt);
  EXPECT_EQ(table::filter(Ints{1, 2, 3, 4}, [](int e) { return e % 2 == 0; }), (Ints{2, 4}));

  // A value result holds unless it is nil or false; 0 and "" hold.
  const ValueList v = list({1, 2, 3, 4, 5});
  const ValueList results = list({0, false, "", Value(), Value::list()});
  // Position 2 yields false and position 4 nil, so 2 and 4 are dropped, while 0, "" and the empty
  // list keep 1, 3 and 5.
  auto holding = table::filter(
      v, [&](const Value&, int64_t pos) { return results[static_cast<size_t>(pos - 1)]; });
  EXPECT_EQ(dump(holding), "[1, 3, 5]");
}

TEST(TableHelpers, MapDropsNoneResults) {
  // The second result is none, so the third moves up.
  const ValueList v = list({"a", "b", "c"});
  ValueList mapped = table::map(v, [](const Value& e, int64_t pos) -> Value {
    if (pos == 2) return Value();
    return e.asText() + "!";
  });
  EXPECT_EQ(dump(mapped), R"(["a!", "c!"])");
  // false is a result like any other.
  EXPECT_EQ(dump(table::map(v, [](const Value&) { return Value(false); })),
            "[false, false, false]");

  // An optional result is unwrapped: nullopt counts as none and the output holds plain sizes. ""
  // gives nullopt, leaving 2 for "ab" and 3 for "xyz".
  std::vector<size_t> sizes =
      table::map(Strings{"ab", "", "xyz"}, [](const std::string& s) -> std::optional<size_t> {
        if (s.empty()) return std::nullopt;
        return s.size();
      });
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 3}));
  EXPECT_EQ(table::map(Ints{1, 2}, [](int e) { return e * 10; }), (Ints{10, 20}));
}

TEST(TableHelpers, ReduceGivesPreviousElementFromTheSecondOn) {
  struct Case {
    Ints list;
    std::string expected;
  };
  const Case kCases[] = {
      {{}, "init"},
      {{7}, "init(7,-)"},
      {{1, 2, 3}, "init(1,-)(2,1)(3,2)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    int calls = 0;
    // prev is a null pointer for the first element and points to the preceding one afterwards, so
    // {1, 2, 3} builds (1,-), (2,1), (3,2) in turn. An empty list returns the start value without
    // a call.
    std::string out =
        table::reduce(c.list, std::string("init"), [&](std::string acc, int e, const int* prev) {
          ++calls;
          return acc + "(" + std::to_string(e) + "," + (prev ? std::to_string(*prev) : "-") + ")";
        });
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(calls, static_cast<int>(c.list.size()));
  }
  // The callback may leave out the previous element.
  EXPECT_EQ(table::reduce(Ints{1, 2, 3}, 0, [](int acc, int e) { return acc + e; }), 6);
}

TEST(TableHelpers, SearchesUseValueEquality) {
  // One list used both as element 3 of v and as a searched value. The row with the same list finds
  // it at 3, while a new list with equal content gives -1.
  const Value shared = Value::list({1});
  const ValueList v = list({1, "two", shared, 2.5, 1});
  struct Case {
    Value value;
    // A position counted from 1. Starting at 2 skips the first 1 and finds the one at 5. A
    // negative start is not counted from the end: -3 would then mean position 3 and give 5, but
    // the answer is 1.
    int64_t from;
    int64_t expected;
  };
  const Case kCases[] = {
      {1, 1, 1},
      {1.0, 1, 1},  // whole and real numbers compare by value
      {1, 2, 5},
      {1, 6, -1},  // from beyond the length
      {1, -3, 1},
      {"two", 1, 2},
      {Value::bytes("two"), 1, 2},  // texts by their bytes
      {shared, 1, 3},
      {Value::list({1}), 1, -1},  // tables by identity, not content
      {"1", 1, -1},
      {Value(), 1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.toDebugString() + " from " + std::to_string(c.from));
    EXPECT_EQ(table::indexOf(v, c.value, c.from), c.expected);
    // contains takes no start position, so only rows that search the whole list can be compared
    // with it.
    if (c.from == 1) {
      EXPECT_EQ(table::contains(v, c.value), c.expected != -1);
    }
  }
  EXPECT_FALSE(table::contains(ValueList{}, 1));
  EXPECT_TRUE(table::contains(Strings{"slash", "jink"}, "jink"));
  // A string_view can be searched for among strings without building a std::string first.
  EXPECT_EQ(table::indexOf(Strings{"a", "b"}, std::string_view("b")), 2);
  EXPECT_EQ(table::indexOf(Ints{}, 3), -1);
  EXPECT_EQ(table::reverse(Ints{1, 2, 3}), (Ints{3, 2, 1}));
}

TEST(TableHelpers, RemoveOneGivesUpAtAFirstElementOfAnotherKind) {
  // The object and the map are created once and reused in the rows, because removal finds tables
  // and objects by identity.
  auto object = std::make_shared<Object>();
  const Value record = Value::map({{"k", 1}});
  struct Case {
    const char* name;
    ValueList list;
    Value value;
    bool removed;
    std::string after;
  };
  // Only the first element's kind is compared with that of the value; when they differ, nothing is
  // removed, even if the value stands further back, as 5 does in ["a", 5]. Whole and real numbers
  // are one kind, text and bytes another, and lists, maps and objects a third. Booleans do not
  // count as numbers.
  const Case kCases[] = {
      {"number list, digit text", list({1, 2, 3}), "2", false, "[1, 2, 3]"},
      {"text first, number present", list({"a", 5}), 5, false, R"(["a", 5])"},
      {"empty", {}, 1, false, "[]"},
      {"first of many", list({1, 2, 3, 2}), 2, true, "[1, 3, 2]"},
      {"absent", list({1, 2}), 4, false, "[1, 2]"},
      {"integer and real one kind", list({1.5, 2}), 2.0, true, "[1.5]"},
      {"text and bytes one kind", list({Value::bytes("x"), "y"}), "y", true, "[h'78']"},
      {"list first, map removed", list({Value::list(), record}), record, true, "[[]]"},
      {"object first, map removed", list({Value(object), record}), record, true,
       "[" + Value(object).toDebugString() + "]"},
      {"map first, equal map of other identity", list({record}), Value::map({{"k", 1}}), false,
       R"([{"k": 1}])"},
      {"boolean first", list({false, 0}), 0, false, "[false, 0]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // removeOne changes the list in place, so each const row is worked on through a copy.
    ValueList l = c.list;
    EXPECT_EQ(table::removeOne(l, c.value), c.removed);
    EXPECT_EQ(dump(l), c.after);
  }
  Strings names = {"a", "b", "a"};
  EXPECT_TRUE(table::removeOne(names, "a"));
  EXPECT_EQ(names, (Strings{"b", "a"}));
}

TEST(TableHelpers, RemoveTableRemovesEachValueOnce) {
  struct Case {
    const char* name;
    ValueList list, values;
    std::string removed, after;
  };
  // Values are taken one by one in their own order: {3, 4, 1} removes 3, finds no 4, then removes
  // 1. The kind test applies each time to the list as it then is. With ["a", 1], the value 1 is
  // refused while "a" leads; once "a" is gone 1 would fit, but it is not tried again.
  const Case kCases[] = {
      {"no values", list({1, 2, 3}), {}, "[]", "[1, 2, 3]"},
      {"empty list", {}, list({1}), "[]", "[]"},
      {"repeated value", list({1, 2, 3}), list({2, 2}), "[2]", "[1, 3]"},
      {"in the order given", list({1, 2, 3}), list({3, 4, 1}), "[3, 1]", "[2]"},
      {"kind of the first element", list({"a", 1}), list({1, "a"}), R"(["a"])", "[1]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ValueList l = c.list;
    EXPECT_EQ(dump(table::removeTable(l, c.values)), c.removed);
    EXPECT_EQ(dump(l), c.after);
  }
  Ints self = {1, 2, 3};
  // List and values are the same vector here. All three elements must still go, although the
  // values shrink along with the list while it is being emptied.
  EXPECT_EQ(table::removeTable(self, self), (Ints{1, 2, 3}));
  EXPECT_TRUE(self.empty());
}

TEST(TableHelpers, InsertionsAndConnections) {
  Ints l = {1, 2};
  // The result tells whether the element was added.
  EXPECT_FALSE(table::insertIfNeed(l, 2));
  EXPECT_TRUE(table::insertIfNeed(l, 3));
  // Each element is checked against the list as it has grown so far: 3 is present, the first 4 is
  // added, the second 4 is then found, 1 is present and 5 is added.
  table::insertTableIfNeed(l, Ints{3, 4, 4, 1, 5});
  EXPECT_EQ(l, (Ints{1, 2, 3, 4, 5}));
  // insertTable makes no such check, so 1 now appears twice.
  table::insertTable(l, Ints{1});
  EXPECT_EQ(l, (Ints{1, 2, 3, 4, 5, 1}));

  Ints twice = {1, 2};
  table::insertTable(twice, twice);  // appends the elements once
  EXPECT_EQ(twice, (Ints{1, 2, 1, 2}));

  EXPECT_EQ(table::connect(Ints{1}, Ints{2, 3}, Ints{}, Ints{1}), (Ints{1, 2, 3, 1}));
  EXPECT_EQ(table::connectIfNeed(Ints{1, 2}, Ints{2, 3}), (Ints{1, 2, 3}));
  // Duplicates within a single list are dropped too, not just those between lists.
  EXPECT_EQ(table::connectIfNeed(Ints{1, 1, 2}), (Ints{1, 2}));

  ValueList v = list({1, "a"});
  // 1.0 equals the 1 already there, so v stays [1, "a"] and the next line adds only 2.
  EXPECT_FALSE(table::insertIfNeed(v, 1.0));
  EXPECT_EQ(dump(table::connectIfNeed(v, list({"a", 2}))), R"([1, "a", 2])");
}

TEST(TableHelpers, IsEqualCountsElementsThroughRemoveOne) {
  struct Case {
    const char* name;
    ValueList a, b;
    bool equal;
  };
  // Elements are paired off by removal, so order does not matter but counts do. The kind test of
  // removeOne still applies: for {1, "t"} against {"t", 1} the first removal meets a leading
  // element of another kind and fails, although both lists hold the same elements.
  const Case kCases[] = {
      {"number then text, against text then number", list({1, "t"}), list({"t", 1}), false},
      {"text then number, both", list({"t", 1}), list({"t", 1}), true},
      {"same counts, any order", list({1, 2, 2}), list({2, 1, 2}), true},
      {"other counts", list({1, 2, 2}), list({1, 1, 2}), false},
      {"other lengths", list({1, 2}), list({1, 2, 2}), false},
      {"empty", {}, {}, true},
      {"whole and real", list({1, 2}), list({2.0, 1}), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table::isEqual(c.a, c.b), c.equal);
  }
}

TEST(TableHelpers, HasIntersectionUsesIdentityOfTables) {
  const Value m = Value::map({{"k", 1}});
  // The kind of the first element plays no part here, unlike in removeOne: the shared map is found
  // although "x" leads the second list.
  EXPECT_TRUE(table::hasIntersection(list({1, m}), list({"x", m})));
  EXPECT_FALSE(table::hasIntersection(list({1, m}), list({"x", Value::map({{"k", 1}})})));
  EXPECT_TRUE(table::hasIntersection(list({1, 2}), list({2.0})));
  EXPECT_FALSE(table::hasIntersection(list({1, 2}), {}));
  EXPECT_FALSE(table::hasIntersection({}, list({1})));
}

TEST(TableHelpers, SliceCountsFromTheEndAtZeroAndBelow) {
  const Strings abcd = {"a", "b", "c", "d"};
  struct Case {
    int64_t begin, end;  // end 0 is the default: to the end of the list
    Strings expected;
  };
  // begin is included and end is not, both counted from 1. At zero or below, length + 1 is added:
  // with four elements -2 becomes 3 and -1 becomes 4, so (1, -1) stops before "d". A begin of 0
  // becomes 5 and gives nothing, while an end of 0 becomes 5 and reaches the last element. Values
  // still out of range are cut to the list.
  const Case kCases[] = {
      {2, 0, {"b", "c", "d"}},
      {1, 3, {"a", "b"}},
      {-2, 0, {"c", "d"}},
      {1, -1, {"a", "b", "c"}},
      {2, 0, {"b", "c", "d"}},
      {0, 0, {}},
      {-10, 0, {"a", "b", "c", "d"}},
      {3, 2, {}},
      {2, 10, {"b", "c", "d"}},
      {5, 10, {}},
      {1, -10, {}},
      {3, 3, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.begin) + ", " + std::to_string(c.end));
    EXPECT_EQ(table::slice(abcd, c.begin, c.end), c.expected);
  }
  EXPECT_EQ(table::slice(abcd), abcd);
  EXPECT_EQ(table::slice(Strings{}, -1), Strings{});
}

TEST(TableHelpers, ShuffleDraws) {
  struct Case {
    const char* name;
    Strings list;
    std::deque<double> reals;
    std::deque<int64_t> wholes;
    Strings expected, draws;
  };
  // Longer lists are swapped from the back. "four" draws 2 of 4 and swaps "b" with "d", draws 3 of
  // 3 and leaves "c", then draws 1 of 2 and swaps "a" with "d", giving d, a, c, b. A list of two
  // takes one real draw instead and swaps only below 0.5.
  const Case kCases[] = {
      {"empty", {}, {}, {}, {}, {}},
      {"one", {"a"}, {}, {}, {"a"}, {}},
      {"two, below one half", {"a", "b"}, {0.3}, {}, {"b", "a"}, {"real"}},
      {"two, one half", {"a", "b"}, {0.5}, {}, {"a", "b"}, {"real"}},
      {"three", {"a", "b", "c"}, {}, {1, 2}, {"c", "b", "a"}, {"1..3", "1..2"}},
      {"four", {"a", "b", "c", "d"}, {}, {2, 3, 1}, {"d", "a", "c", "b"}, {"1..4", "1..3", "1..2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeGenerator gen{c.reals, c.wholes, {}};
    Strings l = c.list;
    table::shuffle(l, gen);
    EXPECT_EQ(l, c.expected);
    // The draws matter as much as the result: an extra draw or another bound would change what a
    // seeded generator gives afterwards.
    EXPECT_EQ(gen.draws, c.draws);
  }
}

TEST(TableHelpers, RandomPicksDistinctElementsFromACopy) {
  const Strings abcd = {"a", "b", "c", "d"};
  {
    FakeGenerator gen;
    // With nothing to choose from, no draw may be made; the single form gives nullopt and the
    // counted form an empty list.
    EXPECT_EQ(table::random(Strings{}, gen), std::nullopt);
    EXPECT_EQ(table::random(Strings{}, 3, gen), Strings{});
    EXPECT_TRUE(gen.draws.empty());
  }
  {
    FakeGenerator gen{{}, {3}, {}};
    EXPECT_EQ(table::random(abcd, gen), "c");
    EXPECT_EQ(gen.draws, (Strings{"1..4"}));
  }
  struct Case {
    int64_t n;
    std::deque<int64_t> wholes;
    Strings expected, draws;
  };
  // Each pick leaves the remaining list, and the others keep their order. In the second row 2
  // takes "b" from a, b, c, d, then 2 takes "c" from a, c, d. A count of 10 ends after four picks,
  // and the last remaining element still costs a draw of 1..1.
  const Case kCases[] = {
      {2, {4, 1}, {"d", "a"}, {"1..4", "1..3"}},
      {10, {2, 2, 1, 1}, {"b", "c", "a", "d"}, {"1..4", "1..3", "1..2", "1..1"}},
      {0, {}, {}, {}},
      {-1, {}, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    FakeGenerator gen{{}, c.wholes, {}};
    EXPECT_EQ(table::random(abcd, c.n, gen), c.expected);
    EXPECT_EQ(gen.draws, c.draws);
  }
  EXPECT_EQ(abcd, (Strings{"a", "b", "c", "d"}));
}

TEST(TableHelpers, RecordCopies) {
  auto object = std::make_shared<Object>();
  const Value record = Value::map({{"inner", Value::list({1})}, {"who", Value(object)}});
  for (const Value& copy : {table::clone(record), table::cloneWithoutClass(record)}) {
    EXPECT_EQ(copy, record);
    // copy is const, but that covers the handle and not the list behind it, so the push works. The
    // record still has one inner element, as both clones copy nested lists; the object under "who"
    // is shared.
    copy.get("inner").asList().push_back(2);
    EXPECT_EQ(record.get("inner").size(), 1u);
    EXPECT_TRUE(copy.get("who").sameAs(record.get("who")));
  }
  const Value shallow = table::simpleClone(record);
  EXPECT_FALSE(shallow.sameAs(record));
  // simpleClone copies the top level alone, so a change to the inner list would show in both
  // records.
  EXPECT_TRUE(shallow.get("inner").sameAs(record.get("inner")));

  EXPECT_TRUE(table::empty(Value::map()));
  EXPECT_TRUE(table::empty(Value::list()));
  EXPECT_FALSE(table::empty(Value::map({{"name", 1}})));
  // empty asks for the number of elements, not for their truth: a single false is enough to fill a
  // list.
  EXPECT_FALSE(table::empty(Value::list({Value(false)})));
}

TEST(TableHelpers, AssignExtendsListsAndSharesWhatItStores) {
  struct Case {
    const char* name;
    Value record, source;
    std::string expected;
  };
  // What happens depends on the value already under the key: a list is extended, false is
  // replaced, and a missing key is added. From a map only the entries numbered without a gap from
  // 1 are appended: 1 and 2 are taken, 4 is behind the gap at 3, and "x" has no number.
  const Case kCases[] = {
      {"extends with a list, adds a key", Value::map({{"k", Value::list({1})}}),
       Value::map({{"k", Value::list({2, 3})}, {"m", 4}}), R"({"k": [1, 2, 3], "m": 4})"},
      {"extends with a scalar", Value::map({{"k", Value::list({1})}}), Value::map({{"k", 5}}),
       R"({"k": [1, 5]})"},
      {"extends with a map's list part", Value::map({{"k", Value::list()}}),
       Value::map({{"k", Value::map({{1, "a"}, {2, "b"}, {4, "d"}, {"x", 0}})}}),
       R"({"k": ["a", "b"]})"},
      {"false is replaced", Value::map({{"k", false}}), Value::map({{"k", 7}}), R"({"k": 7})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    table::assign(c.record, c.source);
    EXPECT_EQ(c.record.toDebugString(), c.expected);
  }

  // A list stored by assign is the source's own list.
  const Value record = Value::map();
  const Value source = Value::map({{"k", Value::list({1})}});
  table::assign(record, source);
  // record's "k" is the source's list, so the 2 appended here becomes visible through source.
  table::assign(record, Value::map({{"k", 2}}));
  EXPECT_EQ(source.get("k").toDebugString(), "[1, 2]");
  // The list is both target and source. Only the two elements present at the start are appended;
  // reading on into the appended ones would not end.
  table::assign(record, source);  // extends the list by itself, once
  EXPECT_EQ(source.get("k").toDebugString(), "[1, 2, 1, 2]");

  // A value that is neither a list nor false can be neither extended nor replaced, so assign
  // raises an error.
  EXPECT_THROW(table::assign(Value::map({{"k", 5}}), Value::map({{"k", 6}})), Error);
}

TEST(TableHelpers, SortedPairsOrdersByWeightWithTies) {
  // Name and weight: the two 3s are told apart by name.
  const Strings l = {"a3", "b1", "c3", "d2"};
  int weighed = 0;
  // The weight is the digit in the name, and the counter shows how often the function is asked.
  const auto weightOf = [&](const std::string& s) {
    ++weighed;
    return s[1] - '0';
  };
  struct Case {
    table::WeightOrder order;
    Strings expected;
  };
  // LightestFirst is the exact reverse of HeaviestFirst, ties included: "a3" comes before "c3" in
  // one and after it in the other.
  const Case kCases[] = {
      {table::WeightOrder::HeaviestFirst, {"a3", "c3", "d2", "b1"}},
      {table::WeightOrder::LightestFirst, {"b1", "d2", "c3", "a3"}},
  };
  for (const Case& c : kCases) {
    weighed = 0;
    Strings seen;
    for (const auto& [element, weight] : table::sortedPairs(l, weightOf, c.order)) {
      EXPECT_EQ(weight, element[1] - '0');
      seen.push_back(element);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(weighed, 4);  // once each, before the first step
  }
  EXPECT_EQ(l, (Strings{"a3", "b1", "c3", "d2"}));

  Ints heaviest;
  // Without a weight function, each element is its own weight.
  for (const auto& item : table::sortedPairs(Ints{3, 1, 3, 2})) heaviest.push_back(item.element);
  EXPECT_EQ(heaviest, (Ints{3, 3, 2, 1}));

  // next hands out one item per call and an empty result at the end, so the pairs can also be
  // taken without a loop. The order of these calls matters, since each one moves on.
  auto values = table::sortedPairs(list({2, 0.5, 7}), table::WeightOrder::LightestFirst);
  auto first = values.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->weight, 0.5);
  EXPECT_EQ(values.next()->element, 2);
  EXPECT_EQ(values.next()->element, 7);
  EXPECT_FALSE(values.next());

  EXPECT_FALSE(table::sortedPairs(Ints{}).next());
}

}  // namespace
}  // namespace qd

namespace qd {
namespace {

// Outside a room the process-wide generator is passed explicitly.
TEST(TableHelpers, ProcessWideGeneratorGivenExplicitly) {
  // Both generators start from the same seed, so the lists agree only if shuffle draws from the
  // generator it is given. No fixed order is expected, which keeps the test free of the
  // generator's actual numbers.
  seedGlobalRandom(77);
  Rand twin(77);
  std::vector<int> a{1, 2, 3, 4, 5, 6}, b = a;
  table::shuffle(a, globalRandom());
  table::shuffle(b, twin);
  EXPECT_EQ(a, b);
  // Relies on the check above: the lists are equal by now, and both generators have made the same
  // number of draws.
  EXPECT_EQ(table::random(a, 3, globalRandom()), table::random(b, 3, twin));
}

}  // namespace
}  // namespace qd
