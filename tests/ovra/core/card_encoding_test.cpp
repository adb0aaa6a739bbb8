// Tests of the live-object encodings: exact tagged forms, virtual-card round
// trips, the per-view mask, decoding of peer input, log texts and the card's
// component description.
#include "ovra/core/card_encoding.h"

#include <gtest/gtest.h>

#include "tests/ovra/core/card_fixture.h"

namespace qd::testing {
namespace {

using CardEncoding = CardTest;

// The bytes of a tag of two-byte number (33001-33005) around a content.
std::string tagged(uint64_t tag, const Value& content) {
  // 0xD9 is the CBOR head of a tag whose number follows in two bytes, the high byte first. For the
  // virtual card's tag 33003, which is 0x80EB, the result starts with D9 80 EB. A number above
  // 65535 would lose its upper bits here.
  std::string out = "\xD9";
  out += static_cast<char>(tag >> 8);
  out += static_cast<char>(tag & 0xFF);
  return out + encodeCbor(content);
}

// The wire form of a payload whose cards everybody may see.
std::string openly(const Value& v) { return encodeCborFor(v, CardViewer::everyone()); }

// Gives null both for a value that is no object and for an object that is no card, so the tests
// check the result before using it.
Card* cardOf(const Value& v) { return v.isObject() ? dynamic_cast<Card*>(v.asObject()) : nullptr; }

// A2 opens a map of two entries: key 2 with the five-letter name, and key 9 with the virtual id 0.
// Suit, number and colour are left out when they say nothing. The length 13 is given because the
// text ends in a zero byte, at which a plain literal would be cut off.
TEST_F(CardEncoding, RuleVirtualSlashIsTheMinimalMap) {
  EXPECT_EQ(openly(Value(virtualCard("slash"))),
            std::string("\xD9\x80\xEB\xA2\x02\x65slash\x09\x00", 13));
}

TEST_F(CardEncoding, ConvertedCardRoundTrips) {
  auto card = virtualCard("slash");
  card->addSubcard(5);  // heart 7
  card->setSkillName("S");
  // The face comes from the single sub-card, heart 7: suit 3 under key 3, the number under key 4
  // and red as 2 under key 5. Key 6 lists the sub-cards and key 7 the skill names.
  Value expected = Value::map({{2, "slash"},
                               {3, 3},
                               {4, 7},
                               {5, 2},
                               {6, Value::list({Value(5)})},
                               {7, Value::list({Value("S")})},
                               {9, 0}});
  std::string bytes = openly(Value(card));
  EXPECT_EQ(bytes, tagged(kVirtualCardCborTag, expected));

  // The decoder takes the face from the map, not from the sub-card.
  filter(5, "slash", Suit::Spade, 1);
  // Card 5 now looks like the ace of spades in this room, so a decoder that asked the sub-card
  // again would give spade 1 in place of heart 7.
  std::optional<Value> decoded = room.decode(bytes);
  ASSERT_TRUE(decoded);
  Card* back = cardOf(*decoded);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back, card.get());
  EXPECT_EQ(back->className(), "BasicCard");
  // The skill and the package are not in the map. The decoder gets them from the engine's card of
  // the same name.
  EXPECT_EQ(back->skill, slashSkill);
  EXPECT_EQ(back->package, &engine.package);
  EXPECT_EQ(back->suit, Suit::Heart);
  EXPECT_EQ(back->number, 7);
  EXPECT_EQ(back->color, Color::Red);
  EXPECT_EQ(back->subcards, std::vector<int>{5});
  EXPECT_EQ(back->skillName(), "S");
}

TEST_F(CardEncoding, VirtualCardKeepsItsFields) {
  auto card = virtualCard("fire__slash");
  card->virt_id = 65536;
  card->setSkillName("A");
  card->setSkillName("B");
  // Naming "A" a second time neither adds it again nor moves it to the end, so the list stays A, B
  // and the latest name stays "B".
  card->setSkillName("A");
  card->extra_data = Value::map({{"k", 1}});
  card->setMark("@n", 2);
  // A mark may hold another live object, which is then written with its own tag inside the card's
  // map.
  card->setMark("who", Value::ref(room.players()[1]));
  // Fake sub-cards are not written at all, which is why the decoded card has none.
  card->addFakeSubcard(3);
  std::optional<Value> decoded = room.decode(openly(Value(card)));
  ASSERT_TRUE(decoded);
  Card* back = cardOf(*decoded);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->name, "fire__slash");
  EXPECT_EQ(back->virt_id, 65536);
  EXPECT_EQ(back->skillNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(back->skillName(), "B");
  EXPECT_EQ(back->extra_data, card->extra_data);
  EXPECT_EQ(back->getMark("@n"), Value(2));
  EXPECT_EQ(back->getMark("who").asObject(), room.players()[1]);
  EXPECT_TRUE(back->fake_subcards.empty());

  // A suit without a colour key reads NoColor.
  decoded = room.decode(tagged(kVirtualCardCborTag, Value::map({{2, "slash"}, {3, 3}})));
  ASSERT_TRUE(decoded && cardOf(*decoded));
  EXPECT_EQ(cardOf(*decoded)->suit, Suit::Heart);
  // The colour is not worked out from the suit: heart alone does not make the card red.
  EXPECT_EQ(cardOf(*decoded)->color, Color::NoColor);
  EXPECT_EQ(cardOf(*decoded)->virt_id, 0);
}

TEST_F(CardEncoding, CardsWithIdsTravelAsTheirIds) {
  // The printed card is entered in the room under its id, because the decoder has to find it there
  // by that number.
  auto printed = engine.cloneCard("peach", Suit::Club, 4);
  printed->id = -2;
  room.printed[-2] = printed;
  Card& filtered = filter(5, "slash", Suit::Spade, 1);
  // A card with an id is written as the tag and the id alone. CBOR writes a negative number n as
  // -1 - n, so -2 becomes 0x21. The filtered card gives a bare 05, with no trace of the slash it
  // looks like.
  EXPECT_EQ(openly(Value::ref(&real(2))), std::string("\xD9\x80\xEA\x02", 4));
  EXPECT_EQ(openly(Value::ref(printed.get())), std::string("\xD9\x80\xEA\x21", 4));
  EXPECT_EQ(openly(Value::ref(&filtered)), std::string("\xD9\x80\xEA\x05", 4));

  std::string five = openly(Value::ref(&filtered));
  // The id is looked up in the room that decodes it: this room has a filtered version of card 5
  // and returns that.
  EXPECT_EQ(room.decode(five)->asObject(), &filtered);
  EXPECT_EQ(room.decode(openly(Value::ref(printed.get())))->asObject(), printed.get());
  CardTestRoom receiver;
  // The receiving room has no filter of its own, so the same bytes give the real card there. The
  // guard makes it the current room for the lookup.
  RoomInstanceGuard guard(&receiver);
  EXPECT_EQ(receiver.decode(five)->asObject(), &real(5));
}

TEST_F(CardEncoding, AnEncodingWithoutAViewerRefusesEveryCard) {
  auto converted = virtualCard("slash");
  converted->addSubcard(2);
  struct Case {
    const char* name;
    Value payload;
  };
  // The payloads differ in how deep the card lies, since the refusal has to work inside nested
  // lists and maps as well as at the top.
  const Case kCases[] = {
      {"a real card", Value::ref(&real(2))},
      {"a converted card", Value(converted)},
      {"a card deep in a log",
       Value::map({{"type", "#UseCard"}, {"card", Value::list({1, Value(converted)})}})},
      {"a card in a banner's value", Value::list({"b", Value::list({Value::ref(&real(3))})})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(encodeCbor(c.payload), Error);
    std::string out;
    // The overload that appends to a string has to refuse just like the one that returns its
    // result.
    EXPECT_THROW(encodeCbor(c.payload, out), Error);
    // The framework's writer knows no recipient either.
    EXPECT_THROW(encodeCbor(c.payload, ownFormWriter()), Error);
    // Named for everybody, the same payload travels.
    EXPECT_FALSE(openly(c.payload).empty());
  }
}

// Players, skills and generals are written the same for everyone, so the plain encodeCbor()
// accepts them where it refuses a card.
TEST_F(CardEncoding, OtherLiveObjectsRoundTrip) {
  TestGeneral& general = engine.addGeneral("caocao");
  PlayerBase* player = room.players()[1];
  Value list = Value::list({Value::ref(player), Value::ref(slashSkill), Value::ref(&general)});
  std::string bytes = encodeCbor(list);
  // 0x83 opens a list of three. The player travels as its id, 2, and the skill and the general
  // travel as their names.
  EXPECT_EQ(bytes, "\x83" + tagged(kPlayerCborTag, 2) + tagged(kSkillCborTag, "slash_skill") +
                       tagged(kGeneralCborTag, "caocao"));
  std::optional<Value> back = room.decode(bytes);
  ASSERT_TRUE(back);
  // Decoding gives back the existing objects, not copies, so comparing addresses is right here.
  EXPECT_EQ(back->at(0).asObject(), player);
  EXPECT_EQ(back->at(1).asObject(), slashSkill);
  EXPECT_EQ(back->at(2).asObject(), &general);
}

TEST_F(CardEncoding, PeerInputThatDoesNotResolveDecodesToNothing) {
  struct Case {
    std::string_view what;
    uint64_t tag;
    Value content;
  };
  // Each content is itself valid CBOR. What fails is its meaning: a wrong type, a value out of
  // range, or an id or name that nothing answers to.
  const Case kCases[] = {
      {"unknown kind", kVirtualCardCborTag, Value::map({{2, "no_such_card"}})},
      {"name not a text", kVirtualCardCborTag, Value::map({{2, 5}})},
      {"not a map", kVirtualCardCborTag, "slash"},
      {"suit not a number", kVirtualCardCborTag, Value::map({{2, "slash"}, {3, "x"}})},
      {"suit out of range", kVirtualCardCborTag, Value::map({{2, "slash"}, {3, 9}})},
      {"colour out of range", kVirtualCardCborTag, Value::map({{2, "slash"}, {5, -1}})},
      {"number negative", kVirtualCardCborTag, Value::map({{2, "slash"}, {4, -3}})},
      {"sub-card not an id", kVirtualCardCborTag,
       Value::map({{2, "slash"}, {6, Value::list({Value(1.5)})}})},
      {"sub-cards not a list", kVirtualCardCborTag, Value::map({{2, "slash"}, {6, "x"}})},
      {"skill name not a text", kVirtualCardCborTag,
       Value::map({{2, "slash"}, {7, Value::list({Value(1)})}})},
      {"virtual id negative", kVirtualCardCborTag, Value::map({{2, "slash"}, {9, -5}})},
      {"mark name not a text", kVirtualCardCborTag,
       Value::map({{2, "slash"}, {10, Value::map({{1, 2}})}})},
      {"extra data not a map", kVirtualCardCborTag, Value::map({{2, "slash"}, {8, 3}})},
      {"unknown card id", kCardCborTag, 999},
      {"virtual id as a card", kCardCborTag, 0},
      {"unknown printed id", kCardCborTag, -7},
      {"card id too large", kCardCborTag, int64_t{1} << 40},
      {"card id as text", kCardCborTag, "1"},
      {"unknown skill", kSkillCborTag, "nobody_skill"},
      {"skill as id", kSkillCborTag, 3},
      {"unknown general", kGeneralCborTag, "nobody"},
      {"unknown player", kPlayerCborTag, 99},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The bad item is the first of two, with a 7 after it. That shows that an unresolved object
    // becomes nil in its own place and the rest of the message is still read.
    std::string bytes = "\x82" + tagged(c.tag, c.content) + encodeCbor(Value(7));
    std::optional<Value> decoded = room.decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 2u);
    EXPECT_TRUE(decoded->at(0).isNil());
    EXPECT_EQ(decoded->at(1), Value(7));
    // Each is counted as unresolved, which a snapshot refuses.
    EXPECT_THROW(room.decodeSnapshotData(bytes, "test data"), Error);
  }
}

TEST_F(CardEncoding, ClientCardsTakeTheirFaceFromTheSubcards) {
  CborTagTable fromClient;
  addLiveObjectDecoders(fromClient, {.fromClient = true});
  CborDecodeOptions options;
  // The options hold only a pointer to the table, so the table has to outlive each decoding that
  // uses it.
  options.tags = &fromClient;

  // The client claims spade 1 for a card converted from card 2, which is the king of hearts. It
  // also sends a mark.
  Value claim = Value::map({{2, "slash"},
                            {3, 1},
                            {4, 1},
                            {5, 1},
                            {6, Value::list({Value(2)})},
                            {7, Value::list({Value("S")})},
                            {10, Value::map({{"@m", 1}})}});
  std::optional<Value> decoded = decodeCbor(tagged(kVirtualCardCborTag, claim), options);
  ASSERT_TRUE(decoded && cardOf(*decoded));
  Card* card = cardOf(*decoded);
  // The claim is overruled: heart, 13 and red come from card 2. The skill name is kept, but the
  // mark is dropped, because marks are not the client's to set.
  EXPECT_EQ(card->suit, Suit::Heart);
  EXPECT_EQ(card->number, 13);
  EXPECT_EQ(card->color, Color::Red);
  EXPECT_EQ(card->skillName(), "S");
  EXPECT_TRUE(card->marks().empty());

  // Without sub-cards nothing decides the face but the claim.
  decoded = decodeCbor(tagged(kVirtualCardCborTag, Value::map({{2, "slash"}, {3, 1}})), options);
  ASSERT_TRUE(decoded && cardOf(*decoded));
  // The claimed suit stands when there is no sub-card to go by, and the colour missing from the
  // claim reads NoColor.
  EXPECT_EQ(cardOf(*decoded)->suit, Suit::Spade);
  EXPECT_EQ(cardOf(*decoded)->color, Color::NoColor);
}

TEST_F(CardEncoding, MaskWritesUnseenCardsAsMinusOne) {
  // Card 2 is the one card this viewer may not see, so each mask below can be traced to it.
  CardVisibility seesAllBut2 = [](int id) { return id != 2; };
  auto one = virtualCard("slash");
  one->addSubcard(2);
  one->setSkillName("S");
  auto two = virtualCard("slash");
  // One seen and one unseen sub-card, to show that masking works on single ids and not on the
  // whole list.
  two->addSubcards(std::vector<int>{3, 2});
  auto markHolder = virtualCard("peach");
  // The hidden card sits in a mark of a visible card, a place that masking the sub-cards alone
  // would miss.
  markHolder->setMark("c", Value::ref(&real(2)));

  const CardViewer viewer(seesAllBut2, std::nullopt);
  // The face of a card converted from a single hidden card would give that card away. Suit and
  // colour are therefore written as 0, which reads as unknown, and the number is left out. The
  // name and the skill are not hidden.
  EXPECT_EQ(virtualCardMap(*one, viewer), Value::map({{2, "slash"},
                                                      {3, 0},
                                                      {5, 0},
                                                      {6, Value::list({Value(-1)})},
                                                      {7, Value::list({Value("S")})},
                                                      {9, 0}}));
  // With two sub-cards there is no suit to write, but the colour still depends on the hidden one
  // and so becomes 0.
  EXPECT_EQ(virtualCardMap(*two, viewer),
            Value::map({{2, "slash"}, {5, 0}, {6, Value::list({Value(3), Value(-1)})}, {9, 0}}));
  // A viewer must say what it sees: seeing everything is everyone().
  EXPECT_THROW(CardViewer(CardVisibility{}, std::nullopt), Error);
  // With everything visible, the same card gives its true suit, 3 for heart.
  EXPECT_EQ(virtualCardMap(*one, CardViewer::everyone()).get(3), Value(3));

  Value payload = Value::list({Value::ref(&real(1)), Value::ref(&real(2)), Value(markHolder)});
  std::string masked = encodeCborFor(payload, viewer);
  // After the list head 83 come card 1 as it is and card 2 as 20, which is CBOR for -1. The mask
  // keeps the card tag and changes only the id.
  EXPECT_EQ(masked.substr(0, 9), std::string("\x83\xD9\x80\xEA\x01\xD9\x80\xEA\x20", 9));
  // Searches the whole message, so the mark inside the third card is covered too.
  EXPECT_EQ(masked.find("\xD9\x80\xEA\x02"), std::string::npos);

  std::optional<Value> back = room.decode(masked);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ(back->at(0).asObject(), &real(1));
  // A masked card decodes to the plain number -1, not to nil, so the reader can tell a hidden card
  // from one that failed to resolve.
  EXPECT_EQ(back->at(1), Value(-1));
  EXPECT_EQ(cardOf(back->at(2))->getMark("c"), Value(-1));

  // A converted card of an unseen card arrives with its face unknown.
  std::optional<Value> hidden = room.decode(encodeCborFor(Value(one), viewer));
  ASSERT_TRUE(hidden && cardOf(*hidden));
  // The sub-card stays as a placeholder, so the receiver still knows that one card was used.
  EXPECT_EQ(cardOf(*hidden)->subcards, std::vector<int>{-1});
  EXPECT_EQ(cardOf(*hidden)->suit, Suit::Unknown);
  EXPECT_EQ(cardOf(*hidden)->color, Color::Unknown);
  EXPECT_EQ(cardOf(*hidden)->number, 0);
}

// Wraps a piece of text in the markup that coloured log texts use for names and brackets.
std::string blue(std::string_view s) {
  return "<font color=\"#0598BC\"><b>" + std::string(s) + "</b></font>";
}
// Card 1 as a log shows it, with the number 1 written as A. The next line is card 2, whose 13 is
// written as K and whose suit is drawn in red.
const std::string kSpadeA = blue("Slash[") + "♠<font color=\"black\"><b>A</b></font>" + blue("]");
const std::string kHeartK = blue("Jink[") + "♥<font color=\"#CC3131\"><b>K</b></font>" + blue("]");

// "F" has no entry on purpose of the texts below: a name without a translation is shown as it
// stands.
void loadLogTranslations(EngineBase& engine) {
  engine.loadTranslationTable({{"slash", "Slash"},
                               {"jink", "Jink"},
                               {"log_spade", "♠"},
                               {"log_heart", "♥"},
                               {"red", "Red"},
                               {"nocolor", "No colour"},
                               {"S", "Skill S"}});
}

TEST_F(CardEncoding, GoldenLogTexts) {
  loadLogTranslations(engine);
  EXPECT_EQ(real(1).toLogString(), kSpadeA);
  EXPECT_EQ(real(1).toUIString(), kSpadeA);
  // Without colour the font tags go, but the bold ones stay.
  EXPECT_EQ(real(1).toLogString(/*colorful=*/false), "<b>Slash[</b>♠<b>A</b><b>]</b>");

  auto two = virtualCard("slash");
  two->addSubcards(std::vector<int>{1, 2});
  two->setSkillName("S");
  // Cards 1 and 2 differ in suit and colour, so the card's own brackets hold the word for no
  // colour. The sub-cards follow in braces, then the translated skill name in brackets.
  EXPECT_EQ(two->toLogString(), blue("Slash[") + "No colour" + blue("]") + blue("{") + kSpadeA +
                                    ", " + kHeartK + blue("}") + blue("[") + "<b>Skill S</b>" +
                                    blue("]"));

  // Without sub-cards the colour word shows even with a suit and a number.
  auto ruled = engine.cloneCard("slash", Suit::Heart, 3);
  EXPECT_EQ(ruled->toLogString(), blue("Slash[") + "Red" + blue("]"));
  auto single = virtualCard("slash");
  single->addSubcard(2);
  // A single sub-card passes on its suit and number, so the brackets after "Slash" show the king
  // of hearts, and the braces then name the jink itself.
  EXPECT_EQ(single->toLogString(), blue("Slash[") + "♥<font color=\"#CC3131\"><b>K</b></font>" +
                                       blue("]") + blue("{") + kHeartK + blue("}"));

  Card& filtered = filter(2, "slash", Suit::Spade, 9);
  filtered.setSkillName("F");
  // A filtered card shows its new face first. The last brackets hold the skill that changed it
  // and, after the dot, the real card beneath.
  EXPECT_EQ(filtered.toLogString(), blue("Slash[") + "♠<font color=\"black\"><b>9</b></font>" +
                                        blue("]") + blue("[") + "<b>F</b>" + "・" + kHeartK +
                                        blue("]"));
  // None of these cards is a real one carrying a skill name, so no warning may have been logged.
  EXPECT_TRUE(host.logs().empty());
}

TEST_F(CardEncoding, SkillNameOnARealCardIsReported) {
  loadLogTranslations(engine);
  real(1).setSkillName("S");
  // The name still appears in the text, so the misuse is reported but does not stop the log entry.
  EXPECT_EQ(real(1).toLogString(), kSpadeA + blue("[") + "<b>Skill S</b>" + blue("]"));
  EXPECT_EQ(host.logsAt(LogLevel::Warning),
            std::vector<std::string>{"Detected skillName=S on real card 1"});
  // toString() uses the untranslated name and suit and leaves the skill name out.
  EXPECT_EQ(real(1).toString(), "<Card slash[spade 1]>");
}

TEST_F(CardEncoding, ComponentDescription) {
  engine.loadTranslationTable(EngineBase::TranslationEntries{{"@a", "Mark A"}});
  Card& card = real(2);
  // Four marks, of which two should reach the component: "@a" has a translation, "@@b" has none
  // and holds a list. "@f" is false and "hidden" does not start with an @, so neither is shown.
  card.setMark("@a", 2);
  card.setMark("@@b", Value::list({Value(1), Value("x")}));
  card.setMark("@f", false);
  card.setMark("hidden", 1);
  Value qml = card.toQml();
  EXPECT_EQ(qml.get("uri"), Value("SennOvra.Components"));
  EXPECT_EQ(qml.get("name"), Value("CardItem"));
  Value model = qml.get("model");
  EXPECT_EQ(model.get("uri"), Value("SennOvra.Models"));
  EXPECT_EQ(model.get("name"), Value("CardModel"));
  Value prop = model.get("prop");
  EXPECT_EQ(prop.get("cardId"), Value(2));
  EXPECT_EQ(prop.get("virtId"), Value(0));
  EXPECT_EQ(prop.get("name"), Value("jink"));
  EXPECT_EQ(prop.get("extension"), Value("standard_cards"));
  EXPECT_EQ(prop.get("number"), Value(13));
  EXPECT_EQ(prop.get("suit"), Value("heart"));
  EXPECT_EQ(prop.get("color"), Value("red"));
  EXPECT_EQ(prop.get("type"), Value(1));
  EXPECT_EQ(prop.get("subtype"), Value("basic"));
  // Each shown mark carries both a text for display and its original. The list becomes "1,x" as
  // text, while origValue keeps it as a list.
  EXPECT_EQ(
      prop.get("marks"),
      Value::list(
          {Value::map({{"name", "Mark A"}, {"value", "2"}, {"origName", "@a"}, {"origValue", 2}}),
           Value::map({{"name", "@@b"},
                       {"value", "1,x"},
                       {"origName", "@@b"},
                       {"origValue", Value::list({Value(1), Value("x")})}})}));
  // A card without a subtype leaves the key out altogether, so a reader of the model must not
  // count on it.
  Card noType("x");
  EXPECT_FALSE(noType.toQml().get("model").get("prop").asMap().contains("subtype"));
}

}  // namespace
}  // namespace qd::testing
