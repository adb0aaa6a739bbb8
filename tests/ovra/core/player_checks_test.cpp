// Tests of the use, prohibition and visibility checks: prohibit skills and
// board rules, a prohibited card that matches the request's pattern, the
// discard and reveal bars, and the visibility of cards and roles.
#include <gtest/gtest.h>

#include "ovra/core/known_cards.h"
#include "tests/ovra/core/checks_fixture.h"

namespace qd::testing {
namespace {

using UseChecks = ChecksTest;

TEST_F(UseChecks, ProhibitionsAndBoardRules) {
  Player& a = player(1);
  Player& b = player(2);
  auto& ban = status<TestProhibit>("ban");
  ban.use = [](const Player& p, const Card& c) { return p.id() == 1 && c.trueName == "slash"; };
  // The source comes as a pointer and is tested first, so this ban does not apply when no source
  // is given.
  ban.target = [](const Player* from, const Player& to, const Card& c) {
    return from && to.id() == 3 && c.trueName == "snatch";
  };
  EXPECT_FALSE(a.canUse(card(1)));  // slash banned for 1
  EXPECT_TRUE(b.canUse(card(1)));
  EXPECT_TRUE(a.canUse(card(3)));
  EXPECT_TRUE(a.isProhibited(player(3), card(13)));
  EXPECT_FALSE(a.isProhibited(b, card(13)));
  // canUseTo takes the target ban into account, so a card barred against player 3 cannot be used
  // on that player.
  EXPECT_FALSE(a.canUseTo(card(13), player(3)));

  // Equipment without an available slot; delayed tricks already there.
  b.setSealedSlots({std::string(Player::WeaponSlot)});
  // Sealing the weapon slot bars weapon 6 but not card 8, which shows that the slot of the card's
  // own kind is what counts.
  EXPECT_TRUE(a.isProhibited(b, card(6)));
  EXPECT_FALSE(a.isProhibited(b, card(8)));
  place(CardArea::PlayerJudge, {12}, &b);
  auto stackable = engine.cloneCard("ex__lightning", std::nullopt, std::nullopt);
  stackable->stackable_delayed = true;
  // The flag helps only in isProhibitedTarget. Asked through isProhibited, the clone is still
  // refused while card 12 of the same name lies in the judge area.
  EXPECT_TRUE(a.isProhibited(b, *stackable));
  EXPECT_FALSE(b.isProhibitedTarget(*stackable));
  EXPECT_TRUE(b.isProhibitedTarget(card(12)));
  // Card 5 is a different delayed trick, so the one already there does not bar it. Sealing the
  // judge slot below turns this same answer.
  EXPECT_FALSE(b.isProhibitedTarget(card(5)));
  b.setSealedSlots({std::string(Player::WeaponSlot), std::string(Player::JudgeSlot)});
  EXPECT_TRUE(b.isProhibitedTarget(card(5)));
}

TEST_F(UseChecks, MatchingButProhibitedCardIsRefusedWhereverARequestIsAnswered) {
  Player& a = player(1);
  auto& ban = status<TestProhibit>("ban");
  // The two bans are crossed on purpose: card 2, the jink, is barred only as a response and card
  // 3, the peach, only as a use. Each request kind must therefore refuse one and accept the other.
  ban.response = [](const Player&, const Card& c) { return c.trueName == "jink"; };
  ban.use = [](const Player&, const Card& c) { return c.trueName == "peach"; };
  // The comma separates alternatives: a jink or a peach matches, the slash, card 1, does not.
  engine.setCurrentResponsePattern("jink,peach");
  // No request answered here: matching is enough.
  EXPECT_TRUE(a.canUseOrResponseInCurrent(card(2)));
  EXPECT_FALSE(a.canUseOrResponseInCurrent(card(1)));  // no match
  // A response request (a human's client, or a robot's handler on the
  // server) refuses the prohibited jink.
  room->setCurrentRequestHandler(std::make_unique<TestRequest>(true, Value()));
  EXPECT_FALSE(a.canUseOrResponseInCurrent(card(2)));
  EXPECT_TRUE(a.canUseOrResponseInCurrent(card(3)));
  // A use request refuses the prohibited peach; a passive card is usable
  // unless the request's extra data says not_passive and its skill refuses.
  room->setCurrentRequestHandler(std::make_unique<TestRequest>(false, Value::map()));
  // The jink passes here because its ban covers responses only.
  EXPECT_TRUE(a.canUseOrResponseInCurrent(card(2)));
  EXPECT_FALSE(a.canUseOrResponseInCurrent(card(3)));
  // From here on the card skill refuses every use, so a card that still passes does so because it
  // is passive.
  cardSkill.usable = [](const Player&, const Card&, const Value&) { return false; };
  card(2).is_passive = true;
  EXPECT_TRUE(a.canUseOrResponseInCurrent(card(2)));
  room->setCurrentRequestHandler(
      std::make_unique<TestRequest>(false, Value::map({{"not_passive", true}})));
  // With not_passive in the extra data the passive exception falls away and the skill's refusal
  // decides.
  EXPECT_FALSE(a.canUseOrResponseInCurrent(card(2)));
  // card() gives access to the stored card, so the flag has to be put back or it would stay set on
  // that card.
  card(2).is_passive = false;
}

TEST_F(UseChecks, DiscardPindianRevealAndSort) {
  Player& a = player(1);
  Player& b = player(2);
  auto& ban = status<TestProhibit>("ban");
  ban.discard = [](const Player&, const Card& c) { return c.id == 3; };
  EXPECT_TRUE(a.prohibitDiscard(3));
  EXPECT_FALSE(a.prohibitDiscard(2));
  // An id that belongs to no card gives false, not an error.
  EXPECT_FALSE(a.prohibitDiscard(9999));

  EXPECT_FALSE(a.canPindian(b));  // both without hand cards
  // With both flags true the empty hands no longer stand in the way. Neither pindian against
  // oneself nor a skill's ban is lifted by them, as the next checks show.
  EXPECT_TRUE(a.canPindian(b, true, true));
  EXPECT_FALSE(a.canPindian(a, true, true));
  ban.pindian = [](const Player&, const Player& t) { return t.id() == 2; };
  EXPECT_FALSE(a.canPindian(b, true, true));

  struct Case {
    const char* mark;
    Value value;
    bool mainBarred, deputyBarred;
  };
  // "m" in the list bars the main general and "d" the deputy. The last two rows have no effect:
  // "-other" is not an accepted suffix, and a plain "m" is not a list.
  const std::vector<Case> cases = {
      {"RevealProhibited", Value::list({"m"}), true, false},
      {"RevealProhibited-turn", Value::list({"d"}), false, true},
      {"RevealProhibited-x-noclear", Value::list({"m", "d"}), true, true},
      {"RevealProhibited-other", Value::list({"m"}), false, false},
      {"RevealProhibited", Value("m"), false, false},
  };
  for (const Case& c : cases) {
    Player& p = player(3);
    p.setMark(c.mark, c.value);
    EXPECT_EQ(p.prohibitReveal(false), c.mainBarred) << c.mark;
    EXPECT_EQ(p.prohibitReveal(true), c.deputyBarred) << c.mark;
    // The rows share one player, so the mark is cleared; otherwise the "m" of the first row would
    // still bar the main general in the second.
    p.setMark(c.mark, 0);
  }
  EXPECT_TRUE(a.canSortHandcards());
  a.setMark("SortProhibited-anything", 1);
  EXPECT_FALSE(a.canSortHandcards());
}

TEST_F(UseChecks, MovingCardsOnTheBoard) {
  Player& a = player(1);
  Player& b = player(2);
  place(CardArea::PlayerEquip, {6}, &a);
  EXPECT_FALSE(a.canMoveCardIntoEquip(6));  // already there
  EXPECT_TRUE(a.canMoveCardIntoEquip(7));   // replaces the weapon
  // With the second argument false a filled slot is not replaced, so weapon 6 now keeps 7 out.
  EXPECT_FALSE(a.canMoveCardIntoEquip(7, false));
  EXPECT_FALSE(a.canMoveCardIntoEquip(1));  // no equipment
  EXPECT_TRUE(a.canMoveCardInBoardTo(b, 6));
  EXPECT_FALSE(a.canMoveCardInBoardTo(a, 6));
  place(CardArea::PlayerEquip, {7}, &b);
  // Each player now has a weapon, 6 and 7, and a move on the board does not replace one, so
  // nothing can go either way.
  EXPECT_FALSE(a.canMoveCardsInBoardTo(b, "e"));
  place(CardArea::PlayerJudge, {5}, &a);
  // Without letters the judge area is looked at as well, and the delayed trick 5 can move to the
  // other player.
  EXPECT_TRUE(a.canMoveCardsInBoardTo(b));
  const int exclude[] = {5};
  // Excluding 5 leaves just the two weapons, which block each other as before.
  EXPECT_FALSE(a.canMoveCardsInBoardTo(b, "je", exclude));
  // Letters for areas off the board, such as "h", raise an error; errorOf hands back its text,
  // which must not be empty.
  EXPECT_NE(errorOf([&] { a.canMoveCardsInBoardTo(b, "h"); }), "");
}

TEST_F(UseChecks, CardVisibility) {
  Player& a = player(1);
  Player& b = player(2);
  place(CardArea::PlayerHand, {1}, &a);
  place(CardArea::PlayerHand, {2}, &b);
  place(CardArea::PlayerEquip, {6}, &b);
  // The "$" at the start of the pile name keeps its cards from other players, while those in
  // "open" are seen by everyone.
  place(CardArea::PlayerSpecial, {3}, &b, "$secret");
  place(CardArea::PlayerSpecial, {4}, &b, "open");
  place(CardArea::DiscardPile, {9});
  place(CardArea::DrawPile, {10});
  // seat1 is what player 1 sees, observer what is seen with a null viewer, an outsider without a
  // seat. Card 1 shows the difference: it is in player 1's own hand, so only the first is true.
  struct Case {
    int id;
    bool seat1, observer;
  };
  for (const Case& c : std::vector<Case>{{1, true, false},
                                         {2, false, false},
                                         {6, true, true},
                                         {3, false, false},
                                         {4, true, true},
                                         {9, true, true},
                                         {10, false, false},
                                         {-1, false, false}}) {
    EXPECT_EQ(a.cardVisible(c.id), c.seat1) << c.id;
    EXPECT_EQ(cardVisibleFor(*room, nullptr, c.id), c.observer) << c.id;
  }
  // A buddy sees the other's hand and "$" pile. The outside observer gains nothing from this.
  a.addBuddy(b);
  EXPECT_TRUE(a.cardVisible(2));
  EXPECT_TRUE(a.cardVisible(3));
  EXPECT_FALSE(cardVisibleFor(*room, nullptr, 2));
  // The tie has to end before the move checks, because a buddy of the source also sees a hidden
  // move and the refusal for player 1 would not come out.
  a.removeBuddy(b);

  // A card put from 2's hand into the discard pile: seen by all unless the
  // move hides it; visible players and buddies of the source see it.
  MoveCardsData move{.moveInfo = {{.cardId = 9, .fromArea = CardArea::PlayerHand}},
                     .from = &b,
                     .toArea = CardArea::DiscardPile};
  EXPECT_TRUE(a.cardVisible(9, &move));
  move.moveVisible = false;
  EXPECT_FALSE(a.cardVisible(9, &move));
  EXPECT_TRUE(b.cardVisible(9, &move));
  // Naming player 1 opens the hidden move to that player only; the outside observer still sees
  // nothing.
  move.visiblePlayers = {1};
  EXPECT_TRUE(a.cardVisible(9, &move));
  EXPECT_FALSE(cardVisibleFor(*room, nullptr, 9, &move));
  // The move-visibility skills are asked for the outside observer too; the
  // card-visibility skills are not.
  auto& vis = status<TestVisibility>("vis");
  // The viewer is null for the outside observer. An empty optional means the skill has no answer
  // and the normal rule decides, so only the observer is affected here.
  vis.move = [](const Player* p, const MoveInfo&, const MoveCardsData&) {
    return p ? std::nullopt : std::optional(true);
  };
  // This check takes the viewer by reference and so cannot be asked for an observer without a
  // seat.
  vis.card = [](const Player&, const Card& c) {
    return c.id == 10 ? std::optional(true) : std::nullopt;
  };
  EXPECT_TRUE(cardVisibleFor(*room, nullptr, 9, &move));
  EXPECT_TRUE(a.cardVisible(10));
  EXPECT_FALSE(cardVisibleFor(*room, nullptr, 10));
}

// The tracker judges a whole area at once; it must answer as the card-by-card
// rule does for every viewer, area and room state, a skill's answer included.
TEST_F(UseChecks, AnAreaIsSeenAsEachOfItsCards) {
  Player& a = player(1);
  Player& b = player(2);
  place(CardArea::PlayerHand, {1}, &a);
  place(CardArea::PlayerHand, {2, 12}, &b);
  place(CardArea::PlayerEquip, {6}, &b);
  place(CardArea::PlayerJudge, {7}, &b);
  place(CardArea::PlayerSpecial, {3, 13}, &b, "$secret");
  place(CardArea::PlayerSpecial, {4}, &b, "open");
  place(CardArea::DiscardPile, {9});
  place(CardArea::Processing, {11});
  place(CardArea::DrawPile, {10, 5});
  // Areas that belong to no player have a null owner, and pile is set only for the special area.
  struct Area {
    CardArea area;
    Player* owner;
    std::optional<std::string_view> pile;
    Ids ids;
  };
  // An id no card of the room carries is always seen, -1 never.
  const std::vector<Area> areas = {{CardArea::PlayerHand, &a, std::nullopt, {1}},
                                   {CardArea::PlayerHand, &b, std::nullopt, {2, -1, 12}},
                                   {CardArea::PlayerEquip, &b, std::nullopt, {6}},
                                   {CardArea::PlayerJudge, &b, std::nullopt, {7}},
                                   {CardArea::PlayerSpecial, &b, "$secret", {3, 13}},
                                   {CardArea::PlayerSpecial, &b, "open", {4}},
                                   {CardArea::DiscardPile, nullptr, std::nullopt, {9}},
                                   {CardArea::Processing, nullptr, std::nullopt, {11}},
                                   {CardArea::DrawPile, nullptr, std::nullopt, {10, 9999, 5}}};
  // Compares both ways of asking for three viewers and nine areas, 27 comparisons for each state
  // of the room. The state's name goes into the trace, since the same loops run again after every
  // change.
  auto agree = [&](std::string_view state) {
    for (const Player* viewer : {&a, &b, static_cast<Player*>(nullptr)}) {
      for (const Area& area : areas) {
        SCOPED_TRACE(::testing::Message() << state << ", viewer " << (viewer ? viewer->id() : 0)
                                          << ", area " << static_cast<int>(area.area) << " "
                                          << area.pile.value_or(""));
        Ids one;
        // The card-by-card answers, gathered in the order of the ids, serve as the expected list,
        // so the order counts as well as the content.
        for (int id : area.ids)
          if (cardVisibleFor(*room, viewer, id)) one.push_back(id);
        Ids all = {-7};  // what the list held before is kept
        visibleCardsIn(*room, viewer, area.ids, area.area, area.owner, area.pile, all);
        // visibleCardsIn appends to the list it is given, so the expected list needs the same -7
        // in front.
        one.insert(one.begin(), -7);
        EXPECT_EQ(all, one);
      }
    }
  };
  agree("plain");
  a.addBuddy(b);
  agree("buddies");
  // The buddy tie is still in force here, so the observing states are checked together with it.
  room->observing = true;
  agree("observing");
  room->settings.asMap().set("enableObserverViewCard", true);
  agree("observing with the view");
  room->observing = false;
  // The tie is undone before the next state; otherwise it could account for cards that
  // sees_all_cards is meant to show.
  a.removeBuddy(b);
  room->sees_all_cards = true;
  agree("seeing all");
  room->sees_all_cards = false;
  auto& vis = status<TestVisibility>("vis");
  // The answers differ within one area: 5 is shown but not its neighbour 10, and 12 only to player
  // 1 but not its neighbour 2. One answer applied to the whole area would fail here.
  vis.card = [](const Player& p, const Card& c) {
    if (c.id == 5) return std::optional(true);
    if (c.id == 12 && p.id() == 1) return std::optional(true);
    // A lambda with several returns needs the same type in each, so the empty answer is spelled as
    // std::optional<bool> and not std::nullopt.
    return std::optional<bool>();
  };
  agree("a skill answering");
  room->observing = true;
  // The view setting is still on from the earlier states and is turned off, so the skill is the
  // one source of extra visibility for an observing client.
  room->settings.asMap().set("enableObserverViewCard", false);
  agree("a skill and an observer");
}

TEST_F(UseChecks, ObserverClientsAndRoles) {
  Player& a = player(1);
  Player& b = player(2);
  place(CardArea::PlayerHand, {1}, &a);
  room->observing = true;
  // On an observing client a player is not even their own buddy, so the hand of the player being
  // watched stays hidden until the setting allows it.
  EXPECT_FALSE(a.isBuddy(&a));
  EXPECT_FALSE(a.cardVisible(1));
  room->settings.asMap().set("enableObserverViewCard", true);
  EXPECT_TRUE(a.cardVisible(1));

  auto& vis = status<TestVisibility>("vis");
  vis.role = [](const Player&, const Player& t) {
    return t.id() == 3 ? std::optional(true) : std::nullopt;
  };
  EXPECT_FALSE(a.roleVisible(a));          // an observer outside a replay
  EXPECT_FALSE(a.roleVisible(player(3)));  // skills not asked while observing
  // A role that is openly shown is visible to an observer too, without asking a skill.
  b.setRoleShown(true);
  EXPECT_TRUE(a.roleVisible(b));
  room->replaying = true;
  EXPECT_TRUE(a.roleVisible(a));
  // Both flags are cleared, so the skill is asked again and its answer for player 3 now counts.
  room->observing = false;
  room->replaying = false;
  EXPECT_TRUE(a.roleVisible(player(3)));
  // Taking back the shown state hides the role again, which leaves the replay flags below as the
  // only reason it becomes visible.
  b.setRoleShown(std::nullopt);
  EXPECT_FALSE(a.roleVisible(b));
  room->replaying = room->replaying_show = true;
  EXPECT_TRUE(a.roleVisible(b));
}

}  // namespace
}  // namespace qd::testing
