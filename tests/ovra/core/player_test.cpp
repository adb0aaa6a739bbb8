// The card-game player's state: initial values, synced property keys, hit
// points and shield, the generals' maximum, gender, friends and enemies,
// and the states kept in marks.
#include "ovra/core/player.h"

#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

using PlayerState = RoomTest;

// The keys are compared as an ordered list, so moving, adding or removing a property fails here
// even if each value still reads correctly.
TEST_F(PlayerState, StartsAtTheInitialValuesWithThePropertyKeysInOrder) {
  Player p;
  std::vector<std::string_view> keys(p.property_keys().begin(), p.property_keys().end());
  EXPECT_EQ(keys, (std::vector<std::string_view>{
                      "seat", "role", "general", "deputyGeneral", "maxHp", "hp", "shield", "gender",
                      "kingdom", "dead", "role_shown", "rest", "phase", "faceup", "chained",
                      "equipSlots", "sealedSlots", "skins", "surrendered"}));

  // The initial values are read through the snapshot rather than the getters, which also fixes
  // their written form: enums as integers, flags as booleans, slots as a list of names.
  Value props = p.serialize().get("properties");
  EXPECT_EQ(props.get("hp"), Value(0));
  EXPECT_EQ(props.get("kingdom"), Value("qun"));
  EXPECT_EQ(props.get("gender"), Value(static_cast<int>(Gender::Male)));
  EXPECT_EQ(props.get("phase"), Value(static_cast<int>(Phase::NotActive)));
  EXPECT_EQ(props.get("faceup"), Value(true));
  EXPECT_EQ(props.get("chained"), Value(false));
  EXPECT_EQ(props.get("equipSlots"), Value::list({"WeaponSlot", "ArmorSlot", "OffensiveRideSlot",
                                                  "DefensiveRideSlot", "TreasureSlot"}));
  EXPECT_EQ(props.get("sealedSlots"), Value::list());
  EXPECT_EQ(props.get("skins"), Value::map());
  // Never set: read as false and left out of the snapshot.
  EXPECT_FALSE(props.asMap().contains("role_shown"));
  EXPECT_FALSE(props.asMap().contains("surrendered"));
  EXPECT_FALSE(p.dying());
  EXPECT_EQ(p.drank(), 0);
  EXPECT_TRUE(p.isAlive());
  EXPECT_TRUE(p.isKongcheng());
  EXPECT_TRUE(p.special_cards().empty());
}

// setProperty has three outcomes: true for a known key with a fitting value, false for a name that
// is no property key, and a thrown Error for a known key with a bad value.
TEST_F(PlayerState, PropertiesAreSetByNameAndRefuseWrongValues) {
  Player p;
  EXPECT_TRUE(p.setProperty("hp", Value(-2)));
  EXPECT_TRUE(p.setProperty("gender", Value(4)));
  EXPECT_TRUE(p.setProperty("phase", Value(5)));
  EXPECT_TRUE(p.setProperty("sealedSlots", Value::list({"WeaponSlot", "HandSlot"})));
  EXPECT_TRUE(p.setProperty("role_shown", Value(true)));
  EXPECT_EQ(p.hp(), -2);
  EXPECT_EQ(p.gender(), Gender::Agender);
  EXPECT_EQ(p.phase(), Phase::Play);
  EXPECT_EQ(p.sealedSlots(), (std::vector<std::string>{"WeaponSlot", "HandSlot"}));
  EXPECT_EQ(p.role_shown(), true);
  // An empty value is accepted here and returns the flag to unset, which is distinct from false.
  EXPECT_TRUE(p.setProperty("role_shown", Value()));
  EXPECT_EQ(p.role_shown(), std::nullopt);
  EXPECT_FALSE(p.setProperty("drank", Value(1)));  // no property key

  struct Case {
    const char* key;
    Value value;
  };
  // The cases cover wrong types and range edges. Gender 4 was accepted above, so 5 is the first
  // value past the end; 1 << 40 does not fit a 32-bit int; and the integer 1 is not taken as a
  // boolean for "dead".
  const Case kBad[] = {
      {"hp", Value("four")},
      {"gender", Value(5)},
      {"phase", Value(0)},
      {"phase", Value(10)},
      {"maxHp", Value(int64_t{1} << 40)},
      {"equipSlots", Value::list({1})},
      {"equipSlots", Value("x")},
      {"skins", Value::list()},
      {"dead", Value(1)},
      {"general", Value(3)},
  };
  for (const Case& c : kBad) {
    SCOPED_TRACE(c.key);
    EXPECT_THROW(p.setProperty(c.key, c.value), Error);
  }
  // Phase 5 was set above, and the refused values 0 and 10 must not have replaced it.
  EXPECT_EQ(p.phase(), Phase::Play);
}

TEST_F(PlayerState, LostHpWoundsAndMaximumShield) {
  struct Case {
    int hp, maxHp, lost;
    bool wounded;
  };
  // Negative hit points count as zero, so -1 of 3 has lost 3 and not 4. Hit points above the
  // maximum are not clamped: 5 of 4 gives a loss of -1, and the player is not wounded.
  constexpr Case kCases[] = {
      {-1, 3, 3, true}, {2, 4, 2, true}, {4, 4, 0, false}, {5, 4, -1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.hp << "/" << c.maxHp);
    Player p;
    p.setHp(c.hp);
    p.setMaxHp(c.maxHp);
    EXPECT_EQ(p.getLostHp(), c.lost);
    EXPECT_EQ(p.isWounded(), c.wounded);
  }

  Player p;
  EXPECT_EQ(p.getMaxShield(), 5);
  // The mark is an offset to the base of 5, and the sum stops at zero: 5 - 7 gives 0. Setting the
  // mark again replaces the offset, so 2 then gives 7.
  p.setMark("__max_shield_changed", Value(-7));
  EXPECT_EQ(p.getMaxShield(), 0);
  p.setMark("__max_shield_changed", Value(2));
  EXPECT_EQ(p.getMaxShield(), 7);
}

TEST_F(PlayerState, GeneralMaxHpHalvesAPairAndReadsHiddenGenerals) {
  Player p;
  p.setGeneral("liubei");
  EXPECT_EQ(p.getGeneralMaxHp(), 4);
  p.setDeputyGeneral("zhangfei");
  EXPECT_EQ(p.getGeneralMaxHp(), 3);  // (4 + 3) / 2
  // The adjustment belongs to the engine's general, not to the player, so it stays in force for
  // the checks below: (4 + 3 + 1) / 2 = 4.
  engine.getGeneral("zhangfei")->deputyMaxHpAdjustedValue = 1;
  EXPECT_EQ(p.getGeneralMaxHp(), 4);
  engine.getGeneral("liubei")->mainMaxHpAdjustedValue = -1;
  EXPECT_EQ(p.getGeneralMaxHp(), 3);  // (3 + 4) / 2

  // The placeholder of a hidden general counts by the real name.
  p.setGeneral("anjiang");
  p.setDeputyGeneral("");
  p.setMark("__heg_general", Value("zhangfei"));
  // Standing alone as the main general, zhangfei counts 3: the total is not halved without a
  // deputy, and the deputy adjustment of 1 set above does not apply.
  EXPECT_EQ(p.getGeneralMaxHp(), 3);
  p.setMark("__heg_general", Value());
  EXPECT_THROW(p.getGeneralMaxHp(), Error);
}

TEST_F(PlayerState, GenderComparison) {
  struct Case {
    Gender a, b;
    bool same, different;
  };
  // Same and different are not opposites. Agender against Male or Bigender is neither, while
  // Bigender against Female is both, so one answer cannot be had by negating the other.
  constexpr Case kCases[] = {
      {Gender::Male, Gender::Male, true, false},
      {Gender::Male, Gender::Female, false, true},
      {Gender::Agender, Gender::Bigender, false, false},
      {Gender::Bigender, Gender::Female, true, true},
      {Gender::Agender, Gender::Male, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.a) << " " << static_cast<int>(c.b));
    Player a, b;
    a.setGender(c.a);
    b.setGender(c.b);
    EXPECT_EQ(a.compareGenderWith(b), c.same);
    EXPECT_EQ(a.compareGenderWith(b, /*diff=*/true), c.different);
  }
  Player self;
  self.setGender(Gender::Agender);
  // A player compared with itself is the same and not different, even with Agender, which matched
  // nothing in the table.
  EXPECT_TRUE(self.compareGenderWith(self));
  EXPECT_FALSE(self.compareGenderWith(self, /*diff=*/true));
}

TEST_F(PlayerState, FriendsAndEnemiesFollowTheRoomsGameMode) {
  auto room5 = makeRoom(5);
  RoomInstanceGuard guard(room5.get());
  const char* roles[] = {"lord", "rebel", "loyalist", "rebel", "renegade"};
  for (int i = 0; i < 5; ++i) player(*room5, i + 1).setRole(roles[i]);
  player(*room5, 3).setDead(true);
  // The dead flag was set directly on the player, so the room's record of who is alive is brought
  // up to date before friends and enemies are asked for.
  room5->recomputeAlivePlayers();

  // The ids keep the order of the returned list, so the expectations below fix the order as well
  // as the members.
  auto ids = [](const std::vector<Player*>& list) {
    std::vector<int64_t> out;
    for (const Player* p : list) out.push_back(p->id());
    return out;
  };
  Player& lord = player(*room5, 1);
  // By default the player itself is included and the dead are not, so the loyalist, player 3, is
  // missing here and appears only with include_dead.
  EXPECT_EQ(ids(lord.getFriends()), (std::vector<int64_t>{1}));
  EXPECT_EQ(ids(lord.getFriends(/*include_self=*/false, /*include_dead=*/true)),
            (std::vector<int64_t>{3}));
  EXPECT_EQ(ids(lord.getEnemies()), (std::vector<int64_t>{2, 4, 5}));
  EXPECT_EQ(ids(player(*room5, 2).getFriends(/*include_self=*/false)), (std::vector<int64_t>{4}));

  // A registered mode of the room's setting decides instead.
  GameMode loners("loners", 2, 8);
  // The judge returns true for friends. Comparing addresses makes each player a friend of itself
  // alone, so everyone else becomes an enemy.
  loners.rules.friend_enemy_judge = [](const GameMode&, const PlayerBase& a, const PlayerBase& b) {
    return &a == &b;
  };
  engine.addGameMode(loners);
  // The same room and players now give other answers, so the mode must be looked up from the
  // settings on each call and not kept from the earlier ones.
  room5->settings = Value::map({{"gameMode", "loners"}});
  EXPECT_TRUE(lord.isEnemy(player(*room5, 3)));
  EXPECT_EQ(ids(player(*room5, 2).getFriends(/*include_self=*/false)), (std::vector<int64_t>{}));
  EXPECT_EQ(ids(lord.getEnemies(/*include_dead=*/true)), (std::vector<int64_t>{2, 3, 4, 5}));
}

TEST_F(PlayerState, StatesKeptInMarks) {
  Player p;
  // Without a mark the state is Yang, and a mark of 1 makes it Yin. With afterUse the opposite
  // state is returned, and the mark itself is not changed.
  EXPECT_EQ(p.getSwitchSkillState("rende"), SwitchYang);
  EXPECT_EQ(p.getSwitchSkillStateText("rende"), "yang");
  EXPECT_EQ(p.getSwitchSkillState("rende", /*afterUse=*/true), SwitchYin);
  EXPECT_EQ(p.getSwitchSkillStateText("rende", /*afterUse=*/true), "yin");
  p.setMark("__switcher_rende", Value(1));
  EXPECT_EQ(p.getSwitchSkillState("rende"), SwitchYin);
  EXPECT_EQ(p.getSwitchSkillState("rende", /*afterUse=*/true), SwitchYang);

  EXPECT_EQ(p.getQuestSkillState("quest"), std::nullopt);
  // Only a text mark counts as a quest state; a number such as 3 reads as no state at all.
  p.setMark("__questPre_quest", Value(3));
  EXPECT_EQ(p.getQuestSkillState("quest"), std::nullopt);
  p.setMark("__questPre_quest", Value("failed"));
  EXPECT_EQ(p.getQuestSkillState("quest"), "failed");

  EXPECT_EQ(p.getCurrentExtraTurnReason(), "game_rule");
  EXPECT_FALSE(p.insideExtraTurn());
  // The last entry of the list is the current reason, here "zhiheng". An empty list falls back to
  // "game_rule", just as a missing mark does.
  p.setMark("_extra_turn_count", Value::list({"fangquan", "zhiheng"}));
  EXPECT_EQ(p.getCurrentExtraTurnReason(), "zhiheng");
  EXPECT_TRUE(p.insideExtraTurn());
  p.setMark("_extra_turn_count", Value::list());
  EXPECT_EQ(p.getCurrentExtraTurnReason(), "game_rule");

  p.setSkin(Value::map({{"main", Value::map({{"name", "s1"}})}}));
  EXPECT_EQ(p.skins().get("main").get("name"), Value("s1"));
  // An empty value resets the skins to an empty map, so readers still get a map.
  p.setSkin(Value());
  EXPECT_EQ(p.skins(), Value::map());
}

}  // namespace
}  // namespace qd::testing
