// The standard generals' active, view-as and status skills: their limits,
// selections and effects, used through the play phase's requests and the
// card requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/card_skeleton.h"
#include "ovra/core/package.h"
#include "ovra/core/skill_type/active_skill.h"
#include "tests/packages/standard/hero_scene.h"

namespace qd::testing {
namespace {

using HeroActives = HeroScene;

// Looks a skill up by name and hands it back as the type whose methods the scene calls. The cast
// gives null both for a null lookup and for a skill of another type, so either ends in the same
// Error. It throws instead of asserting because gtest's ASSERT macros need a function that returns
// void.
template <typename T = ButtonSkill>
const T& skillNamed(std::string_view name) {
  const auto* skill = dynamic_cast<const T*>(Util::Name2SkillMapper(name));
  if (!skill) throw Error(std::string("no skill ") + std::string(name));
  return *skill;
}

// Seat 1 uses fanjian on seat 2, who names a suit and takes seat 1's card.
TEST_F(HeroActives, FanjianDamagesWhenTheSuitDiffers) {
  struct Case {
    const char* what;
    const char* named;
    bool ownerHasCard;
    int targetHp;
    int cardChosenAsked;
  };
  // A target at 4 hp who names heart against the spade loses one and ends at 3; naming spade keeps
  // him at 4. With an empty hand the suit is still asked for, but there is no card to choose and
  // no damage.
  const Case kCases[] = {{"another suit", "log_heart", true, 3, 1},
                         {"the same suit", "log_spade", true, 4, 1},
                         {"an empty hand", "log_heart", false, 4, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    // Any spade will do. As it is the owner's only card, the scene knows beforehand which card is
    // taken and which of the named suits matches it.
    const int spade = deckCardOf("", Suit::Spade);
    // The second use in the phase is refused, which ends the phase.
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("fanjian", {2}),
                                             QdTest::ReplyUseSkill("fanjian", {2})});
    // The replies are read in the order of the requests: the suit first, then the card. In the
    // empty-hand case the card id stays unread, which the count of AskForCardChosen confirms.
    QdTest::setNextReplies(t.connection(2), {Value::list({Value(c.named)}), Value(int64_t{spade})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "fanjian");
      if (c.ownerHasCard) give(room, a, {spade});
      turn(room, a, {Phase::Play});
      EXPECT_EQ(b.hp(), c.targetHp);
      EXPECT_TRUE(hand(a).empty());
      if (c.ownerHasCard) {
        EXPECT_EQ(hand(b), std::vector<int>{spade});
      }
    });
    EXPECT_EQ(countRequests(t.connection(2), "AskForChoices"), 1);
    EXPECT_EQ(countRequests(t.connection(2), "AskForCardChosen"), c.cardChosenAsked);
    // The first request carries the good use, the second the refused one. A third would mean that
    // the refusal had not ended the phase.
    EXPECT_EQ(countRequests(t.connection(1), "PlayCard"), 2);
  }
}

TEST_F(HeroActives, JieyinHealsAWoundedManAndTheWoundedOwner) {
  QdTest t(heroOptions(4));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "jieyin");
    a.setGender(Gender::Female);
    const auto& skill = skillNamed("jieyin");
    struct Row {
      const char* what;
      Player* to;
      Gender gender;
      int hp;
      bool selectable;
    };
    // The first row passes, and the next two each change one thing about it: the gender or the hp.
    // The owner's row is a wounded man like the first, so only his being the owner can refuse him.
    const Row kRows[] = {{"a wounded man", &seat(room, 2), Gender::Male, 3, true},
                         {"a wounded woman", &seat(room, 3), Gender::Female, 3, false},
                         {"an unwounded man", &seat(room, 4), Gender::Male, 4, false},
                         {"the wounded owner", &a, Gender::Male, 3, false}};
    for (const Row& r : kRows) {
      SCOPED_TRACE(r.what);
      // Each row sets up its own player just before the check. The last row therefore overwrites
      // the gender given to seat 1 above, and the first three rows still see a female owner.
      r.to->setGender(r.gender);
      r.to->setHp(r.hp);
      EXPECT_EQ(skill.targetFilter(a, *r.to, {}, {}, nullptr, Value()), r.selectable);
    }
  });
  struct Case {
    const char* what;
    int ownerHp;
    int ownerAfter;
  };
  // The target goes from 2 to 3 in both cases. The owner's own recovery shows only when there is
  // room for it: 2 becomes 3, while 4 of 4 stays 4.
  for (const Case& c : {Case{"unwounded owner", 4, 4}, Case{"wounded owner", 2, 3}}) {
    SCOPED_TRACE(c.what);
    QdTest u(heroOptions(3));
    const int one = deckCard("peach");
    const int two = deckCard("jink");
    QdTest::setNextReplies(u.connection(1), {QdTest::ReplyUseSkill("jieyin", {2}, {one, two})});
    play(u, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "jieyin");
      b.setGender(Gender::Male);
      b.setHp(2);
      a.setHp(c.ownerHp);
      give(room, a, {one, two});
      turn(room, a, {Phase::Play});
      EXPECT_EQ(b.hp(), 3);
      EXPECT_EQ(a.hp(), c.ownerAfter);
      EXPECT_EQ(room.cards().getCardArea(one), CardArea::DiscardPile);
    });
  }
}

// Kurou at 1 hp: the owner is dying first and draws only once saved.
TEST_F(HeroActives, KurouDrawsAfterTheHpLossOnlyWhenAlive) {
  struct Case {
    const char* what;
    int hp;
    bool saved;
    int hpAfter;
  };
  for (const Case& c : {Case{"at 4 hp", 4, false, 3}, Case{"at 1 hp, saved", 1, true, 1}}) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("kurou")});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      // The dying rule of a role game.
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      const char* roles[] = {"lord", "rebel", "renegade"};
      // Seat 1 becomes the lord, seat 2 the rebel and seat 3 the renegade, so the peach that saves
      // the owner comes from a player of another role.
      for (size_t i = 0; i < 3; ++i) room.cardPlayers()[i]->setRole(roles[i]);
      room.addSkill("game_rule");
      grant(room, a, "kurou");
      a.setHp(c.hp);
      // A count that no draw here reaches. If the callback below is not run, 99 remains and the
      // check for 0 fails instead of passing unnoticed.
      size_t drawnBeforeSave = 99;
      if (c.saved) {
        const int peach = deckCard("peach");
        give(room, seat(room, 2), {peach});
        // The callback reads the owner's hand at the time of seat 2's reply. At 1 hp the loss
        // leads to 0 and the peach brings him back to 1, so any card in hand at this point would
        // have been drawn before the rescue.
        room.replies = {
            {.who = 2, .card = peach, .then = [&] { drawnBeforeSave = hand(a).size(); }}};
      }
      turn(room, a, {Phase::Play});
      EXPECT_EQ(a.hp(), c.hpAfter);
      EXPECT_FALSE(a.dead());
      EXPECT_EQ(hand(a).size(), 2u);
      if (c.saved) {
        EXPECT_EQ(drawnBeforeSave, 0u);
      }
    });
  }
}

// Seats 2 and 3 are men; seat 3 duels seat 2, and seat 4's nullification
// is never asked for.
TEST_F(HeroActives, LijianHasTheSecondDuelTheFirstWithoutNullification) {
  QdTest t(heroOptions(4));
  const int card = deckCard("peach");
  // The order of the targets matters: the second one, seat 3, is the duel's user and the first
  // one, seat 2, its target. Swapping them would move the damage to seat 3.
  QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("lijian", {2, 3}, {card})});
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    grant(room, a, "lijian");
    for (Player* p : {&b, &c}) p->setGender(Gender::Male);
    seat(room, 4).setGender(Gender::Female);
    give(room, a, {card});
    // Somebody must hold a nullification, or the missing request could be put down to nobody
    // having one to play.
    give(room, seat(room, 4), {deckCard("nullification")});
    const auto& skill = skillNamed("lijian");
    EXPECT_FALSE(skill.targetFilter(a, seat(room, 4), {}, {}, nullptr, Value()));
    EXPECT_FALSE(skill.targetFilter(a, a, {}, {}, nullptr, Value()));
    // The targets already chosen. With seat 2 in first place, the filter judges seat 3 as the
    // second duelist.
    const int64_t first[] = {2};
    EXPECT_TRUE(skill.targetFilter(a, c, first, {}, nullptr, Value()));
    // The tips: before a choice every selectable man is the first; then
    // the chosen stays first and the others would be second.
    EXPECT_EQ(skill.targetTip(a, b, {}, {}, nullptr, true, Value()), Value("lijian_tip_1"));
    // Seat 2 is already chosen and so passed as not selectable, yet he keeps his tip. Seat 4 below
    // is neither chosen nor selectable and gets none.
    EXPECT_EQ(skill.targetTip(a, b, first, {}, nullptr, false, Value()), Value("lijian_tip_1"));
    EXPECT_EQ(skill.targetTip(a, c, first, {}, nullptr, true, Value()), Value("lijian_tip_2"));
    EXPECT_TRUE(skill.targetTip(a, seat(room, 4), first, {}, nullptr, false, Value()).isNil());
    turn(room, a, {Phase::Play});
    EXPECT_EQ(b.hp(), 3);
    EXPECT_EQ(c.hp(), 4);
    EXPECT_EQ(room.cards().getCardArea(card), CardArea::DiscardPile);
    for (const auto& asked : room.asked) EXPECT_NE(asked.command, "AskForNullification");
    // Neither duelist holds a slash. Seat 2 is asked first, has no answer and drops from 4 to 3,
    // so the duel ends after this one request and seat 3 is not asked.
    EXPECT_EQ(room.prompts("AskForResponseCard").size(), 1u);
  });
}

TEST_F(HeroActives, ASecondDuelistWhoMayNotDuelTheFirstIsRefused) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "lijian");
    grant(room, seat(room, 2), "kongcheng");
    for (int64_t id : {2, 3}) seat(room, id).setGender(Gender::Male);
    // Seat 2, without hand cards, cannot be a duel's target.
    const auto& skill = skillNamed("lijian");
    // Seat 2 as the first choice would be the duel's target, which kongcheng forbids while his
    // hand is empty, so no second duelist can join him. The other way round he would be the user,
    // and kongcheng does not stop that.
    const int64_t emptyHanded[] = {2};
    EXPECT_FALSE(skill.targetFilter(a, seat(room, 3), emptyHanded, {}, nullptr, Value()));
    const int64_t other[] = {3};
    EXPECT_TRUE(skill.targetFilter(a, seat(room, 2), other, {}, nullptr, Value()));
  });
}

// ---- view-as skills ----

TEST_F(HeroActives, JijiangFailureRestsTheButtonForThePhase) {
  struct Case {
    const char* what;
    bool shuAnswers;
    int targetHp;
  };
  for (const Case& c : {Case{"a Shu slash", true, 3}, Case{"nobody answers", false, 4}}) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    // After a failure the second press is refused before anybody is asked
    // (after a success, the slash limit refuses it).
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("jijiang", {3}),
                                             QdTest::ReplyUseSkill("jijiang", {3})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      makeLord(room, a, "jijiang");
      b.setKingdom("shu");
      const int answer = deckCard("slash");
      give(room, b, {answer});
      // Without a scripted reply seat 2 passes although he holds a slash, so the failure comes
      // from his refusal and not from an empty hand.
      if (c.shuAnswers) room.replies = {{.who = 2, .card = answer}};
      // Checked before the turn, while no failure is on record; the mark that rests the button is
      // set during the phase.
      EXPECT_TRUE(skillNamed<ViewAsSkill>("jijiang").enabledAtPlay(a));
      turn(room, a, {Phase::Play});
      EXPECT_EQ(seat(room, 3).hp(), c.targetHp);
      if (c.shuAnswers) {
        EXPECT_EQ(room.cards().getCardArea(answer), CardArea::DiscardPile);
      }
      // One prompt in both cases: the second press does not reach seat 2 again, whichever reason
      // refuses it.
      EXPECT_EQ(room.prompts("AskForResponseCard"), std::vector<std::string>{"#jijiang-ask:1"});
      // The mark ends with the phase.
      EXPECT_EQ(a.getMark("jijiang_failed-phase").intOr(0), 0);
    });
    // By the time the turn is over the mark reads 0 in both cases, so only the packets sent during
    // the phase can show that it was set, and that a success does not set it.
    EXPECT_EQ(notified(t.connection(1), "jijiang_failed-phase") > 0, !c.shuAnswers);
    EXPECT_EQ(countRequests(t.connection(1), "PlayCard"), 2);
  }
}

// Asked to play a slash, the lord presses jijiang; nobody answers, and the
// request is asked again without the skill, so a second press is refused.
TEST_F(HeroActives, JijiangFailureAtARequestAsksAgainWithoutIt) {
  QdTest t(heroOptions(3));
  QdTest::setNextReplies(t.connection(1),
                         {QdTest::ReplyUseSkill("jijiang"), QdTest::ReplyUseSkill("jijiang")});
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    makeLord(room, a, "jijiang");
    seat(room, 2).setKingdom("shu");
    room.setCurrent(&seat(room, 3));
    // The qualified call skips the scripted asker's own version and runs the base class, so the
    // request goes to the connection and takes the replies queued there.
    const std::optional<RespondCardData> answer =
        room.asker().RoomAsker::askToResponse(a, {.skill_name = "slash", .pattern = "slash"});
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(room.prompts("AskForResponseCard"), std::vector<std::string>{"#jijiang-ask:1"});
  });
  // The first request is spent on the failed press. The second is the repeat without jijiang,
  // where the same press counts as no answer and leaves the result empty.
  EXPECT_EQ(countRequests(t.connection(1), "AskForResponseCard"), 2);
}

// Jijiu during another's turn: a red equipment card serves as a peach; in
// his own turn the request is answered without it.
TEST_F(HeroActives, JijiuOnlyOutsideTheOwnersTurn) {
  for (bool ownTurn : {false, true}) {
    SCOPED_TRACE(ownTurn ? "own turn" : "another's turn");
    QdTest t(heroOptions(3));
    const int horse = deckCard("chitu");
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("jijiu", {}, {horse})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "jijiu");
      equip(room, a, horse);
      // One below the full 4 hp, so a peach has something to heal and the turn is the only
      // difference between the two cases.
      a.setHp(3);
      room.setCurrent(ownTurn ? &a : &b);
      const auto& skill = skillNamed<ViewAsSkill>("jijiu");
      EXPECT_FALSE(skill.enabledAtPlay(a));
      // The flag separates playing a card in response (true) from using one (false). A peach is
      // used, so jijiu is open only for the latter, and only outside the owner's turn.
      EXPECT_EQ(skill.enabledAtResponse(a, false), !ownTurn);
      EXPECT_FALSE(skill.enabledAtResponse(a, true));
      const RecordRef<CardUseRecord> answer =
          room.asker().RoomAsker::askToUseCard(a, {.skill_name = "peach", .pattern = "peach"});
      if (ownTurn) {
        EXPECT_EQ(answer, nullptr);
      } else {
        // A failed ASSERT leaves only this lambda, but that is enough to keep the next lines from
        // reading through a null record.
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->card->trueName, "peach");
        EXPECT_EQ(answer->card->subcards, std::vector<int>{horse});
      }
    });
  }
}

TEST_F(HeroActives, LongdanSwapsSlashAndJink) {
  auto pkg = std::make_unique<Package>("longdan_fixture", PackageType::CardPack);
  std::vector<std::unique_ptr<CardSkeleton>> kinds;
  // A kind of slash whose name is not plainly "slash". It checks that longdan accepts it too,
  // where a comparison with the bare name would turn it down.
  kinds.push_back(CreateCard(
      CardSkelSpec{.name = "fire__slash", .type = CardType::TypeBasic, .skill = "slash_skill"}));
  pkg->loadCardSkels(std::move(kinds));
  installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
  // The package is handed over only after the install, because the lambda above works through pkg
  // and the move leaves pkg null. From here on fixtures_ owns it, so it outlives this function's
  // local.
  fixtures_.push_back(std::move(pkg));
  QdTest t(heroOptions(2));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "longdan");
    const auto& skill = skillNamed<ViewAsSkill>("longdan");
    EXPECT_FALSE(skill.muteCard());
    const int fire = room.printCard("fire__slash", Suit::Heart, 4).id;
    struct Row {
      const char* what;
      int id;
      const char* becomes;
    };
    // A null last column means that viewAs must give no card. The loop then goes on to the next
    // row before anything is read from the result.
    const Row kRows[] = {{"a fire slash", fire, "jink"},
                         {"a jink", deckCard("jink"), "slash"},
                         {"a peach", deckCard("peach"), nullptr}};
    for (const Row& r : kRows) {
      SCOPED_TRACE(r.what);
      const int ids[] = {r.id};
      const auto card = skill.viewAs(a, ids, {});
      if (!r.becomes) {
        EXPECT_EQ(card, nullptr);
        continue;
      }
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->name, r.becomes);
      EXPECT_EQ(card->skillName(), "longdan");
      EXPECT_EQ(card->subcards, std::vector<int>(ids, ids + 1));
    }
    // The filter turns the pattern asked for into the pattern of cards that may be picked, so the
    // two names change places. With nothing asked for, both kinds may be picked.
    EXPECT_EQ(skill.filterPattern(a, "jink", {})->pattern, "slash");
    EXPECT_EQ(skill.filterPattern(a, "slash", {})->pattern, "jink");
    EXPECT_EQ(skill.filterPattern(a, "", {})->pattern, "slash,jink");
  });
}

// Card-muted: a view-as skill of one card name; guose only uses.
TEST_F(HeroActives, SingleNameViewAsSkillsAreCardMuted) {
  QdTest t(heroOptions(2));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "guose|jijiu|jijiang");
    for (const char* name : {"guose", "jijiu", "jijiang"}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(skillNamed<ViewAsSkill>(name).muteCard());
    }
    const auto& guose = skillNamed<ViewAsSkill>("guose");
    EXPECT_TRUE(guose.enabledAtResponse(a, false));
    EXPECT_FALSE(guose.enabledAtResponse(a, true));
    const int diamond[] = {deckCardOf("", Suit::Diamond)};
    const auto card = guose.viewAs(a, diamond, {});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name, "indulgence");
  });
}

// ---- kongcheng ----

TEST_F(HeroActives, KongchengShieldsAnEmptyHandAndSpeaksAsTheLastCardLeaves) {
  QdTest t(heroOptions(2));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    grant(room, b, "kongcheng");
    // Two cards, so that the first throw leaves one in hand and the second empties it; only the
    // latter may speak.
    room.drawCards(b, 2);
    std::shared_ptr<Card> virtualSlash =
        rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    std::shared_ptr<Card> duel = rulesetEngine().cloneCard("duel", std::nullopt, std::nullopt);
    const auto spoken = [&] { return notified(t.connection(1), "PlaySkillSound"); };
    const int before = spoken();
    const int first[] = {hand(b)[0]};
    room.throwCard(first, &b);
    EXPECT_EQ(spoken(), before);
    EXPECT_FALSE(a.isProhibited(b, *virtualSlash));
    // Read again after the first throw, since the remaining card now stands at the front of the
    // hand.
    const int last[] = {hand(b)[0]};
    room.throwCard(last, &b);
    EXPECT_GT(spoken(), before);
    EXPECT_TRUE(a.isProhibited(b, *virtualSlash));
    EXPECT_TRUE(a.isProhibited(b, *duel));
    // The shield depends on the card's name: a snatch is not prohibited even though the hand is
    // empty.
    EXPECT_FALSE(
        a.isProhibited(b, *rulesetEngine().cloneCard("snatch", std::nullopt, std::nullopt)));
    // No use of the skill is recorded.
    EXPECT_EQ(b.usedSkillTimes("kongcheng", HistoryScope::Game), 0);
  });
  EXPECT_EQ(notified(t.connection(1), "#InvokeSkill"), 1);
}

}  // namespace
}  // namespace qd::testing
