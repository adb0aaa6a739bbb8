// The strategy kinds, their constructors and conversions, filing what the
// skeletons registered, and the lookup with its lazy reuse of another
// skill's strategy or field, over skeletons that live in the test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/memory_host_services.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategy_book.h"
#include "tests/ovra/server/ai/fake_dashboard.h"

namespace qd::testing {
namespace {

// Replies true whenever it is run. An InvokeStrategy without a think replies with an empty Value,
// so a reply of true proves that this very hook was reached, given directly or borrowed.
std::optional<bool> yes(InvokeStrategy&, SmartAI&) { return true; }

// Skeletons by name, a book over them, and the warnings written.
class StrategyFixture : public ::testing::Test {
 protected:
  // Makes the skeleton on first use and hands back the same one afterwards, so a test can name a
  // skill again to add to it. The map owns the skeletons through pointers: a returned reference
  // survives the adding of other skills, but not forget() of its own name.
  EffectSkeleton& skill(const std::string& name) {
    auto& s = skels_[name];
    if (!s) s = CreateSkill(SkillSpec{.name = name});
    return *s;
  }
  // Destroys the skeleton, so the book's finder gives null for the name from now on. A strategy
  // registered on it lives on where another shared_ptr holds it, which lets a test tell a
  // written-back strategy from one borrowed afresh.
  void forget(const std::string& name) { skels_.erase(name); }
  std::vector<std::string> warnings() const { return host_.logsAt(LogLevel::Warning); }
  // The filed list of a kind on a skill (empty when the skill is missing).
  std::vector<StrategyEntry> listOf(const std::string& name, const StrategyKind& kind) {
    // The result is a copy taken at the time of the call: what a later lookup writes back or
    // removes shows only when the list is fetched again.
    auto* list = book.listOf(name, kind);
    return list ? *list : std::vector<StrategyEntry>{};
  }
  // Null means the entry is still a reuse marker, not a strategy. An index past the end throws, so
  // a list that came out too short fails the test.
  static const AIStrategy* strategyAt(const std::vector<StrategyEntry>& list, size_t i) {
    const auto* s = std::get_if<std::shared_ptr<AIStrategy>>(&list.at(i));
    return s ? s->get() : nullptr;
  }

  // The transparent comparator lets the finder below search by string_view without building a
  // string.
  std::map<std::string, std::unique_ptr<EffectSkeleton>, std::less<>> skels_;
  // Declared before scope_, which refers to it: members go in reverse order, so the scope ends
  // while the host still exists.
  MemoryHostServices host_;
  ScopedHostServices scope_{host_};
  // Searches the map at each call, so skills added or forgotten after the book is built are seen.
  StrategyBook book{[this](std::string_view name) -> const EffectSkeleton* {
    auto it = skels_.find(name);
    return it == skels_.end() ? nullptr : it->second.get();
  }};
  FakeDashboard ui;
  DashboardAI ai{ui, book};
};

using StrategyRegistry = StrategyFixture;
using StrategyLookup = StrategyFixture;

TEST_F(StrategyRegistry, KindsAreNamedAfterTheirKeysAndMadeExactly) {
  const auto table = ai::registry();
  // Pinned, so that a kind added to or dropped from the table fails here. An ASSERT, as the loop
  // below would pass over an empty table without checking anything.
  ASSERT_EQ(table.size(), 24u);
  for (const ai::RegistryEntry& e : table) {
    SCOPED_TRACE(std::string(e.key));
    // DiscardStrategy, for example, gives the kind name "AI.DiscardStrategy" and the constructor
    // "newDiscardStrategy". The single exception has "Players" in its key but "Player" in its kind
    // name; its constructor still follows the key.
    const std::string expected =
        e.key == "ChoosePlayersStrategy" ? "AI.ChoosePlayerStrategy" : "AI." + std::string(e.key);
    EXPECT_EQ(e.kind->name, expected);
    EXPECT_EQ(e.constructor, "new" + std::string(e.key));
    EXPECT_EQ(ai::kindOf(e.key), e.kind);
    // Kinds are compared by address, so klass() must give the same object each time. A kind's
    // parent is AIStrategy itself except for CardSkillStrategy, which derives from ActiveStrategy.
    const StrategyKind* parent =
        e.key == "CardSkillStrategy" ? &ActiveStrategy::klass() : &AIStrategy::klass();
    EXPECT_EQ(e.kind->parent, parent);
    EXPECT_EQ(&e.kind->make()->kind(), e.kind) << "a made strategy is of exactly its kind";
  }
  EXPECT_EQ(AIStrategy::klass().name, "AIStrategy");
  // This kind has a name but no row in the table, so looking it up by key gives null, just as an
  // unknown key does.
  EXPECT_EQ(MoveBoardStrategy::klass().name, "AI.MoveBoardStrategy");
  EXPECT_EQ(ai::kindOf("MoveBoardStrategy"), nullptr);
  EXPECT_EQ(ai::kindOf("Strategy"), nullptr);
}

TEST_F(StrategyRegistry, ConstructorsKeepDefaultsAndCopyWhatIsGiven) {
  // Only use_value is given. The -1 must not be taken for "not given", while the priority left out
  // falls back to 0.
  auto active = std::dynamic_pointer_cast<ActiveStrategy>(ai::newActiveStrategy({.use_value = -1}));
  ASSERT_TRUE(active);
  EXPECT_EQ(active->useValue(ai), -1) << "negatives are values";
  EXPECT_EQ(active->usePriority(ai), 0);

  // The field left out, use_value, lies between two given ones in meaning and must stay 0 rather
  // than pick up a neighbour's -1 or 4.
  auto card = std::dynamic_pointer_cast<CardSkillStrategy>(ai::newCardSkillStrategy({
      .on_effect = [](CardSkillStrategy&, AIGameLogic&, CardEffectData&) {},
      .keep_value = -1,
      .use_priority = 4,
  }));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->keepValue(ai), -1);
  EXPECT_EQ(card->useValue(ai), 0);
  EXPECT_EQ(card->usePriority(ai), 4);
  EXPECT_TRUE(card->onEffectHook.value()) << "on_effect becomes onEffect";
  EXPECT_TRUE(card->onUseHook.empty());

  // Passing a think that holds no function counts as passing none: the hook stays empty, so the
  // kind's default is used.
  auto withEmpty = std::dynamic_pointer_cast<InvokeStrategy>(
      ai::newInvokeStrategy({.think = InvokeStrategy::ThinkFn{}}));
  EXPECT_TRUE(withEmpty->thinkHook.empty()) << "an empty hook keeps the default";
}

TEST_F(StrategyRegistry, ActiveDecisionsBecomeReplies) {
  struct Case {
    const char* what;
    std::shared_ptr<AIStrategy> strategy;
    Value reply;
    double value;
  };
  // Wraps a fixed outcome in a think, so that the cases differ only in what the think returns.
  auto active = [](Outcome<ActiveDecision> out) {
    return ai::newActiveStrategy({.think = [out](ActiveStrategy&, SmartAI&) { return out; }});
  };
  // Result and value travel separately: without a decision the reply is empty, yet the value 5
  // still arrives. A decision that is present but empty is an answer and yields a map. In that map
  // "targets" is there even when empty, while "subcards" and "interaction_data" appear only when
  // the decision carries them. A value left out counts as 0.
  const Case kCases[] = {
      {"no think", ai::newActiveStrategy({}), Value(), 0},
      {"no decision, a value", active({.result = std::nullopt, .value = 5}), Value(), 5},
      {"an empty decision names the skill", active({.result = ActiveDecision{}, .value = 2}),
       Value::map({{"card", Value::map({{"skill", "zhiheng"}})}, {"targets", Value::list()}}), 2},
      {"cards and an interaction value",
       active({.result = ActiveDecision{.cards = std::vector<int>{7, 3}, .interaction = 2}}),
       Value::map({{"card", Value::map({{"skill", "zhiheng"}, {"subcards", Value::list({7, 3})}})},
                   {"targets", Value::list()},
                   {"interaction_data", 2}}),
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The reply names the skill from this field. Registering and filing would fill it in; these
    // strategies belong to no skeleton, so the test sets it by hand.
    c.strategy->skill_name = "zhiheng";
    StrategyReply r = c.strategy->makeReply(ai);
    EXPECT_EQ(r.reply, c.reply) << r.reply.toDebugString();
    EXPECT_EQ(r.value, c.value);
  }
}

TEST_F(StrategyRegistry, ThinKindsConvertTheirDecisions) {
  struct Case {
    const char* what;
    std::shared_ptr<AIStrategy> strategy;
    Value reply;
    double value;
  };
  // The kinds treat false differently. Invoke turns false into an empty reply, the same as having
  // no think; exchange sends false on as a real answer; view cards drops whatever result the think
  // gave and replies "OK", keeping only its value, here 3.
  const Case kCases[] = {
      {"invoke true", ai::newInvokeStrategy({.think = &yes}), true, 0},
      {"invoke false",
       ai::newInvokeStrategy(
           {.think = [](InvokeStrategy&, SmartAI&) -> std::optional<bool> { return false; }}),
       Value(), 0},
      {"invoke without think", ai::newInvokeStrategy({}), Value(), 0},
      {"view cards answers OK without think", ai::newViewCardsStrategy({}), "OK", 0},
      {"view cards answers OK whatever think gives",
       ai::newViewCardsStrategy(
           {.think = [](ViewCardsStrategy&,
                        SmartAI&) { return Outcome<Value>{.result = Value(false), .value = 3}; }}),
       "OK", 3},
      {"exchange passes false through",
       ai::newExchangeStrategy(
           {.think = [](ExchangeStrategy&,
                        SmartAI&) { return Outcome<Value>{.result = Value(false)}; }}),
       false, 0},
      {"exchange without think", ai::newExchangeStrategy({}), Value(), 0},
      {"choice with a value",
       ai::newChoiceStrategy({.think =
                                  [](ChoiceStrategy&, SmartAI&) {
                                    return Outcome<std::string>{.result = "draw", .value = 1.5};
                                  }}),
       "draw", 1.5},
      {"arranged piles",
       ai::newArrangeCardsStrategy({.think =
                                        [](ArrangeCardsStrategy&, SmartAI&) {
                                          // An empty pile stays in the reply as an empty list,
                                          // [[3], []], so each pile keeps its position.
                                          return Outcome<CardPiles>{.result = CardPiles{{3}, {}}};
                                        }}),
       Value::list({Value::list({3}), Value::list()}), 0},
      {"a hook kind gives no reply",
       ai::newDiscardStrategy({.choose_cards =
                                   [](DiscardStrategy&, SmartAI&) {
                                     // The 9 is there to be noticed: if makeReply ran this hook,
                                     // the value would be 9 instead of 0. Hook kinds are asked
                                     // through their own methods, such as chooseCards.
                                     return Outcome<std::vector<int>>{.result = std::vector<int>{1},
                                                                      .value = 9};
                                   }}),
       Value(), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    StrategyReply r = c.strategy->makeReply(ai);
    EXPECT_EQ(r.reply, c.reply) << r.reply.toDebugString();
    EXPECT_EQ(r.value, c.value);
  }
}

TEST_F(StrategyRegistry, HookKindsGiveNothingForAHookNotGiven) {
  auto s = std::dynamic_pointer_cast<ChoosePlayersStrategy>(
      ai::newChoosePlayersStrategy({.choose_players = [](ChoosePlayersStrategy&, SmartAI&) {
        return Outcome<std::vector<Player*>>{.result = std::vector<Player*>{}, .value = 2};
      }}));
  // Only choose_players was given, so asking for cards finds no hook. The value is then absent as
  // well, not 0, and a caller can tell "no opinion" from "worth nothing".
  const Outcome<std::vector<int>> cards = s->chooseCards(ai);
  EXPECT_FALSE(cards.result);
  EXPECT_FALSE(cards.value);
  const Outcome<std::vector<Player*>> players = s->choosePlayers(ai);
  // Must stop the test on failure, since the next line dereferences the result.
  ASSERT_TRUE(players.result) << "an empty list is not absent";
  EXPECT_TRUE(players.result->empty());
  EXPECT_EQ(players.value, 2);
}

TEST_F(StrategyRegistry, AddAIFilesStrategiesAndKindedMarkersOnly) {
  auto invoke = ai::newInvokeStrategy({.think = &yes});
  auto card = ai::newCardSkillStrategy({.keep_value = 1});
  // Of six registrations three are filed: the invoke strategy and the marker with a kind under
  // InvokeStrategy, the card strategy under CardSkillStrategy. The marker without a kind does not
  // say which list it belongs to, and the string and the empty any are no strategies; these leave
  // no entry and no gap, so the kinded marker lands at index 1.
  skill("biyue")
      .addAI(invoke)
      ->addAI(ai::reuse("other"))
      ->addAI(std::string("plain"))
      ->addAI(std::any())
      ->addAI(card)
      ->addAI(ai::reuse("other", &InvokeStrategy::klass()));
  const auto invokes = listOf("biyue", InvokeStrategy::klass());
  ASSERT_EQ(invokes.size(), 2u);
  EXPECT_EQ(strategyAt(invokes, 0), invoke.get());
  // Listing files the entries but borrows nothing: no skill "other" exists here, and still the
  // marker stays in the list. Only a lookup tries to resolve it.
  EXPECT_EQ(std::get<AIReuseSpec>(invokes[1])._reuse_key, "other");
  EXPECT_EQ(invoke->skill_name, "biyue");
  const auto cards = listOf("biyue", CardSkillStrategy::klass());
  ASSERT_EQ(cards.size(), 1u) << "filed under its own kind";
  EXPECT_EQ(strategyAt(cards, 0), card.get());
  EXPECT_TRUE(listOf("biyue", ActiveStrategy::klass()).empty()) << "not under its base";
  // Asks the book directly, because the fixture's listOf would turn this null into an empty list.
  EXPECT_EQ(book.listOf("nobody", InvokeStrategy::klass()), nullptr);

  // Registered as a shared_ptr<InvokeStrategy> rather than through the base pointer; filing has to
  // recognise this form too and set skill_name through it.
  auto typed = std::make_shared<InvokeStrategy>();
  skill("typed").addAI(typed);
  ASSERT_EQ(listOf("typed", InvokeStrategy::klass()).size(), 1u) << "held by its own kind";
  EXPECT_EQ(typed->skill_name, "typed");
}

// ---- lookup ----

class Declining : public InvokeStrategy {
 public:
  // Lets a test switch a strategy off between two lookups. The flag is read when the strategy is
  // asked, so the change needs no new registration.
  bool matchContext(const SmartAI&) const override { return accept; }
  bool accept = true;
};

TEST_F(StrategyLookup, LatestMatchingRegistrationAnswers) {
  auto a = std::make_shared<Declining>();
  auto b = std::make_shared<Declining>();
  // Declining brings no kind of its own, so both are filed as InvokeStrategy. With both accepting,
  // the later one, b, wins; with b declining the walk goes back to a; with both declining the
  // answer is null.
  skill("s").addAI(std::shared_ptr<AIStrategy>(a))->addAI(std::shared_ptr<AIStrategy>(b));
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), b.get());
  b->accept = false;
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), a.get());
  a->accept = false;
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), nullptr);
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("unknown"), nullptr);
  EXPECT_EQ(ai.findStrategyOfSkill<DiscardStrategy>("s"), nullptr);
  skill("c").addAI(ai::newCardSkillStrategy({}));
  // The lists go by exact kind. CardSkillStrategy derives from ActiveStrategy, but asking for the
  // base does not search the derived kind's list.
  EXPECT_EQ(ai.findStrategyOfSkill(ActiveStrategy::klass(), "c"), nullptr)
      << "a card-skill strategy is not an active one";
  EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(StrategyLookup, WholeReuseIsWrittenBackAndShared) {
  auto first = ai::newInvokeStrategy({.think = &yes});
  // The second registration is what gives the check below its point: a plain lookup of "biyue"
  // would choose it as the latest, whereas borrowing takes the lender's first.
  skill("biyue").addAI(first)->addAI(ai::newInvokeStrategy({}));
  skill("jizhi").addAI(ai::reuse("biyue", &InvokeStrategy::klass()));
  // Through a chain: lianying borrows from jizhi, whose entry is a marker.
  skill("lianying").addAI(ai::reuse("jizhi", &InvokeStrategy::klass()));

  // One lookup settles the whole chain: lianying's marker leads to jizhi, whose marker leads to
  // biyue, and both markers are replaced by the strategy found at the end.
  AIStrategy* found = ai.findStrategyOfSkill<InvokeStrategy>("lianying");
  ASSERT_EQ(found, first.get()) << "the first registration of the borrowed skill";
  // The strategy is shared, not copied, so it keeps the lender's name: a reply that names its
  // skill would say "biyue" even when found through lianying.
  EXPECT_EQ(found->skill_name, "biyue");
  EXPECT_EQ(strategyAt(listOf("jizhi", InvokeStrategy::klass()), 0), first.get());
  EXPECT_EQ(strategyAt(listOf("lianying", InvokeStrategy::klass()), 0), first.get());
  EXPECT_EQ(found->makeReply(ai).reply, Value(true));

  // With the lender gone, a marker still standing in jizhi's list could not be resolved any more.
  // Only an entry written back by the lookup above can give the answer.
  forget("biyue");
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("jizhi"), first.get())
      << "a second lookup resolves nothing";
  EXPECT_EQ(warnings(), std::vector<std::string>{});
}

// A skill's registrations change after a first lookup: a changed list is
// filed again, an unchanged one keeps the strategy its marker borrowed
// (the lender is gone by then, so borrowing again would find nothing).
TEST_F(StrategyLookup, ALookupSeesRegistrationsChangedSinceTheLast) {
  // The three strategies are told apart by address alone. Finding lent means the borrowed entry
  // was kept; later and second can only be found through the change a case makes.
  auto lent = ai::newInvokeStrategy({.think = &yes});
  auto second = ai::newInvokeStrategy({});
  auto later = ai::newInvokeStrategy({});
  skill("second_lender").addAI(second);
  struct Case {
    const char* what;
    std::function<void(EffectSkeleton&)> change;
    const AIStrategy* found;
  };
  // Each case starts from three registrations: [0] a strategy, [1] a marker already resolved to
  // lent, [2] a string that files nothing. The latest filed entry answers, so [1] hides [0], and
  // [2] would hide both once it held a strategy. Replacing [0] by a string gives null: the list is
  // filed anew, the marker finds its lender gone, and nothing is left.
  const Case kCases[] = {
      {"nothing changes", [](EffectSkeleton&) {}, lent.get()},
      {"a registration that files nothing is added",
       [](EffectSkeleton& s) { s.addAI(std::string("plain")); }, lent.get()},
      {"a strategy is added", [&](EffectSkeleton& s) { s.addAI(later); }, later.get()},
      {"the marker gives way to a strategy",
       [&](EffectSkeleton& s) { s.ai_strategies[1].strategy = later; }, later.get()},
      {"the marker gives way to another marker",
       [](EffectSkeleton& s) {
         s.ai_strategies[1].strategy = ai::reuse("second_lender", &InvokeStrategy::klass());
       },
       second.get()},
      // Filed again, the marker borrows once more, fails and goes.
      {"the first strategy gives way to another of its type",
       [&](EffectSkeleton& s) { s.ai_strategies[0].strategy = later; }, later.get()},
      {"the first strategy gives way to a registration that files nothing",
       [](EffectSkeleton& s) { s.ai_strategies[0].strategy = std::string("plain"); }, nullptr},
      {"a registration that filed nothing gives way to a strategy",
       [&](EffectSkeleton& s) { s.ai_strategies[2].strategy = later; }, later.get()},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Fresh names for each case, since skeletons and filed lists last through the loop and the
    // lender is destroyed in each round.
    const std::string name = "s" + std::to_string(++n);
    const std::string lender = "lender" + std::to_string(n);
    skill(lender).addAI(lent);
    EffectSkeleton& s = skill(name);
    s.addAI(ai::newInvokeStrategy({}))
        ->addAI(ai::reuse(lender, &InvokeStrategy::klass()))
        ->addAI(std::string("plain"));
    // This lookup has to come before forget(): it turns the marker into lent while the lender can
    // still be asked.
    ASSERT_EQ(ai.findStrategyOfSkill<InvokeStrategy>(name), lent.get());
    forget(lender);
    c.change(s);
    EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>(name), c.found);
  }
}

// While simulations live, each skill and kind is looked up once (nothing
// changes registrations then); the answers are the book's, kind by kind,
// and once the last simulation goes the book is asked again.
TEST_F(StrategyLookup, SimulationsKeepWhatTheyFoundUntilTheLastEnds) {
  // Kept as a Declining pointer so that the test can flip accept while the simulations run.
  auto invoke = std::make_shared<Declining>();
  auto discard = ai::newDiscardStrategy({});
  skill("s").addAI(std::shared_ptr<AIStrategy>(invoke))->addAI(discard);
  skill("t").addAI(ai::newInvokeStrategy({}));

  // Starts and ends are counted, and the found strategies are kept as long as the count is above
  // zero.
  ai.simulationStarts();
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), invoke.get());
  EXPECT_EQ(ai.findStrategyOfSkill<DiscardStrategy>("s"), discard.get()) << "kept by kind";
  EXPECT_EQ(ai.findStrategyOfSkill<ChoiceStrategy>("s"), nullptr);
  EXPECT_NE(ai.findStrategyOfSkill<InvokeStrategy>("t"), invoke.get()) << "kept by skill";
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("unknown"), nullptr);
  // From here the book itself would answer null for "s". Getting invoke back shows that the
  // strategy is not asked again whether it matches.
  invoke->accept = false;
  // A temporary string with the same letters as the literal but other storage; keeping answers by
  // address instead of text would miss it.
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>(std::string("s")), invoke.get())
      << "found once, by the name's text";
  // The count goes from 1 to 2 and back to 1, so nothing may be dropped yet. Only the end that
  // brings it to 0 clears what was kept.
  ai.simulationStarts();
  ai.simulationEnds();
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), invoke.get())
      << "an inner simulation's end keeps what was found";
  ai.simulationEnds();
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("s"), nullptr) << "asked again";
  invoke->accept = true;
  // This skill was looked up during the simulation and found missing. A kept "none" has to be
  // dropped with the rest, or the new registration would stay unseen.
  skill("unknown").addAI(ai::newInvokeStrategy({}));
  EXPECT_NE(ai.findStrategyOfSkill<InvokeStrategy>("unknown"), nullptr);
}

TEST_F(StrategyLookup, FailedMarkersAreRemovedWithTheirWarnings) {
  auto kept = ai::newInvokeStrategy({});
  // The marker is the latest entry, so the lookup tries it first. It fails and is taken out of the
  // list in mid-walk, and the walk must still reach the strategy before it.
  skill("a").addAI(kept)->addAI(ai::reuse("nobody", &InvokeStrategy::klass()));
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("a"), kept.get())
      << "the walk goes on with the entry before";
  EXPECT_EQ(listOf("a", InvokeStrategy::klass()).size(), 1u);
  EXPECT_EQ(warnings(), std::vector<std::string>{}) << "a missing skill fails silently";

  // Here the lender exists but has no strategy of the wanted kind. That is worth a warning naming
  // the kind and the lender, unlike a lender that is not there at all.
  skill("b").addAI(ai::reuse("a", &DiscardStrategy::klass()));
  EXPECT_EQ(ai.findStrategyOfSkill<DiscardStrategy>("b"), nullptr);
  EXPECT_TRUE(listOf("b", DiscardStrategy::klass()).empty());
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"reuse: failed to reuse class AI.DiscardStrategy (=>a)"});
}

TEST_F(StrategyLookup, ALoopWarnsOnceAndClearsBothMarkers) {
  skill("A").addAI(ai::reuse("B", &InvokeStrategy::klass()));
  skill("B").addAI(ai::reuse("A", &InvokeStrategy::klass()));
  // Resolving A's marker leads to B, whose marker leads back to A. The warning names B, the lender
  // the first marker asked for, and both skills lose their markers, which is why asking for B
  // later has nothing left to resolve.
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("A"), nullptr);
  EXPECT_EQ(warnings(), std::vector<std::string>{"AI strategy reuse loop detected (=> B)"});
  EXPECT_TRUE(listOf("A", InvokeStrategy::klass()).empty());
  EXPECT_TRUE(listOf("B", InvokeStrategy::klass()).empty());
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("B"), nullptr);
  EXPECT_EQ(warnings().size(), 1u) << "B then none silently";
}

TEST_F(StrategyLookup, FieldMarkersBorrowTheSameFieldOfTheSameKind) {
  skill("biyue").addAI(ai::newInvokeStrategy({.think = &yes}));
  skill("plain").addAI(ai::newInvokeStrategy({}))->addAI(ai::newDiscardStrategy({}));
  skill("slash").addAI(ai::newCardSkillStrategy({.keep_value = 3}));

  // The borrower is registered with no skill. A field marker needs only the lender's name: the
  // field and the kind follow from where the marker stands.
  auto borrowsThink = std::dynamic_pointer_cast<InvokeStrategy>(
      ai::newInvokeStrategy({.think = ai::reuse("biyue")}));
  EXPECT_EQ(borrowsThink->makeReply(ai).reply, Value(true));
  EXPECT_TRUE(borrowsThink->thinkHook.value()) << "written back";

  auto borrowsDefault = std::dynamic_pointer_cast<InvokeStrategy>(
      ai::newInvokeStrategy({.think = ai::reuse("plain")}));
  // Borrowing succeeds here although the lender gave no think: the borrower ends up with the
  // default too, and no warning is written.
  EXPECT_EQ(borrowsDefault->makeReply(ai).reply, Value());
  EXPECT_TRUE(borrowsDefault->thinkHook.empty()) << "the kind's default, not a marker";

  auto borrowsKeep = std::dynamic_pointer_cast<CardSkillStrategy>(
      ai::newCardSkillStrategy({.keep_value = ai::reuse("slash")}));
  // Plain numbers can be borrowed just like hooks; the marker stands where the number would and is
  // resolved on first reading.
  EXPECT_EQ(borrowsKeep->keepValue(ai), 3);
  EXPECT_EQ(warnings(), std::vector<std::string>{});

  // A hook kind has no default to borrow.
  auto borrowsHook = std::dynamic_pointer_cast<DiscardStrategy>(
      ai::newDiscardStrategy({.choose_cards = ai::reuse("plain")}));
  // Asked twice on purpose: a marker left in the field would fail, and warn, a second time.
  EXPECT_FALSE(borrowsHook->chooseCards(ai).result);
  EXPECT_FALSE(borrowsHook->chooseCards(ai).result);
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"reuse: failed to reuse class AI.DiscardStrategy (=>plain)"})
      << "warned once: the failed field is emptied";
}

TEST_F(StrategyLookup, FieldMarkersLoopAndChain) {
  // x borrows y's think, y borrows z's, z is real: y is written back too.
  skill("z").addAI(ai::newInvokeStrategy({.think = &yes}));
  // Kept by the test as well as by the skeleton, so that its own hook can be inspected after x has
  // borrowed through it.
  auto y =
      std::dynamic_pointer_cast<InvokeStrategy>(ai::newInvokeStrategy({.think = ai::reuse("z")}));
  skill("y").addAI(y);
  auto x =
      std::dynamic_pointer_cast<InvokeStrategy>(ai::newInvokeStrategy({.think = ai::reuse("y")}));
  EXPECT_EQ(x->makeReply(ai).reply, Value(true));
  EXPECT_TRUE(y->thinkHook.value());

  auto p =
      std::dynamic_pointer_cast<InvokeStrategy>(ai::newInvokeStrategy({.think = ai::reuse("q")}));
  auto q =
      std::dynamic_pointer_cast<InvokeStrategy>(ai::newInvokeStrategy({.think = ai::reuse("p")}));
  skill("p").addAI(p);
  skill("q").addAI(q);
  // p asks q, and q asks p again. The warning names q, the lender of the marker first followed,
  // and both fields are emptied, so p replies as an InvokeStrategy without a think.
  EXPECT_EQ(p->makeReply(ai).reply, Value());
  EXPECT_EQ(warnings(), std::vector<std::string>{"AI strategy reuse loop detected (=> q)"});
  EXPECT_TRUE(p->thinkHook.empty());
  EXPECT_TRUE(q->thinkHook.empty());
}

}  // namespace
}  // namespace qd::testing
