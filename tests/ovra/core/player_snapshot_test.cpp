// The player snapshot: a round trip through CBOR of a player with skills,
// histories, marks and cards; the same player written for another seat's
// view and for its own; malformed records; the text forms and the UI
// description.
#include <functional>

#include "framework/core/codec.h"
#include "ovra/core/card_types.h"
#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

class PlayerSnapshot : public PlayerRulesTest {
 protected:
  // Player B (id 2) in play: a skill with two related effects and one
  // without, histories with a branch, marks (one holding player A, one
  // holding a hand card, one for B alone), every area with cards, a private
  // pile, a "$" pile and an emptied pile, a buddy and a virtual weapon.
  void inPlay() {
    qiaobian = &declare(
        effect<TriggerSkill>("qiaobian"),
        {&effect<TestDistance>("#qiaobian_2_distance"), &effect<TriggerSkill>("#qiaobian_3_trig")});
    loose<TriggerSkill>("guanxing");
    RulesPlayer& b = seat(2);
    b.addSkill("qiaobian");
    b.addSkill("guanxing");
    b.setGeneral("liubei");
    b.setHp(3);
    b.addCardUseHistory("slash", 2);
    b.addSkillUseHistory("qiaobian");
    b.addSkillUseHistory("#qiaobian_main_skill");
    b.addSkillBranchUseHistory("qiaobian", "skip_draw", 3);
    b.setCardUseHistory("", 0, HistoryScope::Phase);

    place(*ring, CardArea::PlayerHand, {1, 2}, &b);
    place(*ring, CardArea::PlayerEquip, {6, 8}, &b);
    place(*ring, CardArea::PlayerJudge, {5}, &b);
    place(*ring, CardArea::PlayerSpecial, {7}, &b, "star");
    place(*ring, CardArea::PlayerSpecial, {10}, &b, "$secret");
    b.pileFor("moon");
    std::shared_ptr<Card> blade = engine.cloneCard("blade", Suit::Spade, 2);
    blade->subcards = {8};
    b.addVirtualEquip(blade);
    b.setBuddyList({3});

    b.setMark("@count", Value(3));
    b.setMark("target", Value::ref(&seat(1)));
    b.setMark("seen", Value::ref(engine.getCardById(1)));
    b.setMark("__heg_general", Value("guanyu"));
    b.setMarkAudience("__heg_general", MarkAudience::Owner);
  }

  // The view of a seat: its own hand and "$" piles, everyone's equip,
  // judge and other private piles; nothing of the draw pile.
  CardVisibility viewOf(int64_t viewer) {
    return [this, viewer](int id) {
      const CardArea area = ring->cards().getCardArea(id);
      const std::optional<int64_t> owner = ring->cards().getCardOwnerId(id);
      if (area == CardArea::PlayerHand) return owner == viewer;
      if (area == CardArea::PlayerSpecial) {
        std::optional<std::string_view> pile = ring->cards().getPileNameOfId(seat(*owner), id);
        return owner == viewer || !pile || !pile->starts_with('$');
      }
      return area == CardArea::PlayerEquip || area == CardArea::PlayerJudge ||
             area == CardArea::DiscardPile || area == CardArea::Processing;
    };
  }

  // The snapshot through its CBOR form into a fresh ring of five.
  std::unique_ptr<RulesRoom> readBack(const Value& snapshot) {
    return readSnapshotInto(makeRing(5), snapshot);
  }

  Value marksOf(const Value& record) {
    return ring->decodeSnapshotData(record.get("mark").asText(), "marks");
  }

  Skill* qiaobian = nullptr;
};

TEST_F(PlayerSnapshot, RoundTripRestoresSkillsHistoriesMarksAndCards) {
  inPlay();
  const Value snapshot = ring->serialize();
  const Value record = snapshot.get("players").get(2);
  Names keys;
  for (const auto& [key, value] : record.asMap()) keys.push_back(key.asText());
  EXPECT_EQ(keys,
            (Names{"properties", "mark", "card_history", "skill_history", "skills", "player_cards",
                   "special_cards", "buddy_list", "virtual_equips", "skill_branch_history"}));

  std::unique_ptr<RulesRoom> fresh = readBack(snapshot);
  RoomInstanceGuard guard(fresh.get());
  auto& b = static_cast<RulesPlayer&>(player(*fresh, 2));

  // Skills: the owned ones by name, their related skills rebuilt as derived
  // skills, the status effect in the fresh room's list.
  EXPECT_EQ(namesOf(std::vector<Skill*>(b.player_skills().begin(), b.player_skills().end())),
            (Names{"qiaobian", "guanxing"}));
  ASSERT_EQ(b.derivative_skills().size(), 1u);
  EXPECT_EQ(b.derivative_skills()[0].first, qiaobian);
  for (const char* name : {"qiaobian", "#qiaobian_2_distance", "#qiaobian_3_trig", "guanxing"})
    EXPECT_TRUE(b.hasSkill(name)) << name;
  EXPECT_EQ(namesOf(fresh->statusSkills(StatusSkillKind::Distance)), Names{"#qiaobian_2_distance"});

  // Histories, branches included.
  EXPECT_EQ(b.usedCardTimes("slash", HistoryScope::Phase), 0);
  EXPECT_EQ(b.usedCardTimes("slash", HistoryScope::Game), 2);
  EXPECT_EQ(b.usedSkillTimes("qiaobian"), 1);
  EXPECT_EQ(b.usedEffectTimes("qiaobian"), 1);
  EXPECT_EQ(b.usedSkillTimes("qiaobian", HistoryScope::Round, "skip_draw"), 3);

  // Marks: objects come back as the fresh room's own; the unmasked record
  // carries the owner's mark too.
  EXPECT_EQ(b.getMark("@count"), Value(3));
  EXPECT_EQ(b.getMark("target").asObject(), &player(*fresh, 1));
  EXPECT_EQ(b.getMark("seen").asObject(), engine.getCardById(1));
  EXPECT_EQ(b.getMark("__heg_general"), Value("guanyu"));
  EXPECT_EQ(b.hp(), 3);
  EXPECT_EQ(b.general(), "liubei");

  // Cards in their areas and owned by B, piles by name even when empty.
  EXPECT_EQ(b.getCardIds(PlayerCardArea::Hand), (Ids{1, 2}));
  EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), (Ids{6, 8}));
  EXPECT_EQ(b.getCardIds(PlayerCardArea::Judge), Ids{5});
  EXPECT_EQ(b.getPile("star"), Ids{7});
  EXPECT_EQ(b.getPile("$secret"), Ids{10});
  ASSERT_NE(b.findPile("moon"), nullptr);
  EXPECT_TRUE(b.findPile("moon")->empty());
  const std::pair<int, CardArea> kPlaces[] = {
      {1, CardArea::PlayerHand},  {6, CardArea::PlayerEquip},   {8, CardArea::PlayerEquip},
      {5, CardArea::PlayerJudge}, {7, CardArea::PlayerSpecial}, {10, CardArea::PlayerSpecial}};
  for (const auto& [id, area] : kPlaces) {
    EXPECT_EQ(fresh->cards().getCardArea(id), area) << id;
    EXPECT_EQ(fresh->cards().getCardOwner(id), &b) << id;
  }
  fresh->cards().checkCardPlaces();

  // The virtual weapon stands on card 8 again; buddies are back.
  const Card* weapon = b.getVirtualEquip(8);
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->name, "blade");
  EXPECT_EQ(b.getEquipments(CardSubtype::SubtypeWeapon), (Ids{6, 8}));
  EXPECT_EQ(b.buddy_list(), (std::vector<int64_t>{3}));

  // Written again, byte for byte the same.
  EXPECT_EQ(openly(fresh->serialize()), openly(snapshot));
}

TEST_F(PlayerSnapshot, WrittenForAnotherViewCarriesNoHiddenIdAndNoOwnerMark) {
  inPlay();
  const Value others = ring->serializeFor(CardViewer(viewOf(3), 3));
  const Value record = others.get("players").get(2);
  EXPECT_EQ(record.get("player_cards").get(1), Value::list({-1, -1}));
  EXPECT_EQ(record.get("player_cards").get(2), Value::list({6, 8}));
  EXPECT_EQ(record.get("special_cards").get("$secret"), Value::list({-1}));
  EXPECT_EQ(record.get("special_cards").get("star"), Value::list({7}));
  const Value marks = marksOf(record);
  EXPECT_FALSE(marks.asMap().contains("__heg_general"));
  EXPECT_EQ(marks.get("seen"), Value(-1));
  EXPECT_EQ(marks.get("@count"), Value(3));

  // Nowhere in the payload for seat 3 does a hidden id appear: not in the
  // card lists, not as a card anywhere (marks included).
  std::vector<int64_t> ids;
  CborTagTable tags;
  tags.set(kCardCborTag, [&ids](uint64_t, const Value& content) {
    ids.push_back(content.intOr(0));
    return Value();
  });
  CborDecodeOptions options;
  options.tags = &tags;
  std::function<void(const Value&, bool)> walk = [&](const Value& v, bool cardList) {
    if (v.isBytes()) {
      if (std::optional<Value> inner = decodeCbor(v.asText(), options)) walk(*inner, false);
    } else if (v.isInt() && cardList) {
      ids.push_back(v.asInt());
    } else if (v.isList()) {
      for (const Value& e : v.asList()) walk(e, cardList);
    } else if (v.isMap()) {
      for (const auto& [key, e] : v.asMap())
        walk(e, cardList || (key.isText() &&
                             (key.asText() == "player_cards" || key.asText() == "special_cards" ||
                              key.asText() == "draw_pile")));
    }
  };
  std::optional<Value> decoded = decodeCbor(openly(others), options);
  ASSERT_TRUE(decoded);
  walk(*decoded, false);
  EXPECT_NE(std::count(ids.begin(), ids.end(), 6), 0);
  for (int hidden : {1, 2, 10}) EXPECT_EQ(std::count(ids.begin(), ids.end(), hidden), 0) << hidden;

  // Read back, the counts stay and the hidden cards are nowhere.
  {
    std::unique_ptr<RulesRoom> fresh = readBack(others);
    RoomInstanceGuard guard(fresh.get());
    Player& b = player(*fresh, 2);
    EXPECT_EQ(b.getHandcardNum(), 2);
    EXPECT_EQ(fresh->cards().getCardArea(1), CardArea::Unknown);
    EXPECT_EQ(b.getPile("$secret"), Ids{-1});
    EXPECT_EQ(b.getMark("__heg_general"), Value(0));
    fresh->cards().checkCardPlaces();
  }

  // B's own view sees its cards and its own mark; the public view sees
  // neither, and a mark shared again is written for everyone.
  const Value own = ring->serializeFor(CardViewer(viewOf(2), 2)).get("players").get(2);
  EXPECT_EQ(own.get("player_cards").get(1), Value::list({1, 2}));
  EXPECT_EQ(marksOf(own).get("__heg_general"), Value("guanyu"));
  const Value open = ring->serializeFor(CardViewer(viewOf(0), std::nullopt)).get("players").get(2);
  EXPECT_FALSE(marksOf(open).asMap().contains("__heg_general"));
  seat(2).setMarkAudience("__heg_general", MarkAudience::Everyone);
  EXPECT_EQ(marksOf(ring->serializeFor(CardViewer(viewOf(3), 3)).get("players").get(2)).get("__heg_general"),
            Value("guanyu"));
}

TEST_F(PlayerSnapshot, AMalformedRecordLeavesThePlayerAsItWas) {
  inPlay();
  const Value good = ring->serialize().get("players").get(2);
  struct Case {
    const char* name;
    std::function<void(ValueMap&)> spoil;
  };
  const Case kCases[] = {
      {"an unregistered skill", [](ValueMap& r) { r.set("skills", Value::list({"nothing"})); }},
      {"skills no list", [](ValueMap& r) { r.set("skills", Value("qiaobian")); }},
      {"three counts",
       [](ValueMap& r) {
         r.set("card_history", Value::map({{"slash", Value::list({1, 2, 3})}}));
       }},
      {"a count no number",
       [](ValueMap& r) {
         r.set("skill_history", Value::map({{"x", Value::list({1, 2, "3", 4})}}));
       }},
      {"branches no map", [](ValueMap& r) { r.set("skill_branch_history", Value::list()); }},
      {"a buddy no id", [](ValueMap& r) { r.set("buddy_list", Value::list({"c"})); }},
      {"a virtual equip no card", [](ValueMap& r) { r.set("virtual_equips", Value::list({5})); }},
      {"a real card as virtual equip",
       [this](ValueMap& r) {
         r.set("virtual_equips", Value::list({Value::ref(engine.getCardById(6))}));
       }},
      {"no card history", [](ValueMap& r) { r.erase("card_history"); }},
      // Properties are checked all before any is set.
      {"a property out of range after good ones",
       [](ValueMap& r) { r.get("properties").asMap().set("phase", Value(12)); }},
      {"an unknown property last",
       [](ValueMap& r) { r.get("properties").asMap().set("zz", Value(1)); }},
      {"marks that do not decode", [](ValueMap& r) { r.set("mark", Value::bytes("\xff")); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Value spoilt = good.deepCopy();
    c.spoil(spoilt.asMap());
    RulesPlayer p;
    p.setId(2);
    p.addCardUseHistory("kept");
    p.setMark("kept", 1);
    const std::string properties = encodeCbor(p.serialize().get("properties"));
    EXPECT_THROW(p.deserialize(spoilt, *ring), Error);
    EXPECT_EQ(encodeCbor(p.serialize().get("properties")), properties);
    EXPECT_EQ(p.usedCardTimes("kept"), 1);
    EXPECT_EQ(p.getMark("kept"), Value(1));
    EXPECT_TRUE(p.player_skills().empty());
    EXPECT_TRUE(p.getCardIds().empty());
  }
}

TEST_F(PlayerSnapshot, TextFormsAndUiDescription) {
  EXPECT_EQ(seat(1).toString(), "<Player 1>");
  RulesPlayer bot;
  bot.setId(-2);
  EXPECT_EQ(bot.toString(), "<Bot 2>");

  engine.loadTranslationTable({{"liubei", "Liu Bei"}, {"guanyu", "Guan Yu"}, {"seat#", "Seat "}});
  struct Generals {
    std::string general, deputy;
  };
  const Generals kGenerals[] = {{"liubei", ""},
                                {"liubei", ""},
                                {"guanyu", "zhangfei"},
                                {"guanyu", ""},
                                {"zhangfei", "liubei"}};
  for (int i = 0; i < 5; ++i) {
    seat(i + 1).setGeneral(kGenerals[i].general);
    seat(i + 1).setDeputyGeneral(kGenerals[i].deputy);
  }
  const std::string kTexts[] = {"Seat 1", "Seat 2", "Guan Yu/zhangfei", "Guan Yu",
                                "zhangfei/Liu Bei"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seat(i + 1).toLogString(), kTexts[i]) << i + 1;
    EXPECT_EQ(seat(i + 1).toUIString(), kTexts[i]) << i + 1;
  }

  Player& c = seat(3);
  c.setSeat(0);
  c.setRole("rebel");
  c.setKingdom("shu");
  const Value qml = c.toQml("avatar.png", "Zhang");
  EXPECT_EQ(qml.get("uri"), Value("SennOvra.Components"));
  EXPECT_EQ(qml.get("name"), Value("PhotoBase"));
  EXPECT_EQ(qml.get("prop").get("scale"), Value(0.55));
  const Value model = qml.get("model");
  EXPECT_EQ(model.get("uri"), Value("SennOvra.Models"));
  EXPECT_EQ(model.get("name"), Value("PhotoModel"));
  EXPECT_EQ(model.get("prop"), Value::map({{"playerid", 3},
                                           {"avatar", "avatar.png"},
                                           {"screenName", "Zhang"},
                                           {"general", "guanyu"},
                                           {"deputyGeneral", "zhangfei"},
                                           {"role", "rebel"},
                                           {"state", "candidate"},
                                           {"kingdom", "shu"},
                                           {"seatNumber", 1},
                                           {"selectable", true}}));
  c.setSeat(4);
  EXPECT_EQ(c.toQml("", "").get("model").get("prop").get("seatNumber"), Value(4));
}

}  // namespace
}  // namespace qd::testing
