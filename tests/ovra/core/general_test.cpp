// Generals: names split into prefix and true name, defaults, skill-name
// lists, companions, gender and the UI and CBOR forms.
#include "ovra/core/general.h"

#include "framework/core/codec.h"
#include "tests/ovra/core/engine_fixture.h"

namespace qd::testing {
namespace {

using Gen = qd::General;
// The suite shares the class's name, so the class is Gen below.
using General = EngineTest;

// The prefix ends at the first "__" and the true name starts after the last one, so
// "ol__ex__caocao" gives "ol" and "caocao" and the middle part appears in neither.
TEST_F(General, NameGivesPrefixAndTrueName) {
  Package& pkg = package("p");
  struct Case {
    const char* name;
    // Unset means the name has no separator; "__x" has one with nothing before it, so its prefix
    // is present but empty.
    std::optional<std::string> prefix;
    const char* trueName;
  };
  const Case kCases[] = {
      {"caocao", std::nullopt, "caocao"},
      {"sp__caocao", "sp", "caocao"},
      {"ol__ex__caocao", "ol", "caocao"},
      {"__x", "", "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Gen& g = Gen::create(pkg, c.name, "wei", 3);
    EXPECT_EQ(g.prefix, c.prefix);
    EXPECT_EQ(g.trueName, c.trueName);
  }
  Gen& plain = Gen::create(pkg, "liubei", "shu", 4);
  EXPECT_EQ(plain.maxHp, 4);
  EXPECT_EQ(plain.gender, Gender::Male);
  EXPECT_EQ(plain.package, &pkg);
  // The fifth argument sets maxHp apart from the starting 4; without it, as for liubei above,
  // maxHp equals the fourth argument.
  EXPECT_EQ(Gen::create(pkg, "sunce", "wu", 4, 5, Gender::Female).maxHp, 5);
  // Gen::create adds the general to its package by itself: four from the table, then liubei and
  // sunce. Adding liubei again below must not create a second entry.
  EXPECT_EQ(pkg.generals.size(), 6u);
  pkg.addGeneral(plain);
  EXPECT_EQ(pkg.generals.size(), 6u);
}

TEST_F(General, GenderAndKingdoms) {
  Package& pkg = package("p");
  struct Case {
    Gender gender;
    bool male, female;
  };
  // isMale and isFemale are not opposites: Bigender answers true to both and Agender to neither,
  // so code must not derive one from the other.
  for (const Case& c : {Case{Gender::Male, true, false}, Case{Gender::Female, false, true},
                        Case{Gender::Bigender, true, true}, Case{Gender::Agender, false, false}}) {
    Gen& g = Gen::create(pkg, "g" + std::to_string(static_cast<int>(c.gender)), "wei", 3,
                         std::nullopt, c.gender);
    EXPECT_EQ(g.isMale(), c.male);
    EXPECT_EQ(g.isFemale(), c.female);
  }
  Gen& g = Gen::create(pkg, "two", "wei", 3);
  // Either field is enough for hasKingdom, so setting the second kingdom does not hide "wei".
  g.subkingdom = "qun";
  EXPECT_TRUE(g.hasKingdom("wei"));
  EXPECT_TRUE(g.hasKingdom("qun"));
  EXPECT_FALSE(g.hasKingdom("shu"));
}

TEST_F(General, SkillNameLists) {
  Package& skills = package("skills");
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  skels.push_back(skeleton("first", {}, {"second", "extra"}));
  // Naming "first" here closes a loop with the skeleton above; the expected lists show that
  // "first" is still listed only once.
  skels.push_back(skeleton("second", {}, {"third", "first"}));
  skels.push_back(skeleton("third", {}, {"fourth"}));  // two levels down from first: left out
  skels.push_back(skeleton("crown", {"Lord"}, {"crown_related"}));
  skills.loadSkillSkels(std::move(skels));
  // Loading and installing come before the general is built, because engine.skills.at("crown")
  // below needs the registered skill.
  install(skills);

  Package& pkg = package("heroes");
  Gen& g = Gen::create(pkg, "hero", "wei", 4);
  g.addSkill(engine.skills.at("crown"));
  g.addSkill("first");
  g.addSkill("not_registered");
  // The cast selects the overload that takes a skill object. A null one is ignored and leaves no
  // entry in all_skills.
  g.addSkill(static_cast<Skill*>(nullptr));
  g.addRelatedSkill("by_name");
  Skill loose("loose");
  g.addRelatedSkill(&loose);

  struct Case {
    bool lord, related;
    Names expected;
  };
  // With related names on, "first" brings in "second", then second's own "third", and only then
  // "extra". Turning lord skills off drops "crown" together with "crown_related". "not_registered"
  // appears in no row, while the related "by_name" is listed without being registered. "loose",
  // added as an object, is absent here too.
  const Case kCases[] = {
      {false, false, {"first"}},
      {true, false, {"crown", "first"}},
      {false, true, {"first", "second", "third", "extra", "by_name"}},
      {true, true, {"crown", "crown_related", "first", "second", "third", "extra", "by_name"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.lord) + std::to_string(c.related));
    EXPECT_EQ(g.getSkillNameList(c.lord, c.related), c.expected);
  }
  using Entry = std::pair<std::string, bool>;
  // all_skills keeps the order of the calls, and the flag is true for entries added as related.
  // Unlike the name lists above, it also holds "not_registered" and "loose".
  EXPECT_EQ(g.all_skills, (std::vector<Entry>{{"crown", false},
                                              {"first", false},
                                              {"not_registered", false},
                                              {"by_name", true},
                                              {"loose", true}}));
  // A related skill object is registered at once and claimed.
  EXPECT_EQ(engine.skills.at("loose"), &loose);
  EXPECT_EQ(loose.package, &pkg);
  // "crown" was loaded through the skills package, yet adding it to a general makes the general's
  // package its owner.
  EXPECT_EQ(engine.skills.at("crown")->package, &pkg);
}

TEST_F(General, CompanionsByNameOrRule) {
  Package& pkg = package("p");
  Gen& liubei = Gen::create(pkg, "liubei", "shu", 4);
  Gen& guanyu = Gen::create(pkg, "guanyu", "shu", 4);
  Gen& zhangfei = Gen::create(pkg, "zhangfei", "shu", 4);
  Gen& caocao = Gen::create(pkg, "caocao", "wei", 4);
  // The general's own name is in the list on purpose: isCompanionWith must still answer false for
  // the general itself.
  liubei.addCompanions(Names{"guanyu", "liubei"});
  // The rule looks only at the other's kingdom, so it accepts caocao and refuses guanyu; sharing
  // the kingdom "shu" does not make two generals companions.
  zhangfei.addCompanionRule([](const Gen&, const Gen& other) { return other.kingdom == "wei"; });

  EXPECT_TRUE(liubei.isCompanionWith(guanyu));
  EXPECT_TRUE(guanyu.isCompanionWith(liubei));  // named by the other
  EXPECT_FALSE(liubei.isCompanionWith(liubei));
  EXPECT_TRUE(zhangfei.isCompanionWith(caocao));
  EXPECT_FALSE(caocao.isCompanionWith(zhangfei));  // the other's rules are not asked
  EXPECT_FALSE(zhangfei.isCompanionWith(guanyu));
}

TEST_F(General, TextUiAndCborForms) {
  Package& pkg = package("p");
  Gen& g = Gen::create(pkg, "sp__zhaoyun", "shu", 4, 5);
  g.shield = 1;
  g.mainMaxHpAdjustedValue = -1;
  // Installing makes this general known to the engine, which the decoding below depends on. A
  // general created afterwards is in the package but not registered.
  install(pkg);
  engine.loadTranslationTable({{"sp__zhaoyun", "Zhao Yun"}, {"sp", "SP"}});
  EXPECT_EQ(g.toString(), "<General sp__zhaoyun>");
  EXPECT_EQ(g.toUIString(), "Zhao Yun");
  // The whole map is compared, so an added or missing key fails. The prefix is sent translated,
  // "sp" as "SP", while the kingdom stays a raw key. The -1 adjustment travels in its own field
  // and leaves maxHp at 5.
  EXPECT_EQ(g.toQml(),
            Value::map({{"uri", "SennOvra.Components"},
                        {"name", "GeneralCardItem"},
                        {"model", Value::map({{"uri", "SennOvra.Models"},
                                              {"name", "GeneralModel"},
                                              {"prop", Value::map({{"prefix", "SP"},
                                                                   {"kingdom", "shu"},
                                                                   {"subkingdom", ""},
                                                                   {"hp", 4},
                                                                   {"maxHp", 5},
                                                                   {"shieldNum", 1},
                                                                   {"mainMaxHp", -1},
                                                                   {"deputyMaxHp", 0}})}})}}));

  RoomInstanceGuard guard(&room);
  std::string bytes = encodeCbor(Value::list({Value::ref(&g), Value::ref(&g)}));
  std::optional<Value> back = room.decode(bytes);
  ASSERT_TRUE(back.has_value());
  // Addresses are compared: decoding finds the existing general and does not build a copy.
  EXPECT_EQ(back->at(0).asObject(), &g);
  std::string unknown = encodeCbor(Value::ref(&Gen::create(pkg, "unregistered", "wei", 3)));
  std::optional<Value> none = room.decode(unknown);
  ASSERT_TRUE(none.has_value());
  // An unknown general still decodes successfully, but to nil, so a caller must check the value as
  // well as the optional.
  EXPECT_TRUE(none->isNil());
}

}  // namespace
}  // namespace qd::testing
