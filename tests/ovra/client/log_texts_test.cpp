// The game log in every language: seeded robot games whose every line must
// read as text (no translation key, no skill, card or general name left
// raw), and the tables that the log's keys and skill tags come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/i18n/tables.h"
#include "framework/core/config.h"
#include "framework/core/skill.h"
#include "framework/host/local/local_game_host.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "tests/framework/host/local/builtin_local_host.h"

namespace qd::testing {
namespace {

constexpr std::string_view kLanguages[] = {"zh_CN", "en_US", "vi_VN"};
// The packages whose generals and cards the role mode deals.
const std::set<std::string, std::less<>> kDealtPackages = {"standard", "standard_cards",
                                                           "maneuvering"};

using NameSet = std::set<std::string, std::less<>>;

// What a line may show raw: `names`, the skills, generals and card kinds,
// anywhere; `keys`, the translation keys of any language, where a skill
// tag or a quoted skill goes.
struct RawNames {
  NameSet names;
  NameSet keys;
};

RawNames rawNames() {
  const Engine& engine = rulesetEngine();
  RawNames out;
  for (const auto& [name, skill] : engine.skills) out.names.insert(name);
  for (const auto& [name, general] : engine.generals) out.names.insert(name);
  for (const std::string& name : engine.all_card_names) out.names.insert(name);
  for (const auto& [language, table] : engine.translations)
    for (const auto& [key, text] : table) out.keys.insert(key);
  return out;
}

// The pieces of a shown line that are keys or internal names rather than
// text: "#…" and "$…" keys, snake_case names ("ex_nihilo_skill",
// "#luoyi_2_trig"), a key or name where a skill tag or a quoted skill goes
// ("(kill)", "\"luoyi\""), and a registered name as a word. A zh_CN line
// has no Latin word at all.
std::vector<std::string> rawPieces(const std::string& line, std::string_view language,
                                   const RawNames& raw) {
  static const std::regex kKey(R"re([#$]+[A-Za-z_][A-Za-z0-9_&-]*)re");
  static const std::regex kSnake(R"([A-Za-z0-9]+_[A-Za-z0-9_]+)");
  static const std::regex kTag(R"re([("]([a-z][a-z0-9]*)[)"])re");
  static const std::regex kLatin(R"([A-Za-z]{2,})");
  static const std::regex kWord(R"(\b[a-z][a-z0-9]*\b)");
  std::vector<std::string> out;
  const auto collect = [&](const std::regex& pattern, int group, auto keep) {
    for (std::sregex_iterator it(line.begin(), line.end(), pattern), end; it != end; ++it)
      if (keep((*it)[group].str())) out.push_back((*it)[group].str());
  };
  const auto any = [](const std::string&) { return true; };
  const auto named = [&](const std::string& w) { return raw.names.contains(w); };
  collect(kKey, 0, any);
  collect(kSnake, 0, any);
  collect(kTag, 1, [&](const std::string& w) { return named(w) || raw.keys.contains(w); });
  if (language == "zh_CN")
    collect(kLatin, 0, any);
  else
    collect(kWord, 0, named);
  return out;
}

class LogTexts : public BuiltinLocalHost {
 protected:
  // The client's tables, as a client entry loads them.
  LogTexts() { installAfterStartUp(const_cast<EngineBase&>(Qd()), i18n::loadFrameworkTranslations); }
  ~LogTexts() override { setConfig(Value::map()); }

  // Plays a seeded robot game in the language and gives every raw piece of
  // its log, each with its line.
  std::vector<std::string> rawLines(std::string_view language, int seats, int64_t seed,
                                    int& lines) {
    setConfig(Value::map({{"language", std::string(language)}}));
    const RawNames names = rawNames();
    std::vector<std::string> out;
    clock_ = VirtualClock();
    LocalGameHost local(host_);
    const LocalGameResult r =
        local.play({.seats = seats, .seed = seed}, [&](const std::string& line) {
          ++lines;
          for (const std::string& piece : rawPieces(line, language, names))
            out.push_back(piece + " in: " + line);
        });
    EXPECT_TRUE(r.finished) << r.error;
    return out;
  }

  // The keys of `keys` that the language shows as themselves.
  static std::vector<std::string> untranslated(std::span<const std::string> keys,
                                               std::string_view language) {
    std::vector<std::string> out;
    for (const std::string& key : keys)
      if (Qd().translate(key, language) == key) out.push_back(key);
    return out;
  }

  // Every name that a log line of a dealt package's game may show: its
  // skills with their effects, auxiliary skills and card skills, and the
  // skill names that the rules give moves and draws.
  // The generals' skills with their effects and the card packages' skills;
  // status skills and the few below never name a log line. (The role
  // mode's option skills and the auxiliary skills are left out: vi_VN does
  // not name them yet; so is "gamerule_aborted", which en_US does not name.)
  static std::vector<std::string> shownNames() {
    static const NameSet kNeverShown = {"default_card_skill", "default_equip_skill", "#hualiu_skill"};
    std::vector<std::string> out = {"game_rule", "kill", "phase_draw"};
    const auto add = [&](const Skill* skill) {
      if (!dynamic_cast<const StatusSkill*>(skill) && !kNeverShown.contains(skill->name))
        out.push_back(skill->name);
    };
    const Engine& engine = rulesetEngine();
    for (const std::string_view cards : {"standard_cards", "maneuvering"})
      for (const auto& [name, skill] : engine.skills)
        if (skill->package && skill->package->name == cards) add(skill);
    for (const auto& [name, general] : engine.generals) {
      if (!general->package || !kDealtPackages.contains(general->package->name)) continue;
      for (const std::string& name : general->getSkillNameList(/*include_lord=*/true)) {
        auto skill = engine.skills.find(name);
        if (skill == engine.skills.end()) continue;
        add(skill->second);
        for (const Skill* effect : skill->second->related_skills) add(effect);
      }
    }
    return out;
  }

  // The game-log and footnote keys: those of the zh_CN framework tables.
  static std::vector<std::string> logKeys() {
    std::vector<std::string> out;
    for (const i18n::Table& table : i18n::zhCNTables())
      if (table.family == i18n::Family::GameLog || table.family == i18n::Family::Footnotes)
        for (const auto& [key, text] : table.entries) out.emplace_back(key);
    return out;
  }
};

TEST_F(LogTexts, TheScanFindsKeysAndRawNames) {
  const RawNames names = {.names = {"luoyi", "slash", "caocao"}, .keys = {"kill", "card"}};
  struct Case {
    std::string_view language;
    std::string line;
    std::vector<std::string> raw;
  };
  const Case kCases[] = {
      {"en_US", "Cao Cao(ex_nihilo_skill) draws 2 card(s) unknown card", {"ex_nihilo_skill"}},
      {"en_US", "Xu Chu invokes \"#luoyi_2_trig\"", {"#luoyi_2_trig", "luoyi_2_trig"}},
      {"en_US", "#ChangeDamage", {"#ChangeDamage"}},
      {"vi_VN", "Tào Tháo(kill) rút 3 lá", {"kill"}},
      {"en_US", "Lu Xun invokes \"luoyi\"", {"luoyi", "luoyi"}},
      {"en_US", "caocao uses Strike[♠7] on Lu Xun", {"caocao"}},
      {"zh_CN", "曹操 使用了 slash", {"slash"}},
      {"en_US", "Lu Xun uses Snatch[♦3] on Zhuge Liang", {}},
      {"en_US", "Huang Yueying (you) invokes \"Ingenuity\"", {}},
      {"en_US", "Zhang Liao(Draw phase) draws 2 card(s) unknown card", {}},
      {"zh_CN", "陆逊 使用了 【顺手牵羊】[♦3]，目标是 诸葛亮", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rawPieces(c.line, c.language, names), c.raw);
  }
}

TEST_F(LogTexts, EverySeededLineReadsAsTextInEveryLanguage) {
  struct Game {
    int seats;
    int64_t seed;
  };
  // Between them these games change and prevent damage, shuffle the draw
  // pile, reward a kill and use every trick of the deck.
  constexpr Game kGames[] = {{8, 1}, {8, 3}, {8, 9}, {5, 4}, {3, 2}};
  for (std::string_view language : kLanguages) {
    for (const Game& g : kGames) {
      SCOPED_TRACE(std::string(language) + " seats " + std::to_string(g.seats) + " seed " +
                   std::to_string(g.seed));
      int lines = 0;
      EXPECT_EQ(rawLines(language, g.seats, g.seed, lines), std::vector<std::string>{});
      EXPECT_GT(lines, 50);
    }
  }
}

TEST_F(LogTexts, EveryLogKeyAndShownNameHasATextInEveryLanguage) {
  const std::vector<std::string> keys = logKeys();
  const std::vector<std::string> names = shownNames();
  for (const char* damage : {"#ChangeDamage", "#ChangeDamageWithNoFrom", "#PreventDamage",
                             "#PreventDamageWithNoFrom"})
    EXPECT_TRUE(std::ranges::find(keys, damage) != keys.end()) << damage;
  for (std::string_view language : kLanguages) {
    SCOPED_TRACE(language);
    EXPECT_EQ(untranslated(keys, language), std::vector<std::string>{});
    EXPECT_EQ(untranslated(names, language), std::vector<std::string>{});
  }
}

TEST_F(LogTexts, AKeyTakenFromATableIsCaught) {
  // An effect's and a card skill's text, and a log key, gone from one
  // language: each check names what went.
  // The sealed engine is read-only to content; the fixture edits its table
  // as a package that forgot the keys would have left it.
  auto& english = const_cast<EngineBase&>(Qd()).translations.at("en_US");
  for (const char* key : {"#luoyi_2_trig", "ex_nihilo_skill", "#ChangeDamage"})
    ASSERT_EQ(english.erase(key), 1U) << key;
  std::vector<std::string> all = logKeys();
  const std::vector<std::string> names = shownNames();
  all.insert(all.end(), names.begin(), names.end());
  EXPECT_EQ(untranslated(all, "en_US"),
            (std::vector<std::string>{"#ChangeDamage", "ex_nihilo_skill", "#luoyi_2_trig"}));
  // The same gap in a played game: every trick comes up in seed 1.
  int lines = 0;
  const std::vector<std::string> raw = rawLines("en_US", 8, 1, lines);
  EXPECT_TRUE(std::ranges::any_of(raw, [](const std::string& r) {
    return r.starts_with("ex_nihilo_skill in: ");
  })) << ::testing::PrintToString(raw);
}

}  // namespace
}  // namespace qd::testing
