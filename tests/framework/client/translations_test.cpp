// The framework's translation tables: what each language shows, their
// place after the packages, the configured language read from outside, the
// keys that must have a default text, and placeholders kept in every
// language.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/client_entry.h"
#include "framework/client/i18n/tables.h"
#include "framework/core/config.h"
#include "framework/core/engine_base.h"
#include "framework/host/memory_host_services.h"
#include "framework/startup.h"
#include "framework/test_kit/bare_packages.h"

namespace qd {
namespace {

// Most tests start an instance over an in-memory host whose configuration file names the language,
// then read texts back through the engine's translate, naming a language only to look past the
// configured one. The last two skip start-up: one loads the framework tables into a bare engine,
// the other walks the table entries themselves. Expected default texts mostly come from zhText,
// which searches the zh_CN tables directly, so rewording those entries needs no change here. The
// configuration lives outside the fixture, so TearDown puts the default language back for
// whichever test runs next.
class Translations : public ::testing::Test {
 protected:
  void TearDown() override { setConfig(Value::map({{"language", kDefaultLanguage}})); }

  // Start-up with that configuration file, then the client entry.
  std::unique_ptr<Instance> start(std::string_view config,
                                  const PackageRegistry& packages = barePackageRegistry()) {
    // The file goes in before the two start calls so that both find it. The case loop below calls
    // this repeatedly on one host, so it relies on a later file replacing the earlier one under
    // the same name.
    host_.addFile(kClientConfigFile, std::string(config));
    auto instance = startup({.host = &host_, .packages = &packages});
    startClientEntry();
    // The caller must keep the returned instance alive while it uses the engine reference taken
    // from it.
    return instance;
  }

  // The instance gets a pointer to this host. As a fixture member it outlives the instances, which
  // are locals of the test bodies.
  MemoryHostServices host_{"/game"};
};

// Takes the first match in table order, so a key repeated in a later table goes unnoticed. The
// view points at the table's own text instead of a copy.
std::string_view zhText(std::string_view key) {
  for (const i18n::Table& t : i18n::zhCNTables())
    for (const auto& [k, text] : t.entries)
      if (k == key) return text;
  // An empty view stands for a missing key, and an entry with an empty text looks the same to
  // callers.
  return {};
}

TEST_F(Translations, EnglishShowsItsOwnTextsAndElseTheKey) {
  auto instance = start(R"({"language": "en_US"})");
  const EngineBase& e = instance->engine();
  // The result equals the key, so this line alone cannot tell a table text from the fallback; the
  // next two differ from their keys and can.
  EXPECT_EQ(e.translate("Create Room"), "Create Room");
  EXPECT_EQ(e.translate("$RoomName"), "%1's Room");
  EXPECT_EQ(e.translate("$GameStart"), "The game begins");
  EXPECT_EQ(e.translate("Create Room", "zh_CN"), "创建房间");
  EXPECT_EQ(e.translate("$RoomName", "vi_VN"), "Phòng của %1");
  EXPECT_TRUE(host_.logsAt(LogLevel::Warning).empty());
}

// Sets two keys that the framework also has, one without naming a language and one for en_US, plus
// a key of its own that shows what survives the merge.
class TextPackage : public PackageBase {
 public:
  TextPackage() : PackageBase("test_p_0") {}
  void install(EngineBase& engine) override {
    engine.loadTranslationTable({{"$GameStart", "package start"}, {"pkg_only", "package text"}});
    engine.loadTranslationTable(EngineBase::TranslationEntries{{"#Damage", "package damage"}},
                                "en_US");
  }
};

TEST_F(Translations, FrameworkTextsReplaceThePackagesOfTheirLanguage) {
  // A local registry, declared before the instance that receives its address, so it is destroyed
  // after it.
  PackageRegistry packages = barePackageRegistry();
  packages.add("test", [] {
    PackageList list;
    // Filled with push_back because an initializer list would have to copy its elements, and a
    // unique_ptr cannot be copied.
    list.push_back(std::make_unique<TextPackage>());
    return list;
  });
  auto instance = start(R"({"language": "zh_CN"})", packages);
  const EngineBase& e = instance->engine();
  EXPECT_EQ(e.translate("$GameStart"), zhText("$GameStart"));
  EXPECT_EQ(e.translate("#Damage", "en_US"), "%to deals %arg damage to %from [%arg2]");
  // Replacement works key by key: the framework tables overwrite the shared keys but leave the
  // rest of the package's entries in place.
  EXPECT_EQ(e.translate("pkg_only"), "package text");
}

TEST_F(Translations, ALanguageThatIsNotATextOrHasNoTableReadsZhCNWithOneWarning) {
  struct Case {
    const char* config;
    size_t warnings;
  };
  // A warning is due only for a value that is present but unusable. A file without the key falls
  // back silently, and vi_VN has a table of its own.
  const Case kCases[] = {
      {R"({"language": 5})", 1},
      {R"({"language": "xx_XX"})", 1},
      {R"({"language": ["en_US"]})", 1},
      {R"({"language": "vi_VN"})", 0},
      {R"({})", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    // All cases share one host, so without this the warnings of earlier cases would add to the
    // count.
    host_.clearCaptured();
    auto instance = start(c.config);
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses.
    const bool vietnamese = c.config == std::string_view(R"({"language": "vi_VN"})");
    EXPECT_EQ(instance->engine().translate("$GameStart"),
              vietnamese ? "Trận đấu bắt đầu" : zhText("$GameStart"));
    EXPECT_EQ(instance->engine().translate("Create Room"), vietnamese ? "Tạo phòng" : "创建房间");
    // Counted after both lookups, so a warning repeated for each translated key would fail here.
    EXPECT_EQ(host_.logsAt(LogLevel::Warning).size(), c.warnings);
  }
}

// Every key the framework's own screens, logs and queries show.
constexpr std::string_view kRequiredKeys[] = {
    // Lobby and settings.
    "Room List", "Enter", "Observe", "Edit Profile", "Username", "Avatar", "Old Password",
    "New Password", "Update Avatar", "Update avatar done.", "Update Password",
    "Update password done.", "Old password wrong!", "Userinfo Settings", "BG Settings", "Lobby BG",
    "Room BG", "Game BGM", "Poster Girl", "Audio Settings", "Audio and Message", "BGM Volume",
    "Effect Volume", "Disable message audio", "help: Disable message audio",
    "Disable game over audio", "Hide unselectable cards", "Hide observer chatter",
    "Rotate table card", "Hide presents", "Ban General Settings", "Set as Avatar", "Search", "Back",
    "Click to back", "Refresh Room List", "Disable Extension", "Filter", "RefreshRoomHelp",
    "FilterHelp", "Create Room", "Room ID", "Room Name", "$RoomName", "Player num",
    "Select generals num", "No enough generals", "Operation timeout", "Luck Card Times",
    "Add Robot", "UI settings", "No available UI package", "Game UI settings", "sennovra",
    "default", "UI packages select", "Skin Settings", "Continue Download", "Pause Download",
    "Start Download", "Total skins %1, %2 skins waiting for downloading",
    "Downloading: ", "Start Downloading Skins",
    "All skins downloaded: success: %1; fail: %2; total: %3", "Download Success", "Download Fail",
    "Skins Count: ", "Download Threads: ", "Skin Downloading Paused", "Continue Skin Downloading",
    "Official", "Enable", "Disabled", "Available", "Unavailable",
    // Game concepts.
    "lord", "loyalist", "rebel", "renegade", "lord+loyalist", "normal_damage", "fire_damage",
    "thunder_damage", "ice_damage", "hp_lost", "lose_hp", "phase_roundstart", "phase_start",
    "phase_judge", "phase_draw", "phase_play", "phase_discard", "phase_finish", "phase_notactive",
    "phase_phasenone", "chained", "un-chained", "reset-general", "reset", "yang", "yin",
    "quest_succeed", "quest_failed", "card", "hand_card", "pile_draw", "pile_discard",
    "processing_area", "Pile", "toObtain", "Top", "Bottom", "Shuffle", "general_card", "General",
    "noGeneral", "Kingdom", "MaxHp", "Hp", "Damage", "Lost", "Distance", "Judge", "Retrial",
    "Pindian", "_sealed", "weapon_sealed", "armor_sealed", "treasure_sealed", "WeaponSlot",
    "ArmorSlot", "OffensiveRideSlot", "DefensiveRideSlot", "TreasureSlot", "JudgeSlot", "skill",
    "skill_invalidity", "seat#", "playerstr_self", "unknown_card", "prohibit", "method_use",
    "method_response_play", "method_discard", "male", "female", "bigender", "agender",
    // Honour titles.
    "Soy", "Rapid Victory", "Burning Soul", "Regretful Lose", "Close But No Cigar", "Wicked Kill",
    "Peaceful Watcher", "MVP", "Innocent", "Awe Prestige", "Wisely Loyalist", "Conspiracy",
    "War Vanguard", "Lose Prestige", "Fierce Lord", "Blood Judgement", "Rampage", "Failed Ambition",
    "Direct Regicide", "Legatus", "Frightful Lord", "Bloody Warrior", "Warrior Soul",
    "Wrath Warlord", "Peaceful Healer", "Brilliant Healer", "Fodder", "Fire Target", "Tank",
    "War Spirit", "Priority Honor", "Impasse Strike",
    // Game-log types, the card moves' among them.
    "$AppendSeparator", "$GameStart", "$GameEnd", "$TurnStart", "$ExtraTurnStart", "$TurnEnd",
    "$ExtraTurnEnd", "$RoundStart", "$RoundEnd", "#AcquireSkill", "#LoseSkill", "$PutCard",
    "$PutCardNoFrom", "$PutKnownCard", "$RemoveCardFromGame", "$AddToPile", "$GetCardsFromPile",
    "$DrawCards", "$PreyCardsFromPile", "$GotCardBack", "$RecycleCard", "$MoveCards", "$GiveCards",
    "$LightningMove", "$PasteCard", "$DiscardCards", "$DiscardOther", "$PutToDiscard",
    "$ViewCardFromDrawPile", "$TurnOverCardFromDrawPile", "$InstallEquip", "$UninstallEquip",
    "$InstallVirtualEquip", "$UninstallVirtualEquip", "$ShuffleDrawPile", "#AbortArea",
    "#ResumeArea", "#ShowCard", "#Recast", "#RecastBySkill", "#PhaseSkipped", "#GainAnExtraTurn",
    "#GainAnExtraPhase", "#UseCard", "#UseCardToTargets", "#CardUseCollaborator", "#UseCardToCard",
    "#ResponsePlayCard", "#UseVCard", "#UseVCardToTargets", "#UseVCardToCard", "#ResponsePlayVCard",
    "#UseV0Card", "#UseV0CardToTargets", "#UseV0CardToCard", "#ResponsePlayV0Card", "#FilterCard",
    "#AddTargetsBySkill", "#RemoveTargetsBySkill", "#InvokeSkill", "#InvokeSkillTo",
    "#StartJudgeReason", "#InitialJudge", "#ChangedJudge", "#JudgeResult", "#TurnOver", "face_up",
    "face_down", "turnOver", "#Damage", "#DamageWithNoFrom", "#LoseHP", "#HealHP",
    "#ShowHPAndMaxHP", "#LoseMaxHP", "#HealMaxHP", "#LoseShield", "#AddShield", "#EnterDying",
    "#KillPlayer", "#KillPlayerWithNoKiller", "#Revive", "#ChangeHero", "#GuanxingResult",
    "#ChainStateChange", "#ChainDamage", "#ChangeKingdom", "#RoomOutdated",
    // Card footnotes.
    "$$DiscardCards", "$$PutCard", "$$TurnOverCard", "##UseCard", "##UseCardTo",
    "##ResponsePlayCard", "##ShowCard", "##JudgeCard", "##PindianCard", "##RecastCard"};

TEST_F(Translations, EveryFrameworkKeyHasADefaultText) {
  // No packages are installed in this engine, so a package's text cannot hide a key missing from
  // the framework tables.
  EngineBase engine;
  i18n::loadFrameworkTranslations(engine);
  const TranslationTable& zh = engine.translations.at("zh_CN");
  for (std::string_view key : kRequiredKeys)
    EXPECT_TRUE(zh.contains(key)) << "no zh_CN text for \"" << key << "\"";
}

// The placeholders of a text: "%1"…, the log fields, and any other "%x" as
// itself, so that a misspelt one differs.
std::multiset<std::string> placeholders(std::string_view text) {
  // The first matching prefix wins, so "%arg2" and "%arg3" must precede "%arg"; otherwise "%arg2"
  // would be recorded as "%arg" and its digit lost.
  constexpr std::string_view kFields[] = {"%from", "%to", "%card", "%arg2", "%arg3", "%arg"};
  std::multiset<std::string> out;
  // The search resumes one character after each "%", so "%%" gives "%%" and then whatever starts
  // at the second sign.
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const std::string_view rest = text.substr(at);
    auto field = std::find_if(std::begin(kFields), std::end(kFields),
                              [&](std::string_view f) { return rest.starts_with(f); });
    // Else "%1" … "%9", or an unknown "%x".
    const size_t n = field != std::end(kFields) ? field->size() : std::min<size_t>(2, rest.size());
    // A lone "%" at the end of a text is kept as "%", and "%10" is recorded as "%1". Repeats are
    // kept too, so using a field twice differs from using it once.
    out.emplace(rest.substr(0, n));
  }
  return out;
}

TEST_F(Translations, EveryLanguageKeepsThePlaceholdersOfTheDefaultText) {
  // Checks the helper first: "%arg 2" yields "%arg", not "%arg2", and "%frm" yields "%f", which
  // matches no field.
  EXPECT_NE(placeholders("%from uses %arg 2"), placeholders("%from uses %arg2"));
  EXPECT_NE(placeholders("%frm"), placeholders("%from"));
  for (const i18n::Table& table : i18n::frameworkTables()) {
    for (const auto& [key, text] : table.entries) {
      SCOPED_TRACE(std::string(table.language) + " " + std::string(key));
      const std::string_view zh = zhText(key);
      EXPECT_FALSE(zh.empty()) << "a key without a default text";
      // Multisets ignore order, so a translation may move its placeholders around but not drop,
      // add or repeat one.
      EXPECT_EQ(placeholders(text), placeholders(zh)) << text;
    }
  }
}

}  // namespace
}  // namespace qd
