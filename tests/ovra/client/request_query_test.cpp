// The UI query module while Self answers a request: prohibit reasons by the
// request's method, tips gathered from the skills with their bound,
// selection inversion, hand sorting, card sight, the mark refresh, and the
// rules of the general-choice, multi-pile and mini-game dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/config.h"
#include "framework/core/current_room.h"
#include "ovra/client/ui_util.h"
#include "ovra/core/interaction_specs.h"
#include "tests/ovra/client/client_fixture.h"
#include "tests/ovra/core/request_type/card_handler_fixture.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int>;

// The tips each hook answers, set by the tests; `unselectable`, when set,
// is the card tip on a card that does not light.
struct Tips {
  Value card;
  Value target;
  Value unselectable{};
};

// A button skill (or card skill) answering the tips it is given.
template <typename Base>
class WithTips : public Base {
 public:
  using Base::Base;
  Value cardTip(const Player&, int, std::span<const int>, std::span<const int64_t>, const Card*,
                bool selectable, const Value&) const override {
    // With `unselectable` left nil, a card that does not light gets the same tip as one that does,
    // so only a test that sets it can tell the two apart.
    return selectable || tips.unselectable.isNil() ? tips.card : tips.unselectable;
  }
  Value targetTip(const Player&, const Player&, std::span<const int64_t>, std::span<const int>,
                  const Card*, bool, const Value&) const override {
    return tips.target;
  }
  Tips tips;
};

class TipMod : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  Value getCardTip(const Player&, int, std::span<const int>, std::span<Player* const>,
                   const Card* card, bool, const Value&) const override {
    // No test expects the text "no card", so a query that asked a mod before any card was made
    // would show up as a wrong entry in the list.
    return card ? tips.card : Value("no card");
  }
  Value getTargetTip(const Player&, const Player&, std::span<Player* const>, std::span<const int>,
                     const Card*, bool, const Value&) const override {
    return tips.target;
  }
  Tips tips;
};

// The form in which the queries hand back each tip. A skill may answer a bare text, which comes
// back with the type "normal": a skill's "card" is expected as tip("card").
Value tip(std::string content, std::string type = "normal") {
  return Value::map({{"content", std::move(content)}, {"type", std::move(type)}});
}

// The data of "AskForUseActiveSkill", and of "AskForUseCard" and
// "AskForResponseCard".
Value activeRequest(std::string skill) {
  return Value::list({std::move(skill), "", true, Value::map()});
}
Value cardRequest(std::string pattern) {
  return Value::list({"reason", std::move(pattern), "#Ask", true, Value::map(), Value::list()});
}

// A started game of players 1 (Self), 2 and 3; Self holds cards 1 slash,
// 2 jink, 3 peach and 4 nullification. Every card carries one card skill,
// and the engine knows the skills below by name.
struct Request : ClientFixture {
  // The room is filled, started and seated before the hand is dealt, and the skills are in place
  // before a test opens its request.
  Request() {
    enterWith({2, 3});
    send("StartGame", Value{});
    send("ArrangeSeats", Value::list({1, 2, 3}));
    client().setPlayerCards(player(1), CardArea::PlayerHand, "", Value::list({1, 2, 3, 4}));
    Engine& e = world.engine;
    // The cards and the card kinds all point at the one member cardSkill, so a filter or a tip
    // that a test sets on it after construction holds for all of them.
    for (Card* c : e.cards) c->skill = &cardSkill;
    for (auto& [name, kind] : e.all_card_types) kind->skill = &cardSkill;
    discard.max_card_num = 4;
    discard.max_target_num = 0;
    discard.cards = [](const Player&, int, std::span<const int>, std::span<const int64_t>) {
      return true;
    };
    // Four is the size of Self's hand, so an inversion that starts from nothing can end with the
    // whole hand selected.
    pick.max_card_num = 4;
    pick.max_target_num = 1;
    pick.players = [](const Player&, const Player&, std::span<const int64_t>,
                      std::span<const int>) { return true; };
    // The three skills are of different classes; the casts give the braced list the single element
    // type it needs.
    for (Skill* s :
         {static_cast<Skill*>(&discard), static_cast<Skill*>(&pick), static_cast<Skill*>(&asSlash)})
      e.addSkill(s);
    // A reason is put together from these pieces: "Ban" + " forbids " + "use" gives "Ban forbids
    // use". The spaces belong to the middle text.
    e.loadTranslationTable({{"ban", "Ban"},
                            {"x", "X"},
                            {"prohibit", " forbids "},
                            {"method_use", "use"},
                            {"method_response_play", "playing"},
                            {"method_discard", "discarding"}},
                           configLanguage());
    instance.emplace(&client());
    self.emplace(ClientSelf());
    // The setup has sent UI commands of its own; dropping them lets a test count from zero.
    native.clearUiCommands();
  }

  Player& player(int64_t id) const { return *client().clientPlayerOf(id); }
  Value call(std::string_view member, std::initializer_list<Value> args = {}) const {
    return ovraClientUtil().call(member, args);
  }
  // The cast is to a reference, so a command whose handler is no ReqActiveSkill throws
  // std::bad_cast here instead of going on with a null pointer.
  ReqActiveSkill& open(std::string_view command, const Value& data) {
    auto& h = client().setupRequestHandler(player(1), command, data);
    return dynamic_cast<ReqActiveSkill&>(h);
  }
  static void click(ReqActiveSkill& h, std::string_view kind, const Value& id,
                    bool selected = true) {
    h.update(kind, id, "click", ReqActiveSkill::selectedData(selected));
  }
  // The ids come in the order in which the scene lists its items, whatever the order of the
  // clicks.
  Ids selectedItems(const ReqActiveSkill& h) const {
    Ids out;
    for (const auto& item : h.scene().getAllItems("CardItem"))
      if (item->selected()) out.push_back(static_cast<int>(item->id().asInt()));
    return out;
  }

  WithTips<RuleCardSkill> cardSkill{"tip_card_skill"};
  ScriptedActive discard{"discard_skill"};
  WithTips<ScriptedActive> pick{"pick"};
  WithTips<OneCardViewAs> asSlash{"as_slash", "slash"};  // one card into a slash
  // Both guards are set last in the constructor, once there is a client and a Self to give them.
  // Being declared last, they are also destroyed first, while the skills above and the client in
  // the base still exist.
  std::optional<ClientInstanceGuard> instance;
  std::optional<SelfGuard> self;
};

// The reason names the prohibit skill and the request's method. "#x_prohibit" is cut down to "x"
// before it is translated to "X", while "#raw" has no translation and is shown alone, without the
// " forbids " part.
TEST(TipQuery, ProhibitReasonFollowsTheRequestsMethod) {
  struct Case {
    const char* what;
    const char* command;
    Value data;
    const char* skill;  // the prohibit skill that refuses every card
    int card;
    const char* reason;
  };
  // An empty reason means that no prohibit skill is to blame. For the pattern "jink", card 2 fits
  // and is refused by the skill, so it has a reason; card 1 is a slash, fails the pattern by
  // itself and has none, although the skill would refuse it too.
  const Case kCases[] = {
      {"play: prohibited use", "PlayCard", Value{}, "ban", 3, "Ban forbids use"},
      {"play: its own rules refuse card 1 first", "PlayCard", Value{}, "ban", 1, ""},
      {"use request", "AskForUseCard", cardRequest("peach"), "ban", 3, "Ban forbids use"},
      {"response", "AskForResponseCard", cardRequest("jink"), "ban", 2, "Ban forbids playing"},
      {"response the card does not fit", "AskForResponseCard", cardRequest("jink"), "ban", 1, ""},
      {"discard by a helper skill named after x", "AskForUseActiveSkill",
       activeRequest("discard_skill"), "#x_prohibit", 1, "X forbids discarding"},
      {"an untranslated name stands bare", "AskForUseActiveSkill", activeRequest("discard_skill"),
       "#raw", 1, "#raw"},
      {"another active skill asks for no method", "AskForUseActiveSkill", activeRequest("pick"),
       "ban", 1, ""},
      {"an id without a card", "PlayCard", Value{}, "ban", 99, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Request f;
    // Card 1 fails here on its own skill, which is what the second play row needs; card 3 passes
    // and gets as far as the prohibit skills.
    f.cardSkill.usable = [](const Player&, const Card& card) { return card.id != 1; };
    // The first prohibit skill refuses nothing: the reason is the second.
    TestProhibit idle("idle");
    TestProhibit refuses(c.skill);
    auto all = [](const Player&, const Card&) { return true; };
    // All three hooks refuse alike, so the word in the reason can come only from the request's
    // method and not from which hook happens to be set.
    refuses.use = refuses.response = refuses.discard = all;
    f.client().addStatusSkill(&idle);
    f.client().addStatusSkill(&refuses);
    f.open(c.command, c.data);
    EXPECT_EQ(f.call("getCardProhibitReason", {c.card}), Value(c.reason));
  }
}

// The queries are asked first with no request open and then during one that offers neither cards
// nor skills to select. Both answer an empty text, whereas an argument of the wrong kind answers
// an empty list.
TEST(TipQuery, NoCardOrSkillSelectionAnswersEmptyTexts) {
  Request f;
  TestProhibit refuses("ban");
  refuses.use = [](const Player&, const Card&) { return true; };
  f.client().addStatusSkill(&refuses);
  for (const char* member : {"getCardProhibitReason", "getCardTip", "getTargetTip"})
    EXPECT_EQ(f.call(member, {1}), Value("")) << member;
  f.client().setupRequestHandler(f.player(1), "AskForSkillInvoke",
                                 Value::list({"pick", "#prompt"}));
  for (const char* member : {"getCardProhibitReason", "getCardTip", "getTargetTip"})
    EXPECT_EQ(f.call(member, {1}), Value("")) << member;
  // Nothing to invert either.
  f.native.clearUiCommands();
  f.call("revertSelection");
  EXPECT_TRUE(f.native.uiCommands().empty());
  // Front-end arguments of the wrong kind.
  EXPECT_EQ(f.call("getCardTip", {"one"}), Value::list());
}

// The count is checked before each target mod, and stopping there also drops the card skill's tip.
// Five own tips admit nothing more. Four admit "mod 1", and the five then listed stop "mod 2" and
// "card". Three grow to four and then five with the two mods, and as no mod is left to check
// before, "card" still follows as the sixth.
TEST(TipQuery, TipsStopBeforeATargetModOnceMoreThanFourAreListed) {
  struct Case {
    int own;  // tips of the view-as skill
    std::vector<std::string> after;
  };
  const Case kCases[] = {
      {5, {}},
      {4, {"mod 1"}},
      {3, {"mod 1", "mod 2", "card"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.own);
    Request f;
    TipMod first("mod_first");
    TipMod second("mod_second");
    first.tips.card = "mod 1";
    // One mod answers a bare text and the other a list of finished tips; both must end up in the
    // same form.
    second.tips.card = Value::list({tip("mod 2")});
    f.cardSkill.tips.card = "card";
    f.client().addStatusSkill(&first);
    f.client().addStatusSkill(&second);
    ValueList own;
    // The type "warning" differs from the default, which shows that finished tips pass through
    // unchanged.
    for (int i = 0; i < c.own; ++i) own.push_back(tip("own " + std::to_string(i), "warning"));
    f.asSlash.tips.card = Value(own);

    ReqActiveSkill& h = f.open("AskForUseActiveSkill", activeRequest("as_slash"));
    // Selecting card 1 makes the slash; without a card made, the mods and the card's skill would
    // not be asked at all.
    Request::click(h, "CardItem", 1);
    ValueList expected = own;
    for (const std::string& t : c.after) expected.push_back(tip(t));
    EXPECT_EQ(f.call("getCardTip", {2}), Value(expected));
  }
}

TEST(TipQuery, AViewAsSkillWithoutACardListsOnlyItsOwnCardTip) {
  Request f;
  TipMod mod("mod");
  mod.tips = {"mod card", "mod target"};
  f.cardSkill.tips = {"card", "card target"};
  // "own target" is set only to prove that it appears in neither target list below.
  f.asSlash.tips = {"own", "own target"};
  f.client().addStatusSkill(&mod);
  ReqActiveSkill& h = f.open("AskForUseActiveSkill", activeRequest("as_slash"));

  // Nothing selected: no card made.
  EXPECT_EQ(f.call("getCardTip", {1}), Value::list({tip("own")}));
  EXPECT_EQ(f.call("getTargetTip", {2}), Value::list());
  // With a card made, the mods and the card's skill follow; a view-as skill
  // has no tip on photos.
  Request::click(h, "CardItem", 1);
  // The order is fixed: the view-as skill's own tip, then the mods, then the skill of the card
  // made.
  EXPECT_EQ(f.call("getCardTip", {2}), Value::list({tip("own"), tip("mod card"), tip("card")}));
  EXPECT_EQ(f.call("getTargetTip", {2}), Value::list({tip("mod target"), tip("card target")}));
  // What the scene does not show.
  EXPECT_EQ(f.call("getCardTip", {5}), Value::list());
  // Player 9 is not in this game of 1 to 3, just as card 5 is not in Self's hand.
  EXPECT_EQ(f.call("getTargetTip", {9}), Value::list());
}

// An active skill makes no card, so the mod is never asked, although it has tips for both queries,
// and only the tips of `pick` are listed.
TEST(TipQuery, AnActiveSkillTipsWithSelectabilityAndNoCard) {
  Request f;
  TipMod mod("mod");
  mod.tips = {"mod card", "mod target"};
  f.client().addStatusSkill(&mod);
  f.pick.tips = {"pick card", Value::list({tip("pick target", "warning")}), "not selectable"};
  // Card 4 never lights.
  f.pick.cards = [](const Player&, int id, std::span<const int>, std::span<const int64_t>) {
    // The refusal reaches cardTip as `selectable` being false, which switches its answer from
    // "pick card" to "not selectable".
    return id != 4;
  };
  f.open("AskForUseActiveSkill", activeRequest("pick"));
  EXPECT_EQ(f.call("getCardTip", {1}), Value::list({tip("pick card")}));
  EXPECT_EQ(f.call("getCardTip", {4}), Value::list({tip("not selectable")}));
  EXPECT_EQ(f.call("getTargetTip", {3}), Value::list({tip("pick target", "warning")}));
}

// The selected cards are dropped, then the others are tried from the lowest id up, each against
// those already taken. With 3 and 4 excluding each other, {1, 2} becomes {3}: 3 is taken first and
// then shuts out 4. Where nothing else may be selected, the old cards do not come back and the
// result is empty.
TEST(TipQuery, RevertSelectionInvertsInAscendingOrder) {
  using Filter = std::function<bool(std::span<const int>, int)>;
  struct Case {
    const char* what;
    Filter allowed;  // by the selected cards and the candidate
    Ids before, after;
  };
  const Case kCases[] = {
      {"free choice", [](std::span<const int>, int) { return true; }, {1, 2}, {3, 4}},
      {"3 and 4 exclude each other",
       [](std::span<const int> sel, int id) {
         auto has = [&](int x) { return std::find(sel.begin(), sel.end(), x) != sel.end(); };
         return !(id == 3 && has(4)) && !(id == 4 && has(3));
       },
       {1, 2},
       {3}},
      {"nothing else selectable", [](std::span<const int>, int id) { return id <= 2; }, {1, 2}, {}},
      {"nothing selected", [](std::span<const int>, int) { return true; }, {}, {1, 2, 3, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Request f;
    Filter allowed = c.allowed;
    // The filter is copied into the hook, whose arguments stand the other way round: the hook gets
    // the candidate before the selected cards.
    f.pick.cards = [allowed](const Player&, int id, std::span<const int> sel,
                             std::span<const int64_t>) { return allowed(sel, id); };
    ReqActiveSkill& h = f.open("AskForUseActiveSkill", activeRequest("pick"));
    for (int id : c.before) Request::click(h, "CardItem", id);
    // Makes sure that the clicks were accepted, since an inversion from any other start would
    // prove nothing.
    ASSERT_EQ(f.selectedItems(h), c.before);
    f.native.clearUiCommands();

    f.call("revertSelection");
    EXPECT_EQ(f.selectedItems(h), c.after);
    // The handler's pending cards must agree with what the scene shows, and the whole inversion
    // reaches the UI as one update, not one for each card.
    EXPECT_EQ(h.pendings(), c.after);
    EXPECT_EQ(f.uiNames(), std::vector<std::string>{"UpdateRequestUI"});
  }
}

TEST(TipQuery, SortingAndCardSight) {
  Request f;
  f.send("SetPlayerMark", Value::list({1, "SortProhibited-turn", 1}));
  EXPECT_EQ(f.call("canSortHandcards", {1}), Value(false));
  f.send("SetPlayerMark", Value::list({1, "SortProhibited-turn", 0}));
  EXPECT_EQ(f.call("canSortHandcards", {1}), Value(true));
  // Nobody has the id 42, and sorting is allowed for want of a mark that forbids it. The sight
  // query below takes the opposite default and answers false for an unknown viewer or owner.
  EXPECT_EQ(f.call("canSortHandcards", {42}), Value(true));

  // Player 2 holds a card Self cannot see and a pile that everyone sees.
  f.client().setPlayerCards(f.player(2), CardArea::PlayerHand, "", Value::list({-1}));
  // Here the real id 7 is known to this client, while -1 in the hand and in "$secret" stands for a
  // card it cannot see.
  f.client().setPlayerCards(f.player(2), CardArea::PlayerSpecial, "open", Value::list({7}));
  f.client().setPlayerCards(f.player(2), CardArea::PlayerSpecial, "$secret", Value::list({-1}));
  struct Case {
    int64_t viewer, owner;
    Value pile;
    bool seen;
  };
  // A nil pile asks about the hand alone: for viewer 1 and owner 2 the answer is false even though
  // card 7 in "open" is visible. A pile that the owner does not have counts as not seen.
  const Case kCases[] = {
      {1, 1, Value{}, true},    {1, 2, Value{}, false},   {1, 2, "open", true},
      {1, 2, "$secret", false}, {1, 2, "missing", false}, {1, 42, Value{}, false},
      {42, 1, Value{}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.viewer) + " " + std::to_string(c.owner) + " " +
                 c.pile.toDebugString());
    EXPECT_EQ(f.call("hasVisibleCard", {c.viewer, c.owner, c.pile}), Value(c.seen));
  }
}

// Of the five marks set, two are sent. "@zero" is 0, "plain" does not start with "@", and "@b"
// belongs to player 3, who is dead by then.
TEST(TipQuery, RefreshSendsTheSetMarksOfTheLiving) {
  Request f;
  // A mark whose kind answers "#hidden" is still sent, but with 0 in place of its value: "@[hid]x"
  // is 3 on the player and 0 in the command.
  f.world.engine.addQmlMark(
      {.name = "hid", .how_to_show = [](std::string_view, const Value&, const PlayerBase*) {
         return std::string("#hidden");
       }});
  f.player(1).setMark("@[hid]x", 3);
  f.player(2).setMark("@a", 2);
  f.player(2).setMark("@zero", 0);
  f.player(2).setMark("plain", 1);
  f.player(3).setMark("@b", 1);
  f.send("PropertyUpdate", Value::list({3, "dead", true}));
  // Clears what the "dead" packet caused, so that the commands counted below are those of the
  // refresh.
  f.native.clearUiCommands();

  f.call("refreshStatusSkills");
  std::vector<Value> sent;
  for (const auto& c : f.native.uiCommands()) {
    EXPECT_EQ(c.command, "SetPlayerMark");
    sent.push_back(c.data);
  }
  EXPECT_EQ(sent, (std::vector<Value>{Value::list({1, "@[hid]x", 0}), Value::list({2, "@a", 2})}));
}

// Each query finds its rule by name and answers from the rule's functions. An unknown name, a
// missing function, broken JSON or an argument of the wrong kind gets a plain negative answer and
// never an error.
TEST(TipQuery, DialogRulesByName) {
  Request f;
  Engine& e = f.world.engine;
  e.loadTranslationTable({{"#pick_two", "Pick two"}, {"#pick:3", "Pick three"}}, configLanguage());
  e.choose_general_rule["two"] = ChooseGeneralSpec{
      .name = "two",
      .card_filter = [](std::string_view g, std::span<const std::string> sel, const Value&,
                        const Value&) { return sel.size() < 2 && g != "zhangfei"; },
      .feasible = [](std::span<const std::string> sel, const Value&,
                     const Value&) { return sel.size() == 2; },
      .prompt = std::string("#pick_two"),
  };
  // The prompt is worked out first and translated afterwards: the data "3" gives "#pick:3", which
  // the table turns into "Pick three". There is no filter and no feasible check, so the filter
  // query answers false for it.
  e.choose_general_rule["computed"] = ChooseGeneralSpec{
      .name = "computed",
      .prompt = std::function<std::string(const Value&, const Value&)>(
          [](const Value& data, const Value&) { return "#pick:" + data.textOr("?"); }),
  };
  // The extra data is the highest id allowed: with 3, card 3 passes and card 4 does not. The
  // prompt counts the selected cards, and "#pairs:1" is shown as it stands because the table has
  // no entry for it.
  e.poxi_methods["pairs"] = PoxiSpec{
      .name = "pairs",
      .card_filter = [](int id, std::span<const int>, const Value&,
                        const Value& extra) { return id <= extra.intOr(0); },
      .feasible = [](std::span<const int> sel, const Value&,
                     const Value&) { return sel.size() == 2; },
      .prompt = std::function<std::string(const Value&, const Value&, std::span<const int>)>(
          [](const Value&, const Value&, std::span<const int> sel) {
            return "#pairs:" + std::to_string(sel.size());
          }),
  };
  // A rule without a prompt answers an empty text, unlike a name with no rule at all, for which
  // poxiPrompt answers nil.
  e.poxi_methods["plain"] = PoxiSpec{.name = "plain"};
  // The data arrives as JSON text and is decoded before the model sees it: player 2 with {"n": 5}
  // gives the model [2, 5]. Text that does not parse answers an empty map, as an unknown game
  // does.
  e.addMiniGame({.name = "guess",
                 .qml_path = std::string("Guess.qml"),
                 .model = std::function<Value(const PlayerBase&, const Value&)>(
                     [](const PlayerBase& p, const Value& data) {
                       return Value::list({p.id(), data.get("n")});
                     })});

  const Value two = Value::list({"liubei", "guanyu"});
  const Value one = Value::list({"liubei"});
  struct Case {
    const char* member;
    std::vector<Value> args;
    Value answer;
  };
  const Case kCases[] = {
      {"chooseGeneralPrompt", {"two", Value{}, Value{}}, "Pick two"},
      {"chooseGeneralPrompt", {"computed", "3", Value{}}, "Pick three"},
      {"chooseGeneralPrompt", {"nothing", Value{}, Value{}}, ""},
      {"chooseGeneralFilter", {"two", "guanyu", one, Value{}, Value{}}, true},
      {"chooseGeneralFilter", {"two", "zhangfei", one, Value{}, Value{}}, false},
      {"chooseGeneralFilter", {"nothing", "guanyu", one, Value{}, Value{}}, false},
      // A rule without a filter refuses.
      {"chooseGeneralFilter", {"computed", "guanyu", one, Value{}, Value{}}, false},
      {"chooseGeneralFeasible", {"two", two, Value{}, Value{}}, true},
      {"chooseGeneralFeasible", {"nothing", two, Value{}, Value{}}, false},
      {"poxiPrompt", {"pairs", Value{}, Value{}, Value::list({1})}, "#pairs:1"},
      {"poxiPrompt", {"plain", Value{}, Value{}, Value::list()}, ""},
      {"poxiPrompt", {"nothing", Value{}, Value{}, Value::list()}, Value{}},
      {"poxiFilter", {"pairs", 3, Value::list(), Value{}, 3}, true},
      {"poxiFilter", {"pairs", 4, Value::list(), Value{}, 3}, false},
      {"poxiFilter", {"nothing", 1, Value::list(), Value{}, 3}, false},
      {"poxiFeasible", {"pairs", Value::list({1, 2}), Value{}, Value{}}, true},
      {"poxiFeasible", {"nothing", Value::list({1, 2}), Value{}, Value{}}, false},
      {"getMiniGame",
       {"guess", 2, R"({"n": 5})"},
       Value::map({{"ui_path", "Guess.qml"}, {"model", Value::list({2, 5})}})},
      {"getMiniGame", {"guess", 2, "{broken"}, Value::map()},
      {"getMiniGame", {"nothing", 2, "{}"}, Value::map()},
      // Arguments of the wrong kind.
      {"chooseGeneralFilter", {"two", 7, one, Value{}, Value{}}, false},
      {"poxiFeasible", {"pairs", Value::list({"a"}), Value{}, Value{}}, false},
  };
  for (const Case& c : kCases) {
    // Takes the first argument for the trace, so every row needs at least one; here it is the
    // rule's name.
    SCOPED_TRACE(std::string(c.member) + " " + c.args.front().textOr(""));
    // The fixture's own call() takes a braced list, which cannot be built from a vector, so the
    // rows go to the module through a span.
    EXPECT_EQ(ovraClientUtil().call(c.member, std::span<const Value>(c.args)), c.answer);
  }
}

}  // namespace
}  // namespace qd::testing
