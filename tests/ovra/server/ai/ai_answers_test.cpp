// The seats' computer players answering requests with the standard deck:
// refusals of the commands they leave to the room, the play-phase loop by
// strategy priority, the card-use rules (jink, nullification, peach), the
// trusteeship rules, invocation and card choice, the dashboard's misuse
// warning, what a failing strategy leaves behind, and robots answering real
// requests whose every reply passes its validator.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/ai/seat_ai.h"
#include "ovra/core/strategy/active.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategies/selection_search.h"
#include "ovra/core/strategy/thin_kinds.h"
#include "ovra/server/ai/strategy_book.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/ai/fake_dashboard.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// A card-skill strategy whose answer and value the test sets; counts how
// often it was thought about.
class FixedCardStrategy : public CardSkillStrategy {
 public:
  FixedCardStrategy(double priority, double value, Value reply) : value_(value), reply_(reply) {
    apply({.use_priority = priority});
  }
  StrategyReply makeReply(SmartAI&) override {
    ++thought;
    return {reply_, value_};
  }
  int thought = 0;

 private:
  double value_;
  Value reply_;
};

// Seats 1 … n round the table at 4 of 4 hp in a plain server room with the
// standard content; seat 1 is the lord in his play phase, the others take
// the roles given. Strategies live on skeletons of the test.
class AiScene : public BuiltinTest {
 protected:
  QdTest::Options options(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  void play(QdTest& t, const std::vector<std::string>& roles,
            const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        Player& p = *players[i];
        p.setSeat(static_cast<int>(i) + 1);
        p.setNext(players[(i + 1) % players.size()]);
        p.setHp(4), p.setMaxHp(p.hp());
        p.setRole(i < roles.size() ? roles[i] : "rebel");
      }
      room.recomputeAlivePlayers();
      room.setCurrent(players[0]);
      players[0]->setPhase(Phase::Play);
      room.cards().prepareDrawPile();
      for (ServerPlayerBase* s : room.serverPlayers()) ai(*s).useBook(book);
      scene(room);
    });
    ASSERT_TRUE(audit_);
    EXPECT_EQ(audit_->failures(), Texts{});
    audit_.reset();
  }
  static SmartSeatAI& ai(ServerPlayerBase& seat) { return dynamic_cast<SmartSeatAI&>(*seat.ai); }
  static Player& seat(Room& room, int64_t id) { return *room.getPlayerById(id); }
  static Value answer(Room& room, int64_t id, std::string command, Value data) {
    AI& a = *room.toSeat(&seat(room, id))->ai;
    a.command = std::move(command);
    a.data = std::move(data);
    return a.makeReply();
  }
  EffectSkeleton& skill(const std::string& name) {
    auto& s = skels_[name];
    if (!s) s = CreateSkill(SkillSpec{.name = name});
    return *s;
  }
  // The first n deck ids of the cards of that name.
  std::vector<int> cardsNamed(std::string_view name, size_t n) {
    std::vector<int> out;
    for (int id = 1; id <= 108 && out.size() < n; ++id)
      if (engine().getCardById(id)->name == name) out.push_back(id);
    return out;
  }
  static void give(Room& room, Player& p, const std::vector<int>& ids) { room.obtainCard(p, ids); }
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }

  std::map<std::string, std::unique_ptr<EffectSkeleton>, std::less<>> skels_;
  StrategyBook book{[this](std::string_view name) -> const EffectSkeleton* {
    auto it = skels_.find(name);
    return it == skels_.end() ? nullptr : it->second.get();
  }};
  std::unique_ptr<CardIdAudit> audit_;
};

class AiAnswers : public AiScene {};
class AiPlayLoop : public AiScene {};

Value cardReply(int id, std::vector<int64_t> targets) {
  ValueList ids;
  for (int64_t t : targets) ids.push_back(Value(t));
  return Value::map({{"card", id}, {"targets", Value(std::move(ids))}});
}

TEST_F(AiAnswers, CommandsLeftToTheRoomAreCancelledAtOnce) {
  QdTest t(options(2));
  play(t, {"lord", "rebel"}, [&](Room& room) {
    give(room, seat(room, 1), cardsNamed("slash", 1));
    for (const char* command : {"AskForChoices", "AskForGeneral", "AskForAG", "MiniGame"})
      EXPECT_EQ(answer(room, 1, command, Value::list({"a", "b"})), Value("__cancel")) << command;
    EXPECT_EQ(Self(), nullptr) << "Self restored";
  });
}

TEST_F(AiPlayLoop, PicksByPriorityAndStopsAtTheFirstValueOfZeroOrMore) {
  struct Case {
    std::string what;
    double firstPriority, firstValue, secondPriority, secondValue;
    int answeredBy;  // 0 none, 1 the slash strategy, 2 the duel strategy
    int secondThought;
  };
  const Case kCases[] = {
      {"both below zero: the best above -1", 5, -0.5, 3, -0.2, 2, 1},
      {"both at -1 or lower: refused", 5, -2, 3, -3, 0, 1},
      {"the first reaches zero: the second never thought about", 9, 4, 5, 0, 1, 0},
      {"the lower priority is visited first when the order says so", 3, 0, 5, -0.5, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    skels_.clear();
    QdTest t(options(2));
    play(t, {"lord", "rebel"}, [&](Room& room) {
      const int slash = cardsNamed("slash", 1)[0];
      const int duel = cardsNamed("duel", 1)[0];
      give(room, seat(room, 1), {slash, duel});
      auto first =
          std::make_shared<FixedCardStrategy>(c.firstPriority, c.firstValue, cardReply(slash, {2}));
      auto second = std::make_shared<FixedCardStrategy>(c.secondPriority, c.secondValue,
                                                        cardReply(duel, {2}));
      skill("slash_skill").addAI(std::shared_ptr<AIStrategy>(first));
      skill("duel_skill").addAI(std::shared_ptr<AIStrategy>(second));
      const Value got = answer(room, 1, "PlayCard", Value());
      const Value want = c.answeredBy == 1   ? cardReply(slash, {2})
                         : c.answeredBy == 2 ? cardReply(duel, {2})
                                             : Value("__cancel");
      EXPECT_EQ(got, want);
      EXPECT_EQ(second->thought, c.secondThought);
    });
  }
}

// Cards come before skill buttons at equal priority; a skill's strategy
// thinks with its button pressed, and what it gives passes the check, also
// when the skill borrows another skill's strategy.
TEST_F(AiPlayLoop, SkillButtonsArePressedForTheirStrategies) {
  for (const bool borrowed : {false, true}) {
    SCOPED_TRACE(borrowed ? "borrowed" : "its own");
    skels_.clear();
    QdTest t(options(2));
    play(t, {"lord", "rebel"}, [&](Room& room) {
      Player& lord = seat(room, 1);
      room.board().handleAddLoseSkills(lord, "zhiheng");
      const int slash = cardsNamed("slash", 1)[0];
      give(room, lord, {slash});
      auto slashes = std::make_shared<FixedCardStrategy>(1, -0.5, cardReply(slash, {2}));
      skill("slash_skill").addAI(std::shared_ptr<AIStrategy>(slashes));
      std::optional<std::string> pressed;
      skill(borrowed ? "lender" : "zhiheng")
          .addAI(ai::newActiveStrategy(
              {.think =
                   [&](ActiveStrategy&, SmartAI& smart) {
                     pressed = dynamic_cast<RequestAI&>(smart.dashboard()).getSelectedSkill();
                     smart.selectCard(slash, true);
                     return Outcome<ActiveDecision>{.result = ActiveDecision{.cards = {{slash}}},
                                                    .value = 0.5};
                   },
               .use_priority = 1}));
      if (borrowed) skill("zhiheng").addAI(ai::reuse("lender", &ActiveStrategy::klass()));
      const Value got = answer(room, 1, "PlayCard", Value());
      EXPECT_EQ(slashes->thought, 1) << "the card first";
      EXPECT_EQ(pressed, std::optional<std::string>("zhiheng"));
      ASSERT_TRUE(got.isMap()) << got.toDebugString();
      EXPECT_EQ(got.get("card").get("skill"), Value("zhiheng"));
      EXPECT_EQ(got.get("card").get("subcards"), Value::list({slash}));
      EXPECT_EQ(replayRefusal(room, lord, "PlayCard", Value(), got), std::nullopt);
    });
  }
}

// What a robot looks at while it thinks is nobody else's business: the
// cards of its screen and the card it selects are filtered without a packet
// to any seat (the room's own filter would broadcast each).
TEST_F(AiPlayLoop, ThinkingSendsNothingToTheTable) {
  QdTest t(options(3));
  play(t, {"lord", "rebel", "rebel"}, [&](Room& room) {
    const std::vector<int> slashes = cardsNamed("slash", 2);
    give(room, seat(room, 1), slashes);
    // Selects the first slash and looks at it, then declines.
    struct Looking : CardSkillStrategy {
      int id = 0;
      std::shared_ptr<Card> looked;
      StrategyReply makeReply(SmartAI& smart) override {
        smart.selectCard(id, true);
        looked = smart.getSelectedCard();
        return {Value(), -2};
      }
    };
    auto looking = std::make_shared<Looking>();
    looking->id = slashes[0];
    skill("slash_skill").addAI(std::shared_ptr<AIStrategy>(looking));
    std::vector<size_t> before;
    for (int id = 1; id <= 3; ++id) before.push_back(t.connection(id).notifications().size());
    EXPECT_EQ(answer(room, 1, "PlayCard", Value()), Value("__cancel"));
    ASSERT_NE(looking->looked, nullptr);
    EXPECT_EQ(looking->looked->id, slashes[0]);
    for (int id = 1; id <= 3; ++id)
      EXPECT_EQ(t.connection(id).notifications().size(), before[static_cast<size_t>(id - 1)])
          << "seat " << id;
  });
}

TEST_F(AiPlayLoop, WithoutStrategiesTheRobotEndsItsPlayPhase) {
  QdTest t(options(3));
  play(t, {"lord", "rebel", "rebel"}, [&](Room& room) {
    t.connection(2).setState(Player_Robot);
    give(room, seat(room, 2), cardsNamed("slash", 2));
    room.setCurrent(&seat(room, 2));
    const uint64_t asked = room.requests_asked;
    room.flow().playTurn(seat(room, 2), "game_rule", std::vector<Phase>{Phase::Play}, Value());
    EXPECT_EQ(room.requests_asked - asked, 1u) << "one play request, refused";
    EXPECT_EQ(seat(room, 2).getCardIds(PlayerCardArea::Hand).size(), 2u);
  });
  EXPECT_EQ(warnings(t), Texts{});
}

// Seat 1 (lord) holds a nullification, a jink and a peach; seat 3 is a
// loyalist, seat 2 a rebel.
TEST_F(AiAnswers, CardUseByTheFriendRules) {
  struct Case {
    std::string what;
    std::string pattern;
    std::string prompt;
    std::string used;  // the card used, "" for a refusal
  };
  const Case kCases[] = {
      {"jink", "jink", "#slash-jink:2", "jink"},
      {"nullification for a friend", "nullification", "#AskForNullification::3:snatch",
       "nullification"},
      {"nullification for an enemy", "nullification", "#AskForNullification::2:snatch", ""},
      {"nullification naming nobody", "nullification", "#AskForNullification:::snatch", ""},
      {"nullification without a target, the user a friend", "nullification",
       "#AskForNullificationWithoutTo:3::lightning", "nullification"},
      {"peach for an enemy", "peach", "#AskForPeaches:2::1", ""},
      {"peach for a friend", "peach", "#AskForPeaches:3::1", "peach"},
      {"peach for itself", "peach,analeptic", "#AskForPeachesSelf:::1", "peach"},
      {"analeptic alone", "analeptic", "#AskForPeachesSelf:::1", ""},
      {"another pattern", "slash", "#duel-slash:2", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, {"lord", "rebel", "loyalist"}, [&](Room& room) {
      const std::map<std::string, int> held = {{"nullification", cardsNamed("nullification", 1)[0]},
                                               {"jink", cardsNamed("jink", 1)[0]},
                                               {"peach", cardsNamed("peach", 1)[0]}};
      for (const auto& [name, id] : held) give(room, seat(room, 1), {id});
      seat(room, 1).setHp(1);
      const Value payload =
          Value::list({Value(), c.pattern, c.prompt, true, Value::map(), Value::list()});
      const Value got = answer(room, 1, "AskForUseCard", payload);
      if (c.used.empty()) {
        EXPECT_EQ(got, Value("__cancel"));
      } else {
        ASSERT_TRUE(got.isMap()) << got.toDebugString();
        EXPECT_EQ(got.get("card"), Value(held.at(c.used)));
        EXPECT_EQ(got.get("targets"), Value::list());
      }
    });
  }
}

// Player 7 in field 3 and snatch in field 4, no effect data: used for a
// friend, refused for an enemy.
TEST_F(AiAnswers, NullificationForPlayerSevenByFriendship) {
  for (const char* role : {"loyalist", "rebel"}) {
    SCOPED_TRACE(role);
    QdTest t(options(8));
    play(t, {"lord", "rebel", "rebel", "rebel", "renegade", "loyalist", role, "loyalist"},
         [&](Room& room) {
           const int nullification = cardsNamed("nullification", 1)[0];
           give(room, seat(room, 1), {nullification});
           const Value got =
               answer(room, 1, "AskForUseCard",
                      Value::list({Value(), "nullification", "#AskForNullification::7:snatch", true,
                                   Value::map(), Value::list()}));
           if (std::string(role) == "loyalist")
             EXPECT_EQ(got.get("card"), Value(nullification));
           else
             EXPECT_EQ(got, Value("__cancel"));
         });
  }
}

// With the trick's user and card in the effect data the use is simulated:
// a snatch at the loyalist on seat 3 that hurts him is cancelled; one that
// hurts its rebel user instead is not, though the loyalist is a friend.
TEST_F(AiAnswers, NullificationBySimulationWhenTheTrickIsKnown) {
  for (const bool hurts : {true, false}) {
    SCOPED_TRACE(hurts ? "the snatch hurts its target" : "the snatch hurts its user");
    skels_.clear();
    QdTest t(options(3));
    play(t, {"lord", "rebel", "loyalist"}, [&](Room& room) {
      const int nullification = cardsNamed("nullification", 1)[0];
      const int snatch = cardsNamed("snatch", 1)[0];
      give(room, seat(room, 1), {nullification});
      give(room, seat(room, 2), {snatch});
      skill("snatch_skill")
          .addAI(
              ai::newCardSkillStrategy({.on_effect = [hurts](CardSkillStrategy&, AIGameLogic& logic,
                                                             CardEffectData& effect) {
                Player* hurt = hurts ? effect.to : effect.from;
                if (hurt)
                  (void)logic.hp().damage(makeRecord<DamageData>(
                      DamageDataSpec{.from = effect.from, .to = hurt, .damage = 1}));
              }}));
      const Value got =
          answer(room, 1, "AskForUseCard",
                 Value::list({Value(), "nullification", "#AskForNullification::3:snatch", true,
                              Value::map({{"effectFrom", int64_t{2}}, {"effectCardId", snatch}}),
                              Value::list()}));
      if (hurts)
        EXPECT_EQ(got.get("card"), Value(nullification)) << got.toDebugString();
      else
        EXPECT_EQ(got, Value("__cancel"));
    });
  }
}

TEST_F(AiAnswers, TrusteeshipRules) {
  struct Case {
    std::string what;
    std::string command;
    std::string pattern;
    std::string prompt;
    bool used;
  };
  const Case kCases[] = {
      {"ex_nihilo at itself", "AskForUseCard", "nullification", "#AskForNullification::1:ex_nihilo",
       false},
      {"dismantlement at itself", "AskForUseCard", "nullification",
       "#AskForNullification::1:dismantlement", true},
      {"dismantlement at another", "AskForUseCard", "nullification",
       "#AskForNullification::3:dismantlement", false},
      {"jink", "AskForUseCard", "jink", "#slash-jink:2", true},
      {"peach for a friend", "AskForUseCard", "peach", "#AskForPeaches:3::1", false},
      {"peach for itself", "AskForUseCard", "peach", "#AskForPeachesSelf:::1", true},
      {"any response", "AskForResponseCard", "nullification", "#whatever", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, {"lord", "rebel", "loyalist"}, [&](Room& room) {
      const int card = cardsNamed(c.pattern, 1)[0];
      give(room, seat(room, 1), {card});
      seat(room, 1).setHp(1);
      TrustAI trust(dynamic_cast<ServerPlayer&>(*room.toSeat(&seat(room, 1))));
      AI& base = trust;
      base.command = c.command;
      base.data = Value::list({Value(), c.pattern, c.prompt, true, Value::map(), Value::list()});
      const Value got = trust.makeReply();
      if (c.used)
        EXPECT_EQ(got.get("card"), Value(card)) << got.toDebugString();
      else
        EXPECT_EQ(got, Value("__cancel"));
    });
  }
}

TEST_F(AiAnswers, InvocationAndCardChoiceByStrategy) {
  QdTest t(options(2));
  play(t, {"lord", "rebel"}, [&](Room& room) {
    skill("wants").addAI(ai::newInvokeStrategy(
        {.think = [](InvokeStrategy&, SmartAI&) { return std::optional<bool>(true); }}));
    skill("declines").addAI(ai::newInvokeStrategy({.think = [](InvokeStrategy&, SmartAI&) {
      return std::optional<bool>(false);
    }}));
    skill("picker").addAI(ai::newChooseCardStrategy(
        {.think = [](ChooseCardStrategy&, SmartAI&) { return Outcome<int>{.result = 42}; }}));
    struct Case {
      std::string command;
      Value data;
      Value want;
    };
    const Case kCases[] = {
        {"AskForSkillInvoke", Value::list({"wants", "#wants"}), Value("1")},
        {"AskForSkillInvoke", Value::list({"declines", "#declines"}), Value("__cancel")},
        {"AskForSkillInvoke", Value::list({"unknown", "#unknown"}), Value("__cancel")},
        {"AskForSkillInvoke", Value::list({"AskForLuckCard", "#AskForLuckCard:::1"}),
         Value("__cancel")},
        {"AskForCardChosen", Value::list({2, "he", "#AskForChooseCard:2::picker"}), Value(42)},
        {"AskForCardChosen", Value::list({2, "he", "#AskForChooseCard:2:picker"}),
         Value("__cancel")},
        {"AskForCardChosen", Value::list({2, "he", Value()}), Value("__cancel")},
        {"AskForCardChosen", Value::list({2, "he", "#AskForChooseCard:2::nobody"}),
         Value("__cancel")},
        {"AskForChoice",
         Value::list({Value::list({"x", "y"}), Value::list({"x", "y"}), "none", ""}), Value("x")},
    };
    for (const Case& c : kCases)
      EXPECT_EQ(answer(room, 1, c.command, c.data), c.want)
          << c.command << " " << c.data.toDebugString();
  });
}

TEST_F(AiAnswers, DashboardOutsideACardRequestWarnsAndGivesNothing) {
  QdTest t(options(2));
  std::vector<int> enabled{-1};
  std::vector<std::string> skills{"x"};
  bool ok = true;
  bool deadend = false;
  play(t, {"lord", "rebel"}, [&](Room& room) {
    give(room, seat(room, 1), cardsNamed("slash", 1));
    skill("curious").addAI(ai::newInvokeStrategy({.think = [&](InvokeStrategy&, SmartAI& smart) {
      auto& dash = dynamic_cast<RequestAI&>(smart.dashboard());
      enabled = dash.getEnabledCards();
      skills = dash.getEnabledSkills();
      ok = dash.okButtonEnabled();
      deadend = dash.isDeadend();
      dash.selectCard(1, true);
      return std::optional<bool>(false);
    }}));
    EXPECT_EQ(answer(room, 1, "AskForSkillInvoke", Value::list({"curious", ""})),
              Value("__cancel"));
  });
  EXPECT_EQ(enabled, std::vector<int>{});
  EXPECT_EQ(skills, Texts{});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(deadend);
  const Texts w = warnings(t);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], "请检查是否在AI中调用了专属于dashboard操作的一系列函数");
  EXPECT_NE(w[1].find("AskForSkillInvoke"), std::string::npos) << w[1];
}

// The dashboard keeps its handler's types for one answer only: after a
// play-phase answer, the same seat's invocation answer has no card
// request, so the dashboard warns and gives nothing again.
TEST_F(AiAnswers, TheDashboardForgetsTheLastAnswersHandler) {
  QdTest t(options(2));
  std::vector<int> enabled{-1};
  play(t, {"lord", "rebel"}, [&](Room& room) {
    give(room, seat(room, 1), cardsNamed("slash", 1));
    skill("curious").addAI(ai::newInvokeStrategy({.think = [&](InvokeStrategy&, SmartAI& smart) {
      enabled = dynamic_cast<RequestAI&>(smart.dashboard()).getEnabledCards();
      return std::optional<bool>(false);
    }}));
    (void)answer(room, 1, "PlayCard", Value());
    ASSERT_EQ(warnings(t), Texts{}) << "the play handler is of the family";
    EXPECT_EQ(answer(room, 1, "AskForSkillInvoke", Value::list({"curious", ""})),
              Value("__cancel"));
  });
  EXPECT_EQ(enabled, std::vector<int>{});
  const Texts w = warnings(t);
  ASSERT_GE(w.size(), 1u);
  EXPECT_EQ(w[0], "请检查是否在AI中调用了专属于dashboard操作的一系列函数");
}

// A discard whose strategy throws: the seat takes the default discard, and
// Self and the skill's extra data are as they were before the request.
TEST_F(AiAnswers, AFailingStrategyLeavesNothingBehind) {
  QdTest t(options(3));
  Value extraSeen;
  PlayerBase* selfSeen = nullptr;
  play(t, {"lord", "rebel", "rebel"}, [&](Room& room) {
    t.connection(2).setState(Player_Robot);
    give(room, seat(room, 2), cardsNamed("slash", 3));
    skill("discard_skill").addAI(ai::newActiveStrategy({.think = [&](ActiveStrategy&, SmartAI&) {
      extraSeen = room.skill_request_states["discard_skill"].extra_data;
      selfSeen = Self();
      throw std::runtime_error("strategy failed");
      return Outcome<ActiveDecision>{};
    }}));
    const Value before = Value::map({{"left", "over"}});
    room.skill_request_states["discard_skill"].extra_data = before;
    AskToDiscardParams discard{.min_num = 2, .max_num = 2, .cancelable = false};
    EXPECT_EQ(room.asks().askToDiscard(seat(room, 2), discard).size(), 2u) << "the default discard";
    EXPECT_EQ(room.skill_request_states["discard_skill"].extra_data, before);
    EXPECT_EQ(Self(), nullptr);
    EXPECT_EQ(room.rejected_ai_replies, 0u);
  });
  ASSERT_NE(selfSeen, nullptr) << "the strategy ran";
  EXPECT_EQ(selfSeen->id(), 2);
  EXPECT_EQ(extraSeen.get("num"), Value(2)) << extraSeen.toDebugString();
}

// A discard asked while a skill's cost is paid is answered by that skill's
// strategy; without one, by the strategy of the asked discard skill.
TEST_F(AiAnswers, ActiveSkillRequestsAskTheCurrentSkillFirst) {
  // Discards the enabled card at `index` and the next one.
  auto discardingFrom = [](size_t index) {
    return ai::newActiveStrategy({.think = [index](ActiveStrategy&, SmartAI& smart) {
      const std::vector<int> enabled = smart.getEnabledCards();
      const std::vector<int> picked{enabled.at(index), enabled.at(index + 1)};
      for (int id : picked) smart.selectCard(id, true);
      return Outcome<ActiveDecision>{.result = ActiveDecision{.cards = picked}};
    }});
  };
  for (const bool paying : {true, false}) {
    SCOPED_TRACE(paying ? "a cost is paid" : "no current skill");
    skels_.clear();
    QdTest t(options(3));
    play(t, {"lord", "rebel", "rebel"}, [&](Room& room) {
      t.connection(2).setState(Player_Robot);
      const std::vector<int> slashes = cardsNamed("slash", 4);
      give(room, seat(room, 2), slashes);
      skill("zhiheng").addAI(discardingFrom(2));
      skill("discard_skill").addAI(discardingFrom(0));
      if (paying) room.uses().setCurrentCostSkill(engine().skills.at("zhiheng"));
      AskToDiscardParams discard{.min_num = 2, .max_num = 2, .cancelable = false};
      const std::vector<int> kept = seat(room, 2).getCardIds(PlayerCardArea::Hand);
      const std::vector<int> thrown = room.asks().askToDiscard(seat(room, 2), discard);
      room.uses().setCurrentCostSkill(nullptr);
      const std::vector<int> want =
          paying ? std::vector<int>{kept[2], kept[3]} : std::vector<int>{kept[0], kept[1]};
      EXPECT_EQ(thrown, want);
      EXPECT_EQ(room.rejected_ai_replies, 0u);
    });
  }
}

// Discards the first enabled cards until OK lights, as a human would click.
std::shared_ptr<AIStrategy> clickingDiscard() {
  return ai::newActiveStrategy({.think = [](ActiveStrategy&, SmartAI& smart) {
    std::vector<int> picked;
    while (!smart.okButtonEnabled()) {
      const std::vector<int> enabled = smart.getEnabledCards();
      if (enabled.empty()) break;
      smart.selectCard(enabled.front(), true);
      picked.push_back(enabled.front());
    }
    return Outcome<ActiveDecision>{.result = ActiveDecision{.cards = picked}};
  }});
}

// A slash hurts its target in the simulation, so a slash at an enemy is
// worth playing and one at a friend is not.
std::shared_ptr<AIStrategy> hurtingSlash() {
  return ai::newCardSkillStrategy(
      {.on_effect =
           [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
             if (effect.to)
               (void)logic.hp().damage(makeRecord<DamageData>(
                   DamageDataSpec{.from = effect.from, .to = effect.to, .damage = 1}));
           },
       .use_priority = 2});
}

// Seats 2 to 4 are robots; the lord on seat 1 stays online and is never
// asked (seat 2 is his loyalist and holds no trick). Seat 2 plays its turn:
// it slashes the rebel on seat 3, who dodges; it ends its play phase; it
// discards down to its hp by its strategy. Every reply passes its check.
TEST_F(AiAnswers, RobotTurnRepliesAllPassTheirChecks) {
  QdTest t(options(4));
  play(t, {"lord", "loyalist", "rebel", "renegade"}, [&](Room& room) {
    for (int id : {2, 3, 4}) t.connection(id).setState(Player_Robot);
    skill("slash_skill").addAI(hurtingSlash());
    skill("discard_skill").addAI(clickingDiscard());
    Player& robot = seat(room, 2);
    give(room, robot, cardsNamed("slash", 5));
    robot.setHp(2);
    const int jink = cardsNamed("jink", 1)[0];
    give(room, seat(room, 3), {jink});
    room.setCurrent(&robot);
    room.flow().playTurn(robot, "game_rule", std::vector<Phase>{Phase::Play, Phase::Discard}, Value());
    EXPECT_EQ(robot.getCardIds(PlayerCardArea::Hand).size(), 2u) << "one slash, two discarded";
    EXPECT_EQ(seat(room, 3).hp(), 4) << "dodged";
    EXPECT_EQ(room.cards().getCardArea(jink), CardArea::DiscardPile);
    EXPECT_EQ(room.rejected_ai_replies, 0u);
  });
  for (const std::string& w : warnings(t))
    EXPECT_EQ(w.find("Invalid reply"), std::string::npos) << w;
}

// A card aimed without a choice is thought about on its fixed targets once:
// the search offers no seat to click, each target's effect is simulated
// once, and the reply names no target.
TEST_F(AiAnswers, ACardWithoutATargetChoiceIsSimulatedOnceOnItsFixedTargets) {
  struct Case {
    const char* card;
    std::vector<int64_t> targets;
  };
  const Case kCases[] = {
      {"ex_nihilo", {2}},
      {"savage_assault", {1, 3, 4}},
      {"god_salvation", {1, 2, 3, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.card);
    skels_.clear();
    std::vector<int64_t> simulated;
    skill(std::string(c.card) + "_skill")
        .addAI(ai::newCardSkillStrategy(
            {.on_effect =
                 [&](CardSkillStrategy&, AIGameLogic&, CardEffectData& effect) {
                   if (effect.to) simulated.push_back(effect.to->id());
                 },
             .use_priority = 1}));
    QdTest t(options(4));
    Value reply;
    play(t, {"lord", "loyalist", "rebel", "renegade"}, [&](Room& room) {
      const int id = cardsNamed(c.card, 1)[0];
      give(room, seat(room, 2), {id});
      // Wounded, so that a god salvation has an effect on each of them.
      for (int64_t who = 1; who <= 4; ++who) seat(room, who).setHp(3);
      seat(room, 2).setPhase(Phase::Play);
      room.setCurrent(&seat(room, 2));
      reply = answer(room, 2, "PlayCard", Value());
    });
    std::sort(simulated.begin(), simulated.end());
    EXPECT_EQ(simulated, c.targets);
    EXPECT_EQ(reply.get("targets").toDebugString(), Value::list().toDebugString());
  }
}

// Both ways of clicking the targets walk the same selections in the same
// order, and leave the screen the same after each of them and at the end:
// a card of one target with a times limit, one within distance, one aimed
// at anyone, and one whose second target depends on the first.
TEST_F(AiAnswers, TargetsClickedAloneWalkTheSelectionsOfTheScreen) {
  struct Case {
    const char* card;
    int reach;  // seats 2 … reach get a weapon, so that collateral has a choice
  };
  const Case kCases[] = {{"slash", 0}, {"snatch", 0}, {"duel", 0}, {"collateral", 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.card);
    skels_.clear();
    QdTest t(options(5));
    play(t, {"lord", "loyalist", "rebel", "rebel", "renegade"}, [&](Room& room) {
      const int id = cardsNamed(c.card, 1)[0];
      give(room, seat(room, 1), {id});
      // Something to snatch.
      const std::vector<int> peaches = cardsNamed("peach", 4);
      for (int who = 2; who <= 5; ++who) give(room, seat(room, who), {peaches[who - 2]});
      const std::vector<int> weapons = cardsNamed("crossbow", 2);
      for (int who = 2; who <= c.reach && who - 2 < static_cast<int>(weapons.size()); ++who) {
        const int ids[] = {weapons[static_cast<size_t>(who - 2)]};
        room.moveCardTo(ids, CardArea::PlayerEquip, &seat(room, who));
      }
      // What the screen shows after each selection, and at the end.
      using Walk = std::vector<std::string>;
      auto walk = [&](SmartAI& smart, AiDashboard& ui) {
        auto& seatUi = dynamic_cast<RequestAI&>(smart.dashboard());
        auto shown = [&] {
          std::string line;
          for (Player* p : seatUi.getEnabledTargets()) line += std::to_string(p->id()) + ",";
          return line + (seatUi.okButtonEnabled() ? " ok " : " no ") + seatUi.getPrompt();
        };
        Walk seen;
        smart.selectCard(id, true);
        TargetSelectionSearch search(ui);
        while (auto sel = search.next()) {
          std::string line;
          for (Player* p : *sel) line += std::to_string(p->id()) + " ";
          seen.push_back(line + "| " + shown());
        }
        seen.push_back("end | " + shown());
        smart.unSelectAll();
        return seen;
      };
      struct Walking : CardSkillStrategy {
        std::function<void(SmartAI&)> body;
        StrategyReply makeReply(SmartAI& smart) override {
          body(smart);
          return {Value(), -2};
        }
      };
      auto walking = std::make_shared<Walking>();
      Walk alone, clicked;
      walking->body = [&](SmartAI& smart) {
        alone = walk(smart, smart.dashboard());
        ForwardingDashboard forwarding(smart.dashboard());
        clicked = walk(smart, forwarding);
      };
      skill(std::string(c.card) + "_skill").addAI(std::shared_ptr<AIStrategy>(walking));
      answer(room, 1, "PlayCard", Value());
      EXPECT_GT(alone.size(), 2u);
      EXPECT_EQ(alone, clicked);
    });
  }
}

// A strategy that names a card the seat does not hold: the reply is
// refused at the check, counted, and the play phase ends.
TEST_F(AiAnswers, ARefusedRobotReplyIsCounted) {
  QdTest t(options(3));
  play(t, {"lord", "loyalist", "rebel"}, [&](Room& room) {
    t.connection(2).setState(Player_Robot);
    const std::vector<int> slashes = cardsNamed("slash", 2);
    give(room, seat(room, 2), {slashes[0]});
    skill("slash_skill")
        .addAI(std::shared_ptr<AIStrategy>(
            std::make_shared<FixedCardStrategy>(1, 1, cardReply(slashes[1], {3}))));
    room.setCurrent(&seat(room, 2));
    room.flow().playTurn(seat(room, 2), "game_rule", std::vector<Phase>{Phase::Play}, Value());
    EXPECT_EQ(seat(room, 2).getCardIds(PlayerCardArea::Hand), std::vector<int>{slashes[0]});
    EXPECT_EQ(room.rejected_ai_replies, 1u);
  });
  const Texts w = warnings(t);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front().rfind("Invalid reply to PlayCard from seat 2: ", 0), 0u) << w.front();
}

}  // namespace
}  // namespace qd::testing
