// Tests of the card-game room's core: construction from its settings, the
// general pile, player orderings, draws with reshuffles, card and table
// marks, skin changes, and what each view is sent of hidden cards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/init.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/scene_flow.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// The payloads of one command that reached a connection, in order.
std::vector<Value> received(const FakeServerPlayer& connection, std::string_view command) {
  std::vector<Value> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    // A payload that does not decode still adds a nil Value, so the number of entries equals the
    // number of packets with that command and the size checks below count packets, readable or
    // not.
    std::optional<Value> v = decodeCbor(packet.data);
    out.push_back(v ? *v : Value());
  }
  return out;
}

// Builds the wire shape of an id list, so that a whole decoded payload can be compared with it in
// one step. A masked card is simply the id -1 in the list.
Value ids(const Ids& list) {
  Value out = Value::list();
  for (int id : list) out.asList().push_back(Value(id));
  return out;
}

// The game ended once, as a draw, after a toast log of `type`, as the
// connection of seat id `seat` saw it.
void expectToastThenDraw(QdTest& t, int seat, std::string_view type) {
  EXPECT_EQ(t.nativeRoom().gameOverCount(), 1);
  const std::vector<Value> logs = received(t.connection(seat), "GameLog");
  // ASSERT leaves only this helper, not the calling test. It has to come first because back() on
  // an empty vector is undefined.
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back().get("type"), Value(type));
  EXPECT_EQ(logs.back().get("toast"), Value(true));
  EXPECT_EQ(received(t.connection(seat), "GameOver").back(), Value(""));
}

// The card world with a second general package: a second liubei of the
// same true name, a hidden general and a package that the tests disable;
// and rooms of the card game over it.
class RoomCoreTest : public RoomTest {
 protected:
  RoomCoreTest() {
    extras = std::make_unique<Package>("extras");
    // The base world already has a liubei, registered before this one. The pile tests depend on
    // that order when only one of the two may stay.
    General::create(*extras, "ex__liubei", "shu", 4);
    // Neither this general nor the totally hidden simayi turns up in any pile expected below, even
    // where the package "extras" is enabled.
    General::create(*extras, "caocao", "wei", 4).hidden = true;
    General::create(*extras, "simayi", "wei", 3).total_hidden = true;
    General::create(*extras, "sunquan", "wu", 4);
    extras->install(engine);
    others = std::make_unique<Package>("others");
    General::create(*others, "lvbu", "qun", 5);
    others->install(engine);
    engine.postLoadAdded();
  }

  // A room of the card game with the settings; with an audit slot, every
  // packet of the room passes a card-id audit made there.
  static QdTest::Options options(int seats, Value settings = Value::map(),
                                 std::unique_ptr<CardIdAudit>* audit = nullptr) {
    // The lambda copies the settings but keeps only the address of the audit slot, so the slot
    // must still exist when the room is made.
    return {.seats = seats, .makeRoom = [settings, audit](NativeRoom& native) {
              // The settings go in before the Room is built because its constructor reads them.
              // The cast relies on the test kit handing over a FakeRoom.
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto room = std::make_unique<Room>(native);
              if (audit) *audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }

  // A scene whose packets all pass the audit; the audit goes before the
  // room.
  struct AuditedScene {
    // The factory inside t writes through the address of this object's audit member, so the scene
    // has to stay where it was built. The declared destructor and the unique_ptr member leave it
    // neither movable nor copyable.
    explicit AuditedScene(int seats, Value settings = Value::map())
        : t(options(seats, std::move(settings), &audit)) {}
    ~AuditedScene() {
      // A packet count above zero shows that traffic really went through the audit. Without this
      // check an audit that saw nothing would also report an empty failure list.
      EXPECT_GT(audit->packets(), 0);
      EXPECT_EQ(audit->failures(), std::vector<std::string>{});
      // Members are destroyed in reverse order, t before audit. Without this reset the audit would
      // outlive the room it was made from.
      audit.reset();
    }
    // Declared before t because members are initialised in declaration order. The other way round,
    // this pointer would be set to null after t had been given its address, and an audit already
    // stored there would be lost.
    std::unique_ptr<CardIdAudit> audit;
    QdTest t;
  };

  // Seats 1 … n in a ring, all alive, the given one current.
  static void ring(Room& room, std::optional<int> current = std::nullopt) {
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      // The modulo closes the ring: with four seats, index 3 gets players[0] as its next.
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    // Comes after every seat and link is set, so that the list of the living is worked out from
    // the finished ring.
    room.recomputeAlivePlayers();
    // The argument is a seat number counted from 1, hence the - 1. With no value the current
    // player is left as it was, not cleared.
    if (current) room.setCurrent(players[static_cast<size_t>(*current - 1)]);
  }

  static std::vector<int64_t> idsOf(std::span<Player* const> players) {
    std::vector<int64_t> out;
    for (const Player* p : players) out.push_back(p->id());
    return out;
  }

  std::unique_ptr<Package> extras;
  std::unique_ptr<Package> others;
};

// Sets the host's masking option for a scope.
class MaskOption {
 public:
  // The option lives outside this object and would carry over into later tests, so it has to be
  // put back. The initialiser saves the old value before the body overwrites it.
  explicit MaskOption(bool on) : before_(hostOptions().mask_hidden_cards) {
    hostOptions().mask_hidden_cards = on;
  }
  // Also runs when a failed ASSERT returns early from the scope. Nested options restore correctly
  // because the inner one is destroyed first.
  ~MaskOption() { hostOptions().mask_hidden_cards = before_; }

 private:
  bool before_;
};

using RoomCore = RoomCoreTest;
using ViewMask = RoomCoreTest;

// ---- construction ----

TEST_F(RoomCore, ConstructionReadsTheSettings) {
  auto mode = std::make_unique<GameMode>("duo_mode", 2, 2);
  // The engine keeps the address of the mode, not a copy: the lookup further down returns this
  // very pointer. The object must therefore live through those lookups.
  engine.addGameMode(*mode);
  engine.game_mode_disabled["duo_mode"] = {"others"};
  struct Case {
    const char* mode;
    const char* expectedMode;
    Names expectedPacks;
  };
  // For a known mode the packages disabled by the mode follow those of the settings: "extras" and
  // then "others". An unknown mode is replaced by "aaa_role_mode", which has no such list here, so
  // only "extras" remains.
  for (const Case& c : {Case{"duo_mode", "duo_mode", {"extras", "others"}},
                        Case{"no_such_mode", "aaa_role_mode", {"extras"}}}) {
    SCOPED_TRACE(c.mode);
    FakeRoom native(7);
    native.setSettings(encodeCbor(Value::map({{"gameMode", c.mode},
                                              {"disabledPack", Value::list({"extras"})},
                                              {"disabledGenerals", Value::list({"lvbu"})}})));
    Room room(native);
    EXPECT_EQ(room.getSettings("gameMode"), Value(c.expectedMode));
    EXPECT_EQ(room.disabled_packs, c.expectedPacks);
    EXPECT_EQ(room.disabled_generals, Names{"lvbu"});
    EXPECT_EQ(room.toString(), "<Room #7>");
    // Compares addresses: the room hands out its own generator, so seeding one room does not
    // disturb another.
    EXPECT_EQ(room.roomRandom(), &room._rng);
    EXPECT_TRUE(room.isServerRoom());
  }
  FakeRoom native(8);
  OwnedRoom<> made = roomClass().create(native);
  EXPECT_EQ(roomClass().name, "Room");
  // The factory returns an owner of a more general room type, and the cast shows that the object
  // behind it is a Room.
  EXPECT_NE(dynamic_cast<Room*>(made.get()), nullptr);
  EXPECT_EQ(made->findGameMode("duo_mode"), mode.get());
  // The fallback name is used as a setting even though no mode of that name is registered, so code
  // that looks the mode up has to cope with null.
  EXPECT_EQ(made->findGameMode("aaa_role_mode"), nullptr);
  // The ruleset's start-up registers the board game with this room class.
  withRuleset().registerBoardGames(engine);
  EXPECT_EQ(engine.fallback_room_klass, &roomClass());
}

TEST_F(RoomCore, StatusSkillsAreFiledInTheRoomsListOfTheirKind) {
  class Far : public DistanceSkill {
   public:
    using DistanceSkill::DistanceSkill;
  };
  // Declared before the scene and so destroyed after it, because the room's list holds the address
  // of this object.
  Far far("far");
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    EXPECT_FALSE(room.hasSkill(far));
    room.addSkill(far);
    // Adding the same skill again must not file it twice: the count below is 1, not 2.
    room.addSkill(far);
    EXPECT_TRUE(room.hasSkill(far));
    const auto list = room.statusSkills(StatusSkillKind::Distance);
    EXPECT_EQ(std::count(list.begin(), list.end(), &far), 1);
  });
}

TEST_F(RoomCore, OutsidePlayerIdsGoThroughALookupThatRefusesNonNumbers) {
  AuditedScene scene(3);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    // Player ids start at 1 while the list starts at 0, so id 2 is found at index 1.
    EXPECT_EQ(room.findPlayerFromOutside(Value(2)), room.cardPlayers()[1]);
    EXPECT_EQ(room.findPlayerFromText("3"), room.cardPlayers()[2]);
    // Text must be a whole number and nothing else. "2x" has a tail, " 2" a leading space, the
    // long row of nines does not fit in 64 bits, and "99" is well formed but belongs to no seat.
    // All of them give null instead of throwing.
    for (std::string_view bad : {"", "2x", "x", " 2", "99", "99999999999999999999999"}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(room.findPlayerFromText(bad), nullptr);
    }
    // The kind of the value counts, not just what it looks like. Neither the text "2" nor the
    // float 2.0 is converted, although the integer 2 finds a player.
    EXPECT_EQ(room.findPlayerFromOutside(Value("2")), nullptr);
    EXPECT_EQ(room.findPlayerFromOutside(Value()), nullptr);
    EXPECT_EQ(room.findPlayerFromOutside(Value(2.0)), nullptr);
  });
}

TEST_F(RoomCore, ASeatStartsControlledByItsOwnPlayer) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    for (ServerPlayerBase* base : server.serverPlayers()) {
      auto* seat = dynamic_cast<ServerPlayer*>(base);
      ASSERT_NE(seat, nullptr);
      // Held as the base pointer type so that it can be compared directly with the stack entries
      // and the pointers of the seat. Connections are looked up by the id of the player.
      NativeServerPlayer* own = &t.connection(static_cast<int>(seat->id()));
      // The stack starts with exactly one entry, the connection of the seat itself, and the three
      // pointers checked next must agree with it.
      EXPECT_EQ(seat->_controller_stack, std::vector<NativeServerPlayer*>{own});
      EXPECT_EQ(seat->initialController(), own);
      EXPECT_EQ(seat->serverplayer, own);
      EXPECT_EQ(seat->_splayer, own);
      EXPECT_TRUE(seat->_manually_fake_skills.empty());
      EXPECT_TRUE(seat->prelighted_skills.empty());
      EXPECT_FALSE(seat->mini_game_data);
    }
  });
}

// ---- general pile ----

TEST_F(RoomCore, GeneralPileHoldsAllowedGeneralsOnePerTrueName) {
  struct Case {
    bool sameConvert;
    Names expected;  // sorted
  };
  // With the setting false, ex__liubei is dropped since liubei has the same true name and was
  // registered earlier; with it true, both stay. lvbu is absent from both lists because its
  // package is disabled.
  for (const Case& c : {Case{false, {"guanyu", "liubei", "sunquan", "zhangfei"}},
                        Case{true, {"ex__liubei", "guanyu", "liubei", "sunquan", "zhangfei"}}}) {
    SCOPED_TRACE(c.sameConvert);
    FakeRoom native(1);
    native.setSettings(encodeCbor(Value::map(
        {{"disableSameConvert", c.sameConvert}, {"disabledPack", Value::list({"others"})}})));
    Room room(native);
    ASSERT_TRUE(room.makeGeneralPile());
    Names pile = room.general_pile;
    // The pile comes out shuffled, so its contents are compared in sorted order.
    std::sort(pile.begin(), pile.end());
    EXPECT_EQ(pile, c.expected);
  }
  // A disabled general stays out; the first of a true name (registration
  // order) wins.
  FakeRoom native(1);
  // No package is disabled this time, so lvbu comes in while guanyu goes. The setting about equal
  // true names is left out and acts like false: only one liubei is in the pile.
  native.setSettings(encodeCbor(Value::map({{"disabledGenerals", Value::list({"guanyu"})}})));
  Room room(native);
  room.makeGeneralPile();
  Names pile = room.general_pile;
  std::sort(pile.begin(), pile.end());
  EXPECT_EQ(pile, (Names{"liubei", "lvbu", "sunquan", "zhangfei"}));
}

TEST_F(RoomCore, GeneralPileIsTheRegistrationOrderShuffledWithTheRoomsSeed) {
  FakeRoom native(1);
  // One room builds the pile itself while the other shuffles the expected list by hand, so both
  // need the same seed and neither may draw a random number in between.
  Room a(native), b(native);
  a.randomseed(12345);
  b.randomseed(12345);
  a.makeGeneralPile();
  Names expected{"liubei", "guanyu", "zhangfei", "sunquan", "lvbu"};
  // The lists agree only if building the pile takes nothing from the generator before its one
  // shuffle and feeds the generals in registration order. An extra random draw or another order in
  // makeGeneralPile breaks this.
  b.shuffleTable(expected);
  EXPECT_EQ(a.general_pile, expected);
  // Same seed, same pile.
  Room c(native);
  c.randomseed(12345);
  c.makeGeneralPile();
  EXPECT_EQ(c.general_pile, a.general_pile);
}

TEST_F(RoomCore, GeneralPileOnceStartedLeavesOutThePlayersTrueNames) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    // Exclusion goes by true name: a player who has ex__liubei also keeps the plain liubei out of
    // the pile. With lvbu taken too, three of the five allowed names remain.
    room.cardPlayers()[0]->setGeneral("ex__liubei");
    room.cardPlayers()[1]->setGeneral("lvbu");
    // Has to be set before the pile is made, since the generals of the players are left out only
    // once the game has started.
    room.game_started = true;
    room.makeGeneralPile();
    Names pile = room.general_pile;
    std::sort(pile.begin(), pile.end());
    EXPECT_EQ(pile, (Names{"guanyu", "sunquan", "zhangfei"}));
  });
}

TEST_F(RoomCore, GeneralPileDrawsReturnsAndFinds) {
  FakeRoom native(1);
  Room room(native);
  room.general_pile = {"guanyu", "zhangfei"};
  // A pile that is short but not empty gives what it has: three asked for, two returned, and the
  // game goes on.
  EXPECT_EQ(room.seats().getNGenerals(3), (Names{"guanyu", "zhangfei"}));
  EXPECT_TRUE(room.general_pile.empty());

  room.general_pile = {"x", "y", "z"};
  // Names are taken one at a time from the end, so the last one comes first: z and then y.
  EXPECT_EQ(room.seats().getNGenerals(2, "bottom"), (Names{"z", "y"}));

  room.general_pile = {"x", "y"};
  Names back{"A", "B"};
  // The returned names keep their own order on top of the pile, and the caller's list is emptied.
  room.seats().returnToGeneralPile(back, "top");
  EXPECT_EQ(room.general_pile, (Names{"A", "B", "x", "y"}));
  EXPECT_TRUE(back.empty());
  back = {"C", "D"};
  room.seats().returnToGeneralPile(back, "bottom");
  EXPECT_EQ(room.general_pile, (Names{"A", "B", "x", "y", "C", "D"}));
  // Unlike "top" and "random", "bottom" leaves the caller's list filled, so a caller must not take
  // an empty list as the sign that names were returned.
  EXPECT_EQ(back, (Names{"C", "D"}));
  EXPECT_THROW(room.seats().returnToGeneralPile(back, "middle"), Error);
  EXPECT_THROW(room.seats().getNGenerals(1, "middle"), Error);

  // Into a pile of two, B (taken first) lands at 1, A at 1 or 2; over many
  // seeds A takes both places and never the last.
  std::set<size_t> placesOfA;
  for (int seed = 1; seed <= 40; ++seed) {
    // Reseeding on every pass makes each placement repeatable, so the set collected over the forty
    // seeds is the same on every run.
    room.randomseed(seed);
    room.general_pile = {"x", "y"};
    back = {"A", "B"};
    room.seats().returnToGeneralPile(back, "random");
    ASSERT_EQ(room.general_pile.size(), 4u);
    EXPECT_TRUE(back.empty());
    const auto a = std::find(room.general_pile.begin(), room.general_pile.end(), "A");
    const size_t at = static_cast<size_t>(a - room.general_pile.begin());
    placesOfA.insert(at);
    // Indexes here count from 0. If A went in ahead of B, it stands at 0 and has pushed B to 1;
    // otherwise B keeps 0 and A stands at 1.
    if (at == 0) {
      EXPECT_EQ(room.general_pile[1], "B");
    } else {
      EXPECT_EQ(room.general_pile[0], "B");
    }
  }
  EXPECT_EQ(placesOfA, (std::set<size_t>{0, 1}));

  room.general_pile = {"guanyu", "ex__liubei", "liubei"};
  // The search goes by true name and in pile order, so asking for "liubei" returns ex__liubei,
  // which lies first. Only that one entry leaves the pile, as the check after these lookups shows.
  EXPECT_EQ(room.seats().findGeneral("liubei"), std::optional<std::string>("ex__liubei"));
  EXPECT_EQ(room.seats().findGeneral("no_such_general"), std::nullopt);
  // zhangfei is a general known to the engine but is not in this pile, so nothing is found.
  EXPECT_EQ(room.seats().findGeneral("zhangfei"), std::nullopt);
  EXPECT_EQ(room.general_pile, (Names{"guanyu", "liubei"}));

  room.general_pile = {"a1", "b", "a2", "a3"};
  auto startsWithA = [](std::string_view n) { return n.starts_with("a"); };
  // Matches are taken in pile order until the count is reached: a1 and a2 go, a3 stays although it
  // matches too.
  EXPECT_EQ(room.seats().findGenerals(startsWithA, 2), (Names{"a1", "a2"}));
  EXPECT_EQ(room.general_pile, (Names{"b", "a3"}));
  // Finding no match gives an empty list and does not end the game, unlike drawing from an empty
  // pile.
  EXPECT_TRUE(room.seats().findGenerals([](std::string_view) { return false; }, 3).empty());
}

TEST_F(RoomCore, AnEmptyGeneralDrawEndsTheGameAsADraw) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  bool returned = false;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    room.game_started = true;
    room.general_pile.clear();
    // The call does not come back when the pile is empty: the game ends inside it and the rest of
    // the lambda is skipped, so the flag stays false.
    room.seats().getNGenerals(1);
    returned = true;
  });
  EXPECT_FALSE(returned);
  expectToastThenDraw(t, 1, "#NoGeneralDraw");
}

// ---- orderings ----

TEST_F(RoomCore, SortByActionRunsRoundTheTableFromTheStart) {
  AuditedScene scene(8);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    ring(room);
    auto seat = [&](int s) { return room.cardPlayers()[static_cast<size_t>(s - 1)]; };
    // The table runs upwards from the start and wraps after 8. From 6 it goes 6, 7, 8, 1, 2 and so
    // on, which puts 7 before 2 and 5. A start that is itself in the list comes first, the current
    // player stands in for a missing start, and without either the order is by seat.
    struct Case {
      std::optional<int> start;
      std::optional<int> current;
      std::vector<int64_t> expected;
    };
    for (const Case& c : {Case{6, std::nullopt, {7, 2, 5}}, Case{8, std::nullopt, {2, 5, 7}},
                          Case{5, std::nullopt, {5, 7, 2}}, Case{std::nullopt, 3, {5, 7, 2}},
                          Case{std::nullopt, std::nullopt, {2, 5, 7}}}) {
      SCOPED_TRACE(c.start.value_or(0) * 10 + c.current.value_or(0));
      // Null is set explicitly when the case has no current player, so that the one from an
      // earlier case does not carry over.
      room.setCurrent(c.current ? seat(*c.current) : nullptr);
      std::vector<Player*> list{seat(5), seat(7), seat(2)};
      room.queries().sortByAction(list, c.start ? seat(*c.start) : nullptr);
      EXPECT_EQ(idsOf(list), c.expected);
    }
    std::vector<Player*> none;
    // An empty list is allowed and stays empty.
    room.queries().sortByAction(none, seat(1));
    EXPECT_TRUE(none.empty());
  });
}

TEST_F(RoomCore, PlayerListsFollowTheRingAndTheStart) {
  AuditedScene scene(4);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Player& p1 = *room.cardPlayers()[0];
    Player& p3 = *room.cardPlayers()[2];
    // Before the start: the seat list whatever the current player.
    ring(room, 3);
    room.game_started = false;
    EXPECT_EQ(idsOf(room.queries().getAllPlayers().span()), (std::vector<int64_t>{1, 2, 3, 4}));

    room.game_started = true;
    p3.setDead(true);
    // The death was set directly on the player, so the list of the living has to be worked out
    // again before it is queried.
    room.recomputeAlivePlayers();
    // Starts at the current player, 3, and wraps after 4. The dead 3 is still listed here, while
    // the next check drops it and so begins with 4.
    EXPECT_EQ(idsOf(room.queries().getAllPlayers().span()), (std::vector<int64_t>{3, 4, 1, 2}));
    EXPECT_EQ(idsOf(room.queries().getAlivePlayers().span()), (std::vector<int64_t>{4, 1, 2}));
    // With false the ring and the current player are ignored and the result is in seat order.
    EXPECT_EQ(idsOf(room.queries().getAlivePlayers(false).span()), (std::vector<int64_t>{1, 2, 4}));
    EXPECT_EQ(idsOf(room.queries().getAllPlayers(false).span()), (std::vector<int64_t>{1, 2, 3, 4}));
    // A dead player's others are every living player.
    EXPECT_EQ(idsOf(room.queries().getOtherPlayers(p3).span()), (std::vector<int64_t>{4, 1, 2}));
    EXPECT_EQ(idsOf(room.queries().getOtherPlayers(p3, true, true).span()), (std::vector<int64_t>{4, 1, 2}));
    // The third argument keeps the dead in: 3 leads as the current player and only p1 itself is
    // missing.
    EXPECT_EQ(idsOf(room.queries().getOtherPlayers(p1, true, true).span()), (std::vector<int64_t>{3, 4, 2}));
    std::vector<Player*> all(room.cardPlayers().begin(), room.cardPlayers().end());
    EXPECT_EQ(idsOf(room.deadPlayerFilter(all).span()), (std::vector<int64_t>{1, 2, 4}));

    // Unlinked seats: the seat list, the dead included.
    room.setCurrent(nullptr);
    EXPECT_EQ(idsOf(room.queries().getAlivePlayers().span()), (std::vector<int64_t>{1, 2, 3, 4}));

    EXPECT_EQ(room.queries().getLord(), nullptr);
    room.cardPlayers()[1]->setRole("lord");
    room.cardPlayers()[3]->setRole("lord");
    // Of several lords the first in seat order counts: 2 before 4, and then 1 as soon as it has
    // the role as well.
    EXPECT_EQ(room.queries().getLord(), room.cardPlayers()[1]);
    p1.setRole("lord");
    EXPECT_EQ(room.queries().getLord(), &p1);
  });
}

// ---- draws ----

TEST_F(RoomCore, GetNCardsTakesIdsWithoutMovingThem) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    place(room, CardArea::DrawPile, {1, 2, 3, 4});
    // The bottom ids come back in pile order, 3 and then 4, whereas a general draw from the bottom
    // returns the last name first.
    EXPECT_EQ(room.queries().getNCards(2, "bottom"), (Ids{3, 4}));
    EXPECT_EQ(room.queries().getNCards(3), (Ids{1, 2, 3}));
    // Nothing was taken out, which is why the two draws above could both return id 3. Callers must
    // move the cards themselves before they ask again.
    EXPECT_EQ(room.cards().draw_pile(), (Ids{1, 2, 3, 4}));
    EXPECT_THROW(room.queries().getNCards(1, "middle"), Error);

    // Three in the pile and four discarded: one reshuffle, five ids, the
    // three first.
    room.cards().shuffleDrawPile(Ids{});
    place(room, CardArea::DrawPile, {1, 2, 3});
    place(room, CardArea::DiscardPile, {4, 5, 6, 7});
    // Drops the packets sent so far, so that the single ShuffleDrawPile counted below comes from
    // the draw of five.
    t.connection(1).clearRecords();
    const Ids five = room.queries().getNCards(5);
    ASSERT_EQ(five.size(), 5u);
    // The reshuffle puts the four discards beneath the old pile, so the first three ids are known
    // and only the last two are random. The pile then holds 3 + 4 = 7 cards, since the draw
    // removes none.
    EXPECT_EQ(Ids(five.begin(), five.begin() + 3), (Ids{1, 2, 3}));
    EXPECT_EQ(received(t.connection(1), "ShuffleDrawPile").size(), 1u);
    EXPECT_EQ(room.cards().draw_pile().size(), 7u);
    room.cards().checkCardPlaces();

    // Short with nothing to reshuffle, but let through: every id left.
    room.setBanner("SkipNoCardDraw", Value(true));
    EXPECT_EQ(room.queries().getNCards(9).size(), 7u);
  });
}

TEST_F(RoomCore, AShortDrawPileEndsTheGameAsADraw) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  bool returned = false;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    room.game_started = true;
    // Two cards and an empty discard pile: a draw of three is short and a reshuffle has nothing to
    // add.
    place(room, CardArea::DrawPile, {1, 2});
    room.queries().getNCards(3);
    returned = true;
  });
  EXPECT_FALSE(returned);
  expectToastThenDraw(t, 2, "#NoCardDraw");
}

TEST_F(RoomCore, ReshuffleKeepsTheDrawPileOnTopOfTheShuffledDiscards) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    // Neither ascending nor descending, so a pile that was sorted or shuffled along with the
    // discards would most likely show.
    place(room, CardArea::DrawPile, {13, 11, 12});
    place(room, CardArea::DiscardPile, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    room.moves().shuffleDrawPile();
    ASSERT_EQ(room.cards().draw_pile().size(), 13u);
    EXPECT_EQ(Ids(room.cards().draw_pile().begin(), room.cards().draw_pile().begin() + 3),
              (Ids{13, 11, 12}));
    Ids beneath(room.cards().draw_pile().begin() + 3, room.cards().draw_pile().end());
    // A fair shuffle of ten cards returns the same order once in 10! = 3,628,800 times, so this
    // check holds for practical purposes. With a few cards it would fail now and then.
    EXPECT_NE(beneath, (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::sort(beneath.begin(), beneath.end());
    EXPECT_EQ(beneath, (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(room.cards().discard_pile().empty());
    room.cards().checkCardPlaces();
    // Both piles empty: nothing happens, nothing is sent.
    room.cards().shuffleDrawPile(Ids{});
    // The pile's list and the area recorded for each card are kept apart, so after the list is
    // emptied the areas of all 13 cards are reset as well.
    for (int id = 1; id <= 13; ++id) room.cards().setCardArea(id, CardArea::Unknown);
    t.connection(1).clearRecords();
    room.moves().shuffleDrawPile();
    EXPECT_TRUE(received(t.connection(1), "ShuffleDrawPile").empty());
  });
}

TEST_F(RoomCore, ReshuffleFiresAfterDrawPileShuffleWithoutTarget) {
  class FiringRoom : public Room {
   public:
    explicit FiringRoom(NativeRoom& native)
        : Room(native, {.flow = SceneFlow::make}) {
      // The hook is set in the constructor body, when the Room base with its flow and the member
      // `fired` already exist. It captures this, so the room must not change its address.
      SceneFlow::of(*this).fired = [this](const TriggerEventClass& event, Player* target,
                                          const Value& data) {
        fired.push_back({&event, target, data});
      };
    }
    struct Firing {
      // Events are told apart by address, so a pointer is enough and is later compared with the
      // address of the event object itself.
      const TriggerEventClass* event;
      Player* target;
      Value data;
    };
    std::vector<Firing> fired;
  };
  QdTest t({.seats = 2,
            .makeRoom = [](NativeRoom& native) { return std::make_unique<FiringRoom>(native); }});
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<FiringRoom&>(server);
    // With both piles empty there is no shuffle, so the event must not fire either. The single
    // discard placed next is enough to fire it once.
    room.moves().shuffleDrawPile();
    EXPECT_TRUE(room.fired.empty());
    place(room, CardArea::DiscardPile, {1});
    room.moves().shuffleDrawPile();
    ASSERT_EQ(room.fired.size(), 1u);
    EXPECT_EQ(room.fired[0].event, &AfterDrawPileShuffle());
    EXPECT_EQ(room.fired[0].target, nullptr);
    // The event carries an empty map and not nil, so handlers may look up keys in it.
    EXPECT_EQ(room.fired[0].data, Value::map());
  });
}

// ---- marks ----

TEST_F(RoomCore, CardMarksClampAtZero) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Card& card = *engine.getCardById(1);
    room.board().addCardMark(card, "@charge", 2);
    EXPECT_EQ(card.getMark("@charge"), Value(2));
    // 2 - 5 would be -3, but the count stops at 0. A mark at 0 is no longer listed by name,
    // although reading it still gives 0.
    room.board().removeCardMark(card, "@charge", 5);
    EXPECT_EQ(card.getMark("@charge"), Value(0));
    EXPECT_TRUE(card.getMarkNames().empty());
    // Removing a mark that is not there must neither create an entry nor push the count below
    // zero.
    room.board().removeCardMark(card, "@charge");
    EXPECT_TRUE(card.getMarkNames().empty());
  });
}

TEST_F(RoomCore, ClearHandMarkClearsPositiveNumbersOnTheHandOnly) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Player& owner = *room.cardPlayers()[0];
    // Cards 1 to 3 cover the cases in the hand: a positive number, a text and no mark at all. Card
    // 6 has a positive number but is equipped, so it must be left alone.
    place(room, CardArea::PlayerHand, {1, 2, 3}, &owner);
    place(room, CardArea::PlayerEquip, {6}, &owner);
    room.board().setCardMark(*engine.getCardById(1), "m", Value(2));
    room.board().setCardMark(*engine.getCardById(2), "m", Value("text"));
    room.board().setCardMark(*engine.getCardById(6), "m", Value(1));
    t.connection(1).clearRecords();
    room.board().clearHandMark(owner, "m");
    EXPECT_EQ(engine.getCardById(1)->getMark("m"), Value(0));
    EXPECT_EQ(engine.getCardById(2)->getMark("m"), Value("text"));
    EXPECT_EQ(engine.getCardById(6)->getMark("m"), Value(1));
    // One packet for three hand cards: the text mark and the missing mark cause no traffic.
    EXPECT_EQ(received(t.connection(1), "SetCardMark"),
              (std::vector<Value>{Value::list({1, "m", 0})}));
  });
}

TEST_F(RoomCore, TableMarksSendOnlyChanges) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Player& p = *room.cardPlayers()[1];
    FakeServerPlayer& seen = t.connection(1);
    // The plain add does not look for duplicates, so the second "a" is kept. Only the IfNeed form
    // refuses a value that is already there.
    room.board().addTableMark(p, "list", Value("a"));
    room.board().addTableMark(p, "list", Value("a"));
    EXPECT_EQ(p.getMark("list"), Value::list({"a", "a"}));
    EXPECT_TRUE(room.board().addTableMarkIfNeed(p, "list", Value("b")));
    seen.clearRecords();
    EXPECT_FALSE(room.board().addTableMarkIfNeed(p, "list", Value("b")));
    EXPECT_FALSE(room.board().removeTableMark(p, "list", Value("c")));
    EXPECT_FALSE(room.board().removeTableMark(p, "nothing", Value("c")));
    // The three refused calls must be silent as well as return false, so that clients do not get
    // updates without a change.
    EXPECT_TRUE(seen.notifications().empty());
    // Removes one matching entry, not all of them: a, a, b becomes a, b.
    EXPECT_TRUE(room.board().removeTableMark(p, "list", Value("a")));
    EXPECT_EQ(p.getMark("list"), Value::list({"a", "b"}));
    EXPECT_TRUE(room.board().removeTableMark(p, "list", Value("a")));
    EXPECT_TRUE(room.board().removeTableMark(p, "list", Value("b")));
    // Taking out the last entry turns the mark into 0, the value of a mark that is not set, and
    // not into an empty list. The client is sent the same 0.
    EXPECT_EQ(p.getMark("list"), Value(0));
    const std::vector<Value> sent = received(seen, "SetPlayerMark");
    // Each successful removal since the records were cleared sent one packet, 3 in all.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back(), Value::list({p.id(), "list", 0}));

    // The same on a card lying in public.
    Card& card = *engine.getCardById(3);
    // The discard pile is open to everyone, so seat 1 receives the mark packets. A card in the
    // hand of another player would send it none.
    place(room, CardArea::DiscardPile, {3});
    seen.clearRecords();
    EXPECT_TRUE(room.board().addTableMarkIfNeed(card, "ids", Value(2)));
    EXPECT_FALSE(room.board().addTableMarkIfNeed(card, "ids", Value(2)));
    EXPECT_TRUE(room.board().removeTableMark(card, "ids", Value(2)));
    EXPECT_FALSE(room.board().removeTableMark(card, "ids", Value(2)));
    // Four calls but two packets: the repeated add and the repeated removal change nothing and
    // send nothing.
    EXPECT_EQ(received(seen, "SetCardMark"),
              (std::vector<Value>{Value::list({3, "ids", Value::list({2})}),
                                  Value::list({3, "ids", 0})}));
  });
}

// ---- room messages ----

TEST_F(RoomCore, ChangeSkinFromASeatAndFromAStranger) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    Player& p = *room.cardPlayers()[0];
    p.setGeneral("liubei");
    const Value skin = Value::map({{"name", "old"}});
    p.setSkin(Value::map({{"main", skin}, {"deputy", skin}}));
    // The handler is called directly with the room, the id of the sender and the raw text fields,
    // the first of which repeats the id as text.
    const ServerRoomBase::Callback* changeSkin = room.findCallback("changeskin");
    ASSERT_NE(changeSkin, nullptr);
    t.connection(2).clearRecords();

    const std::vector<std::string> stranger{"99", "changeskin", "-", "-"};
    (*changeSkin)(room, 99, stranger);
    // 99 is not the id of a seat, so the request is dropped whole: no skin changes and nothing is
    // passed on.
    EXPECT_EQ(p.skins().get("main"), skin);
    EXPECT_TRUE(t.connection(2).notifications().empty());

    // "-" removes the main skin, "" keeps the deputy's.
    const std::vector<std::string> fields{"1", "changeskin", "-", ""};
    (*changeSkin)(room, 1, fields);
    EXPECT_TRUE(p.skins().get("main").isNil());
    EXPECT_EQ(p.skins().get("deputy"), skin);
    // The other seat gets the fields of the request just as they were sent, not the skins that
    // result from them.
    EXPECT_EQ(received(t.connection(2), "ChangeSkin"),
              (std::vector<Value>{Value::list({"1", "changeskin", "-", ""})}));
  });
}

TEST_F(RoomCore, LogMessagesCarryNineArgumentsAndCardObjects) {
  AuditedScene scene(2);
  QdTest& t = scene.t;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    // Both cards lie in public, so naming them in a log that goes to every seat does not count as
    // a leak for the audit.
    place(room, CardArea::DiscardPile, {1, 2});
    LogMessage log{.type = "#Any", .card = {1}, .cardObjects = {Value::ref(engine.getCardById(2))}};
    log.arg4 = Value("four");
    log.arg9 = Value(9);
    room.sendLog(log);
    const Value sent = received(t.connection(2), "GameLog").back();
    EXPECT_EQ(sent.get("arg4"), Value("four"));
    EXPECT_EQ(sent.get("arg9"), Value(9));
    // An argument that was not set reads as nil on the receiving side.
    EXPECT_TRUE(sent.get("arg5").isNil());
    ASSERT_TRUE(sent.get("card").isList());
    // Ids and card objects are joined in one list under "card", the ids first: 1 from the ids and
    // one entry for card 2.
    ASSERT_EQ(sent.get("card").asList().size(), 2u);
    EXPECT_EQ(sent.get("card").at(0), Value(1));
    EXPECT_EQ(room.cardLogText(*engine.getCardById(2)), engine.getCardById(2)->toLogString());
    EXPECT_EQ(room.cardLogText(int64_t{2}), engine.getCardById(2)->toLogString());
    // An id that no card has is written as its digits, so a log line can still be made.
    EXPECT_EQ(room.cardLogText(int64_t{9999}), "9999");
  });
}

// ---- views ----

TEST_F(ViewMask, ShuffleAndSyncSendAMinusOneForEachCard) {
  for (bool mask : {true, false}) {
    SCOPED_TRACE(mask);
    // Set before the scene is built and restored after it is gone, so the scene and the closing
    // checks of its audit run under one setting.
    MaskOption option(mask);
    AuditedScene scene(3);
    QdTest& t = scene.t;
    FakeServerPlayer& watcher = t.nativeRoom().createObserver(21);
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = static_cast<Room&>(server);
      room.addObserver(21);
      place(room, CardArea::DrawPile, {1, 2, 3});
      place(room, CardArea::DiscardPile, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
      room.moves().shuffleDrawPile();
      room.moves().syncDrawPile();
      // 3 + 10 = 13 cards, so a masked view still learns how many there are. The unmasked list is
      // read after the shuffle because the order is only known then.
      const Value expected = mask ? ids(Ids(13, -1)) : ids(room.cards().draw_pile());
      for (FakeServerPlayer* to :
           {&t.connection(1), &t.connection(2), &t.connection(3), &watcher}) {
        SCOPED_TRACE(to->getId());
        EXPECT_EQ(received(*to, "ShuffleDrawPile"), std::vector<Value>{expected});
        EXPECT_EQ(received(*to, "SyncDrawPile"), std::vector<Value>{expected});
      }
    });
  }
}

TEST_F(ViewMask, CardMarksReachOnlyTheViewsThatSeeTheCard) {
  for (bool observersSee : {false, true}) {
    SCOPED_TRACE(observersSee);
    AuditedScene scene(3, Value::map({{"enableObserverViewCard", observersSee}}));
    QdTest& t = scene.t;
    FakeServerPlayer& watcher = t.nativeRoom().createObserver(21);
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = static_cast<Room&>(server);
      ring(room);
      room.addObserver(21);  // bound to seat 1
      place(room, CardArea::PlayerHand, {1}, room.cardPlayers()[1]);
      place(room, CardArea::PlayerHand, {2}, room.cardPlayers()[0]);
      place(room, CardArea::DiscardPile, {3});
      for (FakeServerPlayer* c : {&t.connection(1), &t.connection(2), &t.connection(3), &watcher})
        c->clearRecords();
      room.board().setCardMark(*engine.getCardById(1), "m", Value(1));  // seat 2's hand
      room.board().setCardMark(*engine.getCardById(2), "m", Value(2));  // seat 1's hand
      room.board().setCardMark(*engine.getCardById(3), "m", Value(3));  // discarded
      // A card printed during the game has been placed in no hand or pile here, and its marks
      // reach every view.
      Card& printed = room.printCard("slash", Suit::Heart, 9);
      room.board().setCardMark(printed, "m", Value(5));
      // A virtual card keeps its mark on the server only: the value 4 can be read back, but no
      // connection gets a packet for it.
      auto virtualCard = engine.cloneCard("slash", std::nullopt, std::nullopt);
      room.board().setCardMark(*virtualCard, "m", Value(4));
      EXPECT_EQ(virtualCard->getMark("m"), Value(4));

      auto marked = [&](FakeServerPlayer& c) {
        std::vector<int64_t> out;
        // The payload is the card id, the mark name and the value, so entry 0 tells which card a
        // view was told about.
        for (const Value& v : received(c, "SetCardMark")) out.push_back(v.at(0).asInt());
        return out;
      };
      const int64_t p = printed.id;
      // Seat 1 hears of its own hand card 2, the discarded 3 and the printed card, but not of card
      // 1 in the hand of seat 2. The ids come in the order in which the marks were set.
      EXPECT_EQ(marked(t.connection(1)), (std::vector<int64_t>{2, 3, p}));
      EXPECT_EQ(marked(t.connection(2)), (std::vector<int64_t>{1, 3, p}));
      EXPECT_EQ(marked(t.connection(3)), (std::vector<int64_t>{3, p}));
      // The observer follows seat 1. The setting only adds the hand of that seat, card 2; card 1
      // stays hidden from it either way.
      EXPECT_EQ(marked(watcher),
                observersSee ? (std::vector<int64_t>{2, 3, p}) : (std::vector<int64_t>{3, p}));

      NotifyView seat1{room.serverPlayers()[0], false};
      NotifyView observer1{room.serverPlayers()[0], true};
      EXPECT_TRUE(room.visibleTo(seat1, 2));
      EXPECT_FALSE(room.visibleTo(seat1, 1));
      EXPECT_EQ(room.visibleTo(observer1, 2), observersSee);
      EXPECT_TRUE(room.visibleTo(observer1, 3));
    });
  }
}

TEST_F(ViewMask, SnapshotsShowEachViewItsOwnCards) {
  for (bool observersSee : {false, true}) {
    SCOPED_TRACE(observersSee);
    AuditedScene scene(2, Value::map({{"enableObserverViewCard", observersSee}}));
    QdTest& t = scene.t;
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = static_cast<Room&>(server);
      place(room, CardArea::DrawPile, {4, 5});
      place(room, CardArea::PlayerHand, {1}, room.cardPlayers()[0]);
      place(room, CardArea::PlayerHand, {2}, room.cardPlayers()[1]);
      auto hands = [](const Value& snapshot) {
        std::vector<Value> out;
        for (int64_t id : {1, 2})
          out.push_back(snapshot.get("players").get(id).get("player_cards").get(1));
        return out;
      };
      const NotifyView seat1{room.serverPlayers()[0], false};
      const NotifyView observer1{room.serverPlayers()[0], true};
      const Value mine = room.serialize(seat1);
      EXPECT_EQ(mine.get("you"), Value(1));
      EXPECT_EQ(hands(mine), (std::vector<Value>{ids({1}), ids({-1})}));
      // The draw pile is hidden from the seated player too: two cards, two times -1.
      EXPECT_EQ(mine.get("card_manager").get("draw_pile"), ids({-1, -1}));
      const Value watched = room.serialize(observer1);
      EXPECT_EQ(hands(watched), (std::vector<Value>{ids({observersSee ? 1 : -1}), ids({-1})}));
      // Turns masking off for the rest of the lambda only, after which the same view of seat 1
      // shows the hand of seat 2 in full.
      MaskOption off(false);
      EXPECT_EQ(hands(room.serialize(seat1)), (std::vector<Value>{ids({1}), ids({2})}));
    });
  }
}

TEST_F(ViewMask, TheAuditNamesEveryLeakedCard) {
  // A plain scene without the audit slot, because the leaks below are deliberate and the
  // destructor of AuditedScene would fail on them.
  QdTest t(options(2));
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    // Local to the lambda, so this audit is gone before the room is.
    CardIdAudit audit(room);
    place(room, CardArea::PlayerHand, {1, 2}, room.cardPlayers()[1]);
    place(room, CardArea::DiscardPile, {3});
    // Bare ids of a known command, a card written with its tag, the
    // sub-cards of a virtual card.
    room.doBroadcastNotify("SetCardMark", Value::list({1, "m", 1}), {});
    // A broadcast that wrongly names everybody as its viewer.
    room.doBroadcastNotifyWith("Any", Value::list({Value::ref(engine.getCardById(2)), 3}),
                           CardViewer::everyone());
    auto shown =
        engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({1, 3}));
    room.doBroadcastNotifyWith("Any", Value(std::shared_ptr<Object>(shown)), CardViewer::everyone());
    // Seat 2 holds cards 1 and 2, and card 3 lies in public. So each of the three broadcasts gives
    // one failure, always for seat 1, and the 3 inside the last two is not reported.
    EXPECT_EQ(audit.failures(), (std::vector<std::string>{"SetCardMark to 1: card 1",
                                                          "Any to 1: card 2", "Any to 1: card 1"}));
    // Shown to seat 1 outside the rules: no longer a leak.
    audit.disclose(1, 2);
    room.doBroadcastNotifyWith("Any", Value::ref(engine.getCardById(2)), CardViewer::everyone());
    // Failures add up over the life of the audit, so an unchanged 3 means that this broadcast
    // added none.
    EXPECT_EQ(audit.failures().size(), 3u);
    // The full-view wire form leaks nothing by definition.
    MaskOption off(false);
    // The same broadcast as the first one, which was reported while masking was on.
    room.doBroadcastNotify("SetCardMark", Value::list({1, "m", 1}), {});
    EXPECT_EQ(audit.failures().size(), 3u);
  });
}

}  // namespace
}  // namespace qd::testing
