// The UI query module's card and skill queries: card records as the viewer
// sees them (filtered cards, marks, attack range), names over virtual cards,
// horse names, virtual equipment, pattern fitting, skill records with strict
// tags, and a player's skill list as Self and as another player.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/config.h"
#include "framework/core/current_room.h"
#include "ovra/client/ui_util.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
namespace q = ui_query;

// Turns one or more cards into a slash; no cards make nothing.
class AsSlash : public ViewAsSkill {
 public:
  using ViewAsSkill::ViewAsSkill;
  std::shared_ptr<Card> viewAs(const Player&, std::span<const int> cards,
                               std::span<const Card* const>) const override {
    // The pattern test relies on this null: a view-as skill that makes no card fits no pattern,
    // not even ".".
    if (cards.empty()) return nullptr;
    ValueList ids(cards.begin(), cards.end());
    // Suit and number are left open. The skill's own name and the ids of the used cards go into
    // the new slash.
    return rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt, name, Value(ids));
  }
};

// Lets a test put a skill of class S into a package, which takes skeletons and not skills.
template <typename S>
class SkeletonOf : public SkillSkeleton {
 public:
  using SkillSkeleton::SkillSkeleton;
  Skill* createSkill() override { return own(std::make_unique<S>(name)); }
};

// Builds a plain skeleton. Tags drive the frequency and switch fields of the skill record, and the
// related names come back in the player's skill list.
std::unique_ptr<SkillSkeleton> skel(std::string name, Names tags = {}, Names related = {}) {
  auto s = std::make_unique<SkillSkeleton>(std::move(name));
  s->setTags(std::move(tags));
  s->related_skills = std::move(related);
  return s;
}

// The card-room world's client with players 1 (Self) and 2, and beside its
// thirteen cards: 14 dilu (defensive horse), 15 chitu (offensive horse), 16
// qinggang (a weapon whose range is ten times its holder's id).
struct Cards : ClientFixture {
  // The order matters: the client has to be in a room before Self exists, and the packages have to
  // be installed before postLoadAdded runs. The two guards come last, once there is a client and a
  // Self to point at.
  Cards() {
    enterWith({2});
    send("StartGame", Value{});
    Engine& e = world.engine;

    horses = std::make_unique<Package>("horses", PackageType::CardPack);
    std::vector<std::unique_ptr<CardSkeleton>> kinds;
    kinds.push_back(CreateCard({.name = "dilu",
                                .type = CardType::TypeEquip,
                                .sub_type = CardSubtype::SubtypeDefensiveRide}));
    kinds.push_back(CreateCard({.name = "chitu",
                                .type = CardType::TypeEquip,
                                .sub_type = CardSubtype::SubtypeOffensiveRide}));
    // Tying the range to the id makes the result tell who was asked: 10 means player 1 and 20
    // means player 2.
    kinds.push_back(CreateCard(
        {.name = "qinggang",
         .type = CardType::TypeEquip,
         .sub_type = CardSubtype::SubtypeWeapon,
         .dynamic_attack_range = [](const Weapon&, const PlayerBase& p) -> std::optional<int> {
           return static_cast<int>(p.id() * 10);
         }}));
    horses->loadCardSkels(std::move(kinds));
    // The ids 14, 15 and 16 used by the tests follow from the order of these three calls, so a new
    // card belongs after them.
    horses->addCardSpec("dilu", Suit::Club, 5);
    horses->addCardSpec("chitu", Suit::Heart, 5);
    horses->addCardSpec("qinggang", Suit::Spade, 6);
    horses->install(e);

    quirks = std::make_unique<Package>("quirks");
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    // The first four skills serve the skill list test: one plain, one with a leading "#", one with
    // a trailing "&" and one attached to an equip card. The others serve the skill record and
    // pattern tests.
    skels.push_back(skel("ruler", {}, {"pay&"}));
    skels.push_back(skel("#secret"));
    skels.push_back(skel("pay&"));
    auto equip = skel("crossbow_skill");
    equip->attached_equip = "crossbow";
    skels.push_back(std::move(equip));
    skels.push_back(skel("awaken", {"Wake"}));
    // Two tags on one skill, so that the record has to report a frequency and a switch name side
    // by side.
    skels.push_back(skel("sides", {"Compulsory", "Switch"}));
    skels.push_back(skel("poem", {"Rhyme"}));
    skels.push_back(skel("task", {"Quest"}));
    skels.push_back(std::make_unique<SkeletonOf<ActiveSkill>>("trade"));
    skels.push_back(std::make_unique<SkeletonOf<AsSlash>>("as_slash"));
    quirks->loadSkillSkels(std::move(skels));
    quirks->install(e);
    e.postLoadAdded();

    // A key with a leading colon holds the description of the name after it. The tests compare
    // with these texts, so they are loaded for the configured language.
    e.loadTranslationTable({{"slash", "Slash"},
                            {"peach", "Peach"},
                            {"indulgence", "Indulgence"},
                            {":slash", "Deal one damage."},
                            {"ruler", "Ruler"},
                            {":ruler", "Rules."},
                            {"awaken", "Awaken"}},
                           configLanguage());
    instance.emplace(&client());
    self.emplace(ClientSelf());
  }

  // Dereferences without a check, so it is for the ids of this room, 1 and 2. Tests of unknown ids
  // go through call() instead.
  Player& player(int64_t id) const { return *client().clientPlayerOf(id); }
  Value call(std::string_view member, std::initializer_list<Value> args = {}) const {
    return ovraClientUtil().call(member, args);
  }
  // A card of the given name with one real card under it and no suit or number of its own.
  std::shared_ptr<Card> virtualOver(std::string_view name, int id) const {
    return world.engine.cloneCard(name, std::nullopt, std::nullopt, std::nullopt,
                                  Value::list({id}));
  }

  // Members go in reverse order: first the Self and client guards, then the packages, and last the
  // world and client of the base class.
  std::unique_ptr<Package> horses, quirks;
  std::optional<ClientInstanceGuard> instance;
  std::optional<SelfGuard> self;
};

TEST(CardQuery, CardRecords) {
  Cards f;
  // Card 1 is shown as a club 9 jink by a filter skill.
  std::shared_ptr<Card> shown = f.world.engine.cloneCard("jink", Suit::Club, 9, "qingguo");
  // The shown card takes the id of the real one and is stored under the same id, so a filtered
  // query for card 1 finds it.
  shown->id = 1;
  f.world.engine.filtered_cards()[1] = shown;
  // Four marks that differ in one respect each: a set "@" mark, one set to zero, one without "@",
  // and an "@@" mark holding a list. Only the first and the last belong in the record.
  f.world.engine.getCardById(2)->setMark("@fire", 2);
  f.world.engine.getCardById(2)->setMark("@zero", 0);
  f.world.engine.getCardById(2)->setMark("plain", 1);
  f.world.engine.getCardById(2)->setMark("@@flag", Value::list({1}));

  struct Case {
    const char* what;
    int id;
    bool filter;
    Value expected;
  };
  // A card without marks reports an empty list, not nil.
  const Value noMarks = Value::list();
  // Card 1 appears twice to set the filter apart. With it, number 9 and suit club come from the
  // shown jink while the name stays "slash", and virt_name is added. Without it, the printed spade
  // 7 comes back and virt_name is absent. Ids without a card give a short record with known set to
  // false.
  const Case kCases[] = {
      {"filtered: printed name, shown face", 1, true,
       Value::map({{"cid", 1},
                   {"name", "slash"},
                   {"extension", "cards"},
                   {"number", 9},
                   {"suit", "club"},
                   {"color", "black"},
                   {"mark", noMarks},
                   {"type", 1},
                   {"subtype", "none"},
                   {"virt_name", "jink"}})},
      {"printed", 1, false,
       Value::map({{"cid", 1},
                   {"name", "slash"},
                   {"extension", "cards"},
                   {"number", 7},
                   {"suit", "spade"},
                   {"color", "black"},
                   {"mark", noMarks},
                   {"type", 1},
                   {"subtype", "none"}})},
      {"set @ marks only", 2, false,
       Value::map({{"cid", 2},
                   {"name", "jink"},
                   {"extension", "cards"},
                   {"number", 2},
                   {"suit", "heart"},
                   {"color", "red"},
                   {"mark", Value::list({Value::map({{"k", "@fire"}, {"v", 2}}),
                                         Value::map({{"k", "@@flag"}, {"v", Value::list({1})}})})},
                   {"type", 1},
                   {"subtype", "none"}})},
      {"trick of sub-type none", 4, false,
       Value::map({{"cid", 4},
                   {"name", "nullification"},
                   {"extension", "cards"},
                   {"number", 11},
                   {"suit", "spade"},
                   {"color", "black"},
                   {"mark", noMarks},
                   {"type", 2},
                   {"subtype", "none"}})},
      {"unknown id", 99, true, Value::map({{"cid", 99}, {"known", false}})},
      {"hidden card", -1, false, Value::map({{"cid", -1}, {"known", false}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.call("getCardData", {c.id, c.filter}), c.expected);
  }
  // A delayed trick does name its sub-type, unlike the ordinary trick, card 4, in the table.
  EXPECT_EQ(f.call("getCardData", {5}).get("subtype"), Value("delayed_trick"));
  EXPECT_EQ(f.call("getCardData", {14}).get("subtype"), Value("defensive_ride"));
}

TEST(CardQuery, WeaponRangeIsTheHoldersElseSelfs) {
  Cards f;
  // A weapon with a fixed range, so its holder plays no part.
  EXPECT_EQ(f.call("getCardData", {6}).get("attack_range"), Value(1));
  EXPECT_EQ(f.call("getCardData", {16}).get("attack_range"), Value(10));  // Self is 1
  // Moves the weapon into player 2's equip area. The same query then asks player 2 and gives 2 *
  // 10 = 20.
  f.client().setPlayerCards(f.player(2), CardArea::PlayerEquip, "", Value::list({16}));
  EXPECT_EQ(f.call("getCardData", {16}).get("attack_range"), Value(20));
  // A card that is no weapon has no range entry, which reads as nil.
  EXPECT_TRUE(f.call("getCardData", {1}).get("attack_range").isNil());
}

TEST(CardQuery, NamesOverVirtualCardsAndHorses) {
  Cards f;
  // The real card has to lie in player 2's area as well: the name query goes from the card to its
  // holder and then to the holder's virtual card.
  f.client().setPlayerCards(f.player(2), CardArea::PlayerJudge, "", Value::list({3}));
  f.player(2).addVirtualEquip(f.virtualOver("indulgence", 3));
  // Card 10 is not placed with player 1, though the virtual card over it is. The name query
  // therefore misses it, while the virtual equipment query below finds it.
  f.player(1).addVirtualEquip(f.virtualOver("nullification", 10));
  struct Case {
    const char* member;
    int id;
    bool filter;
    const char* expected;
  };
  // The filter flag decides whether card 3 is named after the virtual card over it or as printed.
  // Horses get "+1" (defensive) or "-1" (offensive) as their UI name, and an id without a card
  // gives an empty text.
  const Case kCases[] = {
      {"getCardName", 3, true, "Indulgence"},  // the holder's virtual card
      {"getCardName", 3, false, "Peach"},
      {"getCardName", 10, true, "Slash"},  // card 10 is nobody's: no virtual card
      {"getCardName", 99, true, ""},
      {"getCardUIName", 14, false, "+1"},
      {"getCardUIName", 15, true, "-1"},
      {"getCardUIName", 1, false, "Slash"},
      {"getCardUIName", -1, false, ""},
      {"getCardDescription", 1, false, "Deal one damage."},
      {"getCardDescription", 0, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.id));
    EXPECT_EQ(f.call(c.member, {c.id, c.filter}), Value(c.expected));
  }

  // The arguments are the player and the card. The virtual card was made without suit or number,
  // yet the record carries heart 3.
  EXPECT_EQ(f.call("getVirtualEquipData", {2, 3}), Value::map({{"name", "indulgence"},
                                                               {"cid", 3},
                                                               {"extension", "cards"},
                                                               {"suit", "heart"},
                                                               {"number", 3},
                                                               {"type", 2},
                                                               {"subtype", "delayed_trick"}}));
  // A normal trick: "normal_trick", where the card record says "none".
  EXPECT_EQ(f.call("getVirtualEquipData", {0, 10}).get("subtype"), Value("normal_trick"));
  // Player id 0 searches all players, so the card held by player 2 is found without naming that
  // player.
  EXPECT_EQ(f.call("getVirtualEquipData", {0, 3}).get("name"), Value("indulgence"));
  EXPECT_TRUE(f.call("getVirtualEquipData", {2, 10}).isNil());  // only player 2 asked
  // Card 1 has no virtual card over it, so there is no record at all.
  EXPECT_TRUE(f.call("getVirtualEquipData", {2, 1}).isNil());
  EXPECT_EQ(f.call("getCardExtensionByName", {"dilu"}), Value("horses"));
  EXPECT_EQ(f.call("getCardExtensionByName", {"nothing"}), Value(""));
}

TEST(CardQuery, FitPattern) {
  Cards f;
  struct Case {
    const char* what;
    // Takes three forms: a card id, a text of card names, or a JSON text that names a skill and
    // the cards it uses.
    Value card;
    const char* pattern;
    bool fits;
  };
  // For a view-as skill the card it makes is matched: card 2 is a jink, but through as_slash it
  // fits "slash" and not "jink". An active skill fits whatever the pattern. Unknown skills, broken
  // JSON and patterns that do not parse give false and raise nothing.
  const Case kCases[] = {
      {"id", 1, "slash", true},
      {"id of another card", 2, "slash", false},
      {"id without a card", 99, "slash", false},
      {"active skill, any pattern", R"({"skill":"trade","subcards":[]})", "peach", true},
      {"view-as making a slash", R"({"skill":"as_slash","subcards":[2]})", "slash", true},
      {"view-as, pattern not met", R"({"skill":"as_slash","subcards":[2]})", "jink", false},
      {"view-as making no card", R"({"skill":"as_slash","subcards":[]})", ".", false},
      {"unknown skill", R"({"skill":"nobody"})", ".", false},
      {"bad JSON", "{skill:", ".", false},
      {"JSON that is no map", "{", ".", false},
      {"card names", "slash", "slash,jink", true},
      {"card names apart", "peach", "slash", false},
      {"pattern that does not parse", "slash", "^slash)", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.call("cardFitPattern", {c.card, c.pattern}), Value(c.fits));
  }
  // A list is none of the accepted forms and fits nothing.
  EXPECT_EQ(f.call("cardFitPattern", {Value::list(), "slash"}), Value(false));
}

TEST(CardQuery, SkillDataReadsTagsStrictly) {
  Cards f;
  struct Case {
    const char* name;
    // Without a value the record is expected to have no frequency, which is checked as nil and not
    // as an empty text.
    std::optional<const char*> frequency;
    const char* freq;
    const char* switchName;
  };
  // The freq column follows the kind of skill: trade and as_slash are "active", plain skeletons
  // "notactive", whatever their tags. Both Switch and Rhyme put the skill's own name into
  // switchSkillName.
  const Case kCases[] = {
      {"awaken", "wake", "notactive", ""},  // never compulsory nor limited
      {"ruler", std::nullopt, "notactive", ""},    {"sides", "compulsory", "notactive", "sides"},
      {"poem", std::nullopt, "notactive", "poem"}, {"task", "quest", "notactive", ""},
      {"trade", std::nullopt, "active", ""},       {"as_slash", std::nullopt, "active", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Value data = f.call("getSkillData", {c.name});
    EXPECT_EQ(data.get("frequency"), c.frequency ? Value(*c.frequency) : Value{});
    EXPECT_EQ(data.get("freq"), Value(c.freq));
    EXPECT_EQ(data.get("switchSkillName"), Value(c.switchName));
    EXPECT_EQ(data.get("orig_skill"), Value(c.name));
    EXPECT_EQ(data.get("extension"), Value("quirks"));
  }
  // "skill" holds the translated name, while orig_skill in the loop above keeps the internal one.
  EXPECT_EQ(f.call("getSkillData", {"awaken"}).get("skill"), Value("Awaken"));
  EXPECT_TRUE(f.call("getSkillData", {"nobody"}).isNil());
  // A number in place of a skill name gives nil, as an unknown name does.
  EXPECT_TRUE(f.call("getSkillData", {7}).isNil());
}

TEST(CardQuery, PlayerSkillsOfSelfAndOfAnother) {
  Cards f;
  // Both players get the same four skills, so a difference between the two lists comes from who is
  // looking.
  for (int64_t id : {1, 2}) {
    for (const char* s : {"ruler", "#secret", "pay&", "crossbow_skill"})
      f.player(id).addSkill(*f.world.engine.skills.at(s));
  }
  // Collects the internal names in the order of the list, so the comparisons below check order as
  // well as content.
  auto names = [&](int64_t id) {
    Names out;
    const Value entries = f.call("getPlayerSkills", {id});
    for (const Value& e : entries.asList()) out.push_back(e.get("orig_name").asText());
    return out;
  };
  // Self sees everything but the "#" skill.
  EXPECT_EQ(names(1), (Names{"ruler", "pay&", "crossbow_skill"}));
  // For another player the "&" skill and the equip card's skill are left out too. "pay&" still
  // shows up as a related skill of "ruler" in the entry below.
  EXPECT_EQ(names(2), (Names{"ruler"}));
  EXPECT_EQ(f.call("getPlayerSkills", {2}).at(0),
            Value::map({{"name", "Ruler"},
                        {"description", "Rules."},
                        {"orig_name", "ruler"},
                        {"related_skills", Value::list({"pay&"})}}));
  // An unknown player, or an id that is no number, gives an empty list and not nil, so the result
  // can be walked in either case.
  EXPECT_EQ(f.call("getPlayerSkills", {42}), Value::list());
  EXPECT_EQ(f.call("getPlayerSkills", {"me"}), Value::list());
}

}  // namespace
}  // namespace qd::testing
