// A whole start of a role game with the real mode, game rule and roster:
// roles dealt, the lord choosing before the others, the game prepared and a
// first turn reaching its play phase; and the host's quick-start preset
// acting at the deal, the general choice and round 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "packages/standard/role_mode.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

class RoleModeStart : public BuiltinTest {
 protected:
  // Five seats of the role mode under its own logic, every packet audited.
  QdTest::Options options() {
    return {.seats = 5, .makeRoom = [this](NativeRoom& native) {
              const Value settings = Value::map(
                  {{"gameMode", "aaa_role_mode"}, {"generalNum", 3}, {"generalTimeout", 10}});
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto room = std::make_unique<Room>(native);
              audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  // Plays from the start up to the first "PlayCard" request of anybody.
  void startUpToFirstPlay(QdTest& t) {
    t.room().logic_klass_first = false;
    for (int id = 1; id <= 5; ++id) t.setRoomBreakpoint(id, "PlayCard");
    EXPECT_EQ(t.runInRoom([](ServerRoomBase&) {}), QdTest::RunState::Stopped);
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
  }
  static size_t dialogsTo(QdTest& t, int64_t id) {
    return requested(t.connection(static_cast<int>(id)), "CustomDialog").size();
  }
  std::unique_ptr<CardIdAudit> audit;
};

TEST_F(RoleModeStart, FiveSeatsDealChooseAndPlayAFirstTurn) {
  QdTest t(options());
  startUpToFirstPlay(t);
  auto& room = dynamic_cast<Room&>(t.room());
  const auto* logic = dynamic_cast<CardGameLogic*>(room.logic.get());
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->className(), "role_logic");

  Texts roles;
  for (const Player* p : room.cardPlayers()) roles.push_back(p->role());
  std::sort(roles.begin(), roles.end());
  Texts row = standard::roleRow(5);
  std::sort(row.begin(), row.end());
  EXPECT_EQ(roles, row);

  Player* lord = room.queries().getLord();
  ASSERT_NE(lord, nullptr);
  EXPECT_EQ(lord->seat(), 1);
  EXPECT_EQ(lord->role_shown(), true);
  // Every client heard every role.
  for (int viewer = 1; viewer <= 5; ++viewer) {
    size_t told = 0;
    for (const Value& v : received(t.connection(viewer), "PropertyUpdate"))
      if (v.at(1) == Value("role")) ++told;
    EXPECT_EQ(told, 5U) << viewer;
  }

  // One dialog each; the others' dialogs show the lord's general, which
  // was chosen before they were asked.
  for (const Player* p : room.cardPlayers()) {
    SCOPED_TRACE(p->id());
    EXPECT_FALSE(p->general().empty());
    const std::vector<Value> asked =
        requested(t.connection(static_cast<int>(p->id())), "CustomDialog");
    ASSERT_EQ(asked.size(), 1U);
    if (p == lord) continue;
    EXPECT_EQ(asked[0].get("component").get("model").get("prop").get("lordGeneral"),
              Value(lord->general()));
  }

  // Prepared and in the first turn: the lord's play phase asks him.
  EXPECT_EQ(room.getTag("FirstRound"), Value(true));
  EXPECT_EQ(room.getBanner("RoundCount"), Value(1));
  EXPECT_EQ(room.current(), lord);
  EXPECT_EQ(requested(t.connection(static_cast<int>(lord->id())), "PlayCard").size(), 1U);
  for (const Player* p : room.cardPlayers())
    EXPECT_EQ(p->getCardIds(PlayerCardArea::Hand).size(), p == lord ? 6U : 4U) << p->id();
}

// The preset makes the first seat of the dealt order the lord with his
// general, so he is never asked, and sets his hp at round 1.
TEST_F(RoleModeStart, QuickStartPresetActsAtDealChoiceAndRoundOne) {
  instance_->engine().quickStartConfig =
      parseJson(R"({"players": {"1": {"role": "lord", "general": "caocao", "hp": 2}}})");
  QdTest t(options());
  startUpToFirstPlay(t);
  instance_->engine().quickStartConfig.reset();
  auto& room = dynamic_cast<Room&>(t.room());
  Player* lord = room.queries().getLord();
  ASSERT_NE(lord, nullptr);
  EXPECT_EQ(lord->general(), "caocao");
  EXPECT_EQ(lord->hp(), 2);
  EXPECT_EQ(dialogsTo(t, lord->id()), 0U) << "a preset general is not chosen";
  for (const Player* p : room.cardPlayers()) {
    if (p != lord) {
      EXPECT_EQ(dialogsTo(t, p->id()), 1U) << p->id();
    }
  }
}

}  // namespace
}  // namespace qd::testing
