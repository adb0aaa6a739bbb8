// Tests of the card record: names and colours, the sub-card rule, skill
// names, clones, text forms, marks per room, comparisons and filters.
#include "ovra/core/card.h"

#include <gtest/gtest.h>

#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/card_fixture.h"

namespace qd::testing {
namespace {

using CardModel = CardTest;

TEST_F(CardModel, ConstructorNamesAndColours) {
  struct Case {
    std::string_view given;
    std::optional<Suit> suit;
    std::optional<Color> color;
    std::string_view name, trueName;
    bool derived;
    Suit wantSuit;
    Color wantColor;
  };
  // The true name is what follows the last double underscore, so "a__b__c" gives "c". A leading
  // "&" is cut from the name and sets is_derived. A suit with a colour overrules the given colour:
  // Heart with Black ends up Red. The given colour counts when there is no suit.
  const Case kCases[] = {
      {"fire__slash", {}, {}, "fire__slash", "slash", false, Suit::NoSuit, Color::NoColor},
      {"a__b__c", {}, {}, "a__b__c", "c", false, Suit::NoSuit, Color::NoColor},
      {"peach", {}, {}, "peach", "peach", false, Suit::NoSuit, Color::NoColor},
      {"&fire__slash", {}, {}, "fire__slash", "slash", true, Suit::NoSuit, Color::NoColor},
      {"x", Suit::Heart, Color::Black, "x", "x", false, Suit::Heart, Color::Red},
      {"x", Suit::Club, Color::NoColor, "x", "x", false, Suit::Club, Color::Black},
      {"x", Suit::NoSuit, Color::Red, "x", "x", false, Suit::NoSuit, Color::Red},
      {"x", Suit::Unknown, {}, "x", "x", false, Suit::Unknown, Color::Unknown},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    Card card(c.given, c.suit, std::nullopt, c.color);
    EXPECT_EQ(card.name, c.name);
    EXPECT_EQ(card.trueName, c.trueName);
    EXPECT_EQ(card.is_derived, c.derived);
    EXPECT_EQ(card.suit, c.wantSuit);
    EXPECT_EQ(card.color, c.wantColor);
    EXPECT_EQ(card.number, 0);
    EXPECT_EQ(card.id, 0);
    EXPECT_EQ(card.type, CardType::None);
    EXPECT_EQ(card.sub_type, CardSubtype::SubtypeNone);
  }
}

// Adds cards one at a time, because the face is worked out anew after each: one sub-card lends its
// suit and number, several lend at most a shared colour.
TEST_F(CardModel, SubcardRuleFollowsTheSequence) {
  auto card = virtualCard("slash");
  card->addSubcard(2);  // heart K
  EXPECT_EQ(card->suit, Suit::Heart);
  EXPECT_EQ(card->number, 13);
  EXPECT_EQ(card->color, Color::Red);
  EXPECT_TRUE(card->isConverted());
  // Two cards have no common suit or number, but heart and diamond are both red, so the colour
  // stays.
  card->addSubcard(real(3));  // diamond 5
  EXPECT_EQ(card->suit, Suit::NoSuit);
  EXPECT_EQ(card->number, 0);
  EXPECT_EQ(card->color, Color::Red);
  // A black card beside two red ones removes the last shared property. Sub-cards keep the order in
  // which they were added.
  card->addSubcard(Value(1));  // spade A
  EXPECT_EQ(card->suit, Suit::NoSuit);
  EXPECT_EQ(card->number, 0);
  EXPECT_EQ(card->color, Color::NoColor);
  EXPECT_EQ(card->subcards, (std::vector<int>{2, 3, 1}));

  // Numbers above K count as K.
  auto high = virtualCard("slash");
  high->addSubcard(6);
  EXPECT_EQ(high->number, 13);

  // Clearing keeps the suit and resets colour and number.
  auto cleared = virtualCard("slash");
  cleared->addSubcard(5);
  cleared->clearSubcards();
  EXPECT_TRUE(cleared->isRuleVirtual());
  EXPECT_EQ(cleared->suit, Suit::Heart);
  EXPECT_EQ(cleared->color, Color::NoColor);
  EXPECT_EQ(cleared->number, 0);
}

TEST_F(CardModel, SubcardRuleReadsFilteredVersionsAndUnknownCards) {
  // Card 2 is the king of hearts in the engine; the room's filtered version makes it a spade 9,
  // and the sub-card rule has to read that one.
  filter(2, "slash", Suit::Spade, 9);
  auto card = virtualCard("jink");
  card->addSubcard(2);
  EXPECT_EQ(card->suit, Suit::Spade);
  EXPECT_EQ(card->number, 9);
  EXPECT_EQ(card->color, Color::Black);

  // A card this side cannot see (a client's -1) leaves the face unknown.
  auto hidden = virtualCard("jink");
  hidden->addSubcard(-1);
  EXPECT_EQ(hidden->suit, Suit::Unknown);
  EXPECT_EQ(hidden->color, Color::Unknown);
  // Two sub-cards settle the suit as none, whatever the hidden one is. The colour stays unknown,
  // since the hidden card might be red or black.
  hidden->addSubcard(3);
  EXPECT_EQ(hidden->suit, Suit::NoSuit);
  EXPECT_EQ(hidden->color, Color::Unknown);
}

TEST_F(CardModel, AddingCardsAsSubcardsAndFakeSubcards) {
  // The inner card carries real sub-cards, a fake one and two skill names, so the checks below can
  // tell which of them each way of adding takes over.
  auto inner = virtualCard("slash");
  inner->addSubcards(std::vector<int>{4, 1});
  inner->addFakeSubcard(3);
  inner->setSkillName("A");
  inner->setSkillName("B");

  auto outer = virtualCard("slash");
  outer->setSkillName("C");
  // The real sub-cards move over and the fake one does not. Inner's skill names are appended after
  // "C", and its current name "B" becomes outer's current name.
  outer->addSubcard(*inner);
  EXPECT_EQ(outer->subcards, (std::vector<int>{4, 1}));
  EXPECT_EQ(outer->skillName(), "B");
  EXPECT_EQ(outer->skillNames(), (std::vector<std::string>{"C", "A", "B"}));

  auto fake = virtualCard("slash");
  // Here the inner card gives its fake sub-card 3, not 4 and 1. A real card gives its own id. Fake
  // sub-cards leave the card virtual, without colour and without borrowed skill names.
  fake->addFakeSubcard(*inner);
  fake->addFakeSubcard(real(2));
  EXPECT_EQ(fake->fake_subcards, (std::vector<int>{3, 2}));
  EXPECT_TRUE(fake->isRuleVirtual());
  EXPECT_EQ(fake->color, Color::NoColor);
  EXPECT_TRUE(fake->skillNames().empty());

  // A card added to itself adds its sub-cards once.
  outer->addSubcard(*outer);
  EXPECT_EQ(outer->subcards, (std::vector<int>{4, 1, 4, 1}));

  // Values that are not cards, ids or lists of them are refused, and so is a number with a
  // fraction such as 2.5.
  EXPECT_THROW(outer->addSubcard(Value("slash")), Error);
  EXPECT_THROW(outer->addFakeSubcards(Value::list({Value(1), Value(2.5)})), Error);
}

TEST_F(CardModel, SkillNamesKeepTheirFirstOrder) {
  Card card("slash");
  card.setSkillName("A");
  card.setSkillName("B");
  // Setting "A" again makes it the current name, but the list neither repeats nor moves it.
  card.setSkillName("A");
  EXPECT_EQ(card.skillName(), "A");
  EXPECT_EQ(card.skillNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(CardModel, CloneSharesTheKindOnly) {
  Card& proto = *engine.kinds.at("slash");
  // These fields are set on the engine's prototype, not on the source card below, to keep what
  // belongs to the kind apart from what belongs to one card.
  proto.is_damage_card = true;
  proto.damage_type = 2;
  proto.special_skills = std::vector<std::string>{"recast"};
  proto.ui_name = "slash_ui";
  proto.dynamicName = [](const Card&, const PlayerBase*, auto) { return std::string("x"); };

  Card& source = real(1);
  source.extra_data = Value::map({{"k", 1}});
  source.setSkillName("S");
  source.setMark("@m", 1);
  source.addFakeSubcard(3);
  // Suit and number come from the arguments and the colour follows from the heart. The source's
  // extra data, skill name, mark and fake sub-card stay behind, and id 0 makes the clone virtual.
  auto base = source.clone(Suit::Heart, 3);
  EXPECT_EQ(base->name, "slash");
  EXPECT_EQ(base->color, Color::Red);
  EXPECT_EQ(base->number, 3);
  EXPECT_EQ(base->skill, slashSkill);
  EXPECT_EQ(base->id, 0);
  EXPECT_EQ(base->package, nullptr);
  EXPECT_TRUE(base->extra_data.isNil());
  EXPECT_TRUE(base->skillNames().empty());
  EXPECT_TRUE(base->fake_subcards.empty());
  EXPECT_TRUE(base->marks().empty());
  // The kind's flags and hooks come from the prototype's clone chain.
  auto copy = proto.clone();
  EXPECT_EQ(copy->className(), "BasicCard");
  EXPECT_EQ(copy->type, CardType::TypeBasic);
  EXPECT_TRUE(copy->is_damage_card);
  EXPECT_EQ(copy->damage_type, 2);
  EXPECT_EQ(copy->special_skills, std::vector<std::string>{"recast"});
  EXPECT_EQ(copy->ui_name, "slash_ui");
  EXPECT_TRUE(static_cast<bool>(copy->dynamicName));
  // The constructor removes the "&" from the stored name, so a clone cannot learn from the name
  // that the card is derived; the flag has to be carried over.
  Card derived("&fire__slash");
  EXPECT_TRUE(derived.clone()->is_derived);
}

TEST_F(CardModel, EffectiveIdsAndIdLists) {
  auto card = virtualCard("slash");
  // A virtual card without sub-cards stands for no physical card. With sub-cards it answers with
  // the first one added, 3 rather than the lower 2.
  EXPECT_EQ(card->getEffectiveId(), std::nullopt);
  card->addSubcards(std::vector<int>{3, 2});
  EXPECT_EQ(card->getEffectiveId(), 3);
  EXPECT_EQ(real(4).getEffectiveId(), 4);

  // Lists are flattened in order: the number stands for itself, the real card gives its id 1, the
  // virtual card gives its sub-cards 3 and 2, the nested list gives 6, and nil adds nothing.
  Value mixed =
      Value::list({Value(5), Value::ref(&real(1)), Value(card), Value::list({Value(6), Value()})});
  EXPECT_EQ(Card::getIdList(mixed), (std::vector<int>{5, 1, 3, 2, 6}));
  EXPECT_TRUE(Card::getIdList(Value()).empty());
  EXPECT_THROW(Card::getIdList(Value("slash")), Error);
}

TEST_F(CardModel, TextForms) {
  struct NumberCase {
    int number;
    std::string_view text;
  };
  for (NumberCase c :
       {NumberCase{0, "X"}, {1, "A"}, {10, "10"}, {11, "J"}, {12, "Q"}, {13, "K"}, {15, "15"}}) {
    EXPECT_EQ(real(1).getNumberStr(c.number), c.text);
    // 15 has no letter and prints as digits; it is left out of the check back from text to number.
    if (c.number != 15) {
      EXPECT_EQ(Card::strToNumber(c.text), c.number);
    }
  }
  EXPECT_EQ(real(2).getNumberStr(), "K");
  EXPECT_EQ(Card::strToNumber("10"), 10);
  EXPECT_EQ(Card::strToNumber("Z"), std::nullopt);
  EXPECT_EQ(Card::strToNumber(""), std::nullopt);
  // The whole text must be a number, so "1x" gives nothing instead of 1.
  EXPECT_EQ(Card::strToNumber("1x"), std::nullopt);

  EXPECT_EQ(real(1).getSuitString(), "spade");
  // The symbol form is a translation key. The "log_heart" entry loaded further down turns the same
  // form into the suit sign.
  EXPECT_EQ(real(1).getSuitString(/*symbol=*/true), "log_spade");
  EXPECT_EQ(real(2).getColorString(), "red");
  // A value outside the enumeration must still give a text, so it falls back to "unknown".
  EXPECT_EQ(Card("x", static_cast<Suit>(9)).getSuitString(), "unknown");

  struct SubtypeCase {
    CardType type;
    CardSubtype sub;
    std::optional<std::string_view> text;
  };
  // A basic card or a trick has a text even without a sub-type. Equipment without one gives no
  // text at all.
  const SubtypeCase kSubtypes[] = {
      {CardType::TypeBasic, CardSubtype::SubtypeNone, "basic"},
      {CardType::TypeTrick, CardSubtype::SubtypeNone, "normal_trick"},
      {CardType::TypeTrick, CardSubtype::SubtypeDelayedTrick, "delayed_trick"},
      {CardType::TypeEquip, CardSubtype::SubtypeNone, std::nullopt},
      {CardType::TypeEquip, CardSubtype::SubtypeDefensiveRide, "defensive_ride"},
      {CardType::None, CardSubtype::SubtypeNone, std::nullopt},
  };
  for (const SubtypeCase& c : kSubtypes) {
    Card card("x");
    card.type = c.type;
    card.sub_type = c.sub;
    EXPECT_EQ(card.getSubtypeString(), c.text);
  }

  engine.loadTranslationTable({{"log_heart", "♥"}, {"collateral", "借刀杀人"}, {"slash", "杀"}});
  EXPECT_EQ(real(2).getSuitCompletedString(/*symbol=*/true), "♥K");
  // Length counts characters of the translated name, not bytes: the four characters here take
  // twelve bytes in UTF-8.
  EXPECT_EQ(Card("collateral").getNameLength(), 4u);
  EXPECT_EQ(Card("collateral").getNameLength(/*alternativeRule=*/true), 2u);
  // No translation is loaded for "fire__slash"; the length 1 comes from the one-character
  // translation of its true name "slash".
  EXPECT_EQ(Card("fire__slash").getNameLength(), 1u);
}

TEST_F(CardModel, DynamicNameFillsPlaceholders) {
  engine.loadTranslationTable(
      {{"dyn_key", "{1} and {2}, {1}"}, {"A", "Alpha"}, {"B", "Beta"}, {":desc_key", "D {1}"}});
  Card card("slash");
  // The hook returns a translation key and its arguments, separated by colons. Each argument is
  // translated first, then {1} and {2} are replaced wherever they occur, so "Alpha" appears twice.
  card.dynamicName = [](const Card&, const PlayerBase*, auto) {
    return std::string("dyn_key:A:B");
  };
  EXPECT_EQ(card.getDynamicName(), "Alpha and Beta, Alpha");
  // An unknown key leaves the hook's text as it is, arguments included.
  card.dynamicName = [](const Card&, const PlayerBase*, auto) { return std::string("none:A"); };
  EXPECT_EQ(card.getDynamicName(), "none:A");
  card.dynamicName = [](const Card&, const PlayerBase*, auto) {
    return std::optional<std::string>();
  };
  EXPECT_EQ(card.getDynamicName(), "slash");
  // Descriptions use the same format, but the key is looked up with a colon in front: "desc_key"
  // finds the entry ":desc_key". Without a hook the key is built from the card's name.
  card.dynamicDesc = [](const Card&, const PlayerBase*, auto) { return std::string("desc_key:B"); };
  EXPECT_EQ(card.getDynamicDescription(), "D Beta");
  EXPECT_EQ(Card("peach").getDynamicDescription(), ":peach");
}

TEST_F(CardModel, MarkArithmeticAndReading) {
  auto card = virtualCard("slash");
  // Counts stop at zero and a zero is not stored: 0 - 2 leaves no entry, and 3 - 5 below removes
  // the one that was there. A missing mark reads as 0.
  card->addMark("a", -2);
  EXPECT_TRUE(card->marks().empty());
  card->addMark("a", 3);
  card->removeMark("a", 5);
  EXPECT_FALSE(card->marks().contains("a"));
  EXPECT_EQ(card->getMark("a"), Value(0));

  card->setMark("text", "x");
  // Arithmetic works on numbers alone; a text or list mark throws instead of being overwritten.
  EXPECT_THROW(card->addMark("text"), Error);
  Value list = Value::list({Value(1), Value(2)});
  card->setMark("list", list);
  EXPECT_THROW(card->removeMark("list"), Error);
  Value read = card->getMark("list");
  // Changing the value that was read must not reach the stored mark, so both the original list and
  // the card's mark still hold two entries.
  read.asList().push_back(Value(3));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(card->getTableMark("list"), list);
  // A mark that is not a list reads as an empty list here, so callers can loop over the result
  // without testing its kind.
  EXPECT_EQ(card->getTableMark("text"), Value::list());
  card->setMark("list", 0);
  EXPECT_FALSE(card->marks().contains("list"));
}

TEST_F(CardModel, HasMarkSuffixRules) {
  auto card = virtualCard("slash");
  struct Case {
    std::string_view stored;
    bool found;
  };
  // After the name, every part introduced by "-" must be a known suffix. "m-turn-inhand" passes
  // with two of them, "m-turn-other" fails on its second, "mx-turn" is another name, and "m--turn"
  // contains an empty part.
  const Case kCases[] = {
      {"m", true},        {"m-turn", true},        {"m-turn-inhand", true}, {"m-public", true},
      {"m-other", false}, {"m-turn-other", false}, {"mx-turn", false},      {"m--turn", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    card->setMark(c.stored, 7);
    std::optional<Card::FoundMark> found = card->hasMark("m");
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
      EXPECT_EQ(found->name, c.stored);
      EXPECT_EQ(found->value, Value(7));
    }
    // Storing 0 erases the mark, so the next row searches a card that holds nothing but its own
    // mark.
    card->setMark(c.stored, 0);
  }
  // A name holding "-" is found only as stored.
  card->setMark("a-b-turn", 1);
  EXPECT_FALSE(card->hasMark("a-b"));
  // A caller's suffix list replaces the default one; "-round" is not in it, so "z-round" is not
  // found.
  constexpr std::string_view kOnlyTurn[] = {"-turn"};
  card->setMark("z-round", 1);
  EXPECT_FALSE(card->hasMark("z", kOnlyTurn));
}

TEST_F(CardModel, MarksOfCardsWithIdsLiveInTheRoom) {
  Card& realCard = real(2);
  // The filtered version is a separate object with the same id. Marks are kept in the room under
  // that id, so 2 set through one and 1 added through the other make 3.
  Card& filtered = filter(2, "slash", Suit::Spade, 3);
  realCard.setMark("@x", 2);
  filtered.addMark("@x");
  EXPECT_EQ(realCard.getMark("@x"), Value(3));
  EXPECT_EQ(room.marks.at(2).get("@x"), Value(3));

  // Printed cards keep theirs in the room too.
  auto printed = engine.cloneCard("peach", Suit::Club, 4);
  printed->id = -2;
  printed->setMark("p", 1);
  EXPECT_EQ(room.marks.at(-2).get("p"), Value(1));

  CardTestRoom other;
  {
    // The guard changes the current room until the end of this block. The same card object then
    // reads and writes the other room's marks, and the first room's 3 is unchanged afterwards.
    RoomInstanceGuard guard(&other);
    EXPECT_EQ(realCard.getMark("@x"), Value(0));
    realCard.setMark("@x", 9);
  }
  EXPECT_EQ(realCard.getMark("@x"), Value(3));
  EXPECT_EQ(other.marks.at(2).get("@x"), Value(9));

  // A virtual card keeps its own marks, even without a room.
  RoomInstanceGuard none(nullptr);
  auto v = virtualCard("slash");
  v->setMark("v", 1);
  EXPECT_EQ(v->getMarkNames(), std::vector<std::string>{"v"});
  EXPECT_THROW(realCard.getMark("@x"), Error);
}

TEST_F(CardModel, Comparisons) {
  Card noSuitA("a"), noSuitB("b"), unknown("u", Suit::Unknown), heart("h", Suit::Heart, 3),
      heart2("h", Suit::Heart, 3), spade("s", Suit::Spade, 0), spade2("s", Suit::Spade, 0);
  // "Different" is not the opposite of "same": both questions can be answered false, or both true,
  // so the table states each one separately.
  struct Case {
    const Card &a, &b;
    bool sameSuit, diffSuit, sameColor, diffColor, sameNumber, diffNumber;
  };
  // Two cards without a suit are neither alike nor different, though a card always matches itself.
  // An unknown suit answers true to both questions. Number 0 is not comparable between two cards:
  // the two spades with 0 give false both ways.
  const Case kCases[] = {
      {noSuitA, noSuitB, false, false, false, false, false, false},
      {noSuitA, noSuitA, true, false, true, false, true, false},
      {unknown, heart, true, true, true, true, false, false},
      {heart, heart2, true, false, true, false, true, false},
      {heart, spade, false, true, false, true, false, false},
      {spade, spade2, true, false, true, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.a.name + " vs " + c.b.name);
    EXPECT_EQ(c.a.compareSuitWith(c.b), c.sameSuit);
    EXPECT_EQ(c.a.compareSuitWith(c.b, /*diff=*/true), c.diffSuit);
    EXPECT_EQ(c.a.compareColorWith(c.b), c.sameColor);
    EXPECT_EQ(c.a.compareColorWith(c.b, /*diff=*/true), c.diffColor);
    EXPECT_EQ(c.a.compareNumberWith(c.b), c.sameNumber);
    EXPECT_EQ(c.a.compareNumberWith(c.b, /*diff=*/true), c.diffNumber);
  }
}

// A filter that gives fixed answers. An empty optional means it has no say, which leaves the
// decision to the other filters or to the card itself.
class NamedFilter : public FilterSkill {
 public:
  NamedFilter(std::string n, std::optional<std::string> skillName, std::optional<std::string> pic)
      : FilterSkill(std::move(n)), skillName_(std::move(skillName)), pic_(std::move(pic)) {}
  std::optional<std::string> cardSkillFilter(const Card&, const Player*) const override {
    return skillName_;
  }
  std::optional<std::string> cardPicFilter(const Card&) const override { return pic_; }

 private:
  std::optional<std::string> skillName_, pic_;
};

TEST_F(CardModel, FiltersDecideSkillAndPicture) {
  CardSkill& early = engine.addSkill("early_skill");
  CardSkill& late = engine.addSkill("late_skill");
  NamedFilter quiet("quiet", std::nullopt, std::nullopt);
  NamedFilter first("first", "early_skill", "pic_first");
  NamedFilter second("second", "late_skill", "pic_second");
  EXPECT_EQ(real(1).getSkill(), slashSkill);
  EXPECT_EQ(real(1).getPicName(), std::nullopt);

  // When several filters answer, the last one in the list wins, for the skill as well as the
  // picture. The quiet one changes nothing.
  room.status[StatusSkillKind::Filter] = {&quiet, &first, &second};
  EXPECT_EQ(real(1).getSkill(), &late);
  EXPECT_EQ(real(1).getPicName(), "pic_first");
  room.status[StatusSkillKind::Filter] = {&first};
  EXPECT_EQ(real(2).getSkill(), &early);  // jink has no skill of its own

  room.status[StatusSkillKind::Filter].clear();
  // A card that has no skill of its own and gets none from a filter throws, rather than handing a
  // null pointer to the caller.
  EXPECT_THROW(real(2).getSkill(), Error);
  // A filter naming a skill the engine does not have is an error even for card 1, which has a
  // skill of its own to fall back on.
  NamedFilter bad("bad", "nobody_skill", std::nullopt);
  room.status[StatusSkillKind::Filter] = {&bad};
  EXPECT_THROW(real(1).getSkill(), Error);
}

}  // namespace
}  // namespace qd::testing
