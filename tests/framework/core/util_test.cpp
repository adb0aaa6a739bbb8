// Util converters and their tables, read-only records, the value switch,
// the plain stack, host lists and the file wrapper.
#include "framework/core/util.h"

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/host/memory_host_services.h"
#include "framework/host/server_host.h"
#include "framework/core/move_reason.h"

namespace qd {
namespace {

// The unnamed namespace keeps this helper local to its source file, so a helper of the same name
// elsewhere does not clash.
std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(Util, ReadOnlyRecordsRefuseWrites) {
  const Util::ReadOnlyTable& dummy = Util::DummyTable();
  EXPECT_EQ(errorOf([&] { dummy.set("x", 1); }), "Cannot assign to dummy table");
  EXPECT_TRUE(dummy.get("x").isNil());
  // Each call gives the same dummy, so its address can be compared.
  EXPECT_EQ(&dummy, &Util::DummyTable());

  Value target = Value::map({{"a", 1}});
  Util::ReadOnlyTable locked = Util::lockTable(target);
  EXPECT_EQ(locked.get("a"), Value(1));
  // The view reports no elements although "a" can be read through it, so size must not be used to
  // decide whether a locked record has content.
  EXPECT_EQ(locked.size(), 0u);
  EXPECT_EQ(errorOf([&] { locked.set("b", 2); }), "Cannot assign to locked table");
  target.asMap().set("b", 2);  // the view reads the live record
  EXPECT_EQ(locked.get("b"), Value(2));
}

TEST(Util, MoveReasonTableBothWays) {
  const std::pair<std::string_view, int> kRows[] = {
      {"reason_justmove", 1}, {"reason_draw", 2},      {"reason_discard", 3},
      {"reason_give", 4},     {"reason_put", 5},       {"reason_put_in_discard", 6},
      {"reason_use", 9},      {"reason_response", 10}, {"reason_judge", 11},
      {"reason_recast", 12},  {"reason_pindian", 13},
  };
  for (const auto& [text, reason] : kRows) {
    SCOPED_TRACE(text);
    // The argument's type picks the direction. A text always gives a number, while a number gives
    // an optional text.
    EXPECT_EQ(Util::moveReasonMapper(text), reason);
    EXPECT_EQ(Util::moveReasonMapper(reason), text);
  }
  // Prey and exchange have no row.
  EXPECT_EQ(Util::moveReasonMapper("reason_prey"), ReasonJustMove);
  // The two directions treat unknown input differently: an unknown text becomes ReasonJustMove, an
  // unknown number nullopt. Text without a row therefore does not survive the way there and back:
  // "reason_prey" becomes 1, and 1 becomes "reason_justmove".
  EXPECT_EQ(Util::moveReasonMapper("reason_exchange"), ReasonJustMove);
  EXPECT_EQ(Util::moveReasonMapper("anything"), ReasonJustMove);
  EXPECT_EQ(Util::moveReasonMapper(ReasonPrey), std::nullopt);
  EXPECT_EQ(Util::moveReasonMapper(ReasonExchange), std::nullopt);
  EXPECT_EQ(Util::moveReasonMapper(0), std::nullopt);
  EXPECT_EQ(Util::moveReasonMapper(14), std::nullopt);
}

TEST(Util, PhaseTableBothWays) {
  const std::string_view kPhases[] = {"phase_roundstart", "phase_start",     "phase_judge",
                                      "phase_draw",       "phase_play",      "phase_discard",
                                      "phase_finish",     "phase_notactive", "phase_phasenone"};
  // Phases count from 1 and the array from 0, hence i - 1.
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(Util::PhaseStrMapper(i), kPhases[i - 1]);
    EXPECT_EQ(Util::PhaseStrMapper(kPhases[i - 1]), i);
  }
  EXPECT_EQ(Util::PhaseStrMapper("phase_draw"), 4);
  // "phase_none" is not a key; phase 9 is filed as "phase_phasenone". An unknown text gives -1,
  // whereas a number outside 1 to 9 gives nullopt, so callers have to test for each in its own
  // way.
  EXPECT_EQ(Util::PhaseStrMapper("phase_none"), -1);
  EXPECT_EQ(Util::PhaseStrMapper(9), "phase_phasenone");
  EXPECT_EQ(Util::PhaseStrMapper(10), std::nullopt);
  EXPECT_EQ(Util::PhaseStrMapper(0), std::nullopt);
}

TEST(Util, SubtypesAndSlotsBothWays) {
  const std::pair<int, std::string_view> kRows[] = {{3, "WeaponSlot"},
                                                    {4, "ArmorSlot"},
                                                    {5, "DefensiveRideSlot"},
                                                    {6, "OffensiveRideSlot"},
                                                    {7, "TreasureSlot"}};
  for (const auto& [subtype, slot] : kRows) {
    EXPECT_EQ(Util::convertSubtypeAndEquipSlot(subtype), slot);
    EXPECT_EQ(Util::convertSubtypeAndEquipSlot(slot), subtype);
  }
  // 2 and 8 lie just outside the rows 3 to 7. Here both directions answer nullopt for what they do
  // not know.
  EXPECT_EQ(Util::convertSubtypeAndEquipSlot(2), std::nullopt);
  EXPECT_EQ(Util::convertSubtypeAndEquipSlot(8), std::nullopt);
  EXPECT_EQ(Util::convertSubtypeAndEquipSlot("HandSlot"), std::nullopt);
}

TEST(Util, SuitFromTextTakesTheFirstWordInSearchOrder) {
  struct Case {
    std::string_view text;
    int suit;
  };
  // The word may stand anywhere in the text, and its place does not decide: "heart_spade" gives
  // spade, and "club_heart" gives heart because heart is searched before club. With no match the
  // answer is 5, the same as for "log_nosuit".
  const Case kCases[] = {
      {"log_spade", 1},  {"log_club", 2}, {"heart", 3},       {"diamond_x", 4},
      {"log_nosuit", 5}, {"", 5},         {"heart_spade", 1},  // spade is searched first
      {"club_heart", 3}, {"Spade", 5},                         // only the lower-case keys
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Util::getSuitFromString(c.text), c.suit);
  }
}

TEST(Util, SmallValueHelpers) {
  // The elements become keys with the value true, so the second "a" merges with the first and
  // three elements leave two keys.
  Value hash = Util::array2hash(Value::list({"a", 2, "a"}));
  EXPECT_EQ(hash, Value::map({{"a", true}, {2, true}}));
  // A fraction cannot serve as a key, so the conversion raises an error.
  EXPECT_THROW(Util::array2hash(Value::list({1.5})), Error);

  struct Tagged : Object {
    // Overriding cborTag is what makes the difference: the plain Object below is refused, and so
    // is a map.
    uint64_t cborTag() const override { return 33001; }
  };
  EXPECT_TRUE(Util::isCborObject(Value(std::make_shared<Tagged>())));
  EXPECT_FALSE(Util::isCborObject(Value(std::make_shared<Object>())));
  EXPECT_FALSE(Util::isCborObject(Value::map()));

  // Field offers id and name as data members and Query as methods; the mappers accept both forms,
  // and Field by pointer as well.
  struct Field {
    int id = 3;
    std::string name = "f";
  };
  struct Query {
    int id() const { return 4; }
    std::string name() const { return "q"; }
  };
  Field field;
  EXPECT_EQ(Util::IdMapper(field), 3);
  EXPECT_EQ(Util::IdMapper(&field), 3);
  EXPECT_EQ(Util::IdMapper(Query{}), 4);
  EXPECT_EQ(Util::NameMapper(&field), "f");
  EXPECT_EQ(Util::NameMapper(Query{}), "q");
  EXPECT_FALSE(Util::FalseFunc());
  EXPECT_TRUE(Util::TrueFunc());
}

TEST(Util, SwitchCallsTheMatchingCaseElseDefault) {
  // Counts handler runs: the two matching lookups add one each, and "zzz" adds none, which also
  // shows that handlers run only when chosen.
  int calls = 0;
  SwitchCases cases = {
      {"a",
       [&] {
         ++calls;
         return Value(1);
       }},
      {2,
       [&] {
         ++calls;
         return Value("two");
       }},
  };
  EXPECT_EQ(switchOn("a", cases), Value(1));
  // Keys are compared by value, so the real 2.0 reaches the case filed under the whole number 2.
  EXPECT_EQ(switchOn(2.0, cases), Value("two"));
  EXPECT_TRUE(switchOn("zzz", cases).isNil());
  EXPECT_EQ(calls, 2);
  // The default is an ordinary row with the key "default". Its false is passed on unchanged, and
  // the isBool check tells it from the nil given when no row matches.
  cases.push_back({"default", [] { return Value(false); }});
  Value r = switchOn("zzz", cases);
  EXPECT_TRUE(r.isBool());
  EXPECT_FALSE(r.asBool());
}

TEST(Util, StackPushPop) {
  Stack<std::string> s;
  // Popping an empty stack gives nullopt and leaves p at 0 instead of going negative.
  EXPECT_EQ(s.pop(), std::nullopt);
  EXPECT_EQ(s.p, 0);
  EXPECT_TRUE(s.isEmpty());
  s.push("a");
  s.push("b");
  // p is the number of elements, so the top is at p - 1. A pop lowers p and also removes the
  // element from t.
  EXPECT_EQ(s.t[s.p - 1], "b");
  EXPECT_EQ(s.pop(), "b");
  EXPECT_EQ(s.p, 1);
  EXPECT_EQ(s.t, std::vector<std::string>{"a"});
  EXPECT_FALSE(s.isEmpty());
}

TEST(Util, HostListIteration) {
  struct Ints : HostList<int> {
    std::vector<int> items;
    int length() const override { return static_cast<int>(items.size()); }
    // at is const but must return a pointer to a changeable element, hence the const_cast.
    int* at(int i) const override { return const_cast<int*>(&items[i]); }
  };
  Ints none;
  EXPECT_TRUE(qlist(none).empty());
  Ints three;
  three.items = {10, 20, 30};
  // Each pair holds an index counted from 0 and a pointer to the element, so the list has to
  // outlive the pairs.
  auto pairs = qlist(three);
  ASSERT_EQ(pairs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pairs[i].first, i);
    EXPECT_EQ(*pairs[i].second, 10 * (i + 1));
  }
}

TEST(Util, PrintingAndFileWrapperGoThroughTheHost) {
  MemoryHostServices host("/game");
  host.addDir("packages");
  host.addFile("readme.txt");
  // From here to the end of the test FileIO and printing reach this host, so the guard has to
  // stand before the first call.
  ScopedHostServices guard(host);

  EXPECT_EQ(FileIO::ls(), (std::vector<std::string>{"packages", "readme.txt"}));
  // Changes the directory for the calls after it: "../readme.txt" is then looked up from
  // /game/packages and found in /game.
  FileIO::cd("packages");
  EXPECT_EQ(FileIO::pwd(), "/game/packages");
  EXPECT_TRUE(FileIO::exists("../readme.txt"));
  EXPECT_FALSE(FileIO::isDir("../readme.txt"));

  printf("%s has %d seats", "room", 8);
  // Numbers the names from 1 and prints one line for each, after the line already printed above.
  CreateEnum("Card", {"Spade", "Club"});
  EXPECT_EQ(host.printed(),
            (std::vector<std::string>{"room has 8 seats", "Card.Spade = 1", "Card.Club = 2"}));
}

TEST(Util, EngineMappers) {
  MemoryHostServices host;
  ScopedHostServices guard(host);
  EngineBase engine;
  Skill skill("steady_hand");
  engine.addSkill(&skill);
  engine.loadTranslationTable(EngineBase::TranslationEntries{{"steady_hand", "Steady Hand"}},
                              "en_US");
  // The mapper is given only a name, so it finds the skill through the engine created above. An
  // unknown name gives a null pointer.
  EXPECT_EQ(Util::Name2SkillMapper("steady_hand"), &skill);
  EXPECT_EQ(Util::Name2SkillMapper("nothing"), nullptr);
  // The entry was loaded for en_US only; without one for the current language the key itself comes
  // back.
  EXPECT_EQ(Util::TranslateMapper("steady_hand"), "steady_hand");  // the language is zh_CN
}

TEST(Util, PlayerOfAnIdInTheCurrentRoom) {
  RoomBase server, client;
  auto seat = std::make_unique<PlayerBase>();
  seat->setId(7);
  // The room takes over the seat, so the returned reference is what remains for comparing
  // addresses.
  PlayerBase& seven = server.addPlayer(std::move(seat));
  // The seat exists in server, but no guard has made a room current yet, so there is nowhere to
  // look.
  EXPECT_EQ(Util::Id2PlayerMapper(7), nullptr);  // no room

  ClientInstanceGuard clientGuard(&client);
  EXPECT_EQ(currentRoom(), &client);
  // The client room is current now and has no seat 7; the server's seats are not searched in its
  // place.
  EXPECT_EQ(Util::Id2PlayerMapper(7), nullptr);
  {
    RoomInstanceGuard serverGuard(&server);  // the server room comes first
    EXPECT_EQ(currentRoom(), &server);
    EXPECT_EQ(Util::Id2PlayerMapper(7), &seven);
    EXPECT_EQ(Util::Id2PlayerMapper(8), nullptr);
  }
  // The server guard ended with its block, and the client room, whose guard is still alive, is
  // current again.
  EXPECT_EQ(currentRoom(), &client);
}

}  // namespace
}  // namespace qd
