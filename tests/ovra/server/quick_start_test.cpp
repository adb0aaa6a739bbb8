// The host's quick-start preset: seat indexes counted from the human, the
// preset roles and generals, and the starting state of round 1 with its
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// The preset lives on the engine, not on a room, and each test sets or clears it before it builds
// its QdTest. Seats count as human by a positive id, so the tests make robots by turning ids
// negative and put the ids back before the scene ends.
class QuickStartPresets : public RoomSceneTest {
 protected:
  // A fatal assertion ends only this helper, not the test that called it; the json is therefore
  // printed with the failure.
  void preset(std::string_view json) {
    engine.quickStartConfig = parseJson(json);
    ASSERT_TRUE(engine.quickStartConfig.has_value()) << json;
  }
  static const Texts kRow;
};

// The row has a single loyalist, which lets two loyalist wishes collide, and two rebels, so a
// comparison has to count roles and not just look for them.
const Texts QuickStartPresets::kRow = {"lord", "loyalist", "rebel", "rebel", "renegade"};

TEST_F(QuickStartPresets, IndexesCountRoundTheTableFromTheHuman) {
  QdTest t(options<>(5));
  play(t, [&](Room& room) {
    struct Case {
      std::optional<int64_t> idx;
      size_t at;
    };
    // The human sits first; beyond the seat count, below 2 or absent: his
    // own seat.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{6, 0}, Case{0, 0}, Case{-3, 0},
                          Case{std::nullopt, 0}}) {
      // The -99 is only printed in the message for an absent index; the call itself gets the empty
      // optional.
      EXPECT_EQ(room.seats().getIndexFromHuman(c.idx), c.at) << c.idx.value_or(-99);
    }
    // Two robots first: the human at position 2, and counting goes round.
    const auto players = room.cardPlayers();
    players[0]->setId(-1);
    players[1]->setId(-2);
    // With five seats and the human at 2, index 3 gives 2 + 2 = 4 and index 4 gives 5, which wraps
    // to 0. Index 9 is beyond the seat count and falls back to position 2, the human's own seat,
    // not to position 0.
    for (const Case& c : {Case{1, 2}, Case{3, 4}, Case{4, 0}, Case{5, 1}, Case{9, 2}})
      EXPECT_EQ(room.seats().getIndexFromHuman(c.idx), c.at) << *c.idx;
    // Taking 10 off keeps the two robots negative: -1 becomes -9 and 3 becomes -13. A plain change
    // of sign would make humans of them again.
    for (Player* p : players) p->setId(-p->id() - 10);
    EXPECT_EQ(room.seats().getIndexFromHuman(1), std::nullopt) << "no human";
    // Positions and ids match again, 0 with 1 up to 4 with 5, before the scene goes on.
    for (size_t i = 0; i < players.size(); ++i) players[i]->setId(static_cast<int64_t>(i) + 1);
  });
}

TEST_F(QuickStartPresets, PresetRolesComeFirstTheRestAtRandom) {
  struct Case {
    const char* name;
    const char* json;
    Texts fixed;  // by position, "" for a free one
    std::optional<std::string> notAt2;
  };
  const Case kCases[] = {
      {"the human the lord",
       R"({"players": {"1": {"role": "lord"}}})",
       {"lord", "", "", "", ""},
       std::nullopt},
      // The first in the text takes the one loyalist; the second gets
      // another role.
      {"two loyalist wishes",
       R"({"players": {"2": {"role": "loyalist"}, "3": {"role": "loyalist"}}})",
       {"", "loyalist", "", "", ""},
       "loyalist"},
      {"a role not dealt, and false",
       R"({"players": {"1": {"role": "wild"}, "2": {"role": false}}})",
       {"", "", "", "", ""},
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    preset(c.json);
    QdTest t(options<>(5));
    play(t, [&](Room& room) {
      Texts roles = kRow;
      // The row is input and output at once: the call rearranges it in place and also returns it,
      // so both must agree.
      const Texts given = room.seats().quickSetPlayerRole(roles);
      EXPECT_EQ(given, roles);
      for (size_t i = 0; i < c.fixed.size(); ++i) {
        if (!c.fixed[i].empty()) {
          EXPECT_EQ(roles[i], c.fixed[i]) << i;
        }
      }
      // Position 2 belongs to index 3, whose wish came after the only loyalist was gone.
      if (c.notAt2) {
        EXPECT_NE(roles[2], *c.notAt2);
      }
      // Sorting both rows compares them with their counts, so a wish may move roles about but may
      // not add, drop or double one.
      Texts sorted = roles;
      std::sort(sorted.begin(), sorted.end());
      Texts row = kRow;
      std::sort(row.begin(), row.end());
      EXPECT_EQ(sorted, row) << "the dealt roles, each once";
    });
  }
}

// Indexes count in the order being dealt, not in the room's list: with one
// human, third in a shuffled order, index 1 is his position and index 2
// the next one of that order.
TEST_F(QuickStartPresets, RolesFollowTheDealtOrder) {
  preset(R"({"players": {"1": {"role": "lord"}, "2": {"role": "renegade"}}})");
  QdTest t(options<>(5));
  play(t, [&](Room& room) {
    const auto players = room.cardPlayers();
    for (Player* p : players)
      if (p->id() != 4) p->setId(-p->id());
    // The human, players[3], stands at place 2 of this order, so index 1 is place 2 and index 2 is
    // place 3. Counted in the room's list he would be at 3, and the lord would land there instead.
    const std::vector<Player*> dealt = {players[1], players[4], players[3], players[0],
                                        players[2]};
    Texts roles = kRow;
    (void)room.seats().quickSetPlayerRole(roles, dealt);
    EXPECT_EQ(roles[2], "lord");
    EXPECT_EQ(roles[3], "renegade");
    for (Player* p : players) p->setId(p->id() < 0 ? -p->id() : p->id());
  });
}

TEST_F(QuickStartPresets, WithoutAPresetNothingChanges) {
  engine.quickStartConfig.reset();
  QdTest t(options<>(5));
  play(t, [&](Room& room) {
    // The same seed is set twice. The first number drawn after the three quick-start calls must
    // equal the first one after a fresh seed, which shows that none of the calls moved the
    // generator on.
    room.randomseed(3);
    Texts roles = kRow;
    EXPECT_EQ(room.seats().quickSetPlayerRole(roles), kRow);
    EXPECT_TRUE(room.seats().quickSetPlayerGeneral().empty());
    room.seats().handleQuickStart();
    const int64_t next = room.random(1000);
    room.randomseed(3);
    EXPECT_EQ(room.random(1000), next) << "no draw from the generator";
  });
}

TEST_F(QuickStartPresets, PresetGeneralsShownOrKeptWithTheirOwner) {
  preset(R"({"players": {"1": {"general": "liubei"},
                         "2": {"general": "guanyu", "deputyGeneral": "zhangfei",
                               "kingdom": "wei"},
                         "3": {"role": "lord"}}})");
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    const std::vector<Player*> preset = room.seats().quickSetPlayerGeneral();
    const auto players = room.cardPlayers();
    // Seat 3 has a preset too, but it names only a role, so the seat is not among those returned
    // as having their general.
    EXPECT_EQ(preset, (std::vector<Player*>{players[0], players[1]}));
    EXPECT_EQ(players[0]->general(), "liubei");
    EXPECT_EQ(players[0]->kingdom(), "shu") << "the general's kingdom";
    EXPECT_EQ(players[1]->general(), "guanyu");
    EXPECT_EQ(players[1]->deputyGeneral(), "zhangfei");
    EXPECT_EQ(players[1]->kingdom(), "wei");
    // Looks through the updates that reached the viewer's connection for one with this owner's id
    // and this property. The value sent is not compared.
    auto told = [&](int viewer, int64_t owner, std::string_view property) {
      for (const Value& v : received(t.connection(viewer), "PropertyUpdate"))
        if (v.at(0) == Value(owner) && v.at(1) == Value(std::string(property))) return true;
      return false;
    };
    // A main general alone is shown to everybody; with a deputy only the
    // owner learns them; the kingdom goes to the owner alone.
    EXPECT_TRUE(told(3, 1, "general"));
    EXPECT_FALSE(told(3, 2, "general"));
    EXPECT_TRUE(told(2, 2, "general"));
    EXPECT_TRUE(told(2, 2, "kingdom"));
    EXPECT_FALSE(told(3, 2, "kingdom"));
  });
}

TEST_F(QuickStartPresets, StartingStateSeatBySeat) {
  preset(R"({"players": {
      "1": {"maxHp": 5, "hp": 1, "shield": 2, "cards": ["jink", "peach"], "equips": ["blade"],
            "chained": true, "drank": true, "turnOver": true, "marks": {"@m": 3}},
      "2": {"drank": 2, "controlOther": true}}})");
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    const auto players = room.cardPlayers();
    for (Player* p : players) {
      // Everybody starts at 4 of 4, which fixes the size of the later change: from 4 to the preset
      // 1 is -3.
      p->setHp(4), p->setMaxHp(p->hp());
      p->setEquipSlots({std::string(Player::WeaponSlot), std::string(Player::ArmorSlot)});
    }
    // No peach in the draw pile: a printed diamond 1 takes its place.
    place(room, CardArea::DrawPile, {2, 7, 1});
    room.seats().handleQuickStart();
    Player& a = *players[0];
    EXPECT_EQ(a.maxHp(), 5);
    EXPECT_EQ(a.hp(), 1);
    EXPECT_EQ(a.shield(), 2);
    // Card 2 serves as the jink and 7 as the blade, both taken from the draw pile, which leaves 1.
    // The printed peach has the negative id -2 and follows in the order of the preset's list.
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), (Ids{2, -2}));
    EXPECT_EQ(a.getEquipments(), Ids{7});
    EXPECT_EQ(room.cards().draw_pile(), Ids{1});
    EXPECT_TRUE(a.chained());
    // A preset of true counts as one, while seat 2's number 2 is kept as it is.
    EXPECT_EQ(a.drank(), 1);
    EXPECT_FALSE(a.faceup());
    EXPECT_EQ(a.getMark("@m"), Value(3));
    EXPECT_EQ(players[1]->drank(), 2);
    for (int id : {1, 2, 3})
      EXPECT_EQ(received(t.connection(id), "PrintCard"),
                std::vector<Value>{Value::list({"peach", int64_t{4}, 1})})
          << id;
    // The hp reached its value in one change of −3 by "quick_debug".
    std::vector<std::pair<int, std::string>> changes;
    for (GameEvent* e : room.logic->event_recorder(executor::ChangeHp())) {
      const HpChangedData& d = executor::recordIn<HpChangedData>(*e);
      if (d.who == &a) changes.emplace_back(d.num, d.skillName);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::string>>{{-3, "quick_debug"}}));
    // Seat 2 answers for every other living seat.
    auto* controller = &t.connection(2);
    // The cast to a reference throws if a seat is not a ServerPlayer, so a wrong type cannot pass
    // as a null pointer.
    for (size_t i : {0, 2})
      EXPECT_EQ(dynamic_cast<ServerPlayer&>(*players[i]).serverplayer, controller) << i;
  });
}

TEST_F(QuickStartPresets, Errors) {
  struct Case {
    const char* json;
    bool noHuman;
    std::string error;
  };
  const Case kCases[] = {
      {R"({"players": {"1": {"controlOther": true}, "3": {"controlOther": 1}}})", false,
       "Already had another \"controlOther\" player!"},
      {R"({"players": {"2": {"hp": 2}}})", true, "Index doesn't exist!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    preset(c.json);
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      linkSeats(room);
      const auto players = room.cardPlayers();
      // The preset asks for index 2, but with no positive id there is no human to count from.
      if (c.noHuman)
        for (Player* p : players) p->setId(-p->id());
      EXPECT_EQ(errorOf([&] { room.seats().handleQuickStart(); }), c.error);
      // This preset sets only hp, so the role and general steps have no index to look up and must
      // stay silent even without a human.
      Texts roles = {"lord", "rebel", "renegade"};
      if (c.noHuman) {
        EXPECT_EQ(errorOf([&] { room.seats().quickSetPlayerGeneral(); }), "")
            << "no general preset";
        EXPECT_EQ(errorOf([&] { (void)room.seats().quickSetPlayerRole(roles); }), "")
            << "no role preset";
        for (Player* p : players) p->setId(-p->id());
      }
    });
  }
}

}  // namespace
}  // namespace qd::testing
