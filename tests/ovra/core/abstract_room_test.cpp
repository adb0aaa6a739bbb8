// The shared card-game room base: status skills, request handlers, the
// current player, the card filter, skin data, game-mode queries, and the room
// snapshot written for a view and read back into a fresh room.
#include "ovra/core/abstract_room.h"

#include <functional>

#include "framework/core/codec.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

// The snapshot tests set up a room in play first (inPlay).
class RoomBase : public RoomTest {
 protected:
  // Cards in every kind of place, printed cards, marks on cards, an emptied
  // private pile, a dead player and a current player.
  void inPlay() {
    // The pile is laid first, because the moves below take cards with ids that must already have a
    // place in the room.
    room->cards().prepareDrawPile();
    // Printing counts down from -2, so the two cards get -2 and -3 and the next one would get -4.
    // Only -2 is moved later. The peach stays in the void pile, which the round trip expects to
    // read {11, -3}.
    room->cards().printCard("slash", Suit::Heart, 9);   // -2
    room->cards().printCard("peach", Suit::NoSuit, 0);  // -3
    Player& a = player(1);
    Player& b = player(2);
    Player& c = player(3);
    move(1, CardArea::PlayerHand, &a);
    move(6, CardArea::PlayerEquip, &a);
    move(2, CardArea::PlayerHand, &b);
    move(10, CardArea::PlayerHand, &b);
    move(5, CardArea::PlayerJudge, &b);
    // Card 8 enters the pile "moon" and leaves it again two lines down, so player 3 is left with a
    // pile that exists but holds nothing. A snapshot that wrote only filled piles would lose it.
    move(7, CardArea::PlayerSpecial, &c, "star");
    move(8, CardArea::PlayerSpecial, &c, "moon");
    move(8, CardArea::DiscardPile, nullptr, {}, "moon");
    // The discard pile now reads 8, then -2. The round trip compares this order, so these two
    // moves must not be swapped.
    move(-2, CardArea::DiscardPile);
    move(3, CardArea::Processing);
    // The alive list is worked out again after the flag is set, which leaves players 1 and 2 in
    // it.
    c.setDead(true);
    room->recomputeAlivePlayers();
    room->setCurrent(&b);
    // Without a phase other than NotActive, getCurrent() would give null even though the current
    // player is set.
    b.setPhase(Phase::Play);
    // The marks cover four cases: a plain value on a card in player 1's hand, a player reference
    // on a printed card, a value on card 2, and a reference to card 2 held by a player. Card 2
    // lies in player 2's hand, so a view that hides that hand must drop the third mark and mask
    // the fourth.
    engine.getCardById(1)->setMark("@tag", Value(2));
    engine.getCardById(-2)->setMark("holder", Value::ref(&b));
    engine.getCardById(2)->setMark("@@hidden", Value(1));
    a.setMark("seen", Value::ref(engine.getCardById(2)));
    room->setBanner("round", Value(3));
  }

  // Moves one card by its id. The area it comes from is not given, but a card leaving a named pile
  // needs that pile's name in fromPile. The function returns void because ASSERT_TRUE needs it. A
  // failed move ends only this helper, not the test that called it.
  void move(int id, CardArea to, Player* owner = nullptr, std::string pile = {},
            std::string fromPile = {}) {
    MoveCardsData data;
    data.toArea = to;
    data.to = owner;
    if (!pile.empty()) data.specialName = pile;
    MoveInfo info{.cardId = id};
    if (!fromPile.empty()) info.fromSpecialName = fromPile;
    ASSERT_TRUE(room->cards().applyMoveInfo(data, info)) << id;
  }

  // The snapshot through its CBOR form into a fresh room of the same seats.
  std::unique_ptr<CardGameRoom> readBack(const Value& snapshot) {
    return readSnapshotInto(makeRoom(3), snapshot);
  }
};

// A room takes the engine's list when it is made, so the global skill has to be registered before
// the two makeRoom calls.
TEST_F(RoomBase, StatusSkillListsAreCopiesOfTheEnginesPerRoom) {
  FilterSkill global("global_filter");
  FilterSkill local("local_filter");
  DistanceSkill distance("distance");
  engine.global_status_skill[StatusSkillKind::Filter].push_back(&global);
  auto first = makeRoom(2);
  auto second = makeRoom(2);

  using Skills = std::vector<StatusSkill*>;
  // Copies the span into a vector, since std::span has no equality operator to compare with.
  auto list = [](const AbstractRoom& r, StatusSkillKind kind) {
    std::span<StatusSkill* const> s = r.statusSkills(kind);
    return Skills(s.begin(), s.end());
  };
  EXPECT_EQ(list(*first, StatusSkillKind::Filter), Skills{&global});
  first->addStatusSkill(&local);
  // Adding a skill again leaves one entry, whether it was added to the room before or came from
  // the engine. Three filter additions to a list of one therefore give two entries, the engine's
  // skill first.
  first->addStatusSkill(&local);
  first->addStatusSkill(&global);
  first->addStatusSkill(&distance);
  EXPECT_EQ(list(*first, StatusSkillKind::Filter), (Skills{&global, &local}));
  EXPECT_EQ(list(*first, StatusSkillKind::Distance), Skills{&distance});
  // Neither the other room nor the engine sees the local skill, so an addition stays within the
  // room that got it.
  EXPECT_EQ(list(*second, StatusSkillKind::Filter), Skills{&global});
  EXPECT_EQ(engine.global_status_skill[StatusSkillKind::Filter].size(), 1u);
  EXPECT_TRUE(list(*first, StatusSkillKind::Prohibit).empty());
}

class NamedHandler : public RequestHandlerBase {
 public:
  explicit NamedHandler(std::string c) : className(std::move(c)) {}
  void setup() override {}
  void notifyUI() override {}
  std::string className;
};

TEST_F(RoomBase, RequestCommandsBuildTheirHandlerClasses) {
  // The engine registers the request layer's classes; without one, building
  // its handler raises.
  engine.request_handler_classes.erase("ReqPlayCard");
  EXPECT_EQ(errorOf([&] { room->setupRequestHandler(player(1), "PlayCard", Value()); }),
            "request handler class ReqPlayCard is not registered");
  // Registers a factory for each class in the command table. The name is copied into the closure
  // because the factory runs long after this loop step has ended.
  for (const auto& [command, className] : kCardRequestHandlers) {
    engine.addRequestHandlerClass(
        std::string(className),
        [name = std::string(className)](qd::RoomBase&, PlayerBase&, const Value&) {
          return std::make_unique<NamedHandler>(name);
        });
  }
  // The pairs are written out here instead of being read from kCardRequestHandlers, so that a
  // wrong pairing in that table fails the test. The class name is not always "Req" plus the
  // command: AskForSkillInvoke gives ReqInvoke.
  const std::pair<const char*, const char*> kExpected[] = {
      {"AskForSkillInvoke", "ReqInvoke"},
      {"AskForUseActiveSkill", "ReqActiveSkill"},
      {"AskForResponseCard", "ReqResponseCard"},
      {"AskForUseCard", "ReqUseCard"},
      {"PlayCard", "ReqPlayCard"}};
  for (const auto& [command, className] : kExpected) {
    SCOPED_TRACE(command);
    // The unchecked cast holds because the factories registered above build NamedHandler objects.
    auto& handler =
        static_cast<NamedHandler&>(room->setupRequestHandler(player(1), command, Value::map()));
    EXPECT_EQ(handler.className, className);
  }
}

// current() gives the player that was set, whatever the phase. getCurrent() gives the same player
// only while that player's phase is something other than NotActive, so it turns null again when
// the turn ends without another setCurrent().
TEST_F(RoomBase, CurrentPlayerIsNoneOutsideATurn) {
  EXPECT_EQ(room->getCurrent(), nullptr);
  room->setCurrent(&player(2));
  EXPECT_EQ(room->getCurrent(), nullptr);
  EXPECT_EQ(room->current(), &player(2));
  player(2).setPhase(Phase::Start);
  EXPECT_EQ(room->getCurrent(), &player(2));
  player(2).setPhase(Phase::NotActive);
  EXPECT_EQ(room->getCurrent(), nullptr);
}

// Makes cards of one true name look like another kind, for judgement cards
// only or for a given player only when asked.
struct FilterOnly {
  bool judgement = false;
  bool withPlayer = false;
};
class RenameFilter : public FilterSkill {
 public:
  RenameFilter(std::string name, std::string from, std::string to, FilterOnly only = {})
      : FilterSkill(std::move(name)), from_(std::move(from)), to_(std::move(to)), only_(only) {}
  // Matching goes by trueName, so a fire__slash counts as a slash. Each flag in only_ adds a
  // condition, and with both unset the name alone decides.
  bool cardFilter(const Card& card, const Player* player, bool isJudgeEvent) const override {
    return card.trueName == from_ && (isJudgeEvent || !only_.judgement) &&
           (player || !only_.withPlayer);
  }
  // The new card keeps the suit and number of the card it is given, so these pass unchanged
  // through a chain of filters. The id is not set here, yet the test finds the real id on the
  // result, so applyFilters() has to put it there.
  std::shared_ptr<Card> viewAs(const Player*, const Card& card) const override {
    return rulesetEngine().cloneCard(to_, card.suit, card.number);
  }

 private:
  std::string from_, to_;
  FilterOnly only_;
};

// Notes each filter the room reports as applied, in the form "name@player id", with 0 where no
// player was given.
class FilterRoom : public CardGameRoom {
 public:
  std::vector<std::string> applied;

 protected:
  void onFilterApplied(const FilterSkill& filter, const Player* player) override {
    applied.push_back(filter.name + "@" + std::to_string(player ? player->id() : 0));
  }
};

TEST_F(RoomBase, FilterCardChainsTheRoomsFiltersInOrder) {
  FilterRoom r;
  r.addPlayer(std::make_unique<Player>()).setId(1);
  // Makes r the room in which engine.getCardById() looks up filtered cards. The later checks on
  // the engine depend on it.
  RoomInstanceGuard guard(&r);
  Player& p = player(r, 1);
  Card* slash = engine.getCardById(1);

  // No filter: the real card, and an earlier filtered version is dropped.
  r.filtered_cards[1] = engine.cloneCard("peach", Suit::Heart, 1);
  EXPECT_EQ(r.applyFilters(1, &p), slash);
  EXPECT_EQ(r.filtered_cards.count(1), 0u);

  // A filter that belongs to a skeleton shows the skeleton's name on the cards it makes: "wusheng"
  // here, not "#wusheng_filter".
  SkillSkeleton skeleton("wusheng");
  RenameFilter first("#wusheng_filter", "slash", "jink");
  first.skeleton = &skeleton;
  RenameFilter second("jink_to_peach", "jink", "peach", {.withPlayer = true});
  RenameFilter judgement("hongyan", "peach", "nullification", {.judgement = true});
  // The order of these calls matters, because each filter sees the result of the one before. Card
  // 1 goes from slash to jink to peach, and in a judgement on to nullification. With the first two
  // swapped, the second would meet a slash, not match, and the chain would stop at jink.
  r.addStatusSkill(&first);
  r.addStatusSkill(&second);
  r.addStatusSkill(&judgement);

  Card* seen = r.applyFilters(1, &p);
  EXPECT_EQ(seen->name, "peach");
  EXPECT_EQ(seen->id, 1);
  EXPECT_EQ(seen->suit, Suit::Spade);
  // The last filter that matched names the view, and the names of earlier ones do not show.
  EXPECT_EQ(seen->skillName(), "jink_to_peach");
  EXPECT_EQ(r.filtered_cards.at(1).get(), seen);
  // The same id gives two cards: a plain lookup finds the filtered version, and ignoreFilter
  // reaches the real one beneath it.
  EXPECT_EQ(engine.getCardById(1), seen);
  EXPECT_EQ(engine.getCardById(1, /*ignoreFilter=*/true), slash);
  // The hook runs once for each filter that matched, in chain order. "hongyan" is missing because
  // this was no judgement.
  EXPECT_EQ(r.applied, (std::vector<std::string>{"#wusheng_filter@1", "jink_to_peach@1"}));

  // As a judgement card the third filter joins in.
  seen = r.applyFilters(1, &p, /*judgeEvent=*/true);
  EXPECT_EQ(seen->name, "nullification");
  EXPECT_EQ(seen->skillName(), "hongyan");

  // Without a player only the first applies; its skeleton names the view.
  Card* fire = r.applyFilters(9, nullptr);  // a fire__slash
  // The first filter turns it into a jink, and the second declines because the player is null.
  EXPECT_EQ(fire->name, "jink");
  EXPECT_EQ(fire->skillName(), "wusheng");
  // Nothing applies to a peach outside a judgement.
  EXPECT_EQ(r.applyFilters(3, &p), engine.getCardById(3, /*ignoreFilter=*/true));
  // An unchanged card leaves no entry behind, so filtered_cards holds only cards that really look
  // different.
  EXPECT_EQ(r.filtered_cards.count(3), 0u);
  // An id that no card has raises an error and does not come back as null.
  EXPECT_THROW(r.applyFilters(99, &p), Error);
}

TEST_F(RoomBase, SkinDataFollowsTheSkinChange) {
  engine.skin_packages["liubei"].set(SkinRecord{.name = "s1", .path = "skins/liubei"});
  engine.skin_packages["guanyu"].set(SkinRecord{.name = "g1", .path = "skins/guanyu"});
  Player& p = player(1);
  p.setGeneral("liubei");
  const Value oldMain = Value::map({{"name", "old"}});
  const Value oldDeputy = Value::map({{"name", "oldd"}});
  p.setSkin(Value::map({{"main", oldMain}, {"deputy", oldDeputy}}));
  // Builds the change in the form the room reads: the command, the player's id, the main skin and
  // the deputy skin.
  auto skins = [&](const char* main, const char* deputy) {
    return room->getPlayerSkinsData(1, Value::list({"ChangeSkin", 1, main, deputy}));
  };

  EXPECT_EQ(skins("", ""), Value::map({{"main", oldMain}, {"deputy", oldDeputy}}));
  // A "-" takes the skin off, so its key is gone from the result and not merely emptied.
  EXPECT_EQ(skins("-", ""), Value::map({{"deputy", oldDeputy}}));
  // A name that the general's package does not have leaves the old skin in place.
  EXPECT_EQ(skins("nope", "-"), Value::map({{"main", oldMain}}));
  Value chosen = skins("s1", "g1");  // no deputy general: the deputy skin stays
  EXPECT_EQ(chosen.get("main").get("name"), Value("s1"));
  EXPECT_EQ(chosen.get("main").get("path"), Value("skins/liubei"));
  EXPECT_EQ(chosen.get("deputy"), oldDeputy);
  // Each skin is looked up in the package of the general in its own position, so "g1" is found
  // only once guanyu is the deputy.
  p.setDeputyGeneral("guanyu");
  EXPECT_EQ(skins("", "g1").get("deputy").get("name"), Value("g1"));

  // The first argument alone decides this error: no seat has the id 7.
  EXPECT_EQ(errorOf([&] { room->getPlayerSkinsData(7, Value::list()); }),
            "No player! Check whether the player exists or not!");
}

TEST_F(RoomBase, GameModeQueriesReadTheGameModeSetting) {
  engine.main_mode_list["aaa_role_mode"] = {"aaa_role_mode", "role_variant"};
  room->settings = Value::map({{"gameMode", "role_variant"}});
  // True because "role_variant" stands in the list kept under "aaa_role_mode". No GameMode object
  // is needed for that, as the null from getGameMode() below shows.
  EXPECT_TRUE(room->isGameMode("aaa_role_mode"));
  EXPECT_FALSE(room->isGameMode("heg_mode"));
  EXPECT_EQ(room->getGameMode(), nullptr);
  GameMode variant("role_variant", 2, 8);
  engine.addGameMode(variant);
  // The engine keeps the address of the mode it was given, so `variant` has to live as long as it
  // is queried.
  EXPECT_EQ(room->getGameMode(), &variant);
  // A gameMode nested under "_mode" goes before the one at the top level. The name read is now
  // "other", which is in no list, although "role_variant" is still there.
  room->settings =
      Value::map({{"_mode", Value::map({{"gameMode", "other"}})}, {"gameMode", "role_variant"}});
  EXPECT_FALSE(room->isGameMode("aaa_role_mode"));
}

TEST_F(RoomBase, SnapshotRoundTripIntoAFreshRoomPlacesEveryCardOnce) {
  inPlay();
  // Checks the source room before writing it, so that a mistake in inPlay() shows here and not as
  // a fault of the snapshot.
  room->cards().checkCardPlaces({.everyCardPlaced = true});
  const Value snapshot = room->serialize();
  std::unique_ptr<CardGameRoom> fresh = readBack(snapshot);
  // From here on the engine looks up cards in the fresh room, so -2 and -3 below are the copies it
  // printed itself. The guard is declared after the room and so is destroyed before it.
  RoomInstanceGuard guard(fresh.get());

  // The printed cards have their ids and stand only where the snapshot says.
  ASSERT_NE(engine.getCardById(-2), nullptr);
  EXPECT_EQ(engine.getCardById(-2)->name, "slash");
  EXPECT_EQ(engine.getCardById(-2)->suit, Suit::Heart);
  EXPECT_EQ(engine.getCardById(-3)->name, "peach");
  EXPECT_EQ(fresh->cards().getCardArea(-2), CardArea::DiscardPile);
  EXPECT_EQ(fresh->cards().discard_pile(), (Ids{8, -2}));
  EXPECT_EQ(fresh->cards().void_pile(), room->cards().void_pile());
  EXPECT_EQ(fresh->cards().void_pile(), (Ids{11, -3}));
  EXPECT_EQ(fresh->cards().draw_pile(), room->cards().draw_pile());
  EXPECT_EQ(fresh->cards().processing_area(), Ids{3});
  // The counter has passed the two cards read in, so the next printed card cannot take an id that
  // is in use.
  EXPECT_EQ(fresh->cards().next_print_card_id(), -4);

  Player& c = player(*fresh, 3);
  EXPECT_EQ(c.getPile("star"), Ids{7});
  // findPile() tells an empty pile from a missing one, which the emptiness check alone would not.
  ASSERT_NE(c.findPile("moon"), nullptr);
  EXPECT_TRUE(c.findPile("moon")->empty());
  EXPECT_EQ(fresh->cards().getCardOwner(7), &c);
  EXPECT_EQ(fresh->cards().getCardArea(5), CardArea::PlayerJudge);
  EXPECT_EQ(player(*fresh, 2).getCardIds(PlayerCardArea::Hand), (Ids{2, 10}));

  // Marks come back on this room's cards and players.
  EXPECT_EQ(engine.getCardById(1)->getMark("@tag"), Value(2));
  // References are resolved against the room that reads them, so the mark points to the fresh
  // room's player 2, not to the player it was written from.
  EXPECT_EQ(engine.getCardById(-2)->getMark("holder").asObject(), &player(*fresh, 2));
  EXPECT_EQ(player(*fresh, 1).getMark("seen").asObject(), engine.getCardById(2));

  std::vector<PlayerBase*> alive(fresh->alive_players().begin(), fresh->alive_players().end());
  EXPECT_EQ(alive, (std::vector<PlayerBase*>{&player(*fresh, 1), &player(*fresh, 2)}));
  EXPECT_EQ(fresh->getCurrent(), &player(*fresh, 2));
  EXPECT_EQ(fresh->getBanner("round"), Value(3));
  // Every card can be accounted for because this snapshot hides nothing. The test for a limited
  // view leaves that option out.
  fresh->cards().checkCardPlaces({.everyCardPlaced = true});

  // Written again, byte for byte the same.
  EXPECT_EQ(openly(fresh->serialize()), openly(snapshot));
}

// Masking replaces ids with -1 but keeps the length of each list, so the receiving room knows how
// many cards lie somewhere without knowing which.
TEST_F(RoomBase, SnapshotWrittenForAViewHidesIdsAndKeepsCounts) {
  inPlay();
  // The view of player 1: the draw pile and player 2's hand are hidden.
  auto visible = [this](int id) {
    CardArea area = room->cards().getCardArea(id);
    return area != CardArea::DrawPile &&
           !(area == CardArea::PlayerHand && room->cards().getCardOwnerId(id) == 2);
  };
  const Value snapshot = room->serializeFor(CardViewer(visible, std::nullopt));
  const Value layer = snapshot.get("card_manager");
  // As many entries as the pile has cards, each of them -1.
  EXPECT_EQ(layer.get("draw_pile"), Value(ValueList(room->cards().draw_pile().size(), Value(-1))));
  // Key 1 is the hand and key 3 the judgement area. Cards 2 and 10 in the hand are masked, while
  // card 5 before the same player stays readable.
  EXPECT_EQ(snapshot.get("players").get(2).get("player_cards").get(1), Value::list({-1, -1}));
  EXPECT_EQ(snapshot.get("players").get(2).get("player_cards").get(3), Value::list({5}));

  // Card marks only for ids written as they are.
  Value marks = room->decodeSnapshotData(layer.get("card_marks").asText(), "card marks");
  EXPECT_TRUE(marks.asMap().contains(1));
  // Card -2 lies openly in the discard pile, so its mark is written. The key of a mark on card 2
  // would give away an id that the lists hide.
  EXPECT_TRUE(marks.asMap().contains(-2));
  EXPECT_FALSE(marks.asMap().contains(2));

  std::unique_ptr<CardGameRoom> fresh = readBack(snapshot);
  RoomInstanceGuard guard(fresh.get());
  EXPECT_EQ(fresh->cards().draw_pile().size(), room->cards().draw_pile().size());
  EXPECT_EQ(player(*fresh, 2).getHandcardNum(), 2);
  // Nothing in the snapshot names card 2, so the fresh room cannot say where it is, though it does
  // count two hand cards.
  EXPECT_EQ(fresh->cards().getCardArea(2), CardArea::Unknown);
  EXPECT_EQ(player(*fresh, 1).getMark("seen"), Value(-1));  // a card mark on a hidden card
  // Run without everyCardPlaced, since the hidden ids have no known place in this room.
  fresh->cards().checkCardPlaces();

  // A hidden card drawn into sight takes a placeholder's place.
  const size_t before = fresh->cards().draw_pile().size();
  // The true id comes from the source room, because the fresh one has only placeholders in its
  // draw pile.
  const int top = room->cards().draw_pile().front();
  MoveCardsData draw;
  draw.toArea = CardArea::PlayerHand;
  draw.to = &player(*fresh, 1);
  // The source area is stated because the fresh room does not know where this card lies and could
  // not find it by id.
  EXPECT_TRUE(fresh->cards().applyMoveInfo(draw, {.cardId = top, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(fresh->cards().draw_pile().size(), before - 1);
  EXPECT_EQ(fresh->cards().getCardArea(top), CardArea::PlayerHand);
  fresh->cards().checkCardPlaces();
}

TEST_F(RoomBase, ACardInAMarkOrABannerIsWrittenForTheSnapshotsViewer) {
  room->cards().prepareDrawPile();
  move(2, CardArea::PlayerHand, &player(2));
  Card& hidden = *engine.getCardById(2);
  player(1).setMark("seen", Value::ref(&hidden));
  room->setBanner("shown", Value::list({"b", Value::ref(&hidden)}));

  // The base layers alone know no viewer: they refuse the card.
  EXPECT_THROW(room->roomBase().RoomBase::serialize(), Error);

  // Looks the card up at the time of the question, so the viewer built on it follows later moves.
  auto inHandOf2 = [this](int id) {
    return room->cards().getCardArea(id) == CardArea::PlayerHand &&
           room->cards().getCardOwnerId(id) == 2;
  };
  const CardViewer seat1([&](int id) { return !inHandOf2(id); }, 1);
  const CardViewer seat2([](int) { return true; }, 2);
  // The viewer is held by reference, so the viewers named in the table must outlive it.
  struct Case {
    const char* name;
    const CardViewer& viewer;
    Value card;
  };
  const Case kCases[] = {
      {"a view that may not see it", seat1, Value(-1)},
      {"a view that sees it", seat2, Value::ref(&hidden)},
      {"everyone", CardViewer::everyone(), Value::ref(&hidden)},
  };
  // A player's marks and the room's banners are encoded separately, so both are checked for each
  // viewer. A visible card decodes to the very same object, because the room reading it is the one
  // that wrote it.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Value snapshot = room->serializeFor(c.viewer);
    const Value marks =
        room->decodeSnapshotData(snapshot.get("players").get(1).get("mark").asText(), "marks");
    EXPECT_EQ(marks.get("seen"), c.card);
    const Value banners = room->decodeSnapshotData(snapshot.get("banners").asText(), "banners");
    EXPECT_EQ(banners.get("shown"), Value::list({"b", c.card}));
  }
}

TEST_F(RoomBase, MalformedSnapshotsRaiseCatchableErrors) {
  inPlay();
  const Value good = room->serialize();
  // An id that already has a place, used below to put one card in two places.
  const int inDrawPile = room->cards().draw_pile().front();
  struct Case {
    const char* name;
    std::function<void(Value&)> spoil;
  };
  // These helpers give references into the snapshot they are passed, so a case changes that copy
  // directly.
  auto cm = [](Value& s) -> ValueMap& { return s.get("card_manager").asMap(); };
  auto p1 = [](Value& s) -> ValueMap& { return s.get("players").get(1).asMap(); };
  auto property = [](Value& s, int id, const char* key, Value v) {
    s.get("players").get(id).get("properties").asMap().set(key, std::move(v));
  };
  // Each case spoils one thing in a snapshot that otherwise reads in, so the refusal can be traced
  // to that thing.
  const Case kCases[] = {
      {"no card manager", [](Value& s) { s.asMap().erase("card_manager"); }},
      {"draw pile no list", [&](Value& s) { cm(s).set("draw_pile", Value("x")); }},
      {"unknown id", [&](Value& s) { cm(s).set("processing_area", Value::list({999})); }},
      {"no id", [&](Value& s) { cm(s).set("processing_area", Value::list({0})); }},
      {"printed id beyond the printed cards",
       [&](Value& s) { cm(s).set("processing_area", Value::list({-7})); }},
      {"id twice", [&](Value& s) { cm(s).set("processing_area", Value::list({inDrawPile})); }},
      {"printed unknown kind",
       [&](Value& s) {
         cm(s).set("printed_cards", Value::list({Value::list({"nothing", 1, 1})}));
       }},
      {"printed suit out of range",
       [&](Value& s) {
         cm(s).set("printed_cards", Value::list({Value::list({"slash", 9, 1})}));
       }},
      {"printed no triple", [&](Value& s) { cm(s).set("printed_cards", Value::list({"slash"})); }},
      {"marks do not decode", [&](Value& s) { cm(s).set("card_marks", Value::bytes("\xff")); }},
      {"marks of an unknown card",
       [&](Value& s) {
         // These bytes are well-formed CBOR. The fault is the id 999, which belongs to no card, so
         // it shows only after decoding.
         cm(s).set("card_marks",
                   Value::bytes(encodeCbor(Value::map({{999, Value::map({{"a", 1}})}}))));
       }},
      {"marks not a map",
       [&](Value& s) {
         cm(s).set("card_marks", Value::bytes(encodeCbor(Value::map({{1, Value(3)}}))));
       }},
      {"hand card also in the draw pile",
       [&](Value& s) {
         // The two places are read from different parts of the snapshot, the card manager and the
         // player, so duplicates have to be looked for across both.
         p1(s).set("player_cards", Value::map({{1, Value::list({inDrawPile})}}));
       }},
      {"hand card twice",
       [&](Value& s) {
         // inPlay() left card 3 in the processing area. It is emptied first, so that the only
         // duplicate is the one within the hand.
         cm(s).set("processing_area", Value::list());
         p1(s).set("player_cards", Value::map({{1, Value::list({3, 3})}}));
       }},
      {"no such area",
       [&](Value& s) {
         p1(s).set("player_cards", Value::map({{7, Value::list()}}));
       }},
      {"piles no map", [&](Value& s) { p1(s).set("special_cards", Value::list()); }},
      {"pile of no ids",
       [&](Value& s) {
         p1(s).set("special_cards", Value::map({{"x", Value::list({"a"})}}));
       }},
      // Faults in the room layer and the players', read after the cards are
      // printed again.
      {"timeout out of range", [](Value& s) { s.asMap().set("timeout", Value(-1)); }},
      {"settings no map", [](Value& s) { s.asMap().set("settings", Value(1)); }},
      {"banners do not decode", [](Value& s) { s.asMap().set("banners", Value::bytes("\xff")); }},
      {"last player's property", [&](Value& s) { property(s, 3, "hp", Value("x")); }},
      {"unknown property after good ones", [&](Value& s) { property(s, 2, "zz", Value(1)); }},
      {"gender out of range", [&](Value& s) { property(s, 1, "gender", Value(9)); }},
      {"player marks do not decode",
       [&](Value& s) { s.get("players").get(2).asMap().set("mark", Value::bytes("\xff")); }},
      {"unknown skill",
       [&](Value& s) { s.get("players").get(3).asMap().set("skills", Value::list({"nothing"})); }},
  };
  // A refused snapshot changes nothing, whichever layer it fails in, so that
  // the correct one then reads in.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A deep copy is needed because the case writes into the nested maps, and `good` has to stay
    // whole for the later cases and for the second read below.
    Value spoilt = good.deepCopy();
    c.spoil(spoilt);
    auto fresh = makeRoom(3);
    RoomInstanceGuard guard(fresh.get());
    // Taken before the failed read, as the state the room must still be in afterwards.
    const std::string before = openly(fresh->serialize());
    EXPECT_THROW(fresh->deserialize(spoilt), Error);
    EXPECT_EQ(openly(fresh->serialize()), before);
    // Many of the faults come to light only after cards have been printed, so the counter shows
    // whether those were taken back. Left at -4, the good snapshot could not get its cards -2 and
    // -3.
    EXPECT_EQ(fresh->cards().next_print_card_id(), -2);
    EXPECT_TRUE(fresh->cards().card_marks().empty());
    // The same room is used again on purpose: leftovers from the refused read would make this one
    // fail or differ.
    fresh->deserialize(good);
    EXPECT_EQ(openly(fresh->serialize()), openly(good));
    fresh->cards().checkCardPlaces({.everyCardPlaced = true});
  }
  // A manager that has printed cards reads no snapshot.
  auto fresh = makeRoom(3);
  RoomInstanceGuard guard(fresh.get());
  // This card takes the id -2, which the snapshot needs for its own first printed card.
  fresh->cards().printCard("slash", Suit::Spade, 1);
  EXPECT_THROW(fresh->deserialize(good), Error);
}

}  // namespace
}  // namespace qd::testing
