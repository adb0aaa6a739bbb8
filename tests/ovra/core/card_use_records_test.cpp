// Tests of the card-use records: target slots keep their sub-targets through
// every insertion and removal, aim groups and the three cancel operations
// with their logs, card changes and what they tell the clients, and the
// flags and counts of effects with and without a use.
#include "ovra/core/card_use_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/server/log_message.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_actions_double.h"

namespace qd::testing {
namespace {

using IdList = std::vector<int64_t>;

// Keeps what the records tell the clients, and orders players by seat from
// the current seat as the room does.
class RecordingActions : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // The name is copied into a string because the string_view passed to the call need not stay
  // valid after it.
  struct VirtName {
    std::vector<int> ids;
    std::string name;
    bool isVirtual;
  };
  void sendLog(const LogMessage& log) override { logs.push_back(log); }
  void sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                        bool isVirtual) override {
    names.push_back({ids, std::string(name), isVirtual});
  }
  void sortByAction(std::vector<Player*>& players, const Player*) const override {
    // Counts the seats from the current one onwards: from seat 3 the seats 3, 4, 1, 2 get 0, 1, 8,
    // 9. Adding 10 keeps the remainder from going negative for the seats before the current one.
    auto distance = [&](const Player* p) { return (p->seat() - currentSeat + 10) % 10; };
    std::stable_sort(players.begin(), players.end(),
                     [&](const Player* a, const Player* b) { return distance(a) < distance(b); });
  }
  // At 1 the action order is plain seat order; a test raises it to tell the two apart.
  int currentSeat = 1;
  std::vector<LogMessage> logs;
  std::vector<VirtName> names;
};

// Adds players 4 and 5, so that a use can have several targets with distinct sub-targets and still
// leave players who are neither.
class RecordsTest : public ChecksTest {
 protected:
  RecordsTest() {
    room->addPlayer(makePlayer(4));
    room->addPlayer(makePlayer(5));
    // The list of living players is stored, so it has to be rebuilt after players are added and
    // after a death that getExtraTargets should notice.
    room->recomputeAlivePlayers();
  }
  static std::unique_ptr<Player> makePlayer(int id) {
    auto p = std::make_unique<Player>();
    p->setId(id);
    // The seat equals the id, so an expected order can be read straight from the ids.
    p->setSeat(id);
    return p;
  }
  // A shared handle to a real card of the engine, which keeps owning it.
  std::shared_ptr<Card> real(int id) {
    // The empty owner means that no count is kept and nothing is deleted when the handle goes.
    return std::shared_ptr<Card>(std::shared_ptr<Card>(), &card(id));
  }
  std::shared_ptr<Card> virtualCard(std::string_view name) {
    return engine.cloneCard(name, std::nullopt, std::nullopt);
  }
  // Gives one number per target: the id of its first sub-target, or 0 for none. It reads through
  // subTosAt because subTos may be shorter than the target list, as it is after a plain addTarget.
  IdList subIds(const CardUseData& use) {
    IdList out;
    for (size_t i = 0; i < use.tos.size(); ++i) {
      const SubTargetList& sub = use.subTosAt(i);
      out.push_back(sub.empty() ? 0 : sub.front()->id());
    }
    return out;
  }
  RecordingActions actions{room.get()};
};

using CardUseRecords = RecordsTest;

// ---- target slots ----

TEST_F(CardUseRecords, TargetSlotsKeepTheirSubTargets) {
  Player &a = player(1), &b = player(2), &c = player(3), &d = player(4);
  CardUseData use{.from = &a, .card = real(1)};
  use.addTarget(b);
  EXPECT_EQ(idsOf(use.tos), (IdList{2}));
  EXPECT_TRUE(use.subTos.empty()) << "no targets and no sub: an empty slot";
  use.removeAllTargets();

  // Player 3 becomes the sub-target of the first slot, which the additions without a sub-target
  // below then copy.
  use.addTarget(b, c);
  use.addTarget(d);
  Player* const list[] = {&c, &b};
  use.addTarget(std::span<Player* const>(list));
  EXPECT_EQ(idsOf(use.tos), (IdList{2, 4, 3, 2}));
  EXPECT_EQ(subIds(use), (IdList{3, 3, 3, 3})) << "without sub: the first slot's";
  // An empty span is not the same as leaving the argument out: the new slot stays empty and does
  // not copy the first slot's player 3.
  use.addTarget(a, std::span<Player* const>());
  EXPECT_EQ(subIds(use).back(), 0) << "an empty sub stays empty";
  use.addTarget(std::span<Player* const>());
  EXPECT_EQ(use.tos.size(), 5u) << "an empty list adds nothing";

  // b holds slots 0 and 3; only the first goes, with its sub-targets.
  use.subTos[3].assign({&d});
  EXPECT_TRUE(use.removeTarget(b));
  EXPECT_EQ(idsOf(use.tos), (IdList{4, 3, 2, 1}));
  // Before the removal the sub-targets were 3, 3, 3, 4, 0. Dropping the first entry together with
  // its target keeps 4 paired with the remaining player 2.
  EXPECT_EQ(subIds(use), (IdList{3, 3, 4, 0}));
  EXPECT_EQ(idsOf(use.getSubTos(b)), (IdList{4}));

  Player& e = player(5);
  EXPECT_FALSE(use.removeTarget(e));
  // The count is taken first to show that the lookup does not add a slot for a player who is no
  // target.
  const size_t slots = use.subTos.size();
  EXPECT_TRUE(use.getSubTos(e).empty());
  EXPECT_EQ(use.subTos.size(), slots) << "reading a non-target stores nothing";
  EXPECT_TRUE(use.hasTarget(c));
  EXPECT_FALSE(use.hasTarget(e));
}

TEST_F(CardUseRecords, OnlyTargetAndEffectTimes) {
  Player &a = player(1), &b = player(2), &c = player(3);
  CardUseData use{.from = &a, .card = real(1)};
  EXPECT_FALSE(use.isOnlyTarget(b)) << "no targets";
  use.addTarget(b);
  use.addTarget(c);
  EXPECT_FALSE(use.isOnlyTarget(b));
  // The dead flag alone changes the answer; no rebuild of the room's living players is needed
  // here.
  c.setDead(true);
  EXPECT_TRUE(use.isOnlyTarget(b)) << "dead fellow targets do not count";
  // Player 1 is not a target at all, so being the sole candidate left is not enough.
  EXPECT_FALSE(use.isOnlyTarget(a));
  c.setDead(false);

  // The changes add up, 2 - 3 = -1, and a negative sum is stored as it is and not cut off at zero.
  use.changeEffectTimes(b, 2);
  use.changeEffectTimes(b, -3);
  use.changeEffectTimes(c, 1);
  // `find` gives a pointer to the stored number, or null when the player has no entry, so it is
  // checked before it is read.
  ASSERT_NE(use.additionalEffectToPlayer.find(&b), nullptr);
  EXPECT_EQ(*use.additionalEffectToPlayer.find(&b), -1);
  EXPECT_EQ(use.additionalEffectToPlayer.begin()->first, &b) << "insertion order";
}

TEST_F(CardUseRecords, ExtraTargetsPassTheFilterAndTakeTheSubTargets) {
  Player& a = player(1);
  // Player 4 may not be aimed at; nobody may take player 5 as a sub-target.
  status<TestProhibit>("ban").target = [](const Player*, const Player& to, const Card&) {
    return to.id() == 4;
  };
  cardSkill.modFilter = [](const Player&, const Player& to) { return to.id() != 5; };
  CardUseData use{.from = &a, .card = real(1)};
  use.addTarget(player(2));
  // Of the five players, 2 is already a target, 4 is banned and 5 fails the filter, which leaves 1
  // and 3. The user may be an extra target.
  EXPECT_EQ(idsOf(use.getExtraTargets()), (IdList{1, 3}));
  player(3).setDead(true);
  // Without this rebuild the room's list would still hold the dead player 3.
  room->recomputeAlivePlayers();
  EXPECT_EQ(idsOf(use.getExtraTargets()), (IdList{1}));
  player(3).setDead(false);
  room->recomputeAlivePlayers();
  // The first target's sub-target 5 fails the filter for everybody.
  use.subTos = {SubTargetList{&player(5)}};
  EXPECT_TRUE(use.getExtraTargets().empty());

  // This use has no targets and so no sub-targets: the empty result comes from the kind of card,
  // not from the filter on player 5.
  CardUseData delayed{.from = &a, .card = real(5)};
  EXPECT_TRUE(delayed.getExtraTargets().empty());
  CardUseData equip{.from = &a, .card = real(6)};
  EXPECT_TRUE(equip.getExtraTargets().empty());
}

// ---- card changes ----

TEST_F(CardUseRecords, ChangeCardNamesTheNewFaceOnly) {
  Player& a = player(1);
  card(1).setSkillNames({"spear"});
  CardUseData use{.from = &a, .card = real(1)};  // slash spade 7
  // Name, suit and number all equal the present ones, so the use keeps the very same card object
  // and the clients hear nothing.
  use.changeCard(actions, {.name = "slash", .suit = Suit::Spade, .number = 7});
  EXPECT_EQ(use.card.get(), &card(1)) << "the same face";
  EXPECT_TRUE(actions.names.empty());

  // The fields left out are taken from the present card: the name stays slash and the number 7.
  // The change is made on a copy, to which the new skill name is added after the old one.
  use.changeCard(actions, {.suit = Suit::Heart, .skill_name = "paint"});
  ASSERT_EQ(actions.names.size(), 1u);
  EXPECT_EQ(actions.names[0].ids, std::vector<int>{1});
  EXPECT_EQ(actions.names[0].name, "slash") << "only the suit changed: the name still goes";
  EXPECT_FALSE(actions.names[0].isVirtual);
  EXPECT_EQ(use.card->suit, Suit::Heart);
  EXPECT_EQ(use.card->number, 7);
  EXPECT_EQ(use.card->id, 1);
  EXPECT_EQ(use.card->skillNames(), (std::vector<std::string>{"spear", "paint"}));
  EXPECT_EQ(card(1).skillNames(), std::vector<std::string>{"spear"}) << "the real card unchanged";

  // A converted card keeps its sub-cards and is named by its virtual id.
  std::shared_ptr<Card> converted = virtualCard("slash");
  converted->addSubcards(std::vector<int>{2, 3});
  // The virtual id is set by hand so that the id sent to the clients is known; the card's plain id
  // stays 0.
  converted->virt_id = 65536;
  AimData aim{.from = &a, .card = converted};
  // An aim record changes its card by the same rules as a use.
  aim.changeCard(actions, {.name = "fire__slash", .skill_name = "spear"});
  ASSERT_EQ(actions.names.size(), 2u);
  EXPECT_EQ(actions.names[1].ids, std::vector<int>{65536});
  EXPECT_EQ(actions.names[1].name, "fire__slash");
  EXPECT_TRUE(actions.names[1].isVirtual);
  EXPECT_EQ(aim.card->subcards, (std::vector<int>{2, 3}));
  EXPECT_EQ(aim.card->id, 0);
  EXPECT_EQ(aim.card->skillNames(), std::vector<std::string>{"spear"});
}

TEST_F(CardUseRecords, ChangeCardSkillTakesOnlyCardSkills) {
  CardEffectData effect{.card = real(1), .to = &player(2)};
  // The name is checked before anything changes, so after the error the effect still points at the
  // original card.
  const std::string error = errorOf([&] { effect.changeCardSkill("no_such_skill"); });
  EXPECT_EQ(error, "no_such_skill is not a card skill");
  EXPECT_EQ(effect.card.get(), &card(1));

  TestCardSkill other{"other_card_skill"};
  // The skill has to be registered first, since changeCardSkill looks it up by name.
  engine.addSkill(&other);
  card(1).setSkillNames({"spear"});
  effect.changeCardSkill("other_card_skill");
  const Card& copy = *effect.card;
  // A copy is needed because the real card is shared by the whole game. All that differs on it is
  // the skill: id, face and skill names carry over.
  EXPECT_NE(&copy, &card(1));
  EXPECT_EQ(copy.skill, &other);
  EXPECT_EQ(card(1).skill, &cardSkill) << "the card itself keeps its skill";
  EXPECT_EQ(copy.id, 1);
  EXPECT_EQ(copy.name, "slash");
  EXPECT_EQ(copy.suit, Suit::Spade);
  EXPECT_EQ(copy.number, 7);
  EXPECT_EQ(copy.skillNames(), std::vector<std::string>{"spear"});
}

// ---- card origins ----

TEST_F(CardUseRecords, HandCardsAndMarksReadTheCardOrigins) {
  Player &a = player(1), &b = player(2);
  CardUseData none{.from = &a, .card = virtualCard("slash")};
  // With no recorded origins the answers are false, even for the checks that ask about all cards:
  // an empty list does not count as fulfilling them.
  EXPECT_FALSE(none.isUsingHandcard());
  EXPECT_FALSE(none.hasMark("m", MarkMatch::Any));
  EXPECT_FALSE(none.hasMark("m"));

  // A mark of 0 means that none is set at all, so the second card below has no entry for the mark.
  auto before = [&](int64_t mark) {
    std::shared_ptr<Card> c = virtualCard("jink");
    if (mark) c->setMark("m", Value(mark));
    return c;
  };
  RespondCardData response{
      .from = &a,
      .card = virtualCard("jink"),
      .subcardsFromInfo = {
          {.cardId = 2, .beforeCard = before(2), .from = &a, .fromArea = CardArea::PlayerHand},
          {.cardId = 3, .beforeCard = before(0), .from = &a, .fromArea = CardArea::PlayerHand}}};
  // Without an argument the question is about the player who responds; both cards came from that
  // player's hand.
  EXPECT_TRUE(response.isUsingHandcard());
  EXPECT_FALSE(response.isUsingHandcard(&b));
  EXPECT_TRUE(response.hasMark("m", MarkMatch::Any));
  // The default asks for the mark on all origin cards, and card 3 lacks it, so only the Any form
  // above succeeds. getMark lists the values it finds and skips the card without one.
  EXPECT_FALSE(response.hasMark("m"));
  EXPECT_EQ(response.getMark("m"), std::vector<Value>{Value(int64_t{2})});
  // One card from the equipment area is enough to make the answer false, although the other still
  // comes from the hand.
  response.subcardsFromInfo[1].fromArea = CardArea::PlayerEquip;
  EXPECT_FALSE(response.isUsingHandcard());
}

// ---- effects ----

TEST_F(CardUseRecords, EffectFlagsWithAndWithoutAUse) {
  Player &a = player(1), &b = player(2), &c = player(3);
  // A delayed trick in the judge phase: no use.
  CardEffectData judged{.card = real(5), .to = &b, .tos = {&b}};
  // With no use to hold a list, a call for somebody other than the effect's target has no result.
  judged.setNullified(c);
  EXPECT_FALSE(judged.nullified) << "another player";
  judged.setNullified(b);
  EXPECT_TRUE(judged.nullified);
  EXPECT_TRUE(judged.isNullified());

  CardEffectData aimless{.from = &a, .card = real(4)};
  aimless.disresponsive = true;
  // The flag is set, yet without a target there is no player it could apply to. Naming one in the
  // call supplies the missing player.
  EXPECT_FALSE(aimless.isDisresponsive()) << "neither a target nor an argument";
  EXPECT_TRUE(aimless.isDisresponsive(&c));
  aimless.setUnoffsetable(c);
  EXPECT_TRUE(aimless.isUnoffsetable(&c));
  EXPECT_EQ(idsOf(aimless.unoffsetableList), (IdList{3})) << "its own list without a use";

  auto use = makeRecord<CardUseRecord>(CardUseData{.from = &a, .card = real(13)});
  use->addTarget(b, c);
  // No sub-target is given, so this slot copies the first one and player 3 becomes its own
  // sub-target.
  use->addTarget(c);
  CardEffectData effect{.from = &a, .card = use->card, .to = &c, .use = use};
  // Players 2 and 3 both go into the use's list. The effect's own flag follows the first of them
  // alone, and that is 2, not its target 3; isNullified is still true because it looks at the
  // use's list as well.
  effect.setNullified(playerSpan(use->tos));
  EXPECT_FALSE(effect.nullified) << "the first player is not the target";
  EXPECT_EQ(idsOf(use->nullifiedTargets), (IdList{2, 3}));
  EXPECT_TRUE(effect.isNullified());
  // Without an argument the effect's own target, player 3, is meant, and it is entered in the
  // use's list.
  effect.setDisresponsive();
  EXPECT_EQ(idsOf(use->disresponsiveList), (IdList{3}));
  EXPECT_TRUE(effect.isDisresponsive());
  EXPECT_FALSE(effect.isDisresponsive(&b));
  EXPECT_EQ(idsOf(effect.getAllTargets()), (IdList{2, 3})) << "the use's targets";
  EXPECT_EQ(idsOf(effect.getSubTos(b)), (IdList{3}));
  EXPECT_FALSE(effect.isOnlyTarget(c));
  // The change is made on the use after the effect was built, so the answer can only follow if the
  // effect reads the use each time.
  use->removeTarget(b);
  EXPECT_TRUE(effect.isOnlyTarget(c)) << "the use's own list, not a copy";
}

TEST_F(CardUseRecords, ResponseTimesReadOneWithoutAnEntry) {
  Player &b = player(2), &c = player(3);
  CardEffectData effect{.card = real(1), .to = &b};
  EXPECT_EQ(effect.getResponseTimes(), 1);
  // A call without a player is for the effect's own target, so this entry belongs to player 2 and
  // the next one to player 3.
  effect.setResponseTimes(2);
  effect.setResponseTimes(3, &c);
  EXPECT_EQ(effect.getResponseTimes(), 2);
  EXPECT_EQ(effect.getResponseTimes(&c), 3);
  effect.setResponseTimes();
  EXPECT_EQ(effect.getResponseTimes(), 1) << "no number removes the entry";
  // The entry that remains is player 3's; removing one player's number leaves the others.
  EXPECT_EQ(effect.fixedResponseTimesList.size(), 1u);

  AimData aim{.card = real(1), .to = &b};
  aim.setResponseTimes(2);
  // An explicit nullopt removes the entry too. Reading the default of 1 afterwards does not store
  // it, so the list stays empty.
  aim.setResponseTimes(std::nullopt);
  EXPECT_EQ(aim.getResponseTimes(), 1);
  EXPECT_TRUE(aim.fixedResponseTimesList.empty());
}

TEST_F(CardUseRecords, RecordsOfAUseComeBackToTheGamesPool) {
  // Declared before the records, so it is destroyed after them and they can still hand their
  // blocks back.
  RecordPool::Owner owner;
  RecordPool& pool = *owner.get();
  auto use = makeRecord<CardUseRecord>(pool, CardUseData{.from = &player(1), .card = real(1)});
  // The effect and the aim record below both hold a reference to the use, so its block comes free
  // once all three handles are gone.
  auto effect = makeRecord<CardEffectRecord>(pool, CardEffectData{.card = real(1), .use = use});
  auto aim = makeRecord<AimRecord>(pool, AimData{.card = real(1), .use = use});
  // The bare address is kept to recognise the block later; it must not be read through after the
  // reset.
  const void* block = use.get();
  EXPECT_EQ(pool.liveBlocks(), 3u);
  aim.reset();
  effect.reset();
  use.reset();
  EXPECT_EQ(pool.liveBlocks(), 0u);
  EXPECT_EQ(pool.freeBlocks(), 3u);
  auto again = makeRecord<CardUseRecord>(pool, CardUseData{});
  // The new use record takes over the block the old one left instead of allocating another.
  EXPECT_EQ(static_cast<const void*>(again.get()), block);
  // The record's own extra data is the use's, not the base's free slot.
  again->extra_data = Value::map({{"k", 1}});
  EXPECT_TRUE(static_cast<CardUseData&>(*again).extra_data.isMap());
  EXPECT_TRUE(static_cast<TriggerData&>(*again).extra_data.isNil());
}

// ---- aim groups ----

class AimRecords : public RecordsTest {
 protected:
  // A use of a slash from player 1 at the targets, each with the sub-target
  // of `subs` at the same position (0: none), and the aim record of
  // `target` over a group of the use's targets.
  AimData aimAt(const IdList& targets, const IdList& subs, int64_t target) {
    // The use is kept in the fixture so that a test can compare it with the aim group after each
    // operation.
    use = makeRecord<CardUseRecord>(CardUseData{.from = &player(1), .card = real(1)});
    for (size_t i = 0; i < targets.size(); ++i) {
      Player& p = player(targets[i]);
      if (subs[i]) {
        use->addTarget(p, player(subs[i]));
      } else {
        // The empty span is passed on purpose: without it the slot would copy the first target's
        // sub-targets, and a 0 in `subs` would not mean none.
        use->addTarget(p, std::span<Player* const>());
      }
    }
    // The group starts with all the use's targets undone, in the order they were added.
    auto group = std::make_shared<AimGroup>(AimData::initAimGroup(playerSpan(use->tos)));
    return AimData{.from = &player(1),
                   .card = use->card,
                   .tos = group,
                   .to = &player(target),
                   .use = use,
                   .subTargets = use->getSubTos(player(target))};
  }
  IdList slot(const AimData& aim, AimSlot s) { return idsOf((*aim.tos)[s]); }
  RecordRef<CardUseRecord> use;
};

TEST_F(AimRecords, AddTargetSortsTheUndoneAndPairsTheUse) {
  actions.currentSeat = 3;
  AimData aim = aimAt({4, 2}, {5, 0}, 4);
  EXPECT_EQ(slot(aim, AimData::Undone), (IdList{4, 2}));
  Player* const added[] = {&player(1), &player(3)};
  aim.addTarget(actions, std::span<Player* const>(added));
  // Counted from seat 3 the distances of 3, 4, 1, 2 are 0, 1, 8, 9. Only the group is sorted; the
  // use simply appends the new players in the order given.
  EXPECT_EQ(slot(aim, AimData::Undone), (IdList{3, 4, 1, 2})) << "action order from seat 3";
  EXPECT_EQ(idsOf(use->tos), (IdList{4, 2, 1, 3}));
  EXPECT_EQ(subIds(*use), (IdList{5, 0, 5, 5})) << "the record's own sub-targets";
  ASSERT_EQ(actions.logs.size(), 1u);
  EXPECT_EQ(actions.logs[0].type, "#TargetAdded");
  EXPECT_EQ(actions.logs[0].from, std::optional<int64_t>(1));
  EXPECT_EQ(actions.logs[0].to, (IdList{1, 3}));
  EXPECT_EQ(actions.logs[0].arg, Value(card(1).toLogString()));

  // An explicit empty sub-target list overrides the record's own, and the last argument puts the
  // player straight into the done slot. This sends the second log.
  aim.addTarget(actions, player(5), std::span<Player* const>(), AimData::Done);
  EXPECT_EQ(slot(aim, AimData::Done), (IdList{5}));
  EXPECT_EQ(subIds(*use).back(), 0);
  // Player 4 leaves the undone slot and goes to the end of the done one. getAllTargets lists the
  // undone players before the done ones.
  aim.setTargetDone(player(4));
  EXPECT_EQ(slot(aim, AimData::Undone), (IdList{3, 1, 2}));
  EXPECT_EQ(slot(aim, AimData::Done), (IdList{5, 4}));
  EXPECT_EQ(idsOf(aim.getAllTargets()), (IdList{3, 1, 2, 5, 4}));
  aim.addTarget(actions, std::span<Player* const>());
  EXPECT_EQ(actions.logs.size(), 2u) << "an empty list sends nothing";
}

TEST_F(AimRecords, CancelTable) {
  // `of` is read by the first operation alone and is 0 for the other two.
  struct Case {
    const char* what;
    int64_t record;  // the record's own target
    int op;          // 0 cancelTarget(of), 1 cancelCurrentTarget twice, 2 cancelAllTarget
    int64_t of;
    bool cancelled;
    // The first three are the slots of the aim group, the next two the targets left in the use
    // with their sub-targets, and the last the players named in the log. Cancelling player 2
    // removes two slots, so the log names it twice, while the cancelled slot lists it once.
    IdList undone, done, cancelledSlot, useTos, useSubs, logTo;
    // cancelTarget sends a log even when the player is no target, then with an empty list;
    // cancelAllTarget sends none.
    size_t logs;
  };
  // Targets 2, 3, 2 (sub-targets 4, 5, 1); the first 2 is done.
  const Case kCases[] = {
      {"two slots of one player", 3, 0, 2, false, {3}, {}, {2}, {3}, {5}, {2, 2}, 1},
      {"the record's own target", 3, 0, 3, true, {2}, {2}, {3}, {2, 2}, {4, 1}, {3}, 1},
      {"no target", 3, 0, 5, false, {3, 2}, {2}, {}, {2, 3, 2}, {4, 5, 1}, {}, 1},
      {"current target, twice", 3, 1, 0, true, {2}, {2}, {}, {2, 2}, {4, 1}, {3}, 1},
      {"all targets", 3, 2, 0, true, {}, {}, {3, 2, 2}, {}, {}, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    actions.logs.clear();
    AimData aim = aimAt({2, 3, 2}, {4, 5, 1}, c.record);
    // Moves just one of the two entries of player 2, which leaves 3, 2 undone and 2 done. An
    // operation on player 2 therefore has to search both slots.
    aim.setTargetDone(player(2));
    if (c.op == 0) {
      aim.cancelTarget(actions, player(c.of));
    } else if (c.op == 1) {
      EXPECT_TRUE(aim.cancelCurrentTarget(actions));
      // The target has already left the undone slot, so the second call finds nothing, returns
      // false and sends no further log.
      EXPECT_FALSE(aim.cancelCurrentTarget(actions));
    } else {
      aim.cancelAllTarget();
    }
    // The flag is set only when the record's own target is hit: cancelling player 2 leaves the
    // record of player 3 valid.
    EXPECT_EQ(static_cast<bool>(aim.cancelled), c.cancelled);
    EXPECT_EQ(slot(aim, AimData::Undone), c.undone);
    EXPECT_EQ(slot(aim, AimData::Done), c.done);
    EXPECT_EQ(slot(aim, AimData::Cancelled), c.cancelledSlot);
    EXPECT_EQ(idsOf(use->tos), c.useTos);
    EXPECT_EQ(subIds(*use), c.useSubs);
    // An assertion and not an expectation, because the next lines index the first log.
    ASSERT_EQ(actions.logs.size(), c.logs);
    if (c.logs) {
      EXPECT_EQ(actions.logs[0].type, "#TargetCancelled");
      EXPECT_EQ(actions.logs[0].to, c.logTo);
    }
  }
}

TEST_F(AimRecords, CurrentTargetOutsideTheUndoneStaysCancelled) {
  AimData aim = aimAt({2, 3}, {0, 0}, 2);
  aim.setTargetDone(player(2));
  // Player 2 is already done and so not found among the undone. The record is still marked as
  // cancelled, but the use keeps both targets and no log goes out.
  EXPECT_FALSE(aim.cancelCurrentTarget(actions));
  EXPECT_TRUE(aim.cancelled);
  EXPECT_EQ(idsOf(use->tos), (IdList{2, 3}));
  EXPECT_TRUE(actions.logs.empty());
}

TEST_F(AimRecords, FlagsGoToTheUseAndDeadTargetsLeave) {
  AimData aim = aimAt({2, 3, 2}, {4, 0, 5}, 2);
  // The mark is stored in the use's list under the record's target, and isNullified finds it there
  // while the record's own flag remains false.
  aim.setNullified(actions);
  EXPECT_FALSE(aim.nullified) << "the record's flag stays";
  EXPECT_TRUE(aim.isNullified());
  EXPECT_EQ(idsOf(use->nullifiedTargets), (IdList{2}));
  ASSERT_EQ(actions.logs.size(), 1u);
  EXPECT_EQ(actions.logs[0].type, "#TargetNullified");
  EXPECT_EQ(actions.logs[0].to, (IdList{2}));
  aim.setDisresponsive(player(3));
  // The repeated call must not add player 3 a second time.
  aim.setDisresponsive(player(3));
  EXPECT_EQ(idsOf(use->disresponsiveList), (IdList{3}));
  EXPECT_TRUE(aim.isDisresponsive(&player(3)));
  // Without an argument the question is about the record's own target, player 2, who is not in the
  // list.
  EXPECT_FALSE(aim.isDisresponsive());
  aim.unoffsetable = true;
  // The record's own flag answers for whichever player is asked about, here one who is not its
  // target.
  EXPECT_TRUE(aim.isUnoffsetable(&player(3)));

  EXPECT_FALSE(aim.isOnlyTarget(player(2)));
  player(3).setDead(true);
  // Both remaining slots belong to player 2, and two slots of one player still count as a single
  // target.
  EXPECT_TRUE(aim.isOnlyTarget(player(2)));
  // Removes player 3 from the group and from the use together with its empty sub-target slot, so 4
  // and 5 stay paired with the two slots of player 2.
  aim.removeDeadTargets();
  EXPECT_EQ(slot(aim, AimData::Undone), (IdList{2, 2}));
  EXPECT_EQ(idsOf(use->tos), (IdList{2, 2}));
  EXPECT_EQ(subIds(*use), (IdList{4, 5}));
}

TEST_F(AimRecords, ExtraTargetsTestTheRecordsSubTargets) {
  cardSkill.modFilter = [](const Player&, const Player& to) { return to.id() != 5; };
  AimData aim = aimAt({2}, {0}, 2);
  // Nobody is banned in this test, so player 4 is offered; 5 fails the filter and 2 is a target
  // already.
  EXPECT_EQ(idsOf(aim.getExtraTargets()), (IdList{1, 3, 4}));
  // Only the record's list changes while the use's slot stays empty, so the empty result shows
  // that the record's own sub-targets are the ones tested.
  aim.subTargets = {&player(5)};
  EXPECT_TRUE(aim.getExtraTargets().empty());
}

}  // namespace
}  // namespace qd::testing
