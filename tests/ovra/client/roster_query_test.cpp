// The UI query module's general and package queries: the filter page with
// its sixteen fields, voice-line families, general details with their
// related-skill walk and companions, search, properties, package enabling,
// the count of usable generals, skins and refused arguments.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/config.h"
#include "framework/core/current_room.h"
#include "ovra/client/ui_util.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
namespace q = ui_query;

// Builds a skeleton that holds only its name and the names of its related skills. These are plain
// names, so sk_a can name sk_b before sk_b is built. The caller owns the result and moves it into
// the package.
std::unique_ptr<SkillSkeleton> skel(std::string name, Names related = {}) {
  auto s = std::make_unique<SkillSkeleton>(std::move(name));
  s->related_skills = std::move(related);
  return s;
}

// Turns a list answer of the module into Names, so that it compares in order with what the typed
// q:: functions return.
Names textsOf(const Value& list) {
  Names out;
  for (const Value& v : list.asList()) out.push_back(v.asText());
  return out;
}

// The client of the card-room world (generals liubei, guanyu and zhangfei
// in "heroes"), with these packages installed after it:
//   roster:   caoren (wei, sub-kingdom shu, 4/5 hp, a skin), diaochan (qun,
//             3, female), ghost (totally hidden), zhenji (wei, 3, female,
//             hidden), hero (wu, 4; the related-skill walk)
//   roster2:  sp__caoren (wei, 4)
//   test_p_0: tester (jin, 2/6)
struct Roster : ClientFixture {
  // The order of the installs shows in the answers: kAllShown and the package list expected below
  // follow it, so a package moved here changes several expectations.
  Roster() {
    enterWith({2});
    Engine& e = world.engine;

    // The skills sit in a package without generals, which getAllGeneralPack is still expected to
    // list.
    skills = std::make_unique<Package>("roster_skills");
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    skels.push_back(skel("jushou"));
    skels.push_back(skel("lijian"));
    skels.push_back(skel("luoshen"));
    // A's related skills are B and C, B's is E, C's are D and F (F is the
    // hero's own), F's is G: a third pass from A would reach G.
    skels.push_back(skel("sk_a", {"sk_b", "sk_c"}));
    skels.push_back(skel("sk_b", {"sk_e"}));
    skels.push_back(skel("sk_c", {"sk_d", "sk_f"}));
    skels.push_back(skel("sk_d"));
    skels.push_back(skel("sk_e"));
    skels.push_back(skel("sk_f", {"sk_g"}));
    skels.push_back(skel("sk_g"));
    skills->loadSkillSkels(std::move(skels));
    skills->install(e);

    roster = std::make_unique<Package>("roster");
    // Hp 4 and maximum 5 differ on purpose: 5 must turn up among the maxHps of getAllProperties
    // and stay out of its hps.
    General& caoren = General::create(*roster, "caoren", "wei", 4, 5);
    caoren.subkingdom = "shu";
    caoren.addSkill("jushou");
    General& diaochan = General::create(*roster, "diaochan", "qun", 3, 3, Gender::Female);
    diaochan.addSkill("lijian");
    diaochan.addCompanions("hero");
    // Kingdom "god" and hp 9 occur nowhere else in the expected values, so either one in
    // getAllProperties would show that a totally hidden general was counted.
    General::create(*roster, "ghost", "god", 9).total_hidden = true;
    General& zhenji = General::create(*roster, "zhenji", "wei", 3, 3, Gender::Female);
    // Hidden is weaker than totally hidden: zhenji is still listed, searched and filtered, but
    // counts as disabled and is left out of the usable generals.
    zhenji.hidden = true;
    zhenji.addSkill("luoshen");
    zhenji.addCompanions(Names{"liubei", "hero"});
    General& hero = General::create(*roster, "hero", "wu", 4);
    hero.addSkill("sk_a");
    hero.addSkill("sk_f");
    // sp__caoren and caoren share a true name, so only the first may appear among the companions
    // in the detail.
    hero.addCompanions(Names{"sp__caoren", "caoren", "liubei"});
    roster->install(e);

    roster2 = std::make_unique<Package>("roster2");
    // The part before the double underscore is the prefix "sp" and the rest is the true name. This
    // general also names hero, which must not list it a second time.
    General::create(*roster2, "sp__caoren", "wei", 4).addCompanions("hero");
    roster2->install(e);
    testPack = std::make_unique<Package>(std::string(kTestPackage));
    // The only source of hp 2, maximum 6 and kingdom "jin" in the properties, while the test
    // package keeps it out of the count of usable generals.
    General::create(*testPack, "tester", "jin", 2, 6);
    testPack->install(e);
    e.setLords();

    // No url is given: the skin query is expected to build it from path and name.
    e.skin_packages["caoren"].set(SkinRecord{.name = "red.png", .path = "packages/x/skins/"});
    // The key's first character tells the kind of text: "#" title, ":" skill description, "~"
    // death line, "!" victory line, "$" voice line. Texts with %, ( and . are there to show that a
    // search treats them literally. "$lijian3" is left out so that the numbered family has a gap.
    e.loadTranslationTable(
        {
            {"caoren", "Cao Ren"},
            {"diaochan", "Diao Chan"},
            {"ghost", "Cao Ghost"},
            {"zhenji", "Zhen Ji"},
            {"shu", "Shu"},
            {"wei", "Wei"},
            {"male", "Male"},
            {"female", "Female"},
            {"#caoren", "Wall 100% (sure)"},
            {"designer:caoren", "Alice"},
            {"Official", "Official Team"},
            {"jushou", "Hold"},
            {"lijian", "Li Jian"},
            {":jushou", "Draw 3 (then turn over)."},
            {":lijian", "Choose two men."},
            {"~diaochan", "Farewell."},
            {"!diaochan", "Victory!"},
            {"$lijian", "Plain line"},
            {"$lijian1", "Love me"},
            {"$lijian2", "Dance"},
            {"$lijian4", "Never heard"},
            {"$luoshen_zhenji1", "Lucky"},
            {"Enable", "On"},
            {"Disabled", "Off"},
            {"Available", "Has skins"},
            {"Unavailable", "No skins"},
        },
        configLanguage());
    // Both guards need the client that enterWith set up, so they are optionals filled at the end
    // and not ordinary initialised members.
    instance.emplace(&client());
    self.emplace(ClientSelf());
  }

  // Goes through the module by member name, as the front-end does, so the argument checks run too.
  // The q:: functions called directly take typed arguments and skip them.
  Value call(std::string_view member, std::initializer_list<Value> args = {}) const {
    return ovraClientUtil().call(member, args);
  }

  // Members are destroyed in reverse order: Self guard, instance guard, then the packages, and
  // after them the base with its world. Keep the guards last, so that they are released while the
  // packages still exist.
  std::unique_ptr<Package> skills, roster, roster2, testPack;
  std::optional<ClientInstanceGuard> instance;
  std::optional<SelfGuard> self;
};

// Registration order over all packages. ghost is missing because it is totally hidden; zhenji is
// present though hidden.
const Names kAllShown = {"liubei", "guanyu", "zhangfei",   "caoren", "diaochan",
                         "zhenji", "hero",   "sp__caoren", "tester"};

// Cases set one or two fields and leave the others empty, and an empty field restricts nothing.
// The vectors are compared in order, so a result with the right generals in another order fails.
TEST(RosterQuery, FilterFieldsMatchLiterallyInOrder) {
  Roster f;
  struct Case {
    const char* what;
    std::function<void(q::GeneralFilter&)> set;
    Names expected;
  };
  const Case kCases[] = {
      {"all empty", [](auto&) {}, kAllShown},
      // The translated name, case-sensitive: "sp__caoren" has no translation.
      {"name Cao", [](auto& x) { x.name = "Cao"; }, {"caoren"}},
      {"name cao", [](auto& x) { x.name = "cao"; }, {"sp__caoren"}},
      {"title with %", [](auto& x) { x.title = "0% ("; }, {"caoren"}},
      {"title . matches no other", [](auto& x) { x.title = "."; }, {}},
      {"sub-kingdom shu",
       [](auto& x) { x.kingdoms = {"Shu"}; },
       {"liubei", "guanyu", "zhangfei", "caoren"}},
      {"max hp",
       [](auto& x) {
         // Values within one field are alternatives: "5" takes caoren (4/5) and "6" takes tester
         // (2/6).
         x.maxHps = {"5", "6"};
       },
       {"caoren", "tester"}},
      {"hp and gender",
       [](auto& x) {
         // Numbers are given as text here; the front-end's record in the next test passes the
         // number 3 and must find the same two generals.
         x.hps = {"3"};
         x.genders = {"Female"};
       },
       {"diaochan", "zhenji"}},
      {"skill name or its translation", [](auto& x) { x.skillName = "Li J"; }, {"diaochan"}},
      {"skill name untranslated", [](auto& x) { x.skillName = "sk_d"; }, {"hero"}},
      {"skill description (", [](auto& x) { x.skillDesc = "(then"; }, {"caoren"}},
      {"skill description .", [](auto& x) { x.skillDesc = "."; }, {"caoren", "diaochan"}},
      {"designer given", [](auto& x) { x.designer = "Ali"; }, {"caoren"}},
      {"missing designer is Official",
       [](auto& x) { x.designer = "Team"; },
       {"liubei", "guanyu", "zhangfei", "diaochan", "zhenji", "hero", "sp__caoren", "tester"}},
      {"voice actor missing", [](auto& x) { x.voiceActor = "Official"; }, kAllShown},
      {"audio", [](auto& x) { x.audioText = "Dance"; }, {"diaochan"}},
      {"enabled states", [](auto& x) { x.enabledStates = {"Off"}; }, {"zhenji", "hero"}},
      {"skin states", [](auto& x) { x.skinStates = {"Has skins"}; }, {"caoren"}},
      {"two fields both needed",
       [](auto& x) {
         // The name alone finds caoren, who has a skin, so adding "No skins" leaves nobody. Joined
         // by "or", the fields would list caoren and everyone without a skin.
         x.name = "Cao";
         x.skinStates = {"No skins"};
       },
       {}},
  };
  // hero is disabled in this room, so "Off" lists it beside the hidden one.
  f.client().disabled_generals.push_back("hero");
  // hero stays disabled for all cases, yet remains in kAllShown: being disabled matters only when
  // the enabled-state field is set.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new filter for each case, so no field set by an earlier one carries over.
    q::GeneralFilter filter;
    c.set(filter);
    EXPECT_EQ(q::filterAllGenerals(filter), c.expected);
  }
}

TEST(RosterQuery, FilterRecordFromTheFrontEnd) {
  Roster f;
  // The record carries all sixteen fields, the unused ones as empty text or an empty list.
  Value record = Value::map({{"name", ""},
                             {"title", ""},
                             {"headnote", ""},
                             {"endnote", ""},
                             {"kingdoms", Value::list()},
                             {"maxHps", Value::list()},
                             {"hps", Value::list({3})},
                             {"genders", Value::list({"Female"})},
                             {"skillName", ""},
                             {"skillDesc", ""},
                             {"designer", ""},
                             {"voiceActor", ""},
                             {"illustrator", ""},
                             {"audioText", ""},
                             {"enabledStates", Value::list()},
                             {"skinStates", Value::list()}});
  EXPECT_EQ(textsOf(f.call("filterAllGenerals", {record})), (Names{"diaochan", "zhenji"}));
  // One element of the wrong kind refuses the whole record: the valid "3" beside it no longer
  // finds diaochan and zhenji.
  record.asMap().set("hps", Value::list({"3", Value::list()}));
  EXPECT_EQ(f.call("filterAllGenerals", {record}), Value::list());
  // Text in place of the record, or no argument, gives an empty list and not the full roster that
  // an all-empty filter would give.
  EXPECT_EQ(f.call("filterAllGenerals", {"name"}), Value::list());
  EXPECT_EQ(f.call("filterAllGenerals"), Value::list());
}

TEST(RosterQuery, EnabledStatesFollowPackageEnabling) {
  Roster f;
  q::GeneralFilter off;
  off.enabledStates = {"Off"};
  // Before any package is disabled, zhenji is "Off" through its hidden flag alone.
  EXPECT_EQ(q::filterAllGenerals(off), (Names{"zhenji"}));
  // Disabling twice must leave one entry in disabled_packs; with two, the single enabling below
  // would not bring the package back.
  f.call("updatePackageEnable", {"heroes", false});
  f.call("updatePackageEnable", {"heroes", false});
  EXPECT_EQ(f.client().disabled_packs, (Names{"heroes"}));
  // The generals of a disabled package become "Off" without being entered one by one in
  // disabled_generals.
  EXPECT_EQ(q::filterAllGenerals(off), (Names{"liubei", "guanyu", "zhangfei", "zhenji"}));
  f.call("updatePackageEnable", {"heroes", true});
  EXPECT_TRUE(f.client().disabled_packs.empty());
  EXPECT_EQ(q::filterAllGenerals(off), (Names{"zhenji"}));
}

TEST(RosterQuery, VoiceLineFamiliesStopAtTheFirstGap) {
  Roster f;
  struct Case {
    const char* general;
    const char* text;
    bool found;
  };
  const Case kCases[] = {
      {"diaochan", "Farewell", true},  // death line
      {"diaochan", "Victory", true},   // "!" line
      {"diaochan", "Plain", true},     // bare key
      {"diaochan", "Love", true},      // 1
      {"diaochan", "Dance", true},     // 2
      {"diaochan", "Never", false},    // 4, after the gap at 3
      {"zhenji", "Lucky", true},       // general's family, no bare key, 1 read
      {"caoren", "Lucky", false},     {"nobody", "Love", false},
  };
  // A family is tried under the skill's key and under skill_general, first bare and then numbered
  // from 1 up to the first missing number. For "$lijian" that reads the bare key, 1 and 2, finds
  // no 3 and stops, so 4 is not seen. "$luoshen_zhenji" has no bare key, which does not stop the
  // numbers.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.general) + " " + c.text);
    // An unknown general has no lines at all: "Love" belongs to diaochan, whose data
    // getGeneralDetail gives for unknown names, but that fallback does not apply here.
    EXPECT_EQ(q::audioHasText(c.general, c.text), c.found);
  }
}

TEST(RosterQuery, DetailWalksRelatedSkillsTwoLevelsAndListsCompanions) {
  Roster f;
  const Value detail = f.call("getGeneralDetail", {"hero"});
  Names names;
  std::vector<bool> related;
  // Names and flags are collected side by side, so the same index in both vectors means the same
  // skill.
  for (const Value& s : detail.get("skill").asList()) {
    names.push_back(s.get("name").asText());
    related.push_back(s.get("is_related_skill").asBool());
  }
  // B's own related skill E is not reached, nor G in a third pass from A;
  // F, the hero's own, is listed once, as its own entry.
  EXPECT_EQ(names, (Names{"sk_a", "sk_b", "sk_c", "sk_d", "sk_f", "sk_g"}));
  // sk_f is marked as not related although sk_c names it, because hero owns it. sk_g follows as a
  // related skill of sk_f, found in the walk that starts from that own entry.
  EXPECT_EQ(related, (std::vector<bool>{false, true, true, true, false, true}));
  // Own list first, one per true name, then those naming the hero, in
  // registration order, a true name once.
  EXPECT_EQ(textsOf(detail.get("companions")),
            (Names{"sp__caoren", "liubei", "diaochan", "zhenji"}));
  // hero was created without a gender, so this is the default one. The detail gives a number,
  // whereas the filter takes the translated text.
  EXPECT_EQ(detail.get("gender"), Value(1));

  const Value diaochan = f.call("getGeneralDetail", {"diaochan"});
  EXPECT_EQ(
      diaochan.get("skill"),
      Value::list({Value::map(
          {{"name", "lijian"}, {"description", "Choose two men."}, {"is_related_skill", false}})}));
  // An unknown general answers with diaochan's detail, so the fixture must register a general of
  // that name.
  EXPECT_EQ(f.call("getGeneralDetail", {"nobody"}), diaochan);
}

TEST(RosterQuery, GeneralRecordLeavesOutAbsentFields) {
  Roster f;
  // Returns the keys in the record's own order, since the checks below depend on their positions.
  auto keys = [](const Value& record) {
    Names out;
    for (const auto& [k, v] : record.asMap()) out.push_back(k.asText());
    return out;
  };
  const Names base = {"package",
                      "extension",
                      "kingdom",
                      "hp",
                      "maxHp",
                      "mainMaxHpAdjustedValue",
                      "deputyMaxHpAdjustedValue",
                      "shield",
                      "hidden",
                      "total_hidden"};
  // diaochan has neither sub-kingdom nor prefix, so those keys must be missing altogether, not
  // present with an empty value.
  EXPECT_EQ(keys(f.call("getGeneralData", {"diaochan"})), base);
  const Value caoren = f.call("getGeneralData", {"caoren"});
  EXPECT_EQ(caoren.get("subkingdom"), Value("shu"));
  EXPECT_EQ(caoren.get("maxHp"), Value(5));
  // "subkingdom" comes right after "kingdom", which stands at index 2 here.
  EXPECT_EQ(keys(caoren)[3], "subkingdom");
  const Value sp = f.call("getGeneralData", {"sp__caoren"});
  // "prefix" comes right after "extension" and moves "kingdom" to index 3.
  EXPECT_EQ(keys(sp)[2], "prefix");
  EXPECT_EQ(sp.get("prefix"), Value("sp"));
  EXPECT_EQ(sp.get("package"), Value("roster2"));
  EXPECT_EQ(f.call("getGeneralData", {"nobody"}), f.call("getGeneralData", {"diaochan"}));
}

TEST(RosterQuery, SearchNeverAnswersTotallyHidden) {
  Roster f;
  // An empty search text gives the whole package, again without the totally hidden general.
  EXPECT_EQ(q::searchGenerals("roster", ""), q::packageGenerals("roster"));
  EXPECT_EQ(q::packageGenerals("roster"), (Names{"caoren", "diaochan", "zhenji", "hero"}));
  EXPECT_EQ(q::searchGenerals("roster", "Cao"), (Names{"caoren"}));  // "Cao Ghost" left out
  // Search looks at the translation and at the raw name, so "cao" finds caoren. The filter's name
  // field reads the raw name only when there is no translation, and there "cao" finds sp__caoren
  // alone.
  EXPECT_EQ(q::searchGenerals("roster", "cao"), (Names{"caoren"}));  // by its name
  EXPECT_EQ(q::searchGenerals("roster", "("), Names{});
  EXPECT_TRUE(q::searchGenerals("nowhere", "").empty());
  EXPECT_EQ(textsOf(f.call("searchAllGenerals", {"cao"})), (Names{"caoren", "sp__caoren"}));
  EXPECT_EQ(textsOf(f.call("getAllGeneralPack")),
            (Names{"heroes", "roster_skills", "roster", "roster2", "test_p_0"}));
  EXPECT_EQ(textsOf(f.call("getAllCardPack")), (Names{"cards"}));
  EXPECT_EQ(f.call("getCards", {"cards"}).size(), 13u);
  EXPECT_EQ(f.call("getCards", {"nowhere"}), Value::list());
}

TEST(RosterQuery, PropertiesAndAvailableCount) {
  Roster f;
  const Value props = f.call("getAllProperties");
  // A fixed kingdom order, not that of first appearance, which would begin with the "shu" of the
  // heroes package.
  EXPECT_EQ(textsOf(props.get("kingdoms")), (Names{"wei", "shu", "wu", "qun", "jin"}));
  // Ascending numbers without repeats. The 9 of ghost is missing, and so are 5 and 6 from the hps
  // below, where they are only maximum values.
  EXPECT_EQ(props.get("maxHps"), Value::list({3, 4, 5, 6}));
  EXPECT_EQ(props.get("hps"), Value::list({2, 3, 4}));
  EXPECT_EQ(props.get("enabledStates"), Value::list({"On", "Off"}));

  // liubei, guanyu, zhangfei, caoren (sp__caoren shares its true name),
  // diaochan, hero; zhenji is hidden, tester in the test package.
  EXPECT_EQ(f.call("getAvailableGeneralsNum"), Value(6));
  // caoren, diaochan and hero drop out. liubei, guanyu and zhangfei remain, and sp__caoren takes
  // the place of caoren, which makes four.
  f.call("updatePackageEnable", {"roster"});  // no flag: disabled
  // sp__caoren now stands for its true name alone.
  EXPECT_EQ(f.call("getAvailableGeneralsNum"), Value(4));
}

TEST(RosterQuery, SkinsAndPairing) {
  Roster f;
  // The url is path and name joined: "packages/x/skins/" and "red.png".
  EXPECT_EQ(f.call("getSkinByName", {"caoren", "red.png"}),
            Value::map({{"name", "red.png"},
                        {"is_skel", false},
                        {"path", "packages/x/skins/"},
                        {"files", Value::list()},
                        {"url", "packages/x/skins/red.png"}}));
  EXPECT_TRUE(f.call("getSkinByName", {"caoren", "blue.png"}).isNil());
  EXPECT_EQ(f.call("getSkinNamesByGeneral", {"caoren"}), Value::list({"red.png"}));
  EXPECT_EQ(f.call("isCompanionWith", {"hero", "liubei"}), Value(true));
  EXPECT_EQ(f.call("isCompanionWith", {"hero", "nobody"}), Value(false));
  // The kingdom comes first, then the sub-kingdom. An unknown general has none; diaochan does not
  // stand in for it here.
  EXPECT_EQ(f.call("getEnableKingdoms", {"caoren"}), Value::list({"wei", "shu"}));
  EXPECT_EQ(f.call("getEnableKingdoms", {"nobody"}), Value::list());
  EXPECT_EQ(f.call("getKingdomInHegemony", {"nobody", "caoren", Value::list({"wei"})}),
            Value::list());
  EXPECT_EQ(f.call("canMatchInHegemony", {"nobody", "caoren", Value::list({"wei"})}), Value(false));
  // Generals with the same true name, without the one asked about.
  EXPECT_EQ(f.call("getSameGenerals", {"caoren"}), Value::list({"sp__caoren"}));
}

TEST(RosterQuery, WrongArgumentsAnswerTheEmptyResult) {
  Roster f;
  struct Case {
    const char* member;
    std::vector<Value> args;
    Value empty;
  };
  // A refused call still answers in the kind its caller expects: list, map, false or nil. The
  // arguments fail in different ways: wrong kind, too few, or text where a list belongs.
  const Case kCases[] = {
      {"getGenerals", {5}, Value::list()},
      {"searchGenerals", {"roster"}, Value::list()},
      {"getGeneralData", {}, Value::map()},
      {"getSkinByName", {"caoren", 3}, Value{}},
      {"isCompanionWith", {"hero"}, Value(false)},
      {"canMatchInHegemony", {"caoren", "sp__caoren", "wei"}, Value(false)},
      {"noSuchMember", {}, Value{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.member);
    // Calls the module directly because the fixture's call() takes an initializer list, and the
    // arguments here are a vector.
    EXPECT_EQ(ovraClientUtil().call(c.member, c.args), c.empty);
  }
}

}  // namespace
}  // namespace qd::testing
