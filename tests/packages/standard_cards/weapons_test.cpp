// The nine weapons at work from their holder's equipment area.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "tests/packages/standard_cards/equip_scene.h"

namespace qd::testing {
namespace {

using Weapons = CardScene;
using EffectHook = RecordHook<CardEffectRecord>;

// Builds a new slash with no suit or number of its own on each call, then attaches the first list
// as real sub-cards and the second as fake ones. With both lists empty it is a slash made of no
// card at all.
std::shared_ptr<Card> slashOf(std::vector<int> ids = {}, std::vector<int> fake = {}) {
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
  card->addSubcards(ids);
  card->addFakeSubcards(fake);
  return card;
}

// The same seat slashes three times while it holds the crossbow. The counts are read at seat 2's
// connection and add up over the whole test, so each expectation is a running total and not the
// share of the last slash.
TEST_F(Weapons, CrossbowFreesLaterSlashesAndShowsItselfFromTheSecond) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const int bow = deckCard("crossbow");
    equip(room, a, bow);
    slash(room, a, {&seat(room, 2)});
    EXPECT_EQ(notified(t.connection(2), "#InvokeSkill"), 0);
    // One counted slash is already spent, so this permission rests on the crossbow. The two checks
    // below ask the same question with the bow used up in the slash and get the opposite answer.
    EXPECT_TRUE(a.canUse(*slashOf()));
    // A slash made of the only crossbow, as a real or a fake sub-card,
    // leaves the limit in force.
    EXPECT_FALSE(a.canUse(*slashOf({bow})));
    EXPECT_FALSE(a.canUse(*slashOf({}, {bow})));
    slash(room, a, {&seat(room, 2)});
    // The second counted slash is the first to need the crossbow, so the log, the sound and the
    // animation each arrive exactly once.
    EXPECT_EQ(notified(t.connection(2), "#InvokeSkill"), 1);
    EXPECT_EQ(notified(t.connection(2), "./packages/standard_cards/audio/card/crossbow"), 1);
    EXPECT_EQ(notified(t.connection(2), "./packages/standard_cards/image/anim/crossbow"), 1);
    // An uncounted slash shows nothing.
    slash(room, a, {&seat(room, 2)}, 0, true);
    // The total is still 1, so the third slash added nothing.
    EXPECT_EQ(notified(t.connection(2), "#InvokeSkill"), 1);
  });
}

// Hp tells the story: 4 to 3 by the black slash under the sword, 3 to 2 by a colourless slash
// after the sword is gone, and still 2 once the shield stops a black slash without the sword.
TEST_F(Weapons, QinggangSwordLetsABlackSlashThroughTheNiohShieldUntilDiscarded) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    const int sword = deckCard("qinggang_sword");
    equip(room, a, sword);
    equip(room, b, deckCard("nioh_shield"));
    const int black = deckCard("slash", Color::Black);
    give(room, a, {black});
    slash(room, a, {&b}, black, true);
    EXPECT_EQ(b.hp(), 3);
    // The mark has to be gone as soon as the use is over. One left behind would keep the shield
    // disabled and let the last black slash of this test through.
    EXPECT_EQ(nullifiedMark(b), 0);
    room.throwCard(std::vector<int>{sword}, &a);
    slash(room, a, {&b}, 0, true);  // colourless: through the shield
    EXPECT_EQ(b.hp(), 2);
    // The first black slash has already been played, so another one is needed to show that the
    // shield works again.
    const int black2 = deckCard("slash", Color::Black, 1);
    give(room, a, {black2});
    slash(room, a, {&b}, black2, true);
    EXPECT_EQ(b.hp(), 2);
  });
}

// One use aimed twice at one player: both aims count, each effect ends
// one, whether its slash hit or was dodged, and a sword thrown away in the
// middle of the use leaves nothing behind.
TEST_F(Weapons, QinggangMarksEndWithTheirEffects) {
  // The hpAfter values count down from 4 over two effects of 1 damage each: two hits leave 2, one
  // dodge and one hit leave 3.
  struct Case {
    const char* what;
    bool dodgeFirst;
    bool throwSword;
    int hpAfter;
  };
  const Case kCases[] = {
      {"both hit", false, false, 2},
      {"first dodged", true, false, 3},
      {"sword thrown at the first effect", false, true, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int64_t, size_t>> seen;  // mark and tag size per effect
    // The probe is built before the room and its seats exist, so it calls through this function,
    // which the scene fills in later. It must be filled before the first effect, because calling
    // an empty std::function throws.
    std::function<void(CardEffectRecord&)> onEffect;
    EffectHook probe("fixture_effect_probe", PreCardEffect(),
                     [&](CardEffectRecord& effect) { onEffect(effect); });
    // Declared after the probe, so it is destroyed first. The room is given the probe's address
    // and should not outlive it.
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      const int sword = deckCard("qinggang_sword");
      equip(room, a, sword);
      const int jink = deckCard("jink");
      give(room, b, {jink});
      // A single reply for a single jink: the first effect is dodged and the second one hits.
      if (c.dodgeFirst) room.replies.push_back({.who = 2, .card = jink});
      onEffect = [&](CardEffectRecord& effect) {
        if (effect.card->trueName != "slash") return;  // the jink's own effect
        seen.emplace_back(nullifiedMark(b), effect.extra_data.get("qinggang_tag").size());
        // The throw comes after the recording, so the first entry still shows the state with the
        // sword in place. The second entry then shows what the throw left for the remaining aim.
        if (c.throwSword && seen.size() == 1) room.throwCard(std::vector<int>{sword}, &a);
      };
      room.logic->addTriggerSkill(&probe);
      // The use record is kept because its tag list must be empty at the end, just like the mark
      // on the target.
      CardUseData use = slash(room, a, {&b, &b}, 0, true);
      EXPECT_EQ(b.hp(), c.hpAfter);
      EXPECT_EQ(nullifiedMark(b), 0);
      EXPECT_EQ(use.extra_data.get("qinggang_tag").size(), 0u);
    });
    // Two aims give a mark of 2 and two tags at the first effect. Its end takes one of each, so
    // the second effect sees 1 and 1. The sequence is the same in all three cases, dodge and
    // thrown sword included.
    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, size_t>>{{2, 2}, {1, 1}}));
  }
}

// With a card to lose, the target keeps 4 hp and loses the peach. With none, the user is not even
// asked and the slash deals its damage, leaving 3.
TEST_F(Weapons, IceSwordDiscardsInsteadOfDamaging) {
  struct Case {
    const char* what;
    bool targetHasCard;
    int asked;
    int hpAfter;
  };
  const Case kCases[] = {{"one card", true, 1, 4}, {"no card", false, 0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    const int card = deckCard("peach");
    // The first reply accepts the skill and the second names the card to discard.
    if (c.targetHasCard)
      QdTest::setNextReplies(t.connection(1), {Value("1"), Value(int64_t{card})});
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, seat(room, 1), deckCard("ice_sword"));
      if (c.targetHasCard) give(room, b, {card});
      slash(room, seat(room, 1), {&b});
      EXPECT_EQ(b.hp(), c.hpAfter);
      // This holds in both cases, since the target either lost its only card or never had one. The
      // discard pile check below tells them apart.
      EXPECT_TRUE(b.isNude());
      if (c.targetHasCard) {
        EXPECT_EQ(room.cards().getCardArea(card), CardArea::DiscardPile);
      }
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.asked);
  }
}

TEST_F(Weapons, DoubleSwordsAskOnlyAcrossGenders) {
  struct Case {
    Gender user, target;
    bool triggers;
  };
  // The skill triggers for male against female and wherever a bigender player meets a male or
  // another bigender one. Equal plain genders and an agender player on either side leave it
  // silent.
  const Case kCases[] = {
      {Gender::Male, Gender::Male, false},        {Gender::Female, Gender::Female, false},
      {Gender::Male, Gender::Agender, false},     {Gender::Agender, Gender::Female, false},
      {Gender::Male, Gender::Female, true},       {Gender::Male, Gender::Bigender, true},
      {Gender::Bigender, Gender::Bigender, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(fmt::format("{} on {}", static_cast<int>(c.user), static_cast<int>(c.target)));
    QdTest t(options(3));
    // Consent is queued in every case, so a missing draw cannot come from a refusal. The request
    // count at the end confirms that no question was put.
    QdTest::setNextReplies(t.connection(1), {Value("1")});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      a.setGender(c.user);
      b.setGender(c.target);
      equip(room, a, deckCard("double_swords"));
      slash(room, a, {&b});
      // The target has no hand card to give: the user draws.
      EXPECT_EQ(hand(a).size(), c.triggers ? 1u : 0u);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.triggers ? 1 : 0);
  }
}

TEST_F(Weapons, DoubleSwordsTargetMayDiscardInstead) {
  QdTest t(options(3));
  const int card = deckCard("peach");
  QdTest::setNextReplies(t.connection(1), {Value("1")});
  QdTest::setNextReplies(t.connection(2), {QdTest::ReplyDiscard({card})});
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    a.setGender(Gender::Male);
    b.setGender(Gender::Female);
    equip(room, a, deckCard("double_swords"));
    give(room, b, {card});
    slash(room, a, {&b});
    // An empty hand shows that the discard took the place of the user's draw.
    EXPECT_TRUE(hand(a).empty());
    EXPECT_EQ(room.cards().getCardArea(card), CardArea::DiscardPile);
  });
  // Stops here when nothing was asked, because front() on an empty list is undefined.
  ASSERT_FALSE(t.connection(2).requests().empty());
  EXPECT_NE(t.connection(2).requests().front().data.find("#double_swords-invoke:1"),
            std::string::npos);
}

TEST_F(Weapons, BladeSlashesTheSameTargetAgainUncounted) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    equip(room, a, deckCard("blade"));
    const int jink = deckCard("jink");
    const int second = deckCard("slash", Color::Red);
    give(room, b, {jink});
    give(room, a, {second});
    // The first slash is dodged with the only jink, which gives the blade its occasion. The second
    // reply then answers the blade's request, and that slash meets no jink, so hp falls once, from
    // 4 to 3.
    room.replies.push_back({.who = 2, .card = jink});
    room.replies.push_back({.who = 1, .card = second, .targets = {2}});
    slash(room, a, {&b});
    EXPECT_EQ(b.hp(), 3);
    // Two slashes were used but only the first is counted against the phase.
    EXPECT_EQ(a.usedCardTimes("slash", HistoryScope::Phase), 1);
    // The record of requests may hold others besides the blade's, so the entry is found by its
    // prompt and not by position.
    const auto blade = std::find_if(room.asked.begin(), room.asked.end(), [](const auto& asked) {
      return asked.prompt == "#blade_slash:2";
    });
    ASSERT_NE(blade, room.asked.end());
    EXPECT_EQ(blade->pattern, "slash");
    const Value& extra = blade->extra;
    EXPECT_EQ(extra.get("must_targets"), Value::list({Value(int64_t{2})}));
    EXPECT_EQ(extra.get("exclusive_targets"), Value::list({Value(int64_t{2})}));
    EXPECT_TRUE(extra.get("bypass_distances").truthy());
    EXPECT_TRUE(extra.get("bypass_times").truthy());
    // Only the same target can be chosen under that request.
    const auto card = slashOf();
    const CardSkill* skill = card->getSkill(&a);
    EXPECT_TRUE(skill->targetFilter(a, b, {}, {}, *card, extra));
    EXPECT_FALSE(skill->targetFilter(a, seat(room, 3), {}, {}, *card, extra));
  });
}

// The jink makes the slash miss first, so the damage in the second case is the axe's work. With
// one spare card the dodge stands and hp stays 4.
TEST_F(Weapons, AxeDiscardsTwoOtherCardsToForceTheSlash) {
  struct Case {
    const char* what;
    int handCards;
    bool asked;
    int hpAfter;
  };
  const Case kCases[] = {{"one card besides the axe", 1, false, 4},
                         {"two cards besides the axe", 2, true, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    const std::vector<int> hand = {deckCard("peach"), deckCard("peach", std::nullopt, 1)};
    const int axe = deckCard("axe");
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyDiscard({hand[0], hand[1]})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      equip(room, a, axe);
      give(room, a, std::vector<int>(hand.begin(), hand.begin() + c.handCards));
      const int jink = deckCard("jink");
      give(room, b, {jink});
      room.replies.push_back({.who = 2, .card = jink});
      slash(room, a, {&b});
      EXPECT_EQ(b.hp(), c.hpAfter);
      // The axe stays equipped in both cases, so it is never part of its own price.
      EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), std::vector<int>{axe});
    });
    const auto& requests = t.connection(1).requests();
    ASSERT_EQ(requests.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      const std::string& data = requests.front().data;
      // The allowed cards are exactly the two hand cards.
      const std::string allowed = fmt::format(".|.|.|.|.|.|{},{}", hand[0], hand[1]);
      const size_t at = data.find(allowed);
      ASSERT_NE(at, std::string::npos);
      // A bare search would also match a longer list or a longer id: a text ending in "12" is
      // found inside "12,40" and "123". Neither a comma nor a digit may follow.
      const char next = data[at + allowed.size()];
      EXPECT_TRUE(next != ',' && !std::isdigit(static_cast<unsigned char>(next))) << axe;
      EXPECT_NE(data.find("#axe-invoke::2"), std::string::npos);
    }
  }
}

TEST_F(Weapons, HalberdAddsTwoTargetsOnlyForTheLastHandCards) {
  struct Case {
    const char* what;
    std::vector<int> hand;
    std::vector<int> slashOf;
    int maxTargets;
  };
  const int s1 = deckCard("slash");
  const int s2 = deckCard("slash", std::nullopt, 1);
  // The limit rises from 1 to 3 only if the slash uses up a hand that is not empty. One card kept
  // back, or a slash made of no cards, leaves it at 1.
  const Case kCases[] = {
      {"the whole hand", {s1}, {s1}, 3},
      {"two of two", {s1, s2}, {s1, s2}, 3},
      {"a card left behind", {s1, s2}, {s1}, 1},
      {"virtual without cards", {s1}, {}, 1},
      {"empty hand", {}, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(5));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      equip(room, a, deckCard("halberd"));
      give(room, a, c.hand);
      const auto card = slashOf(c.slashOf);
      EXPECT_EQ(card->getSkill(&a)->getMaxTargetNum(a, *card), c.maxTargets);
    });
  }
}

TEST_F(Weapons, HalberdShowsItselfOnlyWithSeveralTargets) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    equip(room, a, deckCard("halberd"));
    slash(room, a, {&seat(room, 2)}, 0, true);
    // Both counts are running totals, so the 0 here and the 1 below pin the animation to the slash
    // with two targets.
    EXPECT_EQ(notified(t.connection(2), "anim/halberd"), 0);
    slash(room, a, {&seat(room, 2), &seat(room, 4)}, 0, true);
    EXPECT_EQ(notified(t.connection(2), "anim/halberd"), 1);
    EXPECT_EQ(notified(t.connection(2), "audio/card/halberd"), 1);
  });
}

TEST_F(Weapons, KylinBowOffersOnlyHorses) {
  struct Case {
    const char* what;
    bool horse;
  };
  for (const Case& c : {Case{"a horse and an armour", true}, Case{"an armour alone", false}}) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    const int dilu = deckCard("dilu");
    const int armour = deckCard("eight_diagram");
    QdTest::setNextReplies(t.connection(1), {Value("1"), Value(int64_t{dilu})});
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, seat(room, 1), deckCard("kylin_bow"));
      equip(room, b, armour);
      if (c.horse) equip(room, b, dilu);
      slash(room, seat(room, 1), {&b});
      // The bow comes on top of the damage, which is dealt whether or not a horse is there.
      EXPECT_EQ(b.hp(), 3);
      EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), std::vector<int>{armour});
    });
    const auto& requests = t.connection(1).requests();
    // With a horse there are two requests, the consent and then the choice of card. With the
    // armour alone there is none, although both replies are queued.
    ASSERT_EQ(requests.size(), c.horse ? 2u : 0u);
    if (c.horse) {
      const std::string& box = requests[1].data;
      EXPECT_NE(box.find("equip_horse"), std::string::npos);
    }
  }
}

TEST_F(Weapons, SpearTurnsTwoCardsOutsideTheEquipmentIntoASlash) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const int spear = deckCard("spear");
    equip(room, a, spear);
    const std::vector<int> cards = {deckCard("peach"), deckCard("jink")};
    give(room, a, cards);
    const auto* skill = dynamic_cast<const ViewAsSkill*>(Util::Name2SkillMapper("spear_skill&"));
    // The pointer cast gives null for a skill of another type, and every check below dereferences
    // it.
    ASSERT_NE(skill, nullptr);
    EXPECT_TRUE(a.hasSkill(*skill));
    EXPECT_EQ(skill->pattern, "slash");
    EXPECT_FALSE(skill->muteCard());
    EXPECT_FALSE(skill->cardFilter(a, spear, {}, {}));
    // One card is already selected here, so this is the second and last card the slash needs. A
    // single card gives no slash, as the next line checks.
    EXPECT_TRUE(skill->cardFilter(a, cards[1], std::vector<int>{cards[0]}, {}));
    EXPECT_EQ(skill->viewAs(a, std::vector<int>{cards[0]}, {}), nullptr);
    const auto card = skill->viewAs(a, cards, {});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->trueName, "slash");
    // The sub-cards keep the order of selection.
    EXPECT_EQ(card->subcards, cards);
    EXPECT_EQ(card->skillName(), "spear");
  });
}

}  // namespace
}  // namespace qd::testing
