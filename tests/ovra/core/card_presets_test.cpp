// Tests of the card presets: the target filter's rules in order, the
// usability tests, the targets of a card that affects everybody, and the
// slash and trick offsets against a scripted room.
#include "ovra/core/card_presets.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_actions_double.h"

namespace qd::testing {
namespace {

using CardPresets = ChecksTest;

// Each row calls util::CardTargetFilter on the shared card skill with its own maximum, extra data
// and earlier picks. After the table come two refusals without extra data: one from the skill's
// own filter, one from a prohibition.
TEST_F(CardPresets, TargetFilterTable) {
  Player& a = player(1);
  const Card& c = card(1);
  struct Case {
    const char* what;
    int max;
    Value extra;
    std::vector<int64_t> selected;
    int64_t to;
    bool allowed;
  };
  // With {2, 3} listed, player 1 is refused while nothing is selected and accepted once both are
  // picked.
  const Value must = Value::map({{"must_targets", idList({2, 3})}});
  const Value include = Value::map({{"include_targets", idList({3})}});
  const Value exclusive = Value::map({{"exclusive_targets", idList({2})}});
  // The maximum row would satisfy must_targets, since 2 is picked and 3 is listed, yet it is
  // refused because one pick already fills a maximum of 1. A maximum of 0 means no limit, as the
  // last row shows with a third pick.
  const std::vector<Case> cases = {
      {"must: first pick outside", 0, must, {}, 1, false},
      {"must: first pick inside", 0, must, {}, 2, true},
      {"must: all picked, anybody follows", 0, must, {2, 3}, 1, true},
      {"include: first pick outside", 0, include, {}, 2, false},
      {"include: met, anybody follows", 0, include, {3}, 2, true},
      {"exclusive: outside", 0, exclusive, {}, 3, false},
      {"exclusive: inside", 0, exclusive, {}, 2, true},
      {"maximum reached before the extra data", 1, must, {2}, 3, false},
      {"no maximum", 0, Value(), {1, 2}, 3, true},
  };
  for (const Case& k : cases) {
    cardSkill.maxTargets = k.max;
    EXPECT_EQ(util::CardTargetFilter(cardSkill, a, player(k.to), k.selected, {}, c, k.extra),
              k.allowed)
        << k.what;
  }
  cardSkill.maxTargets = 0;
  cardSkill.modFilter = [](const Player&, const Player& to) { return to.id() != 2; };
  EXPECT_FALSE(util::CardTargetFilter(cardSkill, a, player(2), {}, {}, c));
  // Player 3 passes the modFilter above, which refuses just 2, so this refusal can come from the
  // prohibition alone.
  status<TestProhibit>("ban").target = [](const Player*, const Player& to, const Card&) {
    return to.id() == 3;
  };
  EXPECT_FALSE(util::CardTargetFilter(cardSkill, a, player(3), {}, {}, c));
}

TEST_F(CardPresets, UsabilityTests) {
  Player& a = player(1);
  // The ban compares addresses, so it spares the user itself; the null test on from comes first
  // because a prohibition may be asked without a user.
  status<TestProhibit>("ban").target = [](const Player* from, const Player& to, const Card&) {
    return from && &to != from;
  };
  // Only the user may be targeted.
  EXPECT_TRUE(util::GlobalCanUse(cardSkill, a, &card(3)));
  // The same card passes GlobalCanUse because the user still counts there. The area test leaves
  // the user out, and players 2 and 3 are banned.
  EXPECT_FALSE(util::AoeCanUse(cardSkill, a, &card(3)));
  EXPECT_TRUE(util::AoeCanUse(cardSkill, a, nullptr));
  // A card aimed at its user.
  cardSkill.minTargets = 0;
  // With no target needed the card falls on its user, whom the ban spares. Player 2 is refused for
  // the same card.
  EXPECT_TRUE(util::CanUseToSelf(cardSkill, a, card(3)));
  EXPECT_TRUE(a.canUseTo(card(3), a));
  EXPECT_FALSE(a.canUseTo(card(3), player(2)));
  // A card that needs a chosen target has no fixed one, so the fixed-target test fails although
  // the user could still be targeted.
  cardSkill.minTargets = 1;
  EXPECT_FALSE(util::CanUseFixedTarget(cardSkill, a, card(3)));
}

TEST_F(CardPresets, AoeCardOnUse) {
  Player& a = player(1);
  status<TestProhibit>("ban").target = [](const Player*, const Player& to, const Card&) {
    return to.id() == 2;
  };
  CardUseData use{.from = &a, .card = engine.cloneCard("slash", std::nullopt, std::nullopt)};
  // The last argument says whether the user is included. Of players 1, 2 and 3, the user is left
  // out here and the ban removes 2, which leaves 3.
  util::AoeCardOnUse(cardSkill, a, use, false);
  EXPECT_EQ(idsOf(use.tos), (std::vector<int64_t>{3}));
  // A use that already has targets is left alone: with the flag set, a fresh fill would have added
  // player 1.
  util::AoeCardOnUse(cardSkill, a, use, true);  // already has targets
  EXPECT_EQ(idsOf(use.tos), (std::vector<int64_t>{3}));
  CardUseData all{.from = &a, .card = use.card};
  util::AoeCardOnUse(cardSkill, a, all, true);
  EXPECT_EQ(idsOf(all.tos), (std::vector<int64_t>{1, 3}));
}

// Answers requests from a queue: each entry declines (none), or gives a use
// that, when used, cancels the effect out or not.
class ScriptedRoom : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // The two flags are independent: a use can be given and still leave the effect standing. When
  // answers is false no use is returned, so cancels has nothing to act through.
  struct Reply {
    bool answers;
    bool cancels;
  };
  RecordRef<CardUseRecord> askToUseCard(Player& player,
                                          const AskToUseCardParams& params) override {
    asked.push_back(params.pattern);
    // A single player is stored as a list of one, so both kinds of request can be compared in one
    // table.
    askedPlayers.push_back({player.id()});
    return next(params);
  }
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                                const AskToUseCardParams& params) override {
    asked.push_back(params.pattern);
    std::vector<int64_t> ids;
    for (const Player* p : players) ids.push_back(p->id());
    askedPlayers.push_back(ids);
    return next(params);
  }
  // Plays the answer's part by setting isCancellOut. The flag goes on the event the use responds
  // to, or, if the use names none, on the effect remembered from the last request. A request must
  // therefore come before the use.
  void useCard(CardUseData& use) override {
    usedToCard = use.toCard != nullptr;
    if (cancelNext && use.responseToEvent) use.responseToEvent->isCancellOut = true;
    if (cancelNext && !use.responseToEvent && effect) effect->isCancellOut = true;
  }
  // Takes one reply for each request and keeps its outcome for the useCard that follows. The queue
  // must not be empty here, since front() on an empty deque is undefined; a test has to script as
  // many replies as it causes requests.
  RecordRef<CardUseRecord> next(const AskToUseCardParams& params) {
    Reply r = replies.front();
    replies.pop_front();
    cancelNext = r.cancels;
    effect = params.event_data;
    if (!r.answers) return nullptr;
    // The record's content is left at its defaults; being non-null is what marks the request as
    // answered.
    return makeRecord<CardUseRecord>(CardUseData{});
  }
  std::deque<Reply> replies;
  std::vector<std::string> asked;
  std::vector<std::vector<int64_t>> askedPlayers;
  bool cancelNext = false;
  bool usedToCard = false;
  // Not owned: it points at the caller's effect data and is valid just as long as that object
  // lives.
  CardEffectData* effect = nullptr;
};

TEST_F(CardPresets, Offsets) {
  struct Case {
    const char* what;
    ScriptedRoom::Reply reply;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"declined", {false, false}, false},
      {"answered, not cancelled out", {true, false}, false},
      {"cancelled out", {true, true}, true},
  };
  for (const Case& c : cases) {
    ScriptedRoom scripted(room.get());
    // Two copies of the reply, one for the slash and one for the trick asked in the same round.
    scripted.replies = {c.reply, c.reply};
    CardEffectData slash{.from = &player(1), .to = &player(2)};
    EXPECT_EQ(util::SlashOffsetFunc(scripted, slash), c.cancelled) << c.what;
    // The players list in extra_data decides who is asked for a nullification, here 2 and 3,
    // whereas the slash asks its target alone.
    CardEffectData trick{.from = &player(1),
                         .card = engine.cloneCard("snatch", std::nullopt, std::nullopt),
                         .to = &player(2),
                         .extra_data = Value::map({{"players", idList({2, 3})}})};
    EXPECT_EQ(util::TrickOffsetFunc(scripted, trick), c.cancelled) << c.what;
    EXPECT_EQ(scripted.asked, (std::vector<std::string>{"jink", "nullification"}));
    EXPECT_EQ(scripted.askedPlayers, (std::vector<std::vector<int64_t>>{{2}, {2, 3}}));
    // The nullification answers the effect's card.
    EXPECT_EQ(scripted.usedToCard, c.reply.answers);
  }
  // A current response pattern replaces the default one.
  engine.setCurrentResponsePattern("jink,peach");
  ScriptedRoom scripted(room.get());
  // One reply is enough, as this room gets a single request. The effect below has neither user nor
  // card, which the slash offset accepts.
  scripted.replies = {{false, false}};
  CardEffectData slash{.to = &player(2)};
  util::SlashOffsetFunc(scripted, slash);
  EXPECT_EQ(scripted.asked, (std::vector<std::string>{"jink,peach"}));
}

}  // namespace
}  // namespace qd::testing
