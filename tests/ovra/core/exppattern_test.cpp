// Tests of card patterns: parse and print, the errors, matching cards (faces,
// suits and colours, places, filters), matching patterns against patterns,
// records built in code, the lookup tables' life and a print-parse property.
#include "ovra/core/exppattern.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tests/ovra/core/card_fixture.h"

namespace qd::testing {
namespace {

// The card fixture's cards 1-6 and seven more, so that every type and a base
// name with three full names come up. Cards by id:
//   1 slash spade A        2 jink heart K          3 peach diamond 5
//   4 slash club 2         5 jink heart 7          6 slash spade 15
//   7 thunder__slash spade 9                       8 fire__slash heart 4
//   9 nullification spade Q                        10 crossbow (weapon) club A
//   11 eight_diagram (armor) spade 2               12 indulgence (delayed) heart 6
//   13 dilu (defensive ride) club 5
class CardPattern : public CardTest {
 protected:
  CardPattern() {
    engine.addKind(std::make_shared<BasicCard>("thunder__slash"));
    engine.addKind(std::make_shared<Weapon>("crossbow"));
    engine.addKind(std::make_shared<Armor>("eight_diagram"));
    engine.addKind(std::make_shared<DelayedTrickCard>("indulgence"));
    engine.addKind(std::make_shared<DefensiveRide>("dilu"));
    engine.addRealCard("thunder__slash", Suit::Spade, 9);
    engine.addRealCard("fire__slash", Suit::Heart, 4);
    engine.addRealCard("nullification", Suit::Spade, 12);
    engine.addRealCard("crossbow", Suit::Club, 1);
    engine.addRealCard("eight_diagram", Suit::Spade, 2);
    engine.addRealCard("indulgence", Suit::Heart, 6);
    engine.addRealCard("dilu", Suit::Club, 5);
  }

  // The ids of the real cards that the pattern accepts, checked through
  // both entries (by id and on the card).
  std::set<int> matching(std::string_view text) {
    const Exppattern pattern = Exppattern::Parse(text);
    std::set<int> ids;
    for (const auto& card : engine.cards) {
      const bool byId = pattern.match(card->id);
      EXPECT_EQ(byId, card->matchPattern(text)) << "card " << card->id;
      if (byId) ids.insert(card->id);
    }
    return ids;
  }
  static std::set<int> allBut(std::set<int> out) {
    std::set<int> ids;
    for (int i = 1; i <= 13; ++i)
      if (!out.count(i)) ids.insert(i);
    return ids;
  }
};

std::string parseError(std::string_view text) {
  try {
    (void)Exppattern::Parse(text);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST_F(CardPattern, ParseThenPrint) {
  struct Case {
    std::string_view text, printed;
  };
  const Case kCases[] = {
      {"", ""},
      // A trailing ";" adds an alternative with every field absent.
      {"slash;", "slash|.|.|.|slash,thunder__slash,fire__slash|.|.;.|.|.|.|.|.|."},
      // Full names derive from base names; a "." anywhere makes a field absent.
      {"slash,jink", "slash,jink|.|.|.|slash,thunder__slash,fire__slash,jink|.|."},
      {"slash,.,jink|.,3", ".|.|.|.|.|.|."},
      {"slash|.|.|.|jink", "slash|.|.|.|jink|.|."},
      {"^slash", "^slash|.|.|.|^(slash,thunder__slash,fire__slash)|.|."},
      {"^(slash,peach)", "^(slash,peach)|.|.|.|^(slash,thunder__slash,fire__slash,peach)|.|."},
      // A negated unknown base name excludes a group of no full names.
      {"slash,^foo", "slash,^foo|.|.|.|slash,thunder__slash,fire__slash,^()|.|."},
      // Spaces belong to the item: " slash" is no base name.
      {" slash", " slash|.|.|.||.|."},
      // Numbers: letters, ranges, repeats, singles before groups.
      {".|J~K", ".|11,12,13|.|.|.|.|."},
      {".|5~2", ".||.|.|.|.|."},
      {".|A,1", ".|1|.|.|.|.|."},
      {".|A~3,2,K,-1,+4,x,5~5~9", ".|1,2,3,13,-1,4,5|.|.|.|.|."},
      {".|^(2~4),^5,^Q,^x", ".|^5,^12,^(2,3,4)|.|.|.|.|."},
      {".|^2~4", ".|^2,^3,^4|.|.|.|.|."},
      {".|^(1,^2)", ".|^(1,2)|.|.|.|.|."},
      {".|.|.|.|.|.|3,1~2", ".|.|.|.|.|.|3,1,2"},
      // Empty fields are present and empty.
      {".|.|", ".|.||.|.|.|."},
      {".||", ".|||.|.|.|."},
      // Types merge into base names and never print themselves.
      {".|.|.|.|.|equip", "crossbow,eight_diagram,dilu|.|.|.|crossbow,eight_diagram,dilu|.|."},
      {"peach,dilu|.|.|.|.|equip",
       "peach,dilu,crossbow,eight_diagram|.|.|.|peach,dilu,crossbow,eight_diagram|.|."},
      {".|.|.|.|.|basic", "slash,jink,peach|.|.|.|slash,thunder__slash,fire__slash,jink,peach|.|."},
      {".|.|.|.|.|^equip",
       "^(crossbow,eight_diagram,dilu)|.|.|.|^(crossbow,eight_diagram,dilu)|.|."},
      {".|.|.|.|.|^(weapon,armor)",
       "^(crossbow,eight_diagram)|.|.|.|^(crossbow,eight_diagram)|.|."},
      {".|.|.|.|.|foo", ".|.|.|.|.|.|."},
      {"peach|.|.|.|.|foo", "peach|.|.|.|peach|.|."},
      {".|.|.|.|.|trick,normal_trick",
       "nullification,indulgence|.|.|.|nullification,indulgence|.|."},
      // An unclosed group is dropped; "spade)" stays a positive word.
      {"^(.|2~9|spade)", "|2,3,4,5,6,7,8,9|spade)|.||.|."},
      {".|.|^(heart,diamond),x)", ".|.|x),^(heart,diamond)|.|.|.|."},
      {".|.|^(heart),^(x))", ".|.|^(heart),^(x))|.|.|.|."},
      // Inside a group one "^" is stripped from later items; the printer
      // puts one back where the item itself begins with "^".
      {".|.|.|^(a,^b)", ".|.|.|^(a,b)|.|.|."},
      {".|.|.|^(a,^^b),^^c", ".|.|.|^(a,^^b),^^c|.|.|."},
      {".|.|.|^(^a)", ".|.|.|^(^a)|.|.|."},
      // Fields past the seventh are read for syntax and ignored; a number
      // field of no numbers is present and empty.
      {"a|b|c|d|e|f|g|h|^i", "a||c|d|e|.|"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Exppattern p = Exppattern::Parse(c.text);
    EXPECT_EQ(p.toString(), c.printed);
    EXPECT_EQ(Exppattern::Parse(p.toString()).toString(), c.printed);
  }
}

TEST_F(CardPattern, RefusesBadText) {
  struct Case {
    std::string_view text, error;
  };
  constexpr std::string_view kNested = "pattern syntax error. Cannot use nested bracket.";
  constexpr std::string_view kNoBracket = "pattern syntax error. No matching bracket.";
  constexpr std::string_view kIndex = "string index out of range";
  const Case kCases[] = {
      {"^(slash,^(jink))", kNested},
      {"^(slash,^(jink", kNested},
      {"^slash)", kNoBracket},
      {".|.|^(a),^b)", kNoBracket},
      {"slash,,jink", kIndex},
      {"slash,", kIndex},
      {",slash", kIndex},
      {"^", kIndex},
      {".|,", kIndex},
      {"a,^(b,^", kIndex},
      // Past the seventh field syntax still counts.
      {".|.|.|.|.|.|.|^(a,^(b", kNested},
      {".|2~x", "pattern syntax error. Invalid range: 2~x"},
      {".|~3", "pattern syntax error. Invalid range: ~3"},
      {".|1~", "pattern syntax error. Invalid range: 1~"},
      {".|.|.|.|.|.|^(1~Z)", "pattern syntax error. Invalid range: 1~Z"},
      {".|1~99999999", "pattern syntax error. Range too large: 1~99999999"},
      // Brackets of every field are checked before numbers are read.
      {".|1~x|^(a,^(b", kNested},
      // Alternatives parse in order.
      {"^a);slash,", kNoBracket},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseError(c.text), c.error);
  }
  EXPECT_THROW((void)real(1).matchPattern("^slash)"), Error);
}

TEST_F(CardPattern, PinTrueNameSetsEveryAlternativesBaseName) {
  struct Case {
    std::string_view text, trueName, pinned;
  };
  const Case kCases[] = {
      {".", "slash", "slash|.|.|.|.|.|."},
      {"slash,jink|.|red", "jink", "jink|.|red|.|slash,thunder__slash,fire__slash,jink|.|."},
      {".|.|.|hand;^peach", "peach", "peach|.|.|hand|.|.|.;peach|.|.|.|^(peach)|.|."},
  };
  // Twice: the second round comes from what the first kept.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(Exppattern::PinTrueName(c.text, c.trueName), c.pinned);
      // The same text under another base name is its own entry.
      EXPECT_EQ(Exppattern::PinTrueName(c.text, "wine").substr(0, 5), "wine|");
    }
  }
  // A text that does not parse is refused every time, never kept.
  for (int round = 0; round < 2; ++round)
    EXPECT_THROW((void)Exppattern::PinTrueName("^slash)", "slash"), Error);
}

TEST_F(CardPattern, MatchesRealCards) {
  struct Case {
    std::string_view text;
    std::set<int> ids;
  };
  const std::set<int> kAll = allBut({});
  const Case kCases[] = {
      {"", {}},
      {"slash;", kAll},
      {"slash,jink", {1, 2, 4, 5, 6, 7, 8}},
      {".|.|.|.|peach,slash", {1, 3, 4, 6}},
      {".|.|.|.|thunder__slash", {7}},
      {"slash|.|.|.|thunder__slash", {7}},
      {"^slash", {2, 3, 5, 9, 10, 11, 12, 13}},
      // Two single negations exclude nothing; a group excludes both.
      {"^slash,^jink", kAll},
      {"^(slash,jink)", {3, 9, 10, 11, 12, 13}},
      {".|.|red", {2, 3, 5, 8, 12}},
      {".|.|^club", allBut({4, 10, 13})},
      // The first alternative lets spades through.
      {".|.|^club;.|.|red", allBut({4, 10, 13})},
      {".|.|^(spade,club)", {2, 3, 5, 8, 12}},
      {".|.|heart,black", {}},
      {".|.|spade,heart,red", {2, 5, 8, 12}},
      {".|.|spade)", kAll},
      {".|.|", kAll},
      {"slash||", {}},
      {".|J~K", {2, 9}},
      {".|15", {6}},
      {".|2~9|spade", {7, 11}},
      {".|^1", allBut({1, 10})},
      {".|^1,^2", kAll},
      {".|^(1,2)", allBut({1, 4, 10, 11})},
      {"^(.|2~9|spade)", {}},
      {".|.|.|.|.|equip", {10, 11, 13}},
      {"peach|.|.|.|.|equip", {3, 10, 11, 13}},
      {".|.|.|.|.|^equip", allBut({10, 11, 13})},
      {".|.|.|.|.|trick|9", {9}},
      {".|.|.|.|.|weapon;.|.|.|.|.|delayed_trick", {10, 12}},
      {".|.|.|.|.|.|3,1~2", {1, 2, 3}},
      {".|.|.|.|.|.|", {}},
      {".|.|.|.|.|.|^5", allBut({5})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(matching(c.text), c.ids);
  }
}

TEST_F(CardPattern, MatchesSuitsAndColoursOfVirtualCards) {
  auto bare = virtualCard("slash");  // NoSuit, NoColor
  auto reds = virtualCard("slash");
  reds->addSubcards(std::vector<int>{2, 3});  // NoSuit, red
  auto mixed = virtualCard("slash");
  mixed->addSubcards(std::vector<int>{1, 2});  // NoSuit, NoColor
  auto heartOnly = virtualCard("slash");
  heartOnly->addSubcard(2);
  struct Case {
    std::string_view text;
    bool bare, reds, heartOnly;
  };
  const Case kCases[] = {
      {".|.|red", false, true, true},
      {".|.|^club", true, true, true},
      {".|.|black", false, false, false},
      {".|.|nosuit", true, true, false},
      {".|.|nosuit,^red", true, false, false},
      {".|.|heart", false, false, true},
      {".|.|nocolor", true, false, false},
      {".|.|^(black,red)", true, false, false},
      {".|.|", true, true, true},
      {".|.|.|.|.|.|0", true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Exppattern p = Exppattern::Parse(c.text);
    EXPECT_EQ(p.match(*bare), c.bare);
    EXPECT_EQ(p.match(*reds), c.reds);
    EXPECT_EQ(p.match(*mixed), c.bare);
    EXPECT_EQ(p.match(*heartOnly), c.heartOnly);
  }
}

TEST_F(CardPattern, MatchesPlaces) {
  room.areas = {{1, CardArea::PlayerHand},    {2, CardArea::PlayerEquip},
                {3, CardArea::DrawPile},      {4, CardArea::PlayerSpecial},
                {5, CardArea::PlayerSpecial}, {7, CardArea::PlayerHand}};
  room.piles[2]["$hidden"] = {4};
  room.piles[1]["pile_b"] = {5};
  auto fromHand = virtualCard("slash");
  fromHand->addSubcards(std::vector<int>{1, 7});
  auto spread = virtualCard("slash");
  spread->addSubcards(std::vector<int>{1, 3});

  EXPECT_EQ(matching(".|.|.|hand"), (std::set<int>{1, 7}));
  EXPECT_EQ(matching(".|.|.|equip"), (std::set<int>{2}));
  EXPECT_EQ(matching(".|.|.|hand,equip"), (std::set<int>{1, 2, 7}));
  EXPECT_EQ(matching(".|.|.|$hidden"), (std::set<int>{4}));
  EXPECT_EQ(matching(".|.|.|pile_b"), (std::set<int>{5}));
  // A card without place (the draw pile, unplaced) passes only negations.
  EXPECT_EQ(matching(".|.|.|^equip"), allBut({2}));
  EXPECT_EQ(matching(".|.|.|^(hand,equip)"), allBut({1, 2, 7}));
  EXPECT_EQ(matching(".|.|.|"), (std::set<int>{}));
  // A virtual card is where all its sub-cards are.
  EXPECT_TRUE(Exppattern::Parse(".|.|.|hand").match(*fromHand));
  EXPECT_FALSE(Exppattern::Parse(".|.|.|hand").match(*spread));
  EXPECT_TRUE(Exppattern::Parse(".|.|.|^hand").match(*spread));

  // Only living players' piles count.
  room.alive.erase(room.alive.begin());
  EXPECT_EQ(matching(".|.|.|pile_b"), (std::set<int>{}));
  EXPECT_EQ(matching(".|.|.|$hidden"), (std::set<int>{4}));
}

TEST_F(CardPattern, MatchByIdSeesFilters) {
  filter(4, "peach", Suit::Heart, 3);
  const Exppattern peach = Exppattern::Parse("peach|.|heart");
  EXPECT_TRUE(peach.match(4));
  EXPECT_FALSE(peach.match(real(4)));
  EXPECT_FALSE(peach.match(99));
  EXPECT_FALSE(Exppattern::Parse("slash;").match(0));
}

TEST_F(CardPattern, MatchesOtherPatterns) {
  struct Case {
    std::string_view a, b;
    bool want;
  };
  const Case kCases[] = {
      {"^jink", "slash,jink", true},
      {"^jink", "^slash", true},
      {"slash", "jink", false},
      {".|.|red", ".|.|^club", true},
      {".|.|red", ".|.|heart", true},
      {".|.|heart", ".|.|black", false},
      {".|.|heart", ".|.|^(red)", false},
      {".|.|.|.|thunder__slash", ".|.|.|.|peach,slash", false},
      {".|.|.|.|thunder__slash", "slash,jink", true},
      {"", "slash", false},
      {"slash;", "", false},
      {"slash;", "peach", true},
      {"jink;peach", "slash;^jink,^slash", true},
      // Absent and present-empty lists differ.
      {"slash||", "slash", true},
      {"slash|5", "slash||", false},
      {"slash||", "slash|^3", true},
      {"slash|1~3,^2", "slash|^1", true},
      // Negations of the two sides are never compared together, although
      // peach would satisfy both.
      {"jink,^slash", "^jink", false},
      {".|.|.|hand,equip", ".|.|.|^hand", true},
      {".|.|.|.|.|.|1,2", ".|.|.|.|.|.|2,3", true},
      {".|.|.|.|.|.|1,2", ".|.|.|.|.|.|3,4", false},
      {".|.|.|.|.|equip", "crossbow", true},
      {".|.|.|.|.|^equip", "crossbow", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " against " + std::string(c.b));
    const Exppattern a = Exppattern::Parse(c.a);
    EXPECT_EQ(a.matchExp(c.b), c.want);
    EXPECT_EQ(Exppattern::Parse(c.b).matchExp(a), c.want);
  }
}

TEST_F(CardPattern, RecordsBuiltInCodePrintAndParseBack) {
  const Exppattern ids(Matcher{.id = PatternNumbers{.items = {2, 5}}});
  EXPECT_EQ(ids.toString(), ".|.|.|.|.|.|2,5");
  EXPECT_EQ(matching(ids.toString()), (std::set<int>{2, 5}));
  const Exppattern none(Matcher{.id = PatternNumbers{}});
  EXPECT_EQ(none.toString(), ".|.|.|.|.|.|");
  EXPECT_EQ(matching(none.toString()), (std::set<int>{}));

  // A card-type list set in code is printed, not consulted; it counts once
  // the text is parsed again.
  const Exppattern typed(Matcher{.cardType = PatternWords{.items = {"equip"}}});
  EXPECT_TRUE(typed.match(real(1)));
  EXPECT_EQ(typed.toString(), ".|.|.|.|.|equip|.");
  EXPECT_EQ(matching(typed.toString()), (std::set<int>{10, 11, 13}));

  // Pinning the base name and narrowing the full names, as callers do.
  Exppattern p = Exppattern::Parse("slash,jink|.|red");
  p.matchers[0].trueName = PatternWords{.items = {"slash"}};
  p.matchers[0].name->items = {"fire__slash"};
  p.matchers[0].name->neg.emplace_back(std::vector<std::string>{"slash"});
  EXPECT_EQ(p.toString(), "slash|.|red|.|fire__slash,^(slash)|.|.");
  EXPECT_EQ(matching(p.toString()), (std::set<int>{8}));
  EXPECT_EQ(Exppattern::Parse(p.toString()), p);
}

// Groups of nothing come from negated names and types of no cards and from
// number groups of no numbers; they print as "^()" and read back as such.
TEST_F(CardPattern, EmptyGroupsReadBackAsTheyPrint) {
  struct Case {
    std::string_view text, printed;
  };
  const Case kCases[] = {
      {"^foo", "^foo|.|.|.|^()|.|."},
      {"slash,^(foo,bar)", "slash,^(foo,bar)|.|.|.|slash,thunder__slash,fire__slash,^()|.|."},
      {".|.|.|.|.|^foo", "^()|.|.|.|^()|.|."},
      {".|.|.|.|.|^(weapon,foo),^bar", "^(crossbow),^()|.|.|.|^(crossbow),^()|.|."},
      {".|^(x)|.|.|.|.|^(y,z)", ".|^()|.|.|.|.|^()"},
      {".|.|^()|^(),hand|^(),^()", ".|.|^()|hand,^()|^(),^()|.|."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Exppattern p = Exppattern::Parse(c.text);
    EXPECT_EQ(p.toString(), c.printed);
    const Exppattern back = Exppattern::Parse(p.toString());
    EXPECT_EQ(back, p) << "reads back as " << back.toString();
  }
  // A group of nothing lets every card through.
  EXPECT_EQ(matching(".|.|.|.|^()"), matching("."));
  EXPECT_EQ(matching(".|^()"), matching("."));
  EXPECT_EQ(parseError(".|.|.|^(a,^()"), "pattern syntax error. Cannot use nested bracket.");
}

// Print then parse gives the same pattern, over generated texts.
TEST_F(CardPattern, PrintThenParseIsTheSamePattern) {
  const std::vector<std::vector<std::string_view>> kItems = {
      {"slash", "jink", "peach", "crossbow", "foo", "^slash", "^(jink,peach)", "^(dilu)", "^foo",
       "^(foo,bar)", "^()"},
      {"1", "K", "A~3", "5~2", "x", "-3", "^4", "^(2~4,J)", "^Q~K", "^(x)", "^()"},
      {"spade", "red", "nosuit", "nocolor", "spade)", "^club", "^(heart,red)", "^(x)", "^()"},
      {"hand", "equip", "$pile", "^hand", "^(hand,equip)", "x)", "^()"},
      {"thunder__slash", "slash", "^peach", "^(jink,peach)", "^(a,^^b)", "^^c", "^(^d)", "^()"},
      {"equip", "weapon", "trick", "foo", "^basic", "^(armor,weapon)", "^foo", "^(bar,trick)"},
      {"1", "3~5", "^2", "^(6,7)", "y"},
  };
  std::mt19937 gen(20240611);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t alternatives = 1 + pick(3);
    for (size_t a = 0; a < alternatives; ++a) {
      if (a > 0) text += ';';
      const size_t fields = pick(8) + 1;
      for (size_t f = 0; f < fields; ++f) {
        if (f > 0) text += '|';
        const size_t kind = pick(6);
        if (kind == 0) {
          text += '.';
        } else if (kind == 1) {
          // present and empty
        } else {
          const auto& words = kItems[f % kItems.size()];
          const size_t count = 1 + pick(3);
          for (size_t i = 0; i < count; ++i) {
            if (i > 0) text += ',';
            text += words[pick(words.size())];
          }
        }
      }
    }
    SCOPED_TRACE(text);
    const Exppattern once = Exppattern::Parse(text);
    const Exppattern twice = Exppattern::Parse(once.toString());
    EXPECT_EQ(twice, once) << once.toString() << " reads back as " << twice.toString();
  }
}

// The tables come from the live registry's cards: empty before it has any
// (base names then expand to no full names), built at the first parse that
// finds them, and rebuilt for a later registry.
TEST(CardPatternTables, FollowTheLiveRegistry) {
  MemoryHostServices host;
  ScopedHostServices hostScope(host);
  {
    CardTestEngine engine;
    engine.addKind(std::make_shared<BasicCard>("slash"));
    engine.addKind(std::make_shared<BasicCard>("fire__slash"));
    engine.addKind(std::make_shared<Weapon>("crossbow"));
    // No real cards yet: nothing to expand, and nothing frozen.
    EXPECT_EQ(Exppattern::Parse("slash|.|.|.|.|weapon").toString(), "slash|.|.|.||.|.");
    EXPECT_EQ(Exppattern::PinTrueName("slash|.|.|.|.|weapon", "jink"), "jink|.|.|.||.|.");
    engine.addRealCard("slash", Suit::Spade, 7);
    engine.addRealCard("fire__slash", Suit::Heart, 4);
    engine.addRealCard("crossbow", Suit::Club, 1);
    EXPECT_EQ(Exppattern::Parse("slash|.|.|.|.|weapon").toString(),
              "slash,crossbow|.|.|.|slash,fire__slash,crossbow|.|.");
    // What was kept before the cards existed is not given out after.
    EXPECT_EQ(Exppattern::PinTrueName("slash|.|.|.|.|weapon", "jink"),
              "jink|.|.|.|slash,fire__slash,crossbow|.|.");
  }
  EXPECT_EQ(Exppattern::Parse("slash").toString(), "slash|.|.|.||.|.");
  {
    CardTestEngine engine;
    engine.addKind(std::make_shared<BasicCard>("thunder__slash"));
    engine.addKind(std::make_shared<Armor>("crossbow"));
    // A later kind of the same base name does not move the base name.
    engine.addKind(std::make_shared<TrickCard>("magic__slash"));
    engine.addRealCard("thunder__slash", Suit::Spade, 7);
    engine.addRealCard("crossbow", Suit::Club, 1);
    engine.addRealCard("magic__slash", Suit::Club, 3);
    EXPECT_EQ(Exppattern::Parse("slash|.|.|.|.|weapon").toString(),
              "slash|.|.|.|thunder__slash,magic__slash|.|.");
    EXPECT_EQ(Exppattern::Parse(".|.|.|.|.|trick").toString(), ".|.|.|.|.|.|.");
    EXPECT_EQ(Exppattern::Parse(".|.|.|.|.|armor").toString(), "crossbow|.|.|.|crossbow|.|.");
  }
}

}  // namespace
}  // namespace qd::testing
