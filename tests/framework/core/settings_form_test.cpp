// Settings forms: which nodes need copying, evaluation against settings,
// shared constant nodes and the declared form left unchanged.
#include "framework/core/settings_form.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// Everything but "_mode" is fixed, so a test that calls a field function can work out the result
// from playerNum 5 and timeout 15.
Value settingsWith(Value mode) {
  return Value::map({{"playerNum", 5},
                     {"timeout", 15},
                     {"gameMode", "m"},
                     {"_game", Value::map()},
                     {"_mode", std::move(mode)}});
}

// The component name is not always the builder's name: ComboRow yields "TranslatedComboRow".
// Options left unset add no key at all, whereas "_children" is present even when empty.
TEST(SettingsForm, BuildersNameTheirComponentsAndKeepChildOrder) {
  struct Case {
    Value node;
    const char* component;
  };
  const Case kCases[] = {
      {W::PreferenceGroup({.title = "g"}), "PreferenceGroup"},
      {W::SwitchRow({.title = "s", ._settingsKey = "k"}), "SwitchRow"},
      {W::ComboRow({.title = "c", ._settingsKey = "k", .model = Value::list({"a"})}),
       "TranslatedComboRow"},
      {W::SpinRow({.title = "n", ._settingsKey = "k", .from = 1, .to = 3}), "SpinRow"},
      {W::EntryRow({.title = "e", ._settingsKey = "k"}), "EntryRow"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(c.node.get("_qml"), Value::map({{"uri", "Qd.Widgets"}, {"name", c.component}}));
    EXPECT_EQ(c.node.get("_children"), Value::list());
    EXPECT_FALSE(c.node.asMap().contains("_needcopy"));
    EXPECT_FALSE(c.node.asMap().contains("subTitle"));
  }
  Value a = W::SwitchRow({.title = "a", ._settingsKey = "a"});
  Value b = W::EntryRow({.title = "b", ._settingsKey = "b"});
  Value group = W::PreferenceGroup({.title = "g"}, {a, b});
  ASSERT_EQ(group.get("_children").size(), 2u);
  // Children are held by reference and not copied, which is what lets toQmlData hand back the very
  // same constant nodes later.
  EXPECT_TRUE(group.get("_children").at(0).sameAs(a));
  EXPECT_TRUE(group.get("_children").at(1).sameAs(b));
}

TEST(SettingsForm, ConstantFormsComeBackAsThemselves) {
  Value group = W::PreferenceGroup(
      {.title = "Properties"},
      {W::SwitchRow({.title = "deputy", ._settingsKey = "enableDeputy", .enabled = true}),
       W::SpinRow({.title = "count", ._settingsKey = "generalNum", .from = 3, .to = 18})});
  // Nothing in the group depends on the settings, so no copy is made and the caller gets the
  // declared node itself. Changing the result would change the form.
  EXPECT_TRUE(W::toQmlData(group, settingsWith(Value::map())).sameAs(group));

  Value form = Value::list({group, W::EntryRow({.title = "note", ._settingsKey = "n"})});
  Value data = W::toQmlData(form, settingsWith(Value::map()));
  ASSERT_EQ(data.size(), 2u);
  // The outer list is new even though both of its nodes are constant; only the nodes are shared.
  EXPECT_FALSE(data.sameAs(form));
  EXPECT_TRUE(data.at(0).sameAs(group));
  EXPECT_TRUE(data.at(1).sameAs(form.at(1)));
}

// One function field sets "_needcopy" on its row, and each group built around that row takes the
// mark over. toQmlData copies along this path alone, from outer to inner to row, and shares the
// rest.
TEST(SettingsForm, AFunctionRowCopiesItsAncestorsOnly) {
  Value shared = W::SwitchRow({.title = "plain", ._settingsKey = "plain"});
  Value row = W::SwitchRow({
      .title = "luck",
      ._settingsKey = "luckTime",
      .enabled = [](const Value& s) { return s.get("_mode").get("unlock").truthy(); },
      .extra = {{"_hint", "declared only"}, {"icon", "dice"}},
  });
  Value inner = W::PreferenceGroup({.title = "inner"}, {shared, row});
  Value sibling = W::PreferenceGroup({.title = "other"}, {W::EntryRow({.title = "e"})});
  Value outer = W::PreferenceGroup({.title = "outer"}, {sibling, inner});
  for (const Value& node : {row, inner, outer}) EXPECT_EQ(node.get("_needcopy"), Value(true));
  EXPECT_FALSE(sibling.asMap().contains("_needcopy"));

  // The same form is evaluated twice with opposite settings. Had the first pass written its result
  // into the declared row, the second would still see true.
  for (bool unlock : {true, false}) {
    SCOPED_TRACE(unlock);
    Value data = W::toQmlData(outer, settingsWith(Value::map({{"unlock", unlock}})));
    EXPECT_FALSE(data.sameAs(outer));
    // Even a copied node shares its "_qml" table, which does not depend on the settings.
    EXPECT_TRUE(data.get("_qml").sameAs(outer.get("_qml")));
    EXPECT_EQ(data.get("title"), Value("outer"));
    ASSERT_EQ(data.get("_children").size(), 2u);
    EXPECT_TRUE(data.get("_children").at(0).sameAs(sibling));
    Value innerData = data.get("_children").at(1);
    EXPECT_FALSE(innerData.sameAs(inner));
    EXPECT_TRUE(innerData.get("_children").at(0).sameAs(shared));
    Value rowData = innerData.get("_children").at(1);
    // The function is replaced by its result. Of the extra fields "icon" comes across, but "_hint"
    // does not and can be read only from the declared row.
    EXPECT_EQ(rowData, Value::map({{"_qml", row.get("_qml")},
                                   {"_needcopy", true},
                                   {"_children", Value::list()},
                                   {"title", "luck"},
                                   {"enabled", unlock},
                                   {"icon", "dice"},
                                   {"_settingsKey", "luckTime"}}));
    // Pins the position too: after "_qml", "_needcopy", "_children" and "title", the evaluated
    // field is the fifth entry.
    EXPECT_EQ(rowData.asMap().entries()[4].first, MapKey("enabled"));
  }
  // The declared row still holds its function and its own fields.
  EXPECT_TRUE(row.get("enabled").isObject());
  EXPECT_EQ(row.get("_hint"), Value("declared only"));
  // The declared group still holds the original row, so the copy was made beside the form and not
  // inside it.
  EXPECT_EQ(inner.get("_children").at(1).sameAs(row), true);
}

TEST(SettingsForm, FunctionFieldsAreCalledWithTheSettings) {
  // Functions and constants mix freely in one row. With playerNum 5 the title becomes "up to 5"
  // and from becomes 5 - 1 = 4, value is read from "_mode" as 6, and to stays 8.
  Value spin = W::SpinRow({
      .title = [](const Value& s) { return "up to " + std::to_string(s.get("playerNum").asInt()); },
      ._settingsKey = "n",
      .value = [](const Value& s) { return s.get("_mode").get("n"); },
      .from = [](const Value& s) { return s.get("playerNum").asInt() - 1; },
      .to = 8,
  });
  Value combo = W::ComboRow({
      .title = "mode",
      ._settingsKey = "pick",
      .model =
          [](const Value& s) {
            // A function may return a whole list. The timeout of 15 is above 10, so the two-entry
            // model is chosen.
            return s.get("timeout").asInt() > 10 ? Value::list({"slow", "fast"}) : Value::list();
          },
  });
  Value data = W::toQmlData(Value::list({spin, combo}), settingsWith(Value::map({{"n", 6}})));
  Value spinData = data.at(0);
  EXPECT_EQ(spinData.get("title"), Value("up to 5"));
  EXPECT_EQ(spinData.get("value"), Value(6));
  EXPECT_EQ(spinData.get("from"), Value(4));
  EXPECT_EQ(spinData.get("to"), Value(8));
  EXPECT_EQ(data.at(1).get("model"), Value::list({"slow", "fast"}));
}

}  // namespace
}  // namespace qd
