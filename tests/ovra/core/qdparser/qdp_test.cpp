// Tests of the library generated extensions are written against: prompts,
// patterns and virtual cards from short argument lists, hidden marks, and
// the older skill descriptions turned into skeletons with their hooks
// handed the arguments the generated functions expect.
#include "ovra/core/qdparser/qdp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/core/seat_ring.h"
#include "tests/ovra/server/scene_asker.h"

namespace qd::testing {
namespace {

using AdaptorHelpers = RoomTest;

// Each part has a fixed place after the base: source id, target id, arg, arg2. A missing part
// before a filled one keeps its colon, so arg2 alone gives "base::::x" with four colons, while
// missing parts after the last filled one leave nothing behind.
TEST_F(AdaptorHelpers, PromptsDropEmptyPartsFromTheEndOnly) {
  Player& three = player(3);
  Player& one = player(1);
  struct Row {
    const Player* source;
    const Player* target;
    std::string arg, arg2, prompt;
  };
  const std::vector<Row> rows = {
      {&three, nullptr, "", "", "base:3"},         {nullptr, &one, "", "", "base::1"},
      {nullptr, nullptr, "arg", "", "base:::arg"}, {nullptr, nullptr, "", "x", "base::::x"},
      {nullptr, nullptr, "", "", "base"},          {&three, &one, "a", "b", "base:3:1:a:b"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(qdp::buildPrompt("base", r.source, r.target, r.arg, r.arg2), r.prompt);
}

// Values inside a section are joined by commas and sections by bars, and an omitted section
// becomes a dot.
TEST_F(AdaptorHelpers, PatternsJoinNamesNumbersAndSuits) {
  // Suits are the second argument but the third section of the pattern. The numbers, left out
  // here, fill the middle section with a dot.
  EXPECT_EQ(qdp::buildPattern(std::vector<std::string>{"slash", "jink"},
                              std::vector<std::string>{"heart"}),
            "slash,jink|.|heart");
  EXPECT_EQ(qdp::buildPattern(std::nullopt, std::nullopt, std::vector<std::string>{"1", "13"}),
            ".|1,13|.");
}

// Every row asks for number 5. Without subcards the card keeps that number and the suit asked for;
// with card 2 as its one subcard, the peach takes heart, 2 and red from it instead. An unknown
// card name yields a slash, and "no_suit_red" without subcards gives neither suit nor colour.
TEST_F(AdaptorHelpers, VirtualCardsTakeTheirFaceFromTheirSubcards) {
  struct Row {
    std::string suitWord, name;
    std::vector<int> subcards;
    std::string trueName;
    Suit suit;
    int number;
    Color color;
  };
  // Card 2 is the heart 2 jink.
  const std::vector<Row> rows = {
      {"spade", "slash", {}, "slash", Suit::Spade, 5, Color::Black},
      {"no_suit_red", "slash", {}, "slash", Suit::NoSuit, 5, Color::NoColor},
      {"no_suit_red", "peach", {2}, "peach", Suit::Heart, 2, Color::Red},
      {"club", "no_such_card", {}, "slash", Suit::Club, 5, Color::Black},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.suitWord + " " + r.name);
    const std::shared_ptr<Card> card =
        qdp::newVirtualCard(5, r.suitWord, r.name, r.subcards, "gen");
    EXPECT_EQ(card->trueName, r.trueName);
    EXPECT_EQ(card->suit, r.suit);
    EXPECT_EQ(card->number, r.number);
    EXPECT_EQ(card->color, r.color);
    EXPECT_EQ(card->skillName(), "gen");
  }
}

// A hidden mark is stored under its name with each "@" turned into "_", so "@a@b" lives in "_a_b".
// The qdp helpers translate the name when told the mark is hidden; the player's own getMark does
// not, which is why "@a@b" reads 0 there. Adding 2 and losing 1 leaves 1.
TEST_F(AdaptorHelpers, HiddenMarksReplaceEveryAtSign) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  t.runInRoom([](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    Player& p = *room.cardPlayers()[0];
    qdp::addMark(p, "@a@b", 2, /*hidden=*/true);
    EXPECT_EQ(p.getMark("_a_b").intOr(0), 2);
    EXPECT_EQ(p.getMark("@a@b").intOr(0), 0);
    EXPECT_EQ(qdp::getMark(p, "@a@b", true).intOr(0), 2);
    qdp::loseMark(p, "@a@b", 1, true);
    EXPECT_EQ(p.getMark("_a_b").intOr(0), 1);
  });
}

// ---- prototypes ----

// A room whose skill invocations are counted and refused.
class InvokeCounting : public Room {
 public:
  // The asker has to be a SceneAsker, because the body fetches it back with SceneAsker::of to
  // install its hook. The hook captures this room by pointer, so it is valid only while the room
  // lives.
  explicit InvokeCounting(NativeRoom& native) : Room(native, {.asker = SceneAsker::make}) {
    SceneAsker::of(*this).skillInvoke = [this](Player& p, const AskToSkillInvokeParams& params) {
      return askToSkillInvoke(p, params);
    };
  }
  // The name is recorded before the refusal, so a test can tell a cost that asked and was refused
  // from one that failed without asking.
  bool askToSkillInvoke(Player&, const AskToSkillInvokeParams& params) {
    asked.push_back(params.skill_name);
    return false;
  }
  std::vector<std::string> asked;
};

class AdaptorPrototypes : public RoomTest {
 protected:
  // Runs the scene in a counting room of two seats, the first one current.
  static void inRoom(const std::function<void(InvokeCounting&, Player&)>& scene) {
    QdTest t({.seats = 2, .makeRoom = [](NativeRoom& native) {
                return std::make_unique<InvokeCounting>(native);
              }});
    t.runInRoom([&](ServerRoomBase& server) {
      // A cast to a reference throws std::bad_cast if the room is of another class, so a scene
      // cannot run against a room that does not count.
      auto& room = dynamic_cast<InvokeCounting&>(server);
      seatInRing(room);
      room.setCurrent(room.cardPlayers()[0]);
      scene(room, *room.cardPlayers()[0]);
    });
  }
};

// The two specs differ only in on_cost and timing. With no on_cost the effect falls back on its
// own cost, which asks the player to invoke the skill; with one, the given function decides alone.
TEST_F(AdaptorPrototypes, ATimingPointWithoutACostFunctionPaysTheEffectsOwnCost) {
  struct Seen {
    const Skill* skill = nullptr;
    Player* target = nullptr;
    Player* player = nullptr;
    Value data;
  };
  // The lambda is copied into the skill, so the record is shared by pointer: what the stored copy
  // writes is what the test reads.
  auto seen = std::make_shared<Seen>();
  qdp::TriggerFunctions withCost{
      .on_cost = [seen](const Skill& s, Player* target, Player& player, Value& data) {
        *seen = {&s, target, &player, data};
        return true;
      }};
  // Effects come out in the order of the specs: index 0 has no functions and index 1 has withCost.
  auto skel = qdp::CreateTriggerSkill(
      {.name = "generated",
       .specs = {{&GamePrepared(), qdp::TriggerFunctions{}}, {&TurnStart(), withCost}}});
  skel->createSkill();
  ASSERT_EQ(skel->effects.size(), 2u);
  auto* own = dynamic_cast<TypedTriggerSkill*>(skel->effects[0]);
  auto* generated = dynamic_cast<TypedTriggerSkill*>(skel->effects[1]);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(generated, nullptr);

  inRoom([&](InvokeCounting& room, Player& seat) {
    Value data(7);
    // The value 7 is there to be recognised when it arrives in on_cost. Both effects get the same
    // GamePrepared call, though the second was made for TurnStart, since cost is called directly.
    TriggerEvent firing(*room.logic, GamePrepared(), &seat, data);
    TriggerCall call{firing, room, &seat, seat, data};
    EXPECT_FALSE(own->cost(call)) << "the refused invocation pays nothing";
    EXPECT_EQ(room.asked, (std::vector<std::string>{own->name}));

    EXPECT_TRUE(generated->cost(call));
    EXPECT_EQ(room.asked.size(), 1u) << "the generated cost asks nobody";
    // The function receives the effect that runs, compared by address, and not the skeleton it was
    // described in.
    EXPECT_EQ(seen->skill, generated);
    EXPECT_EQ(seen->target, &seat);
    EXPECT_EQ(seen->player, &seat);
    EXPECT_EQ(seen->data, Value(7));
  });
}

// A timing point listed only in refresh_specs still becomes an effect. It refuses to trigger even
// though can_refresh accepts everything, so its work happens through refresh alone.
TEST_F(AdaptorPrototypes, ARefreshOnlyTimingPointNeverTriggers) {
  int refreshed = 0;
  auto skel = qdp::CreateTriggerSkill(
      {.name = "refresher",
       .refresh_specs = {{&GamePrepared(),
                          {.can_refresh = [](auto&&...) { return true; },
                           .on_refresh = [&](auto&&...) { ++refreshed; }}}}});
  skel->createSkill();
  ASSERT_EQ(skel->effects.size(), 1u);
  auto* effect = dynamic_cast<TypedTriggerSkill*>(skel->effects[0]);
  ASSERT_NE(effect, nullptr);
  inRoom([&](InvokeCounting& room, Player& seat) {
    Value data;
    TriggerEvent firing(*room.logic, GamePrepared(), &seat, data);
    TriggerCall call{firing, room, &seat, seat, data};
    EXPECT_FALSE(effect->triggerable(call));
    ASSERT_TRUE(effect->canRefresh(call));
    effect->refresh(call);
    EXPECT_EQ(refreshed, 1);
  });
}

// When the caller has no card, one is derived from the card skill's name: "slash_skill" gives the
// slash. "discard_skill" and "x" lead to no card, so the function must cope with null, recorded
// here as "0".
TEST_F(AdaptorPrototypes, TargetModFunctionsGetACardDerivedFromTheCardSkill) {
  auto names = std::make_shared<std::vector<std::string>>();
  auto skel = qdp::CreateTargetModSkill(
      {.name = "generated_mod",
       .residue_func = [names](const Skill&, const Player&, const Card* card) {
         names->push_back(card ? card->name : "0");
         return 1;
       }});
  skel->createSkill();
  auto* mod = dynamic_cast<TargetModSkill*>(skel->effects.at(0));
  ASSERT_NE(mod, nullptr);
  const Card* jink = engine.getCardById(2);
  for (const char* cardSkill : {"slash_skill", "discard_skill", "x"})
    EXPECT_EQ(mod->getResidueNum(player(1), Skill(cardSkill), 0, nullptr, nullptr), 1);
  // A card that is given wins over the skill's name: the jink is passed on, although "slash_skill"
  // would have led to a slash.
  mod->getResidueNum(player(1), Skill("slash_skill"), 0, jink, nullptr);
  EXPECT_EQ(*names, (std::vector<std::string>{"slash", "0", "0", "jink"}));
}

TEST_F(AdaptorPrototypes, ActiveAndViewAsHooksHandTheGeneratedFunctionsObjects) {
  std::vector<std::string> seen;
  auto active = qdp::CreateActiveSkill(
      {.name = "generated_active",
       .card_filter =
           [&](const Skill&, const qdp::CardList& selected, const Card& card) {
             // Entries read card name/number of selected cards. Asking for card 2 with card 1
             // selected gives "jink/1".
             seen.push_back(card.name + "/" + std::to_string(selected.size()));
             return card.name == "jink";
           },
       .target_filter =
           [&](const Skill&, const qdp::PlayerList& selected, const Player& to,
               const qdp::CardList& cards) {
             // Entries read target id/selected players/selected cards, so player 3 with two
             // targets and one card gives "3/2/1".
             seen.push_back(std::to_string(to.id()) + "/" + std::to_string(selected.size()) + "/" +
                            std::to_string(cards.size()));
             return true;
           }});
  active->createSkill();
  auto* button = dynamic_cast<ButtonSkill*>(active->effects.at(0));
  ASSERT_NE(button, nullptr);
  const std::vector<int> one{1};
  const std::vector<int64_t> targets{1, 2};
  EXPECT_TRUE(button->cardFilter(player(1), 2, one, {}));
  EXPECT_FALSE(button->cardFilter(player(1), 1, {}, {}));
  // The id is rejected before the generated function is reached, as that function takes a card by
  // reference. No entry for 999 appears in the list below.
  EXPECT_FALSE(button->cardFilter(player(1), 999, {}, {})) << "an unknown id is no card";
  EXPECT_TRUE(button->targetFilter(player(1), player(3), targets, one, nullptr, {}));
  EXPECT_EQ(seen, (std::vector<std::string>{"jink/1", "slash/0", "3/2/1"}));

  auto viewAs = qdp::CreateViewAsSkill(
      {.name = "generated_viewas",
       .feasible = [](const Skill&, const qdp::CardList& cards) { return cards.size() == 1; },
       .view_as =
           [](const Skill&, const qdp::CardList& cards) {
             // Indexing the first card relies on feasible having accepted exactly one.
             return qdp::newVirtualCard(0, "", "jink", std::vector<int>{cards[0]->id});
           },
       .response_patterns = {"jink", "slash|.|heart"}});
  viewAs->createSkill();
  auto* view = dynamic_cast<ViewAsSkill*>(viewAs->effects.at(0));
  ASSERT_NE(view, nullptr);
  // Two cards fail feasible, so view_as is not consulted and the result is null.
  EXPECT_EQ(view->viewAs(player(1), std::vector<int>{1, 2}, {}), nullptr) << "not feasible";
  const std::shared_ptr<Card> card = view->viewAs(player(1), std::vector<int>{1}, {});
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->name, "jink");
  EXPECT_EQ(card->subcards, std::vector<int>{1});
  // Several response patterns are joined by semicolons, leaving the bars inside each of them
  // intact.
  EXPECT_EQ(view->pattern, "jink;slash|.|heart");
}

}  // namespace
}  // namespace qd::testing
