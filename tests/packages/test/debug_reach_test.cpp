// The test general reaches no seat of an ordinary game: not through room
// settings, not through a client's general choice, not by random deals.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

class DebugSkillsReach : public BuiltinTest {
 protected:
  // Five seats of the role mode under its own logic with the settings
  // added, played up to the first "PlayCard" request.
  void startRoleGame(QdTest::Options options) {
    QdTest t(std::move(options));
    t.room().logic_klass_first = false;
    for (int id = 1; id <= 5; ++id) t.setRoomBreakpoint(id, "PlayCard");
    for (int id = 1; id <= 5; ++id) QdTest::setNextReplies(t.connection(id), replies_);
    EXPECT_EQ(t.runInRoom([](ServerRoomBase&) {}), QdTest::RunState::Stopped);
    ASSERT_TRUE(audit_);
    EXPECT_EQ(audit_->failures(), std::vector<std::string>{});
    for (const Player* p : dynamic_cast<Room&>(t.room()).cardPlayers()) {
      SCOPED_TRACE(p->id());
      EXPECT_FALSE(p->general().empty());
      EXPECT_NE(p->general(), "kivxusheng");
      EXPECT_NE(p->deputyGeneral(), "kivxusheng");
      EXPECT_FALSE(p->hasSkill("cheat"));
      EXPECT_FALSE(p->hasSkill("damage_maker"));
    }
    warnings_ = t.host().logsAt(LogLevel::Warning);
  }
  QdTest::Options options(Value extra) {
    return {.seats = 5, .makeRoom = [this, extra](NativeRoom& native) {
              Value settings = Value::map(
                  {{"gameMode", "aaa_role_mode"}, {"generalNum", 3}, {"generalTimeout", 10}});
              for (const auto& [key, value] : extra.asMap()) settings.asMap().set(key, value);
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto room = std::make_unique<Room>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  std::vector<Value> replies_;
  // The host's warnings of the last game started.
  std::vector<std::string> warnings_;
  std::unique_ptr<CardIdAudit> audit_;
};

TEST_F(DebugSkillsReach, RoomSettingsCarryNoQuickStart) {
  const Value preset = *parseJson(
      R"({"players": {"1": {"general": "kivxusheng", "skills": ["cheat", "damage_maker"]},
                      "2": {"general": "kivxusheng"}}})");
  startRoleGame(options(
      Value::map({{"quickStartConfig", preset}, {"quickStart", preset}, {"quick_start", preset}})));
}

// Every seat names the test general in its dialog and gets a default;
// the host warns once per seat, so each reply really reached the check.
TEST_F(DebugSkillsReach, ADialogReplyNamingTheTestGeneralIsRefused) {
  replies_ = {Value::list({"kivxusheng", "kingdom,"}), Value::list({"kivxusheng", "kingdom,"})};
  startRoleGame(options(Value::map()));
  std::vector<std::string> refused;
  for (const std::string& w : warnings_)
    if (w.find("a general is not offered") != std::string::npos) refused.push_back(w);
  std::sort(refused.begin(), refused.end());
  std::vector<std::string> expected;
  for (int seat = 1; seat <= 5; ++seat)
    expected.push_back(
        fmt::format("Invalid reply to CustomDialog from seat {}: a general is not offered", seat));
  EXPECT_EQ(refused, expected);
}

// Even from a pool of every general, random draws skip the test package.
TEST_F(DebugSkillsReach, SeededDealsNeverIncludeATestGeneral) {
  QdTest t(options(Value::map()));
  const Engine& e = rulesetEngine();
  const std::vector<General*> everyone(e.generalsInOrder().begin(), e.generalsInOrder().end());
  auto isTest = [](const General* g) { return g->package && g->package->name == "test_p_0"; };
  ASSERT_GT(std::count_if(everyone.begin(), everyone.end(), isTest), 0);
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    for (int seed = 1; seed <= 1000; ++seed) {
      room.randomseed(seed);
      for (const General* g : e.getGeneralsRandomly(8, everyone)) ASSERT_FALSE(isTest(g)) << seed;
      for (const General* g : e.getGeneralsRandomly(8)) ASSERT_FALSE(isTest(g)) << seed;
    }
    ASSERT_TRUE(room.makeGeneralPile());
    for (const std::string& name : room.general_pile)
      EXPECT_FALSE(isTest(e.getGeneral(name))) << name;
  });
}

}  // namespace
}  // namespace qd::testing
