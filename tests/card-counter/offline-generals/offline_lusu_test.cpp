// The offline package: its one-shot loader, the two skills of
// quendrel__lusu in played scenes, and their self-tests after the loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "card-counter/offline-generals/load.h"
#include "card-counter/offline-generals/lusu.h"
#include "card-counter/offline-generals/skills/init.h"
#include "framework/host/self_test.h"
#include "ovra/core/general.h"
#include "ovra/core/mark_enum.h"
#include "tests/packages/maneuvering/maneuvering_scene.h"

namespace qd::testing {
namespace {

using offline_generals::kLeitong;
using offline_generals::kPackageName;
using offline_generals::kZhenlei;
using offline_generals::loadOfflineGenerals;
using Ids = std::vector<int64_t>;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

constexpr std::string_view kLoadedLine = "[OfflineGenerals] loaded local 九雷震鼓鲁肃";

// ---- the loader ----

int loadedLinesIn(const MemoryHostServices& host) {
  int n = 0;
  for (const std::string& line : host.logsAt(LogLevel::Info)) n += line == kLoadedLine;
  return n;
}

class OfflineLusuLoader : public BuiltinTest {
 protected:
  int loadedLines() const { return loadedLinesIn(host_); }
};

// Each case in an instance of its own, whose host log is read.
TEST(OfflineLusuLoaderTable, InstallsOnlyOnExactlyTheTextTrueAndOnce) {
  struct Case {
    const char* what;
    Value permission;
    int runs;
    bool installed;
  };
  const Case kCases[] = {
      {"no permission", Value(), 1, false},
      {"TRUE", Value("TRUE"), 1, false},
      {"the text 1", Value("1"), 1, false},
      {"the number 1", Value(int64_t{1}), 1, false},
      {"the boolean true", Value(true), 1, false},
      {"true twice", Value("true"), 2, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryHostServices host{"/game"};
    auto instance =
        startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
    const Names modsBefore = rulesetEngine().extension_names;
    int installs = 0;
    for (int i = 0; i < c.runs; ++i) {
      Value permission = c.permission;
      installs += loadOfflineGenerals(instance->engine(), permission);
      // Used up when granted, left alone otherwise.
      if (c.installed) {
        EXPECT_TRUE(permission.isNil());
      } else {
        EXPECT_EQ(permission, c.permission);
      }
    }
    const Engine& e = rulesetEngine();
    EXPECT_EQ(installs, c.installed ? 1 : 0);
    EXPECT_EQ(loadedLinesIn(host), c.installed ? 1 : 0);
    EXPECT_EQ(e.packages.count(kPackageName), c.installed ? 1u : 0u);
    Names mods = modsBefore;
    if (c.installed) mods.push_back(std::string(kPackageName));
    EXPECT_EQ(e.extension_names, mods);
    if (c.installed) {
      EXPECT_EQ(e.extensions.at(std::string(kPackageName)), Names{std::string(kPackageName)});
      const General* lusu = e.getGeneral("quendrel__lusu");
      ASSERT_NE(lusu, nullptr);
      EXPECT_EQ(lusu->kingdom, "wu");
      EXPECT_EQ(lusu->hp, 4);
      EXPECT_EQ(lusu->maxHp, 4);
      EXPECT_EQ(lusu->getSkillNameList(), (Names{std::string(kLeitong), std::string(kZhenlei)}));
      EXPECT_TRUE(e.skill_skels.at(std::string(kLeitong))->hasTag(SkillTag::Compulsory));
      EXPECT_TRUE(e.skill_skels.at(std::string(kZhenlei))->hasTag(SkillTag::Limited));
      EXPECT_NE(e.translate("#qrlusu-leitong", "zh_CN"), "#qrlusu-leitong");
      EXPECT_EQ(e.translate("#quendrel__lusu", "zh_CN"), "九雷震鼓");
    } else {
      EXPECT_EQ(e.skill_skels.count(kLeitong), 0u);
    }
  }
}

// The black list of a mode installed before the package applies to it.
TEST_F(OfflineLusuLoader, AModesBlackListDisablesThePackage) {
  auto modes = std::make_unique<Package>("fixture_modes");
  auto mode = std::make_unique<GameMode>("fixture_black_mode", 2, 8);
  mode->blacklist = Names{std::string(kPackageName)};
  modes->addGameMode(std::move(mode));
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { modes->install(e); });
  fixtures_.push_back(std::move(modes));
  const auto& disabled = engine().game_mode_disabled;
  EXPECT_EQ(disabled.at("fixture_black_mode"), Names{});
  Value permission("true");
  ASSERT_TRUE(loadOfflineGenerals(instance_->engine(), permission));
  EXPECT_EQ(disabled.at("fixture_black_mode"), Names{std::string(kPackageName)});
  EXPECT_EQ(loadedLines(), 1);
}

// Inside a running game the install is refused; the error reaches the
// caller and the permission is used up all the same.
TEST_F(OfflineLusuLoader, AnInstallErrorReachesTheHost) {
  Value permission("true");
  QdTest t({.seats = 2});
  t.runInRoom([&](ServerRoomBase&) {
    EXPECT_THROW(loadOfflineGenerals(instance_->engine(), permission), Error);
  });
  EXPECT_TRUE(permission.isNil());
  EXPECT_EQ(engine().packages.count(kPackageName), 0u);
  EXPECT_EQ(loadedLines(), 0);
}

// ---- the skills in played scenes ----

// Player choices and skill invocations answer from scripts; each request
// is recorded.
class LusuRoom : public ScriptedRoom {
 public:
  explicit LusuRoom(NativeRoom& native) : ScriptedRoom(native) {
    asker().choosePlayers = [this](Player& p, AskToChoosePlayersParams& params) {
      return askToChoosePlayers(p, params);
    };
    asker().skillInvoke = [this](Player& p, const AskToSkillInvokeParams& params) {
      return askToSkillInvoke(p, params);
    };
  }
  std::deque<Ids> choices;
  std::vector<AskToChoosePlayersParams> chooseAsked;
  std::deque<bool> invokes;
  std::vector<std::string> invokeAsked;

  std::vector<Player*> askToChoosePlayers(Player&, AskToChoosePlayersParams& params) {
    chooseAsked.push_back(params);
    std::vector<Player*> out;
    if (choices.empty()) {
      ADD_FAILURE() << "unscripted player choice " << params.prompt;
      return out;
    }
    for (int64_t id : choices.front()) out.push_back(playerById(id));
    choices.pop_front();
    return out;
  }
  bool askToSkillInvoke(Player&, const AskToSkillInvokeParams& params) {
    invokeAsked.push_back(params.skill_name);
    if (invokes.empty()) return false;
    const bool yes = invokes.front();
    invokes.pop_front();
    return yes;
  }
};

class OfflineLusuScene : public CardScene {
 protected:
  void SetUp() override {
    Value permission("true");
    ASSERT_TRUE(loadOfflineGenerals(instance_->engine(), permission));
  }

  QdTest::Options lusuOptions(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<LusuRoom>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  void playLusu(QdTest& t, const std::function<void(LusuRoom&)>& scene) {
    play(t, [&](ScriptedRoom& room) {
      auto& lusu = dynamic_cast<LusuRoom&>(room);
      scene(lusu);
      EXPECT_TRUE(lusu.choices.empty());
    });
  }

  // The id of the n-th card (from 0) of that name in the deck.
  int cardOf(std::string_view name, int n = 0) const {
    for (int id = 1;; ++id) {
      const Card* card = engine().getCardById(id);
      if (!card) ADD_FAILURE() << "no " << name;
      if (!card) return 0;
      if (card->name == name && n-- == 0) return id;
    }
  }

  // Two seats: seat 1 holds the skill, seat 2 has 20 hp to take what comes.
  void playOwner(std::string_view skill,
                 const std::function<void(LusuRoom&, Player& owner, Player& other)>& scene) {
    QdTest t(lusuOptions(2));
    playLusu(t, [&](LusuRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      b.setHp(20), b.setMaxHp(b.hp());
      gain(room, a, skill);
      scene(room, a, b);
    });
  }

  static void gain(RoomActions& room, Player& p, std::string_view skill) {
    room.board().handleAddLoseSkills(p, std::string(skill));
  }
  static bool strikes(const CardUseData& use) {
    return use.extra_data.get("qrlusu_leitong").truthy();
  }
};

using OfflineLusuLeitong = OfflineLusuScene;
using OfflineLusuZhenlei = OfflineLusuScene;

// The first use strikes; the next strikes unless the first dealt thunder
// damage with its own card (a duel's damage becomes thunder).
TEST_F(OfflineLusuLeitong, AUseStrikesUnlessThePreviousDealtThunderDamage) {
  struct Case {
    const char* what;
    const char* first;
    const char* firstDamage;
    bool nextStrikes;
  };
  const Case kCases[] = {
      {"slash", "slash", "1>2 1 normal", true},
      {"thunder slash", "thunder__slash", "1>2 1 thunder", false},
      {"fire slash", "fire__slash", "1>2 1 fire", true},
      {"duel", "duel", "1>2 1 thunder", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    NatureLog log;
    playOwner(kLeitong, [&](LusuRoom& room, Player& a, Player& b) {
      room.logic->addTriggerSkill(&log.hook);
      const int first = cardOf(c.first);
      const int second = cardOf("slash", 5);
      give(room, a, {first, second});
      room.choices = {{2}, {2}};
      const CardUseData one = useCard(room, a, first, {&b});
      EXPECT_TRUE(strikes(one));
      ASSERT_EQ(log.lines.size(), 2u);
      EXPECT_EQ(log.lines[0], "1>2 1 thunder");  // the strike, at the use
      EXPECT_EQ(log.lines[1], c.firstDamage);
      if (!c.nextStrikes) room.choices.pop_back();
      const CardUseData two = useCard(room, a, second, {&b});
      EXPECT_EQ(strikes(two), c.nextStrikes);
      EXPECT_EQ(room.chooseAsked.size(), c.nextStrikes ? 2u : 1u);
    });
  }
}

// With two alive the owner picks one or both, himself allowed, hit in
// action order; the strike's own thunder never stops the next use.
TEST_F(OfflineLusuLeitong, TheOwnerPicksOneOrTwoOfTheAliveHimselfIncluded) {
  struct Case {
    const char* what;
    Ids chosen;
    Lines damage;
  };
  const Case kCases[] = {
      {"himself", {1}, {"1>1 1 thunder"}},
      {"the other", {2}, {"1>2 1 thunder"}},
      {"both, in action order", {2, 1}, {"1>1 1 thunder", "1>2 1 thunder"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    NatureLog log;
    playOwner(kLeitong, [&](LusuRoom& room, Player& a, Player&) {
      room.logic->addTriggerSkill(&log.hook);
      give(room, a, {kCrossbow, kEightDiagram});
      room.choices = {c.chosen, {2}};
      useCard(room, a, kCrossbow, {&a});
      ASSERT_EQ(room.chooseAsked.size(), 1u);
      const AskToChoosePlayersParams& ask = room.chooseAsked[0];
      EXPECT_EQ(ask.prompt, "#qrlusu-leitong");
      EXPECT_EQ(ask.skill_name, kLeitong);
      EXPECT_EQ(ask.min_num, 1);
      EXPECT_EQ(ask.max_num, 2);
      EXPECT_FALSE(ask.cancelable);
      EXPECT_EQ(ask.targets.size(), 2u);
      EXPECT_EQ(log.lines, c.damage);
      EXPECT_TRUE(strikes(useCard(room, a, kEightDiagram, {&a})));
    });
  }
}

// Three alive: still at most two.
TEST_F(OfflineLusuLeitong, AtMostTwoOfThreeAlive) {
  QdTest t(lusuOptions(3));
  playLusu(t, [&](LusuRoom& room) {
    Player& a = seat(room, 1);
    gain(room, a, kLeitong);
    give(room, a, {kCrossbow});
    room.choices = {{2, 3}};
    useCard(room, a, kCrossbow, {&a});
    ASSERT_EQ(room.chooseAsked.size(), 1u);
    EXPECT_EQ(room.chooseAsked[0].max_num, 2);
    EXPECT_EQ(room.chooseAsked[0].targets.size(), 3u);
    EXPECT_EQ(seat(room, 2).hp(), 3);
    EXPECT_EQ(seat(room, 3).hp(), 3);
  });
}

// Losing the skill drops the record: gained again, the next use strikes
// although the last one dealt thunder damage.
TEST_F(OfflineLusuLeitong, LosingTheSkillDropsTheRecord) {
  playOwner(kLeitong, [&](LusuRoom& room, Player& a, Player& b) {
    give(room, a, {kThunderSlash, kSlash});
    room.choices = {{2}, {2}};
    useCard(room, a, kThunderSlash, {&b});
    room.board().handleAddLoseSkills(a, "-" + std::string(kLeitong));
    EXPECT_TRUE(room.queries().getTag("qrlusu_previous_card").get(a.id()).isNil());
    gain(room, a, kLeitong);
    EXPECT_TRUE(strikes(useCard(room, a, kSlash, {&b})));
  });
}

// Zhenlei's use through its skill button, as the play phase makes it.
void useZhenlei(RoomActions& room, Player& p) {
  const auto* skill = dynamic_cast<const ActiveSkill*>(rulesetEngine().skills.at(std::string(kZhenlei)));
  ASSERT_NE(skill, nullptr);
  ASSERT_TRUE(skill->canUse(p, nullptr, Value()));
  SkillUseData use{.from = &p};
  room.uses().useSkill(
      p, *skill,
      [&] {
        skill->onUse(room, use);
        return false;
      },
      use);
}

int64_t markOf(const Player& p, std::string_view name) { return p.getMark(name).intOr(0); }

// Used at full hp: nothing recovered, the skill spent for the game, and
// only the uses after it give shield.
TEST_F(OfflineLusuZhenlei, UsedAtFullHpRecoversNothingAndStartsTheGains) {
  playOwner(kZhenlei, [&](LusuRoom& room, Player& a, Player& b) {
    give(room, a, {kSlash, kSlash2});
    useCard(room, a, kSlash, {&b});
    EXPECT_EQ(a.shield(), 0);
    EXPECT_EQ(markOf(a, "qrlusu_cards-round"), 1);
    useZhenlei(room, a);
    EXPECT_EQ(a.hp(), 4);
    EXPECT_EQ(a.usedSkillTimes(kZhenlei, HistoryScope::Game), 1);
    const auto* skill = dynamic_cast<const ActiveSkill*>(engine().skills.at(std::string(kZhenlei)));
    EXPECT_FALSE(skill->canUse(a, nullptr, Value()));
    useCard(room, a, kSlash2, {&b});
    EXPECT_EQ(markOf(a, "qrlusu_cards-round"), 2);
    EXPECT_EQ(a.shield(), 1);
  });
}

// Dying: asked, and invoking restores to 1 hp, which counts as the game's use.
TEST_F(OfflineLusuZhenlei, DyingAsksAndRestoresToOne) {
  playOwner(kZhenlei, [&](LusuRoom& room, Player& a, Player& b) {
    a.setHp(1);
    room.invokes = {true};
    room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.from = &b, .to = &a, .damage = 2}));
    // Asked once, for the skill's dying effect.
    ASSERT_EQ(room.invokeAsked.size(), 1u);
    const Skill* asked = engine().skills.at(room.invokeAsked[0]);
    ASSERT_NE(asked->skeleton, nullptr);
    EXPECT_EQ(asked->skeleton->name, kZhenlei);
    EXPECT_EQ(a.hp(), 1);
    EXPECT_FALSE(a.dead());
    EXPECT_EQ(a.usedSkillTimes(kZhenlei, HistoryScope::Game), 1);
  });
}

// With shield 5 the sixth non-equipment hand-card use of the round raises
// the cap to 6 and gives the sixth point; the next round start takes both
// back.
TEST_F(OfflineLusuZhenlei, TheSixthUseRaisesTheCapUntilTheNextRound) {
  playOwner(kZhenlei, [&](LusuRoom& room, Player& a, Player& b) {
    useZhenlei(room, a);
    room.hp().changeShield(a, 5);
    ASSERT_EQ(a.shield(), 5);
    std::vector<int> slashes;
    for (int i = 0; i < 6; ++i) slashes.push_back(cardOf("slash", i));
    give(room, a, slashes);
    for (int i = 0; i < 5; ++i) useCard(room, a, slashes[i], {&b});
    EXPECT_EQ(a.shield(), 5);
    EXPECT_EQ(a.getMaxShield(), 5);
    useCard(room, a, slashes[5], {&b});
    EXPECT_EQ(markOf(a, "qrlusu_cards-round"), 6);
    EXPECT_EQ(markOf(a, "qrlusu_shield_bonus"), 1);
    EXPECT_EQ(markOf(a, MarkEnum::MaxShieldChanged), 1);
    EXPECT_EQ(a.getMaxShield(), 6);
    EXPECT_EQ(a.shield(), 6);
    room.flow().trigger(RoundStart(), nullptr, recordValue(makeRecord<RoundData>(RoundDataSpec{})));
    EXPECT_EQ(markOf(a, "qrlusu_shield_bonus"), 0);
    EXPECT_EQ(markOf(a, MarkEnum::MaxShieldChanged), 0);
    EXPECT_EQ(a.getMaxShield(), 5);
    EXPECT_EQ(a.shield(), 5);
  });
}

// Equipment from hand is not counted, yet gives a point while the shield
// is below the count.
TEST_F(OfflineLusuZhenlei, AnEquipmentUseGivesAPointWithoutCounting) {
  playOwner(kZhenlei, [&](LusuRoom& room, Player& a, Player& b) {
    give(room, a, {kSlash, kSlash2, kCrossbow, kEightDiagram, kGudingBlade});
    useCard(room, a, kSlash, {&b});
    useCard(room, a, kSlash2, {&b});
    useZhenlei(room, a);
    const int equips[] = {kCrossbow, kEightDiagram, kGudingBlade};
    const int shields[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
      useCard(room, a, equips[i], {&a});
      EXPECT_EQ(markOf(a, "qrlusu_cards-round"), 2);
      EXPECT_EQ(a.shield(), shields[i]) << i;
    }
  });
}

// The skill resets at the owner's turn start unless he took thunder damage
// in the round before; it resets again at a further turn start in that
// round (an extra turn).
TEST_F(OfflineLusuZhenlei, ResetsAtTurnStartAfterARoundWithoutThunderTaken) {
  struct Case {
    const char* what;
    int64_t nature;  // 0: no damage
    bool resets;
  };
  const Case kCases[] = {
      {"thunder taken", kThunderDamage, false},
      {"normal damage taken", kNormalDamage, true},
      {"no damage", 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    playOwner(kZhenlei, [&](LusuRoom& room, Player& a, Player& b) {
      auto roundStart = [&] {
        room.flow().trigger(RoundStart(), nullptr,
                            recordValue(makeRecord<RoundData>(RoundDataSpec{})));
      };
      auto turnStart = [&] {
        room.flow().trigger(TurnStart(), &a,
                            recordValue(std::make_shared<TurnData>(&a, "game_rule")));
      };
      roundStart();  // round N
      useZhenlei(room, a);
      if (c.nature != 0)
        room.hp().damage(makeRecord<DamageData>(
            DamageDataSpec{.from = &b, .to = &a, .damageType = static_cast<int>(c.nature)}));
      turnStart();  // still round N: the previous round had no thunder
      EXPECT_EQ(a.usedSkillTimes(kZhenlei, HistoryScope::Game), 0);
      useZhenlei(room, a);
      roundStart();  // round N + 1
      turnStart();
      EXPECT_EQ(a.usedSkillTimes(kZhenlei, HistoryScope::Game), c.resets ? 0 : 1);
      if (!c.resets) return;
      useZhenlei(room, a);
      turnStart();  // an extra turn in round N + 1
      EXPECT_EQ(a.usedSkillTimes(kZhenlei, HistoryScope::Game), 0);
    });
  }
}

// ---- the self-tests, after the loader ----

// Start-up never registers the package, so its self-tests exist only once
// the loader ran; each skill's runs as a case of its own.
class OfflineLusuSelfTest : public OfflineLusuLoader,
                            public ::testing::WithParamInterface<std::string_view> {};

TEST_P(OfflineLusuSelfTest, PassesOnceLoaded) {
  auto registered = [](std::string_view name) {
    const auto tests = selfTests().tests();
    return std::find_if(tests.begin(), tests.end(),
                        [&](const SelfTest& t) { return t.name == name; });
  };
  Value permission("true");
  ASSERT_TRUE(loadOfflineGenerals(instance_->engine(), permission));
  const auto found = registered(GetParam());
  ASSERT_NE(found, selfTests().tests().end()) << GetParam();
  std::ostringstream out;
  const SelfTestSummary summary = runSelfTests(std::span<const SelfTest>(&*found, 1), out);
  EXPECT_EQ(summary.failed, 0) << out.str();
  EXPECT_EQ(summary.passed, 1);
}

INSTANTIATE_TEST_SUITE_P(OfflineLusu, OfflineLusuSelfTest, ::testing::Values(kLeitong, kZhenlei),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace qd::testing
