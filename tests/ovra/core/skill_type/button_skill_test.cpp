// Tests of button effects: the card and target counts behind the default
// filters and feasibility, the use record the cost step builds, and the
// expanded pile.
#include "ovra/core/skill_type/button_skill.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

// Its cost step hands back whatever the test last stored in cost, so one skill can feed
// handleCostData a non-map, a full map or a partial one in turn.
class CostedSkill : public ButtonSkill {
 public:
  using ButtonSkill::ButtonSkill;
  Value onCost(Player&, const SkillUseData&, const Value&) const override { return cost; }
  Value cost;
};

class SkillBaseButtons : public SkillTest {};

TEST_F(SkillBaseButtons, CountsDecideFeasibilityAndTheCardFilter) {
  // An empty card_num or target_num leaves the skill's own default in place, while max_card_num is
  // written for every row.
  struct Case {
    std::string what;
    std::optional<int> card_num, target_num;
    int max_card_num;
    int targets, cards;
    bool feasible;
    bool takesCards;
  };
  // In the fourth row card_num is 2 and the maximum 0: one card is not feasible because 1 is not
  // 2, yet the filter still takes a card. The last row has the same maximum without an exact
  // count, and there the filter refuses.
  const Case kCases[] = {
      {"defaults take nothing", {}, {}, 999, 0, 0, true, true},
      {"defaults take up to 999", {}, {}, 999, 999, 999, true, true},
      {"defaults stop at 999", {}, {}, 999, 0, 1000, false, true},
      {"an exact card count wins over the bounds", 2, {}, 0, 0, 1, false, true},
      {"an exact card count met", 2, {}, 999, 0, 2, true, true},
      {"an exact target count", {}, 1, 999, 2, 0, false, true},
      {"no cards allowed", {}, {}, 0, 0, 1, false, false},
  };
  Player& p = player(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each row needs a skill with unset counts: the last row expects the filter to refuse, which
    // would fail if card_num were still 2 from the rows before.
    ButtonSkill& s = skill<ButtonSkill>("button");
    if (c.card_num) s.card_num = *c.card_num;
    if (c.target_num) s.target_num = *c.target_num;
    s.max_card_num = c.max_card_num;
    // The parentheses matter: they make c.targets copies of id 2, where braces would mean a list
    // of elements. The repeated ids are harmless here because the rows vary only how many there
    // are.
    const std::vector<int64_t> targets(static_cast<size_t>(c.targets), 2);
    const std::vector<int> cards(static_cast<size_t>(c.cards), 1);
    EXPECT_EQ(s.feasible(p, targets, cards), c.feasible);
    // c.cards is not passed here, so the row with 1000 cards is infeasible and still expects the
    // filter to accept.
    EXPECT_EQ(s.cardFilter(p, 1, {}, {}), c.takesCards);
  }

  // A count computed for the skill and the player.
  ButtonSkill& computed = skill<ButtonSkill>("computed");
  // The function reads hp when the count is asked for, so the setHp(2) that follows it still
  // decides the result.
  computed.max_target_num = SkillNumber([](const Skill&, const Player& q) { return q.hp(); });
  p.setHp(2);
  EXPECT_EQ(computed.getMaxTargetNum(p), 2);

  // A ready-made widget must be answered first.
  ButtonSkill& widget = skill<ButtonSkill>("widget");
  widget.interaction_helper = [](const Skill&, const Player&, std::span<const int>,
                                 std::span<const int64_t>, const Value&) { return Value(); };
  widget.interaction = [](const Skill&, const Player&) { return Value::map(); };
  // No cards and no targets were feasible in the first row of the table, so the refusal here comes
  // from the unanswered widget alone.
  EXPECT_FALSE(widget.feasible(p, {}, {}));
  widget.setInteractionData(Value("choice"));
  EXPECT_TRUE(widget.feasible(p, {}, {}));
  {
    // The value chosen in one room is not another room's.
    std::unique_ptr<CardGameRoom> other = makeRoom(2);
    // The same skill object is asked again with the other room as the current one. The guard is
    // declared after the room, so it ends before the room is destroyed.
    RoomInstanceGuard inOther(other.get());
    EXPECT_FALSE(widget.feasible(p, {}, {}));
  }
}

TEST_F(SkillBaseButtons, CostDataCompletesTheUseRecord) {
  CostedSkill& s = skill<CostedSkill>("costed");
  SkillUseData reply{.from = &player(1), .tos = {&player(2)}, .cards = {1}};
  const Value request = Value::map({{"pattern", "slash"}});

  // A cost that is no map becomes an empty cost_data map, and the reply's targets stay.
  for (Value notATable : {Value(), Value(3)}) {
    s.cost = notATable;
    SkillUseData use = s.handleCostData(player(1), reply, request);
    ASSERT_TRUE(use.cost_data.isMap());
    EXPECT_TRUE(use.cost_data.asMap().empty());
    EXPECT_EQ(use.tos, std::vector<Player*>{&player(2)});
  }

  // A map cost replaces the reply's targets, cards and interaction data; targets may mix player
  // references and ids.
  s.cost = Value::map({{"tos", Value::list({Value::ref(&player(3)), Value(1)})},
                       {"cards", Value::list({Value(5), Value(6)})},
                       {"interaction_data", "fire"}});
  SkillUseData use = s.handleCostData(player(1), reply, request);
  EXPECT_EQ(use.tos, (std::vector<Player*>{&player(3), &player(1)})) << "objects and ids";
  EXPECT_EQ(use.cards, (std::vector<int>{5, 6}));
  EXPECT_EQ(use.interaction_data, Value("fire"));
  EXPECT_EQ(use.from, &player(1));
  EXPECT_EQ(reply.cards, std::vector<int>{1}) << "the reply stays as it was";

  // The effect's branch, computed for the record and the request's extra
  // data, unless the cost step chose one.
  s.history_branch =
      HistoryBranch([](const Skill&, const Player&, const SkillUseData& u, const Value& extra) {
        // The cost still holds cards 5 and 6, so the count is 2 and the branch "slash2". The
        // reply's single card would give "slash1", which shows that the cost is merged before the
        // branch is computed.
        return std::optional<std::string>(extra.asMap().get("pattern").asText() +
                                          std::to_string(u.cards.size()));
      });
  use = s.handleCostData(player(1), reply, request);
  EXPECT_EQ(use.cost_data.asMap().get("history_branch"), Value("slash2"));
  s.cost = Value::map({{"history_branch", "own"}});
  use = s.handleCostData(player(1), reply, request);
  EXPECT_EQ(use.cost_data.asMap().get("history_branch"), Value("own"));
}

TEST_F(SkillBaseButtons, ExpandedPileByNameListOrFunction) {
  place(CardArea::PlayerSpecial, {3, 4}, &player(1), "stars");
  ButtonSkill& s = skill<ButtonSkill>("piled");
  EXPECT_TRUE(s.getPile(&player(1)).empty()) << "no expanded pile";
  s.expand_pile = PileSource(std::string("stars"));
  // The pile name is looked up on the player passed in, so the same skill yields nothing for
  // player 2.
  EXPECT_EQ(s.getPile(&player(1)), (std::vector<int>{3, 4}));
  EXPECT_TRUE(s.getPile(&player(2)).empty()) << "a player without the pile";
  EXPECT_TRUE(s.getPile(nullptr).empty());
  s.expand_pile = PileSource(std::vector<int>{7});
  EXPECT_EQ(s.getPile(&player(2)), std::vector<int>{7});
  // A function may answer with a name or a list, and a name it returns is still resolved to that
  // player's cards.
  s.expand_pile = PileSource([](const Skill&, const Player& p) -> PileRef {
    return p.id() == 1 ? PileRef(std::string("stars")) : PileRef(std::vector<int>{});
  });
  EXPECT_EQ(s.getPile(&player(1)), (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace qd::testing
