// The card-game client's skills and requests as the UI sees them: fake
// skills shown by what their group can do, the widget state of limited,
// switch and quest skills, the requests opened for Self with their pattern,
// reason and extra data, and the card-choice data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/ui_emu/request_handler.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_type/active_skill.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// The client with players 1 (Self), 2 and 3 in a started game, and skills
// that the engine knows by name.
struct SkillClient : ClientFixture {
  SkillClient() {
    enterWith({2, 3});
    send("StartGame", Value{});
    native.clearUiCommands();
  }
  template <typename T = Skill>
  T& skill(std::string name, std::vector<std::string> tags = {}) {
    auto s = std::make_unique<T>(name);
    T& ref = *s;
    auto skel = std::make_unique<SkillSkeleton>(name);
    skel->setTags(std::move(tags));
    ref.skeleton = skel.get();
    world.engine.skills[name] = &ref;
    skills.push_back(std::move(s));
    skeletons.push_back(std::move(skel));
    return ref;
  }
  std::vector<Value> uiOf(std::string_view command) const {
    std::vector<Value> out;
    for (const auto& c : native.uiCommands())
      if (c.command == command) out.push_back(c.data);
    return out;
  }
  std::vector<std::unique_ptr<Skill>> skills;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons;
};

TEST(ClientSkillUi, FakeSkillsShowWhatTheirGroupCanDo) {
  SkillClient f;
  TriggerSkill& both = f.skill<TriggerSkill>("both");
  both.addRelatedSkill(&f.skill<ActiveSkill>("both_active"));
  TriggerSkill& delayed = f.skill<TriggerSkill>("delayed");
  TriggerSkill& effect = f.skill<TriggerSkill>("delayed_effect");
  effect.is_delay_effect = true;
  delayed.is_delay_effect = true;
  delayed.addRelatedSkill(&effect);
  f.skill<ActiveSkill>("plain");
  f.skill("unseen").visible = false;

  struct Case {
    const char* command;
    const char* skill;
    bool fake;
    std::vector<Value> shown;
  };
  const Value flagged = Value::list({2, "both", true});
  const Case kCases[] = {
      // A trigger skill in the group gets the flag (a button that can be
      // pre-lit), then the active skill its plain form.
      {"AddSkill", "both", true, {flagged, Value::list({2, "both"})}},
      // Delayed effects only: the plain form when gaining.
      {"AddSkill", "delayed", true, {Value::list({2, "delayed"})}},
      // Losing counts delayed effects: the flag form.
      {"LoseSkill", "delayed", true, {Value::list({2, "delayed", true})}},
      {"AddSkill", "plain", false, {Value::list({2, "plain"})}},
      {"AddSkill", "unseen", false, {}},
      {"LoseSkill", "plain", false, {Value::list({2, "plain"})}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.skill);
    f.native.clearUiCommands();
    Value data = c.fake ? Value::list({2, c.skill, true}) : Value::list({2, c.skill});
    f.send(c.command, data);
    EXPECT_EQ(f.uiOf(c.command), c.shown);
  }
  Player& p = *f.client().playerById(2);
  EXPECT_FALSE(p.isFakeSkill("delayed"));
  EXPECT_FALSE(p.hasSkill("plain"));
  f.send("AddSkill", Value::list({2, "both", true}));
  EXPECT_TRUE(p.isFakeSkill("both"));
  // A skill the engine does not know is ignored with a warning.
  f.world.host.clearCaptured();
  f.send("AddSkill", Value::list({2, "nosuch"}));
  EXPECT_EQ(f.world.host.logsAt(LogLevel::Warning).size(), 1u);
}

TEST(ClientSkillUi, WidgetStateOfLimitedSwitchAndQuestSkills) {
  SkillClient f;
  f.skill("quest", {"Quest"});
  f.skill("limited", {"Limited"});
  f.skill("switch", {"Switch"});
  f.skill("plain");
  for (const char* name : {"quest", "limited", "switch", "plain"})
    f.send("AddSkill", Value::list({2, name}));
  f.send("AddSkillUseHistory", Value::list({2, "limited", 1}));
  f.send("SetPlayerMark", Value::list({2, std::string(MarkEnum::SwithSkillPreName) + "switch", 1}));

  struct Case {
    const char* skill;
    int held;
    int lost;
  };
  const Case kCases[] = {{"quest", -1, -1}, {"limited", 1, -1}, {"switch", 1, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.skill);
    f.native.clearUiCommands();
    f.send("UpdateQuestSkillUI", Value::list({2, c.skill}));
    EXPECT_EQ(f.uiOf("UpdateLimitSkill"), (std::vector<Value>{Value::list({2, c.skill, c.held})}));
    f.native.clearUiCommands();
    // Losing it sends the widget update too, with the skill no longer held.
    f.send("LoseSkill", Value::list({2, c.skill}));
    EXPECT_EQ(f.uiOf("UpdateLimitSkill"), (std::vector<Value>{Value::list({2, c.skill, c.lost})}));
  }
  // A skill of none of those kinds has no widget.
  f.native.clearUiCommands();
  f.send("UpdateQuestSkillUI", Value::list({2, "plain"}));
  EXPECT_TRUE(f.uiOf("UpdateLimitSkill").empty());
  // A quest that failed shows 2.
  f.send("AddSkill", Value::list({2, "quest"}));
  f.send("SetPlayerMark",
         Value::list({2, std::string(MarkEnum::QuestSkillPreName) + "quest", "failed"}));
  f.native.clearUiCommands();
  f.send("UpdateQuestSkillUI", Value::list({2, "quest"}));
  EXPECT_EQ(f.uiOf("UpdateLimitSkill"), (std::vector<Value>{Value::list({2, "quest", 2})}));
}

// A handler that only records that it was built, and for what.
class RecordedHandler final : public RequestHandler {
 public:
  RecordedHandler(RoomBase& room, PlayerBase& player, const Value& data, std::vector<Value>& log)
      : RequestHandler(room, player, nullptr) {
    log.push_back(Value::list({player.id(), data}));
  }
};

TEST(ClientSkillUi, RequestsOpenTheirHandlerForSelf) {
  SkillClient f;
  std::vector<Value> opened;
  for (const auto& [command, klass] : kCardRequestHandlers) {
    f.world.engine.addRequestHandlerClass(
        std::string(klass), [&](RoomBase& room, PlayerBase& player, const Value& data) {
          return std::make_unique<RecordedHandler>(room, player, data, opened);
        });
  }
  Client& c = f.client();
  c.currentResponsePattern = "kept";

  const Value invoke = Value::list({"skill", "#prompt:1"});
  f.send("AskForSkillInvoke", invoke, true);
  EXPECT_EQ(f.uiNames(), (Names{"CancelRequest", "AskForSkillInvoke"}));
  EXPECT_EQ(c.currentResponsePattern, "kept");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Value::list({1, Value{}}));
  EXPECT_EQ(dynamic_cast<RequestHandler*>(c.current_request_handler())->prompt(), "#prompt:1");

  f.skill("first");
  f.skill("second");
  const Value extra = Value::map({{"skillName", "discard"}, {"num", 2}});
  f.send("AskForUseActiveSkill", Value::list({"first", "prompt", true, extra}), true);
  EXPECT_EQ(c.currentResponseReason, "discard");
  EXPECT_EQ(c.skill_request_states.at("first").extra_data, extra);
  EXPECT_EQ(opened.back().at(1).at(0), Value("first"));
  // The next such request ends the first skill's extra data.
  f.send("AskForUseActiveSkill", Value::list({"second", "prompt", true, Value::map()}), true);
  EXPECT_EQ(c.skill_request_states.at("first").extra_data, Value::map());

  f.native.clearUiCommands();
  f.send("AskForUseCard", Value::list({"slash", "slash,jink", "prompt", true, Value::map()}), true);
  EXPECT_EQ(c.currentResponsePattern, "slash,jink");
  EXPECT_EQ(f.uiNames(), (Names{"CancelRequest", "AskForUseCard"}));
  f.send("AskForResponseCard", Value::list({"jink", "jink", "prompt", true, Value::map()}), true);
  EXPECT_EQ(c.currentResponsePattern, "jink");
  f.send("PlayCard", Value{}, true);
  EXPECT_FALSE(c.currentResponsePattern);
  EXPECT_EQ(opened.size(), 6u);
  for (const Value& o : opened) EXPECT_EQ(o.at(0), Value(1));
}

TEST(ClientSkillUi, CardChoiceData) {
  SkillClient f;
  Client& c = f.client();
  Player& target = *c.playerById(2);
  // Player 2's hand: a card this client has an id for, and a -1; Self may
  // see neither.
  f.send("SetPlayerHandCards", Value::list({2, Value::list({1, -1})}));
  f.send("SetPlayerPile", Value::list({2, "$pile", Value::list({})}));
  std::vector<int>* equips = c.cards().liveCardsByArea(CardArea::PlayerEquip, &target);
  equips->push_back(6);
  c.cards().setCardArea(6, CardArea::PlayerEquip, 2);
  std::vector<int>* judge = c.cards().liveCardsByArea(CardArea::PlayerJudge, &target);
  judge->push_back(5);
  c.cards().setCardArea(5, CardArea::PlayerJudge, 2);
  // Self's own hand, all of it seen.
  f.send("SetPlayerHandCards", Value::list({1, Value::list({2, 3})}));

  const auto list = [](std::initializer_list<Value> v) { return Value::list(v); };
  struct Case {
    const char* name;
    Value data;
    Value expected;
  };
  const Case kCases[] = {
      {"he: no $Judge", list({2, "he", "pick"}),
       Value::map(
           {{"card_data", list({list({"$Hand", list({1, -1})}), list({"$Equip", list({6})})})},
            {"prompt", "pick"},
            {"visible_data", Value::map({{"1", false}, {"-1", false}})}})},
      {"a fully seen hand: no visible_data", list({1, "hej", "own"}),
       Value::map({{"card_data", list({list({"$Hand", list({2, 3})})})}, {"prompt", "own"}})},
      // Cards in the judge area lie face up: seen.
      {"a masked hand and a judge card", list({2, "hj", ""}),
       Value::map(
           {{"card_data", list({list({"$Hand", list({1, -1})}), list({"$Judge", list({5})})})},
            {"prompt", ""},
            {"visible_data", Value::map({{"1", false}, {"-1", false}})}})},
      {"a table flag with its prompt", list({2, Value::map({{"card_data", list({})}}), "p"}),
       Value::map({{"card_data", list({})}, {"prompt", "p"}})},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    f.native.clearUiCommands();
    f.send("AskForCardChosen", k.data, true);
    EXPECT_EQ(f.uiNames(), (Names{"CancelRequest", "AskForCardChosen"}));
    EXPECT_EQ(f.lastUi("AskForCardChosen"), k.expected);
  }
}

TEST(ClientSkillUi, APlayersStateIsSentAgainInOrder) {
  SkillClient f;
  f.world.engine.addQmlMark(
      {.name = "secret",
       .how_to_show = [](std::string_view, const Value&, const PlayerBase*) { return "#hidden"; }});
  f.skill("limited", {"Limited"});
  f.skill("unseen").visible = false;
  f.send("AddSkill", Value::list({2, "limited"}));
  f.send("AddSkill", Value::list({2, "unseen"}));
  f.send("AddSkillUseHistory", Value::list({2, "limited", 1}));
  f.send("SetPlayerMark", Value::list({2, "@[secret]n", 3}));
  f.send("SetPlayerMark", Value::list({2, "quiet", 1}));
  f.send("SetPlayerHandCards", Value::list({2, Value::list({-1, 4})}));
  f.send("SetPlayerPile", Value::list({2, "$pile", Value::list({5})}));
  f.native.clearUiCommands();

  f.client().clientPlayerOf(2)->sendDataToUI();
  std::vector<std::string> order;
  for (const auto& c : f.native.uiCommands())
    if (order.empty() || order.back() != c.command) order.push_back(c.command);
  EXPECT_EQ(order, (Names{"PropertyUpdate", "MoveCards", "SetPlayerMark", "AddSkill",
                          "UpdateLimitSkill"}));
  const Value moves = f.lastUi("MoveCards");
  EXPECT_EQ(moves.get("event_id"), Value(0));
  ASSERT_EQ(moves.get("merged").size(), 2u);
  EXPECT_EQ(moves.get("merged").at(0).get("ids"), Value::list({-1, 4}));
  EXPECT_EQ(moves.get("merged").at(1).get("specialName"), Value("$pile"));
  EXPECT_EQ(moves.get("-1"), Value(false));
  EXPECT_EQ(moves.get("4"), Value(false));
  EXPECT_EQ(f.uiOf("SetPlayerMark"), (std::vector<Value>{Value::list({2, "@[secret]n", 0})}));
  EXPECT_EQ(f.uiOf("AddSkill"), (std::vector<Value>{Value::list({2, "limited"})}));
  // The history is stored again, scope by scope, each with its widget.
  EXPECT_EQ(f.uiOf("UpdateLimitSkill").size(), 4u);
  EXPECT_EQ(f.client().playerById(2)->usedSkillTimes("limited", HistoryScope::Game), 1);
}

}  // namespace
}  // namespace qd::testing
