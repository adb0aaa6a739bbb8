// Tests of the widget-spec builders (defaults, order, errors, the record
// they return) and of the checks of values a client reports for a widget.
#include "ovra/core/skill_type/widget_specs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/error.h"

namespace qd {
namespace {

using Builder = std::function<Value(Value)>;

// Lists the keys in the order in which the map holds them, so that a test can check the order
// apart from the values.
std::vector<std::string> keysOf(const Value& spec) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : spec.asMap()) keys.push_back(key.toString());
  return keys;
}

// Turns a thrown Error into its text and gives "" when nothing is thrown. Exceptions of other
// types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(WidgetSpecs, BuildersFillDefaultsInOrderAndStampTheTypeLast) {
  struct Case {
    std::string what;
    Builder build;
    Value given;
    Value expected;  // every key, in order
  };
  // Several expected records share this one list, which works because the test only reads it and
  // equality goes by content: a builder's own empty list compares equal to it.
  const Value none = Value::list();
  // Keys that were given keep their place and the filled-in ones follow, type last. So {min_num:
  // 3} keeps min_num in front and gains max_num 3 near the end. A value that gets corrected stays
  // where it was: choices "a" becomes an empty list in first place, and single false becomes true
  // behind direct_send. A combo box without choices gets no default key at all.
  const Case kCases[] = {
      {"a combo box without choices", UI::ComboBox, Value::map(),
       Value::map(
           {{"choices", none}, {"detailed", false}, {"all_choices", none}, {"type", "combo"}})},
      {"a combo box whose choices are no list", UI::ComboBox, Value::map({{"choices", "a"}}),
       Value::map(
           {{"choices", none}, {"detailed", false}, {"all_choices", none}, {"type", "combo"}})},
      {"a combo box defaults to its first choice", UI::ComboBox,
       Value::map({{"choices", Value::list({"a", "b"})}, {"detailed", true}}),
       Value::map({{"choices", Value::list({"a", "b"})},
                   {"detailed", true},
                   {"default", "a"},
                   {"all_choices", Value::list({"a", "b"})},
                   {"type", "combo"}})},
      {"a spinner starts at from", UI::Spin, Value::map({{"from", 1}, {"to", 3}}),
       Value::map({{"from", 1}, {"to", 3}, {"default", 1}, {"type", "spin"}})},
      {"a card-name box", UI::CardNameBox, Value::map({{"choices", Value::list({"slash"})}}),
       Value::map({{"choices", Value::list({"slash"})},
                   {"all_choices", Value::list({"slash"})},
                   {"default", "slash"},
                   {"type", "cardname"}})},
      {"a check box", UI::CheckBox, Value::map(),
       Value::map({{"choices", none},
                   {"all_choices", none},
                   {"detailed", false},
                   {"cancelable", false},
                   {"type", "checkbox"}})},
      {"an option box raises max_num to min_num", UI::OptionBox, Value::map({{"min_num", 3}}),
       Value::map({{"min_num", 3},
                   {"options", none},
                   {"all_options", none},
                   {"direct_send", false},
                   {"single", true},
                   {"max_num", 3},
                   {"type", "optionbox"}})},
      {"direct send forces a single choice", UI::OptionBox,
       Value::map({{"direct_send", true}, {"single", false}}),
       Value::map({{"direct_send", true},
                   {"single", true},
                   {"options", none},
                   {"all_options", none},
                   {"min_num", 1},
                   {"max_num", 1},
                   {"type", "optionbox"}})},
      {"a multiple choice stays one", UI::OptionBox,
       Value::map({{"single", false}, {"min_num", 1}, {"max_num", 4}}),
       Value::map({{"single", false},
                   {"min_num", 1},
                   {"max_num", 4},
                   {"options", none},
                   {"all_options", none},
                   {"direct_send", false},
                   {"type", "optionbox"}})},
      {"a card strip", UI::ExpandItems, Value::map({{"ids", Value::list({1})}}),
       Value::map({{"ids", Value::list({1})}, {"type", "expandItems"}})},
      {"a widget decided step by step", UI::ToBeDecided, Value::map(),
       Value::map({{"type", "ToBeDecided"}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The builder writes into the row's own record, so c.given changes along with built. Each row
    // therefore needs a fresh Value::map(); a record that already has a type would be refused.
    const Value built = c.build(c.given);
    EXPECT_TRUE(built.sameAs(c.given)) << "the builder returns the record it was given";
    EXPECT_EQ(built, c.expected) << built.toDebugString();
    EXPECT_EQ(keysOf(built).back(), "type");
    // Checked separately, so the order is tested whether or not the comparison of maps regards it.
    EXPECT_EQ(keysOf(built), keysOf(c.expected));
  }
}

TEST(WidgetSpecs, ChoiceListsAreTheSameListAndNoOtherSpecs) {
  const Value a = UI::ComboBox(Value::map());
  // Both keys hold one and the same list, so a change made through one shows under the other.
  EXPECT_TRUE(a.get("all_choices").sameAs(a.get("choices")));
  EXPECT_TRUE(a.get("default").isNil());
  // Built before the write to the first spec, while the last check builds a spec after it.
  // Together they rule out an empty default list shared by specs, whether they are older or newer
  // than the write.
  const Value b = UI::CardNameBox(Value::map());
  // Writing one spec's empty list leaves every other spec's list empty.
  a.get("choices").asList().push_back(Value("x"));
  EXPECT_EQ(b.get("choices").size(), 0u);
  EXPECT_EQ(UI::ComboBox(Value::map()).get("choices").size(), 0u);
}

TEST(WidgetSpecs, BuildersRefuseBadRecords) {
  // The first call stamped the type, so handing the same record to a builder again raises the
  // error.
  const Value spec = UI::OptionBox(Value::map({{"options", Value::list({"a"})}}));
  EXPECT_EQ(errorOf([&] { UI::OptionBox(spec); }), "can't define type first!");
  // Only the fact that an error is raised is checked here, not its text. A range with from equal
  // to to holds one number and is accepted.
  EXPECT_NE(errorOf([] { UI::Spin(Value::map({{"from", 5}, {"to", 3}})); }), "");
  EXPECT_EQ(errorOf([] { UI::Spin(Value::map({{"from", 3}, {"to", 3}})); }), "");
  // A bare text is no record into which defaults could be written.
  EXPECT_NE(errorOf([] { UI::ComboBox(Value("combo")); }), "");
}

TEST(WidgetSpecs, ReportedValuesAreCheckedAgainstTheSpec) {
  const Value combo = UI::ComboBox(Value::map({{"choices", Value::list({"a", "b"})}}));
  const Value names = UI::CardNameBox(Value::map({{"choices", Value::list({"slash"})}}));
  // Both ends belong to the range, so 1, 2 and 3 are the values it takes.
  const Value spin = UI::Spin(Value::map({{"from", 1}, {"to", 3}}));
  // With single left at its default true, the answer is the option text itself; a list is refused
  // even when it holds one valid option.
  const Value single = UI::OptionBox(Value::map({{"options", Value::list({"x", "y"})}}));
  // Takes a list of one or two different options. {x, z} fits, three options are too many, none is
  // too few, and {x, x} has a fitting length but repeats an option.
  const Value multiple = UI::OptionBox(Value::map({{"options", Value::list({"x", "y", "z"})},
                                                   {"single", false},
                                                   {"min_num", 1},
                                                   {"max_num", 2}}));
  // No bounds are given, so any number of boxes may be checked, none included, and in any order; a
  // repeated box is still refused.
  const Value check = UI::CheckBox(Value::map({{"choices", Value::list({"p", "q"})}}));
  // There is no rule for what a strip may report, so each value sent for it is refused.
  const Value strip = UI::ExpandItems(Value::map());
  struct Case {
    std::string what;
    Value spec, value;
    bool accepted;
  };
  // The rows cover wrong content as well as wrong kinds of value. A value of the wrong kind, or a
  // missing spec, has to end in a plain false and not in an error, since an exception would end
  // the test at that row.
  const Case kCases[] = {
      {"a combo choice", combo, "b", true},
      {"a text not offered", combo, "c", false},
      {"a number for a combo box", combo, 1, false},
      {"a card name offered", names, "slash", true},
      {"a card name not offered", names, "jink", false},
      {"a number in range", spin, 3, true},
      {"below from", spin, 0, false},
      {"above to", spin, 4, false},
      {"a real number", spin, 2.5, false},
      {"a text for a spinner", spin, "2", false},
      {"a single option", single, "y", true},
      {"a list for a single option", single, Value::list({"y"}), false},
      {"two options", multiple, Value::list({"x", "z"}), true},
      {"too many options", multiple, Value::list({"x", "y", "z"}), false},
      {"too few options", multiple, Value::list(), false},
      {"an option twice", multiple, Value::list({"x", "x"}), false},
      {"an option not offered", multiple, Value::list({"w"}), false},
      {"checked boxes", check, Value::list({"q", "p"}), true},
      {"no box checked", check, Value::list(), true},
      {"a box twice", check, Value::list({"p", "p"}), false},
      {"a map for a check box", check, Value::map({{"p", true}}), false},
      {"a widget without a check", strip, Value::list({1}), false},
      {"no spec", Value(), "a", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UI::acceptsValue(c.spec, c.value), c.accepted);
  }
}

}  // namespace
}  // namespace qd
