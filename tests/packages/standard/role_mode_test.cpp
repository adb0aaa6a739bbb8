// The role game mode: its record and logic, the role deal, the winner rule
// over tables of seats, the surrender conditions, the counting rule and the
// settings form's enabling.
#include "packages/standard/role_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/settings_form.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/room.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

class RoleMode : public BuiltinTest {
 protected:
  static QdTest::Options roomOf(int seats) {
    return {.seats = seats,
            .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }};
  }
  const GameMode& mode() const { return *engine().game_modes.at("aaa_role_mode"); }

  // A room of the seats with their roles; then the scene.
  void withSeats(const Texts& roles, const std::function<void(Room&)>& scene) {
    QdTest t(roomOf(static_cast<int>(roles.size())));
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setRole(roles[i]);
      }
      scene(room);
    });
  }
};

TEST_F(RoleMode, RecordAndLogic) {
  const GameMode& m = mode();
  EXPECT_EQ(m.minPlayer, 2);
  EXPECT_EQ(m.maxPlayer, 8);
  EXPECT_EQ(m.minComp, 0);
  EXPECT_EQ(m.maxComp, -1);
  EXPECT_EQ(m.main_mode, "role_mode");
  EXPECT_FALSE(m.rule.has_value());
  EXPECT_TRUE(static_cast<bool>(m.logic));
  // Every key of the form and of the surrender conditions has its text.
  for (const char* key : {"LordIsWhat", "help: role_double_renegade", "RenegadeTogether",
                          "loyalist never surrender", "left you alive", ":KorvathBattleRoyal"})
    EXPECT_NE(engine().translate(key, "zh_CN"), key) << key;
  const auto& listed = engine().main_mode_list.at("role_mode");
  EXPECT_NE(std::find(listed.begin(), listed.end(), "aaa_role_mode"), listed.end());
  withSeats({"", ""}, [&](Room& room) {
    EXPECT_TRUE(room.isGameMode("role_mode"));
    const LogicFactory factory = standard::roleLogicFactory();
    std::unique_ptr<GameLogic> a = factory(room);
    std::unique_ptr<GameLogic> b = factory(room);
    EXPECT_NE(a.get(), b.get());
    // The card game's logic with the mode's steps.
    auto* logic = dynamic_cast<CardGameLogic*>(a.get());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->className(), "role_logic");
    // The logic deals through its room's actions.
    logic->assignRoles();
    Texts dealt;
    for (const Player* p : room.cardPlayers()) dealt.push_back(p->role());
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (Texts{"lord", "rebel"}));
  });
}

TEST_F(RoleMode, RolesDealtByRowOptionsAndWish) {
  struct Case {
    const char* name;
    int seats;
    std::map<std::string, Value> settings;
    Texts sorted;  // the roles dealt, sorted
  };
  const Case kCases[] = {
      {"both options",
       6,
       {{"MakeCivilian", true}, {"DoubleRenegade", true}},
       {"civilian", "lord", "loyalist", "rebel", "rebel", "renegade"}},
      {"double renegade",
       6,
       {{"DoubleRenegade", true}},
       {"lord", "loyalist", "rebel", "rebel", "renegade", "renegade"}},
      {"not a boolean",
       6,
       {{"MakeCivilian", "yes"}},
       {"lord", "loyalist", "rebel", "rebel", "rebel", "renegade"}},
      {"two seats", 2, {{"MakeCivilian", true}}, {"civilian", "lord"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    withSeats(Texts(c.seats, ""), [&](Room& room) {
      for (const auto& [k, v] : c.settings) room.settings.asMap().set(k, v);
      Texts roles = standard::assignRoles(room, room.cardPlayers());
      for (size_t i = 0; i < roles.size(); ++i) EXPECT_EQ(room.cardPlayers()[i]->role(), roles[i]);
      std::sort(roles.begin(), roles.end());
      EXPECT_EQ(roles, c.sorted);
      for (Player* p : room.cardPlayers())
        EXPECT_EQ(p->role_shown().value_or(false), p->role() == "lord") << p->role();
    });
  }
}

TEST_F(RoleMode, SameSeedSameDealAndTheWishSwapsWithTheFirstHuman) {
  auto deal = [&](int64_t seed, Value wish) {
    Texts roles;
    withSeats(Texts(8, ""), [&](Room& room) {
      room.randomseed(seed);
      room.settings.asMap().set("LordIsWhat", wish);
      roles = standard::assignRoles(room, room.cardPlayers());
    });
    return roles;
  };
  const Texts plain = deal(11, "False");
  EXPECT_EQ(deal(11, "False"), plain);
  // Seat 1 is the first human; the wish swaps his role with the first of
  // the wished role.
  Texts wished = plain;
  const auto first = std::find(wished.begin(), wished.end(), "rebel");
  std::swap(wished[0], *first);
  EXPECT_EQ(deal(11, "rebel"), wished);
  // Outside the five choices: as "False".
  EXPECT_EQ(deal(11, "civilian"), plain);
  EXPECT_EQ(deal(11, 3), plain);
  // A role the row does not hold changes nothing.
  Texts three;
  for (Value wish : {Value("False"), Value("loyalist")}) {
    withSeats(Texts(3, ""), [&](Room& room) {
      room.randomseed(5);
      room.settings.asMap().set("LordIsWhat", wish);
      Texts roles = standard::assignRoles(room, room.cardPlayers());
      if (three.empty()) three = roles;
      EXPECT_EQ(roles, three);
    });
  }
}

// Each row: the seats' roles, who died for good ("x"), rests ("r") or
// surrendered ("s"), the victim's seat, RenegadeTogether, the winners' ids.
TEST_F(RoleMode, WinnerTable) {
  struct Case {
    const char* name;
    Texts roles;
    std::string states;
    int victim;
    bool together;
    std::vector<int64_t> winners;
  };
  const Case kCases[] = {
      {"lord dies, a loyalist is the last counted",
       {"lord", "loyalist", "rebel", "civilian", "renegade"},
       "x.x.x",
       1,
       false,
       {1, 2, 4}},
      {"lord dies before two renegades",
       {"lord", "rebel", "rebel", "renegade", "renegade"},
       "xxx..",
       1,
       false,
       {2, 3}},
      {"lord dies before two renegades, together",
       {"lord", "rebel", "renegade", "renegade", "civilian"},
       "xx...",
       1,
       true,
       {3, 4, 5}},
      {"last rebel dies with a wild alive",
       {"lord", "rebel", "wild", "loyalist"},
       ".x..",
       2,
       false,
       {}},
      {"wild is the last counted, alone", {"lord", "wild", "civilian"}, "x..", 1, false, {2}},
      {"a counted successor lord", {"lord", "lord", "rebel"}, "x..", 1, false, {}},
      {"a rebel surrenders, another counted",
       {"lord", "rebel", "rebel", "loyalist"},
       ".s..",
       2,
       false,
       {}},
      {"the last rebel surrenders",
       {"lord", "rebel", "civilian", "loyalist"},
       ".s..",
       2,
       false,
       {1, 3, 4}},
      {"a loyalist decides nothing",
       {"lord", "loyalist", "rebel", "loyalist"},
       ".x.x",
       2,
       false,
       {}},
      {"a resting victim ends nothing", {"lord", "rebel"}, ".r", 2, false, {}},
      {"a resting rebel still counts", {"lord", "rebel", "rebel"}, ".rx", 3, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    withSeats(c.roles, [&](Room& room) {
      room.settings.asMap().set("RenegadeTogether", c.together);
      for (size_t i = 0; i < c.states.size(); ++i) {
        Player& p = *room.cardPlayers()[i];
        p.setDead(c.states[i] == 'x' || c.states[i] == 'r');
        if (c.states[i] == 'r') p.setRest(1);
        if (c.states[i] == 's') p.setSurrendered(true);
      }
      const Winners w = mode().getWinner(room, *room.cardPlayers()[c.victim - 1]);
      std::vector<int64_t> ids;
      for (const PlayerBase* p : w.players) ids.push_back(p->id());
      EXPECT_EQ(ids, c.winners);
      EXPECT_TRUE(w.text.empty());
    });
  }
}

TEST_F(RoleMode, SurrenderConditionsAndCounting) {
  auto conditions = [&](const std::vector<SurrenderCondition>& list) {
    Texts out;
    for (const auto& c : list) out.push_back(c.text + (c.passed ? "=yes" : "=no"));
    return out;
  };
  withSeats({"lord", "loyalist", "rebel", "renegade"}, [&](Room& room) {
    Player& lord = *room.cardPlayers()[0];
    Player& loyalist = *room.cardPlayers()[1];
    Player& rebel = *room.cardPlayers()[2];
    EXPECT_EQ(conditions(mode().surrenderFunc(1000, loyalist)),
              (Texts{"loyalist never surrender=no"}));
    EXPECT_EQ(conditions(mode().surrenderFunc(299, rebel)),
              (Texts{"time limitation: 5 min=no", "left you alive=no"}));
    EXPECT_EQ(conditions(mode().surrenderFunc(300, rebel)),
              (Texts{"time limitation: 5 min=yes", "left you alive=no"}));
    // Two living: passes whoever they are.
    loyalist.setDead(true);
    room.cardPlayers()[3]->setDead(true);
    EXPECT_EQ(conditions(mode().surrenderFunc(0, lord))[1], "left you alive=yes");
    EXPECT_EQ(conditions(mode().surrenderFunc(0, rebel))[1], "left you alive=yes");
    EXPECT_FALSE(mode().countInFunc(room));
  });
  withSeats({"lord", "loyalist", "rebel", "civilian", "renegade"}, [&](Room& room) {
    EXPECT_TRUE(mode().countInFunc(room));
    Player& lord = *room.cardPlayers()[0];
    Player& rebel = *room.cardPlayers()[2];
    EXPECT_EQ(conditions(mode().surrenderFunc(0, *room.cardPlayers()[3])),
              (Texts{"civilian never surrender=no"}));
    // Three living, the other of the lord is the rebel, and the lord is the
    // rebel's only enemy: only the lord is left of his side.
    room.cardPlayers()[1]->setDead(true);
    room.cardPlayers()[3]->setDead(true);
    room.cardPlayers()[4]->setRole("rebel");
    EXPECT_EQ(conditions(mode().surrenderFunc(0, lord))[1], "left you alive=yes");
    EXPECT_EQ(conditions(mode().surrenderFunc(0, rebel))[1], "left you alive=no");
  });
}

TEST_F(RoleMode, FriendJudge) {
  withSeats({"renegade", "renegade", "wild", "civilian", "lord", "rebel_chief", "rebel"},
            [&](Room& room) {
              const auto p = room.cardPlayers();
              auto judge = [&](int a, int b) { return mode().friendEnemyJudge(*p[a], *p[b]); };
              EXPECT_FALSE(judge(0, 1));
              EXPECT_TRUE(judge(2, 2));
              EXPECT_FALSE(judge(2, 3));
              EXPECT_TRUE(judge(3, 4));
              EXPECT_TRUE(judge(5, 6));
              EXPECT_FALSE(judge(4, 6));
              room.settings.asMap().set("RenegadeTogether", true);
              EXPECT_TRUE(judge(0, 1));
            });
}

// The general choice ends as a draw before anybody is asked: without a
// lord, or with too few generals for every seat's offer.
TEST_F(RoleMode, GeneralChoiceDrawsBeforeAsking) {
  struct Case {
    const char* name;
    Texts roles;
    size_t pile;
    Value generalNum;
    std::optional<std::pair<int64_t, int64_t>> shortage;  // (in the pile, needed)
  };
  const Case kCases[] = {
      {"no lord", {"rebel", "rebel"}, 20, 3, std::nullopt},
      {"ten for five seats of three",
       {"lord", "loyalist", "rebel", "rebel", "renegade"},
       10,
       3,
       std::pair<int64_t, int64_t>{10, 15}},
      {"generalNum clamped to 18",
       {"lord", "rebel"},
       30,
       int64_t{1} << 40,
       std::pair<int64_t, int64_t>{30, 36}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(roomOf(static_cast<int>(c.roles.size())));
    bool returned = false;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      room.settings.asMap().set("generalNum", c.generalNum);
      for (size_t i = 0; i < c.roles.size(); ++i) room.cardPlayers()[i]->setRole(c.roles[i]);
      room.general_pile = Texts(c.pile, "caocao");
      CardGameLogic logic(room, standard::roleLogicHooks());
      logic.chooseGenerals();
      returned = true;
    });
    EXPECT_FALSE(returned);
    std::vector<Value> logs, overs;
    for (const auto& packet : t.connection(1).notifications()) {
      std::optional<Value> v = decodeCbor(packet.data);
      if (!v) continue;
      if (packet.command == "GameLog" && v->get("type") == Value("#NoEnoughGeneralDraw"))
        logs.push_back(*v);
      if (packet.command == "GameOver") overs.push_back(*v);
    }
    EXPECT_EQ(overs, std::vector<Value>{Value("")});
    ASSERT_EQ(logs.size(), c.shortage ? 1u : 0u);
    if (c.shortage) {
      EXPECT_EQ(logs[0].get("arg"), Value(c.shortage->first));
      EXPECT_EQ(logs[0].get("arg2"), Value(c.shortage->second));
      EXPECT_TRUE(logs[0].get("toast").truthy());
    }
  }
}

// The lord chooses first from the lords on top of the pile (as many as the
// pile spares beyond every seat's offer, three at most) and generalNum
// generals; his skills are shown to all; then the others choose at once
// with the lord's general in their dialogs; the lord is dealt one emblem
// and the renegade his option's fake skill; a lord skill that is not
// registered is logged and skipped.
TEST_F(RoleMode, GeneralChoiceLordFirstThenTheOthers) {
  const Texts kPile = {"guanyu", "caocao", "zhangfei", "liubei",  "simayi", "sunquan",
                       "xuchu",  "guojia", "zhenji",   "zhaoyun", "machao", "ganning"};
  // A lord general whose skill is not registered.
  auto pkg = std::make_unique<Package>("role_fixture");
  General::create(*pkg, "fixlord", "shu", 4).addSkill("no_such_skill");
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
  fixtures_.push_back(std::move(pkg));
  struct Case {
    const char* name;
    size_t pile;
    const char* chosen;
    Texts offer;
    Texts skills;  // the lord general's skill names
    const char* top = "guanyu";
  };
  const Case kCases[] = {
      {"nothing to spare", 9, "guanyu", {"guanyu", "caocao", "zhangfei"}, {"wusheng"}},
      {"one to spare", 10, "guanyu", {"caocao", "guanyu", "zhangfei", "liubei"}, {"wusheng"}},
      {"three lords at most",
       12,
       "liubei",
       {"caocao", "liubei", "sunquan", "guanyu", "zhangfei", "simayi"},
       {"rende", "jijiang"}},
      {"an unknown skill",
       9,
       "fixlord",
       {"fixlord", "caocao", "zhangfei"},
       {"no_such_skill"},
       "fixlord"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(roomOf(3));
    QdTest::setNextReplies(t.connection(1), {Value::list({c.chosen, "kingdom,"})});
    Texts generals;
    size_t pileLeft = 0;
    Value banner;
    Texts lordEmblems;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      room.settings.asMap().set("generalNum", 3);
      room.settings.asMap().set("KorvathFourEmblems", true);
      room.settings.asMap().set("RenegadeLoyalty", true);
      const Texts roles = {"lord", "rebel", "renegade"};
      for (size_t i = 0; i < roles.size(); ++i) {
        Player& p = *room.cardPlayers()[i];
        p.setSeat(static_cast<int>(i) + 1);
        p.setRole(roles[i]);
      }
      room.cardPlayers()[0]->setRoleShown(true);
      room.general_pile.assign(kPile.begin(), kPile.begin() + static_cast<ptrdiff_t>(c.pile));
      room.general_pile[0] = c.top;
      CardGameLogic logic(room, standard::roleLogicHooks());
      logic.chooseGenerals();
      for (Player* p : room.cardPlayers()) generals.push_back(p->general());
      pileLeft = room.general_pile.size();
      banner = room.getBanner("KorvathFourEmblems");
      for (const char* e :
           {"qinglong_emblem&", "baihu_emblem&", "zhuque_emblem&", "xuanwu_emblem&"})
        if (room.cardPlayers()[0]->hasSkill(e)) lordEmblems.push_back(e);
    });
    // Only what was chosen left the pile.
    EXPECT_EQ(pileLeft, c.pile - 3);
    ASSERT_EQ(generals.size(), 3u);
    EXPECT_EQ(generals[0], c.chosen);
    for (size_t i = 1; i < 3; ++i) EXPECT_FALSE(generals[i].empty()) << i;

    const std::vector<Value> lordAsked = requested(t.connection(1), "CustomDialog");
    ASSERT_EQ(lordAsked.size(), 1u);
    const Value lordProp = lordAsked[0].get("component").get("model").get("prop");
    Value offer = Value::list();
    for (const std::string& g : c.offer) offer.asList().push_back(Value(g));
    EXPECT_EQ(lordProp.get("generals"), offer);
    for (int s = 2; s <= 3; ++s) {
      const std::vector<Value> asked = requested(t.connection(s), "CustomDialog");
      ASSERT_EQ(asked.size(), 1u) << s;
      const Value prop = asked[0].get("component").get("model").get("prop");
      EXPECT_EQ(prop.get("lordGeneral"), Value(c.chosen)) << s;
      EXPECT_EQ(prop.get("generals").size(), 3u) << s;
    }

    // Every view learns the lord's kingdom and those of his skills that
    // are registered.
    // A name without a skill is reported instead.
    Texts registered, unknown;
    for (const std::string& name : c.skills) {
      if (engine().skills.contains(name))
        registered.push_back(name);
      else
        unknown.push_back("Skill: " + name + " doesn't exist!");
    }
    for (int s = 1; s <= 3; ++s) {
      Value kingdom;
      for (const Value& v : received(t.connection(s), "PropertyUpdate"))
        if (v.at(0) == Value(1) && v.at(1) == Value("kingdom")) kingdom = v.at(2);
      EXPECT_EQ(kingdom, Value("shu")) << s;
      // The lord's skills and his emblem to everybody; the renegade's fake
      // skill to his own view alone.
      Texts shown, fakes;
      for (const Value& v : received(t.connection(s), "AddSkill")) {
        const std::string name = v.at(1).textOr("");
        if (v.at(0) == Value(3) && v.at(2).truthy()) {
          fakes.push_back(name);
          continue;
        }
        EXPECT_EQ(v.at(0), Value(1));
        // The emblem's hidden effects come along with it.
        if (!name.starts_with("#")) shown.push_back(name);
      }
      Texts expectedShown = registered;
      expectedShown.insert(expectedShown.end(), lordEmblems.begin(), lordEmblems.end());
      EXPECT_EQ(shown, expectedShown) << s;
      EXPECT_EQ(fakes, s == 3 ? Texts{"renegade_loyalty&"} : Texts{}) << s;
    }

    // Three emblems are left for the banner, in their order.
    const Texts emblems = {"qinglong_emblem&", "baihu_emblem&", "zhuque_emblem&", "xuanwu_emblem&"};
    ASSERT_TRUE(banner.isList());
    ASSERT_EQ(banner.size(), 3u);
    size_t from = 0;
    for (const Value& e : banner.asList()) {
      auto at =
          std::find(emblems.begin() + static_cast<ptrdiff_t>(from), emblems.end(), e.textOr(""));
      ASSERT_NE(at, emblems.end());
      from = static_cast<size_t>(at - emblems.begin()) + 1;
    }
    // The lord holds exactly the emblem the banner leaves out.
    ASSERT_EQ(lordEmblems.size(), 1u);
    for (const Value& e : banner.asList()) EXPECT_NE(e.textOr(""), lordEmblems[0]);
    const std::vector<std::string> critical = t.host().logsAt(LogLevel::Critical);
    ASSERT_EQ(critical.size(), unknown.size());
    for (size_t i = 0; i < unknown.size(); ++i)
      EXPECT_NE(critical[i].find(unknown[i]), std::string::npos) << critical[i];
  }
}

TEST_F(RoleMode, FormEnabling) {
  // The enabled state of each row of the form for the settings.
  auto enabled = [&](int64_t seats, Value modeValues) {
    std::map<std::string, bool> out;
    const Value form =
        W::toQmlData(mode().ui_settings, Value::map({{"playerNum", seats}, {"_mode", modeValues}}));
    for (const Value& group : form.asList())
      for (const Value& row : group.get("_children").asList())
        out[row.get("title").textOr("")] =
            row.get("enabled").isNil() || row.get("enabled").truthy();
    return out;
  };
  const Value off = Value::map({{"MakeCivilian", false}, {"DoubleRenegade", false}});
  auto at5 = enabled(5, off);
  EXPECT_TRUE(at5["LordIsWhat"]);
  EXPECT_TRUE(at5["KorvathFourEmblems"]);
  EXPECT_FALSE(at5["MakeCivilian"]);
  EXPECT_FALSE(at5["DesignateHeir"]);
  auto at6 = enabled(6, off);
  EXPECT_TRUE(at6["MakeCivilian"]);
  EXPECT_TRUE(at6["DoubleRenegade"]);
  EXPECT_FALSE(at6["RenegadeTogether"]);
  EXPECT_FALSE(at6["RenegadeWild"]);
  auto at8 = enabled(8, Value::map({{"MakeCivilian", false}, {"DoubleRenegade", true}}));
  EXPECT_TRUE(at8["DesignateHeir"]);
  EXPECT_TRUE(at8["RenegadeLoyalty"]);
  EXPECT_FALSE(at8["MakeCivilian"]);
  EXPECT_TRUE(at8["DoubleRenegade"]);
  EXPECT_TRUE(at8["RenegadeTogether"]);
  // An absent DoubleRenegade is not off.
  EXPECT_FALSE(enabled(8, Value::map())["MakeCivilian"]);
  EXPECT_EQ(enabled(8, Value::map()).size(), 9u);
}

}  // namespace
}  // namespace qd::testing
