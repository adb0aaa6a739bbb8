// The end of a role game: winners by role or by player, the order of what
// game over sends, the generals' win rates, the per-seat summary over the
// game's history and every hand shown before the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using Ids = std::vector<int>;
using WinRates = std::vector<FakeRoom::GeneralWinRate>;

constexpr int64_t kMinute = 60'000'000;

Winners roles(std::string text) { return Winners{.players = {}, .text = std::move(text)}; }

class GameResults : public CardScene {
 protected:
  // A role game of these roles with the generals liubei, guanyu, … in seat
  // order, a minute played; then the scene.
  void inRoleGame(QdTest& t, const Texts& roles, const std::function<void(ScriptedRoom&)>& scene) {
    play(t, [&](ScriptedRoom& room) {
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      const Texts generals = {"liubei", "guanyu", "zhangfei", "caocao", "sunquan", "lvbu"};
      for (size_t i = 0; i < roles.size(); ++i) {
        room.cardPlayers()[i]->setRole(roles[i]);
        room.cardPlayers()[i]->setGeneral(generals[i]);
      }
      t.host().advance(kMinute);
      scene(room);
      sceneReturned_ = true;
    });
  }
  bool sceneReturned_ = false;
};

TEST_F(GameResults, WinnersByRoleOrByPlayer) {
  QdTest t(options(5));
  inRoleGame(t, {"lord", "rebel", "loyalist", "renegade", "rebel"}, [&](ScriptedRoom& room) {
    auto p = [&](int64_t id) { return &seat(room, id); };
    struct Case {
      const char* name;
      Winners winners;
      std::string text;
    };
    const Case kCases[] = {
        {"rebels in seat order", roles("rebel"), "2+5"},
        {"two roles", roles("lord+loyalist"), "1+3"},
        {"players in list order", Winners{.players = {p(3), p(1)}, .text = {}}, "3+1"},
        {"an empty text is a draw", roles(""), ""},
        {"an empty list is a draw", Winners{}, ""},
        {"a role nobody has is a draw", roles("civilian"), ""},
        {"ids are no roles", roles("1+3"), ""},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(room.winnersText(c.winners), c.text);
    }
    // A surrendering rebel with every other rebel and the renegade gone: the
    // winner rule names the lord's side, which the room turns into ids.
    for (int64_t id : {4, 5}) p(id)->setDead(true);
    room.recomputeAlivePlayers();
    p(2)->setProperty("surrendered", true);
    const GameMode& mode = *rulesetEngine().game_modes.at("aaa_role_mode");
    EXPECT_EQ(room.winnersText(mode.getWinner(room, *p(2))), "1+3");
  });
  EXPECT_TRUE(sceneReturned_);
}

// Roles shown and every connection at home, the generals' win rates, the
// summary banner, every hand to every view, then the result; and once.
TEST_F(GameResults, GameOverSendsInOrderAndRecordsOnce) {
  QdTest t(options(5));
  Ids hands;
  inRoleGame(t, {"lord", "rebel", "loyalist", "renegade", "rebel"}, [&](ScriptedRoom& room) {
    // Seat 1 started as caocao and is liubei now; seat 2 started with a
    // deputy; the others' entries carry an empty deputy.
    Value initial = Value::list();
    initial.asList().push_back(Value::list({1, "liubei", ""}));
    initial.asList().push_back(Value::list({1, "caocao", ""}));
    initial.asList().push_back(Value::list({2, "guanyu", "zhangfei"}));
    for (int64_t id : {3, 4, 5})
      initial.asList().push_back(Value::list({id, seat(room, id).general(), ""}));
    room.board().setBanner("InitialGeneral", initial);
    give(room, seat(room, 2), Ids{room.cards().draw_pile()[0], room.cards().draw_pile()[1]});
    hands = hand(seat(room, 2));
    for (FakeServerPlayer* c : t.nativeRoom().players()) c->clearRecords();
    room.flow().gameOver(roles("rebel"));
  });
  EXPECT_FALSE(sceneReturned_) << "game over ends the play";

  const WinRates expected = {
      {"caocao", "aaa_role_mode", "lord", ResultLoss},
      {"guanyu", "aaa_role_mode", "rebel", ResultWin},
      {"zhangfei", "aaa_role_mode", "rebel", ResultWin},
      {"zhangfei", "aaa_role_mode", "loyalist", ResultLoss},
      {"caocao", "aaa_role_mode", "renegade", ResultLoss},
      {"sunquan", "aaa_role_mode", "rebel", ResultWin},
  };
  EXPECT_EQ(t.nativeRoom().generalWinRates(), expected);
  for (int viewer = 1; viewer <= 5; ++viewer) {
    SCOPED_TRACE(viewer);
    const FakeServerPlayer& c = t.connection(viewer);
    // Runs of one command count once; of the property updates only the
    // roles shown, seat by seat, so the viewer's own "ChangeSelf" comes
    // right after its own seat's.
    Texts order;
    for (const auto& packet : c.notifications()) {
      const std::string& command = packet.command;
      if (command == "PropertyUpdate") {
        if (decodeCbor(packet.data).value_or(Value()).at(1) != Value("role_shown")) continue;
      } else if (command != "ChangeSelf" && command != "SetBanner" &&
                 command != "SetPlayerHandCards" && command != "GameOver") {
        continue;
      }
      if (order.empty() || order.back() != command) order.push_back(command);
    }
    Texts expectedOrder = {"PropertyUpdate", "ChangeSelf",         "PropertyUpdate",
                           "SetBanner",      "SetPlayerHandCards", "GameOver"};
    if (viewer == 5) expectedOrder.erase(expectedOrder.begin() + 2);
    EXPECT_EQ(order, expectedOrder);
    // Seat 2's hand reaches every view with its real ids.
    bool seen = false;
    for (const Value& v : received(c, "SetPlayerHandCards")) {
      if (v.at(0) != Value(2)) continue;
      seen = true;
      Ids ids;
      for (const Value& id : v.at(1).asList()) ids.push_back(static_cast<int>(id.asInt()));
      EXPECT_EQ(ids, hands);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(received(c, "GameOver"), std::vector<Value>{Value("2+5")});
    EXPECT_EQ(last(c, "SetBanner").at(0), Value("GameSummary"));
  }

  // A later call sends and records nothing.
  for (FakeServerPlayer* c : t.nativeRoom().players()) c->clearRecords();
  {
    RoomInstanceGuard current(&t.room());
    dynamic_cast<Room&>(t.room()).flow().gameOver(roles("lord"));
  }
  EXPECT_TRUE(t.connection(1).notifications().empty());
  EXPECT_EQ(t.nativeRoom().generalWinRates().size(), expected.size());
}

// Whether a robot seat lets the game count: a bot summoned by a player
// does, a robot playing for itself does not; no robot gets a win rate.
TEST_F(GameResults, SummonedBotsCountPlainRobotsDoNot) {
  for (bool summoned : {true, false}) {
    SCOPED_TRACE(summoned ? "summoned" : "plain robot");
    QdTest t(options(5));
    inRoleGame(t, {"lord", "rebel", "loyalist", "renegade", "rebel"}, [&](ScriptedRoom& room) {
      if (summoned)
        ASSERT_NE(room.seats().summonPlayer(seat(room, 1), seat(room, 2)), nullptr);
      else
        room.addNpc(seat(room, 2));
      room.flow().gameOver(roles("lord+loyalist"));
    });
    const WinRates& rates = t.nativeRoom().generalWinRates();
    EXPECT_EQ(rates.size(), summoned ? 5U : 0U);
  }
}

// A room whose play never started records no general win rate, and with
// its seats never arranged its summary is empty.
TEST_F(GameResults, NothingRecordedBeforeTheStart) {
  QdTest t(options(5));
  inRoleGame(t, {"lord", "rebel", "loyalist", "renegade", "rebel"}, [&](ScriptedRoom& room) {
    for (Player* p : room.cardPlayers()) p->setSeat(0);
    room.setGameStarted(false);
    room.flow().gameOver(roles("lord"));
    EXPECT_EQ(room.getBanner("GameSummary"), Value::list());
    // Left unstarted, so that the end of the scene ends nothing either.
  });
  EXPECT_TRUE(sceneReturned_);
  EXPECT_TRUE(t.nativeRoom().generalWinRates().empty());
  EXPECT_TRUE(received(t.connection(1), "GameOver").empty());
}

// The summary counts over the whole history: turns, recoveries given and
// taken, damage dealt and taken, kills in order, cards into the hand and
// cards taken from another player.
TEST_F(GameResults, SummaryCountsTheWholeHistory) {
  QdTest t(options(4));
  inRoleGame(t, {"lord", "rebel", "loyalist", "renegade"}, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    Player& d = seat(room, 4);
    for (Player* p : {&a, &b}) {
      const Phase only[] = {Phase::Finish};
      room.flow().playTurn(*p, "game_rule", only, {});
    }
    (void)room.hp().damage(
        makeRecord<DamageData>(DamageDataSpec{.from = &a, .to = &b, .damage = 2}));
    (void)room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &c, .damage = 1}));
    (void)room.hp().recover(
        makeRecord<RecoverData>(RecoverDataSpec{.who = &b, .num = 1, .recoverBy = &c}));
    (void)room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{.who = &c, .num = 1}));
    room.moves().drawCards(b, 2, "test");
    // The prey: a takes one of b's cards.
    room.obtainCard(a, Ids{hand(b).front()}, {.proposer = &a});
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &d, .killer = &a}));
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &c, .killer = &a}));

    const Value summary = room.getGameSummary("1+3");
    ASSERT_EQ(summary.size(), 4U);
    struct Row {
      int64_t turn, recover, recoverBy, damage, damaged, kill, draw, control;
      Value killList;
      const char* win;
    };
    const Row rows[] = {
        {1, 0, 0, 2, 0, 2, 1, 1, Value::list({4, 3}), "Game Win"},
        {1, 1, 0, 0, 2, 0, 2, 0, Value::list(), "Game Lose"},
        {0, 1, 1, 0, 1, 0, 0, 0, Value::list(), "Game Win"},
        {0, 0, 0, 0, 0, 0, 0, 0, Value::list(), "Game Lose"},
    };
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i + 1);
      const Value& r = summary.at(i);
      const Row& e = rows[i];
      EXPECT_EQ(r.get("turn"), Value(e.turn));
      EXPECT_EQ(r.get("recover"), Value(e.recover));
      EXPECT_EQ(r.get("recoverBy"), Value(e.recoverBy));
      EXPECT_EQ(r.get("damage"), Value(e.damage));
      EXPECT_EQ(r.get("damaged"), Value(e.damaged));
      EXPECT_EQ(r.get("kill"), Value(e.kill));
      EXPECT_EQ(r.get("killList"), e.killList);
      EXPECT_EQ(r.get("draw"), Value(e.draw));
      EXPECT_EQ(r.get("control"), Value(e.control));
      EXPECT_EQ(r.get("win"), Value(e.win));
      EXPECT_EQ(r.get("scname"), Value("p" + std::to_string(i + 1)));
    }
    EXPECT_EQ(room.getGameSummary("").at(0).get("win"), Value("Game Draw"));
  });
  EXPECT_TRUE(sceneReturned_);
}

}  // namespace
}  // namespace qd::testing
