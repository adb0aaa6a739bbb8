// The translation tables of the built-in content: every registered name has
// a text, prompts carry the placeholders their senders fill, lookups and load
// orders behave, and the markup is well formed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "packages/maneuvering/i18n/tables.h"
#include "packages/standard/i18n/tables.h"
#include "packages/standard_cards/i18n/tables.h"
#include "packages/test/i18n/tables.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using ContentTexts = BuiltinTest;
using Keys = std::set<std::string, std::less<>>;

constexpr std::string_view kLanguages[] = {"zh_CN", "en_US", "vi_VN"};

struct NamedTable {
  const char* name;
  std::span<const TextEntry> texts;
};

std::vector<NamedTable> allTables() {
  using namespace std::string_view_literals;
  std::vector<NamedTable> tables = {
      {"standard zh_CN", standard::zhCNMainTexts()},
      {"standard zh_CN aux", standard::zhCNAuxTexts()},
      {"standard en_US", standard::enUSMainTexts()},
      {"standard en_US aux", standard::enUSAuxTexts()},
      {"standard en_US role", standard::enUSRoleTexts()},
      {"standard vi_VN", standard::viVNTexts()},
      {"role mode zh_CN", standard::roleModeTexts()},
      {"deck zh_CN", standard_cards::zhCNTexts()},
      {"deck en_US", standard_cards::enUSTexts()},
      {"deck vi_VN", standard_cards::viVNTexts()},
      {"maneuvering zh_CN", maneuvering::zhCNTexts()},
      {"maneuvering en_US", maneuvering::enUSTexts()},
      {"maneuvering vi_VN", maneuvering::viVNTexts()},
      {"test zh_CN", test::zhCNPackageTexts()},
      {"test vi_VN", test::viVNTexts()},
  };
  for (std::string_view skill : {"test_rende"sv, "cheat"sv, "control"sv, "damage_maker"sv,
                                 "test_zhenggong"sv, "change_hero"sv, "test_zhijian"sv})
    tables.push_back({"test skill unit", test::zhCNSkillTexts(skill)});
  for (std::string_view unit :
       {"#KorvathBattleRoyal"sv, "baihu_emblem&"sv, "qinglong_emblem&"sv, "xuanwu_emblem&"sv,
        "zhuque_emblem&"sv, "m_feiyang"sv, "m_bahu"sv, "lord_designating_heir&"sv,
        "renegade_loyalty&"sv, "renegade_wild&"sv, "m_role_wild_draw&"sv}) {
    EXPECT_FALSE(standard::optionSkillTexts(unit).empty()) << unit;
    tables.push_back({"option skill unit", standard::optionSkillTexts(unit)});
  }
  return tables;
}

Keys keysOf(std::span<const TextEntry> table) {
  Keys keys;
  for (const auto& [key, text] : table) keys.emplace(key);
  return keys;
}

Keys placeholdersIn(const std::string& text) {
  static const std::regex kPlaceholder("%(src|dest|arg[23]?)");
  Keys found;
  for (std::sregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it)
    found.insert(it->str());
  return found;
}

bool hasText(const Engine& engine, std::string_view key, std::string_view language) {
  auto table = engine.translations.find(language);
  return table != engine.translations.end() && table->second.contains(key);
}

// Effects beyond a skill's first are named "#" + skill + "_" + n + "_" + kind
// and take the skill's name in the configured language when built: the
// skill's name for such an effect, else nothing.
std::optional<std::string> skillOfEffect(const std::string& name) {
  static const std::regex kEffect("#(.+)_[0-9]+_[a-z]+");
  std::smatch match;
  if (!std::regex_match(name, match, kEffect)) return std::nullopt;
  return match[1].str();
}

TEST_F(ContentTexts, EveryRegisteredNameHasTextInChineseAndEnglish) {
  Keys cardSkills;
  for (const auto& [kind, card] : engine().all_card_types)
    if (card->skill) cardSkills.insert(card->skill->name);

  // The test general's skills, Chinese only like the rest of their package;
  // "cheat" goes by its plain name even there.
  Keys developerSkills;
  if (auto* test = dynamic_cast<const Package*>(engine().packages.at("test_p_0")))
    for (const SkillSkeleton* skel : test->skill_skels) developerSkills.insert(skel->name);
  ASSERT_EQ(developerSkills.size(), 7u);

  std::vector<std::string> missing;
  auto need = [&](const std::string& key, std::string_view language) {
    if (!hasText(engine(), key, language)) missing.push_back(key + " in " + std::string(language));
  };
  for (const std::string& pkg : engine().package_names) {
    // The test package has no English table: it is for developers only.
    const bool english = pkg != "test_p_0";
    need(pkg, "zh_CN");
    if (english) need(pkg, "en_US");
    auto* p = dynamic_cast<const Package*>(engine().packages.at(pkg));
    if (!p) continue;
    for (const auto& general : p->generals) {
      need(general->name, "zh_CN");
      if (english) need(general->name, "en_US");
    }
  }
  for (const auto& [kind, card] : engine().all_card_types) {
    for (std::string_view language : {"zh_CN", "en_US"}) {
      need(kind, language);
      need(":" + kind, language);
    }
  }
  // Global rules and the fallback card skill act without ever being shown.
  const Keys kNeverShown = {
      "armor_invalidity",  "default_card_skill",     "fastchat_f", "fastchat_m", "max_cards_skill",
      "reveal_prohibited", "uncompulsory_invalidity"};
  for (const auto& [name, skill] : engine().skills) {
    // A card's own skill is shown under the card's name.
    if (cardSkills.contains(name) || !skill->visible || kNeverShown.contains(name)) continue;
    if (std::optional<std::string> owner = skillOfEffect(name)) {
      if (engine().skills.contains(*owner)) {
        EXPECT_EQ(engine().translate(name, "zh_CN"), engine().translate(*owner, "zh_CN")) << name;
      }
      continue;
    }
    if (developerSkills.contains(name)) {
      if (name != "cheat") need(name, "zh_CN");
      continue;
    }
    need(name, "zh_CN");
    // The spin wheel is a Chinese-only request.
    if (name != "spin_skill") need(name, "en_US");
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST_F(ContentTexts, PromptsCarryThePlaceholdersTheirFieldsFill) {
  struct Case {
    std::string_view key;
    Keys placeholders;
  };
  const Case kCases[] = {
      {"#slash_skill", {}},
      {"#slash_skill_multi", {"%arg"}},
      {"#slash-jink", {"%src"}},
      {"#slash-jink-multi", {"%src", "%arg", "%arg2"}},
      {"#peach_skill", {}},
      {"#peach_dying", {"%dest"}},
      {"#dismantlement_skill", {}},
      {"#snatch_skill", {}},
      {"#duel_skill", {}},
      {"#ex_nihilo_skill", {}},
      {"#collateral_skill", {}},
      {"#collateral_skill1", {"%src"}},
      {"#collateral_skill2", {"%src", "%dest"}},
      {"#collateral-slash", {"%src", "%dest"}},
      {"#savage_assault_skill", {}},
      {"#archery_attack_skill", {}},
      {"#god_salvation_skill", {}},
      {"#amazing_grace_skill", {}},
      {"#indulgence_skill", {}},
      {"#lightning_skill", {}},
      {"#default_equip_skill", {"%arg"}},
      {"#AskForResponseMultiCard", {"%arg", "%arg2", "%arg3"}},
      {"#blade_slash", {"%src"}},
      {"#axe-invoke", {"%dest"}},
      {"#double_swords-invoke", {"%src"}},
      {"#spear_skill&", {}},
      {"#hujia-ask", {"%src"}},
      {"#jijiang-ask", {"%src"}},
      {"#guicai-ask", {"%dest"}},
      {"#liuli-target", {}},
      {"#tuxi-ask", {}},
      {"#yiji-give", {}},
      {"#lijian-active", {}},
      {"revealMain", {"%arg"}},
      {"revealDeputy", {"%arg"}},
      {"#thunder__slash_skill_multi", {"%arg"}},
      {"#fire__slash_skill_multi", {"%arg"}},
      {"#fire_attack-show", {"%src"}},
      {"#fire_attack-discard", {"%src", "%arg"}},
  };
  for (const Case& c : kCases) {
    for (std::string_view language : kLanguages) {
      SCOPED_TRACE(std::string(c.key) + " in " + std::string(language));
      if (!hasText(engine(), c.key, language)) {
        // Only vi_VN may lack the request keys that the Chinese and English
        // tables alone name.
        EXPECT_EQ(language, "vi_VN");
        continue;
      }
      EXPECT_EQ(placeholdersIn(engine().translate(c.key, language)), c.placeholders);
    }
  }
}

// The tables that skill units load themselves, before any unit loads them.
TEST(ContentTextsUnits, UnitPromptsCarryTheirPlaceholders) {
  struct Case {
    std::span<const TextEntry> table;
    std::string_view key;
    Keys placeholders;
  };
  const Case kCases[] = {
      {standard::optionSkillTexts("lord_designating_heir&"),
       "#lord_designating_heir&-xingshang",
       {"%src"}},
      {standard::optionSkillTexts("lord_designating_heir&"), "#lord_designating_heir&", {}},
      {standard::optionSkillTexts("#KorvathBattleRoyal"), "#KorvathBattleRoyal-ask", {}},
      {test::zhCNSkillTexts("damage_maker"), "#damage_maker_choose_number", {"%arg"}},
      {test::zhCNSkillTexts("damage_maker"), "#revive-ask", {}},
  };
  for (const Case& c : kCases) {
    auto entry = std::find_if(c.table.begin(), c.table.end(),
                              [&](const TextEntry& e) { return e.first == c.key; });
    ASSERT_NE(entry, c.table.end()) << c.key;
    EXPECT_EQ(placeholdersIn(std::string(entry->second)), c.placeholders) << c.key;
  }
  EXPECT_TRUE(test::zhCNSkillTexts("no_such_unit").empty());
  // The cheat unit names no skill in Chinese.
  EXPECT_FALSE(keysOf(test::zhCNSkillTexts("cheat")).contains("cheat"));
}

TEST_F(ContentTexts, LookupFallsBackByLanguageAndKey) {
  const std::string zhStrike = engine().translate("slash", "zh_CN");
  ASSERT_NE(zhStrike, "slash");
  // A language without any table reads the Chinese texts.
  EXPECT_EQ(engine().translate("slash", "xx_XX"), zhStrike);
  // A key that only the Chinese tables hold shows as itself elsewhere.
  for (std::string_view key : {"AskForUseCard", "spin_skill"})
    EXPECT_EQ(engine().translate(key, "en_US"), key);
  // A card skill that a language does not name reads as its card there.
  EXPECT_EQ(engine().translate("analeptic_skill", "en_US"), engine().translate("analeptic", "en_US"));
  EXPECT_EQ(engine().translate("analeptic_skill", "vi_VN"), engine().translate("analeptic", "vi_VN"));
  EXPECT_NE(engine().translate("analeptic_skill", "zh_CN"), "analeptic_skill");
  // No table names the horse's skill.
  for (std::string_view language : kLanguages)
    EXPECT_FALSE(hasText(engine(), "#hualiu_skill", language)) << language;

  setConfig(Value::map({{"language", "en_US"}}));
  EXPECT_EQ(engine().translate("slash"), engine().translate("slash", "en_US"));
  EXPECT_NE(engine().translate("slash"), zhStrike);
}

TEST_F(ContentTexts, RoleModeTextsWinInChinese) {
  // Each role-mode text is the one shown, whatever an earlier table held.
  for (const auto& [key, text] : standard::roleModeTexts())
    EXPECT_EQ(engine().translate(key, "zh_CN"), text) << key;
  EXPECT_NE(engine().translate("loyalist never surrender", "zh_CN"), "loyalist never surrender");
  EXPECT_NE(engine().translate("loyalist never surrender", "en_US"), "loyalist never surrender");
}

TEST(ContentTextsMarkup, RedSuitsAreRedAndFontTagsBalance) {
  using TextsOf = std::span<const TextEntry> (*)();
  for (TextsOf texts :
       {&standard_cards::zhCNTexts, &standard_cards::enUSTexts, &standard_cards::viVNTexts}) {
    for (const auto& [key, text] : texts()) {
      const bool red = text.find("#CC3131") != std::string_view::npos;
      if (key == "log_heart" || key == "log_diamond" || key == "red") {
        EXPECT_TRUE(red) << key;
      } else if (key == "log_spade" || key == "log_club") {
        EXPECT_FALSE(red) << key;
      }
    }
  }
  auto count = [](std::string_view text, std::string_view tag) {
    size_t n = 0;
    for (size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) ++n;
    return n;
  };
  for (const NamedTable& table : allTables()) {
    for (const auto& [key, text] : table.texts) {
      EXPECT_EQ(count(text, "<font"), count(text, "</font>")) << table.name << ": " << key;
      EXPECT_EQ(count(text, "<b>"), count(text, "</b>")) << table.name << ": " << key;
    }
  }
}

TEST(ContentTextsMarkup, NoTableNamesAKeyTwice) {
  // A repeated key leaves one of its texts dead.
  for (const NamedTable& table : allTables())
    EXPECT_EQ(keysOf(table.texts).size(), table.texts.size()) << table.name;
}

TEST(ContentTextsOrder, DeckTablesLeaveEachLanguageItsOwnTexts) {
  EngineBase engine;
  standard_cards::loadDeckTexts(engine);
  const std::pair<std::string_view, std::span<const TextEntry>> kTables[] = {
      {"zh_CN", standard_cards::zhCNTexts()},
      {"en_US", standard_cards::enUSTexts()},
      {"vi_VN", standard_cards::viVNTexts()},
  };
  for (const auto& [language, texts] : kTables)
    for (const auto& [key, text] : texts) EXPECT_EQ(engine.translate(key, language), text) << key;
  EXPECT_EQ(engine.translate("slash"), engine.translate("slash", "zh_CN"));
}

TEST(ContentTextsOrder, LanguagesCoverTheSameKeys) {
  // The deck's three tables hold the same keys.
  const Keys deck = keysOf(standard_cards::zhCNTexts());
  EXPECT_EQ(keysOf(standard_cards::enUSTexts()), deck);
  EXPECT_EQ(keysOf(standard_cards::viVNTexts()), deck);

  // Maneuvering: "analeptic_skill" is Chinese only.
  Keys maneuvering = keysOf(maneuvering::zhCNTexts());
  EXPECT_EQ(maneuvering.erase("analeptic_skill"), 1u);
  EXPECT_EQ(keysOf(maneuvering::enUSTexts()), maneuvering);
  EXPECT_EQ(keysOf(maneuvering::viVNTexts()), maneuvering);

  // The English main table names and describes exactly the skills and
  // prompts of the Chinese one, without its titles, artists and lines; the
  // Vietnamese table holds all of the Chinese main table.
  Keys zhMain = keysOf(standard::zhCNMainTexts());
  const Keys viAll = keysOf(standard::viVNTexts());
  for (const std::string& key : zhMain) EXPECT_TRUE(viAll.contains(key)) << key;
  Keys generals;
  for (const std::string& key : zhMain)
    if (key.starts_with("illustrator:")) generals.insert(key.substr(12));
  std::erase_if(zhMain, [&](const std::string& key) {
    return key.starts_with("$") || key.starts_with("~") || key.starts_with("illustrator:") ||
           (key.starts_with("#") && generals.contains(key.substr(1)));
  });
  EXPECT_EQ(keysOf(standard::enUSMainTexts()), zhMain);

  // The English auxiliary table: no "spin_skill", no request command names,
  // no equipment-slot keys.
  const Keys enAux = keysOf(standard::enUSAuxTexts());
  for (std::string_view key : {"spin_skill", "AskForUseCard", "replace_equip", "gamerule_aborted"})
    EXPECT_FALSE(enAux.contains(key)) << key;
  for (std::string_view key : {"reveal_skill&", "revealMain", "game_rule", "discard_skill"})
    EXPECT_TRUE(enAux.contains(key)) << key;
}

}  // namespace
}  // namespace qd::testing
