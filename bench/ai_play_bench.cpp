// A play-phase action, 8 seats with the standard deck, side by side: (a) the
// server validating one human "PlayCard" reply (a slash at the next seat)
// by replaying it through the play handler, alone and through the asker's
// whole check (the validator made for the ask, the reply decoded and its
// record kept), and the play handler made and set up as a computer player's
// answer starts with it, (b) a seat's computer player
// answering "PlayCard" with five slashes in hand and a slash strategy that
// simulates every target: stopping at the first slash worth playing, and
// running through all five when only friends are in range. Answers per
// second are the items processed. (c) The target search over a duel, which
// may aim at any of the seven others: clicking the handler's photos, against
// clicking its chosen players alone. (d) The request screens' set-up alone:
// the play screen, the response screen, and the play screen with each card
// clicked on and off.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_play_card.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/strategy/active.h"
#include "ovra/init.h"
#include "ovra/server/ai/seat_ai.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategies/selection_search.h"
#include "ovra/server/ai/strategy_book.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "ovra/server/use_replies.h"
#include "packages/builtin_packages.h"
#include "tests/ovra/server/ai/fake_dashboard.h"

namespace {

constexpr int kSeats = 8;

// The slash strategy of the bench: a slash hurts its target.
struct Book {
  Book() {
    skels["slash_skill"] = qd::CreateSkill(qd::SkillSpec{.name = "slash_skill"});
    skels["slash_skill"]->addAI(qd::ai::newCardSkillStrategy(
        {.on_effect =
             [](qd::CardSkillStrategy&, qd::AIGameLogic& logic, qd::CardEffectData& effect) {
               if (effect.to)
                 (void)logic.hp().damage(qd::makeRecord<qd::DamageData>(
                     qd::DamageDataSpec{.from = effect.from, .to = effect.to, .damage = 1}));
             },
         .use_priority = 2}));
  }
  std::map<std::string, std::unique_ptr<qd::EffectSkeleton>, std::less<>> skels;
  qd::StrategyBook book{[this](std::string_view name) -> const qd::EffectSkeleton* {
    auto it = skels.find(name);
    return it == skels.end() ? nullptr : it->second.get();
  }};
};

std::vector<int> cardsNamed(std::string_view name, size_t n) {
  std::vector<int> out;
  for (int id = 1; id <= 108 && out.size() < n; ++id)
    if (qd::rulesetEngine().getCardById(id)->name == name) out.push_back(id);
  return out;
}

// Seat 1 in its play phase holds five slashes; `roleOf(i)` gives the roles
// round the table (seat 1 the lord).
void inRoom(const std::function<std::string(size_t)>& roleOf,
            const std::function<void(qd::Room&, qd::ServerPlayer&, Book&)>& scene) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    room._test_disable_delay = true;
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      qd::Player& p = *players[i];
      p.setSeat(static_cast<int>(i) + 1);
      p.setNext(players[(i + 1) % players.size()]);
      p.setHp(4), p.setMaxHp(p.hp());
      p.setRole(roleOf(i));
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    players[0]->setPhase(qd::Phase::Play);
    room.cards().prepareDrawPile();
    room.obtainCard(*players[0], cardsNamed("slash", 5));
    Book book;
    scene(room, dynamic_cast<qd::ServerPlayer&>(*room.toSeat(players[0])), book);
  });
}

std::string mixedRoles(size_t i) { return i == 0 ? "lord" : (i % 2 ? "rebel" : "loyalist"); }
// Only the neighbours are in a slash's range: both loyalists.
std::string friendlyNeighbours(size_t i) {
  return i == 0 ? "lord" : (i == 1 || i == kSeats - 1 ? "loyalist" : "rebel");
}

void perAnswer(benchmark::State& state, uint64_t before) {
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(qd::bench::allocations() - before) /
                         static_cast<double>(state.iterations()));
}

void BM_ValidateHumanPlayCard(benchmark::State& state) {
  inRoom(mixedRoles, [&](qd::Room& room, qd::ServerPlayer& seat, Book&) {
    const int slash = seat.getCardIds(qd::PlayerCardArea::Hand).front();
    const qd::Value reply =
        qd::Value::map({{"card", slash}, {"targets", qd::Value::list({qd::Value(int64_t{2})})}});
    if (qd::replayRefusal(room, seat, "PlayCard", qd::Value(), reply))
      state.SkipWithError("the reply is refused");
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state)
      benchmark::DoNotOptimize(qd::replayRefusal(room, seat, "PlayCard", qd::Value(), reply));
    perAnswer(state, before);
  });
}
BENCHMARK(BM_ValidateHumanPlayCard);

// The same reply through the asker's whole check: the validator made for
// the ask (capturing what a card request's replay needs), the reply decoded
// into its record, replayed, and the record kept for the asking method.
void BM_ValidatePlayCardPerAsk(benchmark::State& state) {
  inRoom(mixedRoles, [&](qd::Room& room, qd::ServerPlayer& seat, Book&) {
    const int slash = seat.getCardIds(qd::PlayerCardArea::Hand).front();
    const qd::Value reply =
        qd::Value::map({{"card", slash}, {"targets", qd::Value::list({qd::Value(int64_t{2})})}});
    const auto check = [&] {
      qd::UseReplies checked;
      qd::Request::Validator validator = checked.validator(
          seat.id(), [&room, &seat, payload = qd::Value(),
                      reason = std::optional<std::string>("slash")](const qd::UseReply& use) {
            return qd::replayUseRefusal(room, seat, "PlayCard", payload, use);
          });
      return validator(reply).has_value() || !checked.accepted(seat.id());
    };
    if (check()) state.SkipWithError("the reply is refused");
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(check());
    perAnswer(state, before);
  });
}
BENCHMARK(BM_ValidatePlayCardPerAsk);

// A computer player's screen of the handler kind made and set up each
// iteration, then `then` run on it with the seat's hand as it was before.
template <class Handler>
void screenEachTime(benchmark::State& state, const std::optional<std::string>& pattern,
                    const qd::Value& data,
                    const std::function<void(Handler&, const std::vector<int>&)>& then) {
  inRoom(mixedRoles, [&](qd::Room& room, qd::ServerPlayer& seat, Book&) {
    const std::vector<int> hand = seat.getCardIds(qd::PlayerCardArea::Hand);
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      qd::ClientRequestScope scope(room, seat, pattern);
      auto made = std::make_unique<Handler>(room, seat, data);
      Handler& handler = *made;
      qd::CurrentRequestHandlerScope current(room.roomBase(), std::move(made));
      handler.setup();
      if (then) then(handler, hand);
      benchmark::DoNotOptimize(handler.feasible());
    }
    perAnswer(state, before);
  });
}

void BM_PlayHandlerSetUp(benchmark::State& state) {
  screenEachTime<qd::ReqPlayCard>(state, std::nullopt, qd::Value(), {});
}
BENCHMARK(BM_PlayHandlerSetUp);

// The response screen a computer player answers a slash with ("jink"),
// made and set up: five slashes in hand, none of them a match.
void BM_ResponseHandlerSetUp(benchmark::State& state) {
  screenEachTime<qd::ReqResponseCard>(
      state, std::string("jink"), qd::Value::list({"slash", "jink", "#slash-jink", true}), {});
}
BENCHMARK(BM_ResponseHandlerSetUp);

// The play screen set up, then each hand card clicked on and off again, as
// a computer player tries its cards: a click re-checks the seats and the
// buttons.
void BM_PlayHandlerClickEachCard(benchmark::State& state) {
  screenEachTime<qd::ReqPlayCard>(
      state, std::nullopt, qd::Value(), [](qd::ReqPlayCard& handler, const std::vector<int>& hand) {
        for (int id : hand)
          for (bool on : {true, false})
            handler.update("CardItem", qd::Value(int64_t{id}), "click",
                           qd::ReqActiveSkill::selectedData(on));
      });
}
BENCHMARK(BM_PlayHandlerClickEachCard);

void aiPlayCard(benchmark::State& state, const std::function<std::string(size_t)>& roles,
                bool wantPlay) {
  inRoom(roles, [&](qd::Room&, qd::ServerPlayer& seat, Book& book) {
    auto& ai = dynamic_cast<qd::SmartSeatAI&>(*seat.ai);
    ai.useBook(book.book);
    qd::AI& base = ai;
    base.command = "PlayCard";
    base.data = qd::Value();
    if (ai.makeReply().isMap() != wantPlay) state.SkipWithError("unexpected answer");
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(ai.makeReply());
    perAnswer(state, before);
  });
}
void BM_AiPlayCardFirstSlash(benchmark::State& state) { aiPlayCard(state, mixedRoles, true); }
BENCHMARK(BM_AiPlayCardFirstSlash);
void BM_AiPlayCardAllFiveSlashes(benchmark::State& state) {
  aiPlayCard(state, friendlyNeighbours, false);
}
BENCHMARK(BM_AiPlayCardAllFiveSlashes);

// Inside the seat's answer, with the duel selected, the whole search (eight
// selections: none is acceptable without a target, then each seat alone).
struct SearchingDuel : qd::CardSkillStrategy {
  benchmark::State* state = nullptr;
  int duel = 0;
  bool alone = false;
  qd::StrategyReply makeReply(qd::SmartAI& smart) override {
    smart.selectCard(duel, true);
    qd::testing::ForwardingDashboard forwarding(smart.dashboard());
    qd::AiDashboard& ui = alone ? smart.dashboard() : forwarding;
    int64_t found = 0;
    for (auto _ : *state) {
      qd::TargetSelectionSearch search(ui);
      while (search.next()) ++found;
    }
    if (found != 7 * state->iterations()) state->SkipWithError("not one selection per seat");
    return {qd::Value(), -2};
  }
};

// Arg 0: the clicks on the photos; 1: on the chosen players alone.
void BM_TargetSearch(benchmark::State& state) {
  inRoom(mixedRoles, [&](qd::Room& room, qd::ServerPlayer& seat, Book& book) {
    const int duel = cardsNamed("duel", 1)[0];
    room.obtainCard(seat, std::vector<int>{duel});
    auto searching = std::make_shared<SearchingDuel>();
    searching->state = &state;
    searching->duel = duel;
    searching->alone = state.range(0) == 1;
    book.skels["slash_skill"] = qd::CreateSkill(qd::SkillSpec{.name = "slash_skill"});
    book.skels["duel_skill"] = qd::CreateSkill(qd::SkillSpec{.name = "duel_skill"});
    book.skels["duel_skill"]->addAI(std::shared_ptr<qd::AIStrategy>(searching));
    auto& ai = dynamic_cast<qd::SmartSeatAI&>(*seat.ai);
    ai.useBook(book.book);
    qd::AI& base = ai;
    base.command = "PlayCard";
    base.data = qd::Value();
    const uint64_t before = qd::bench::allocations();
    ai.makeReply();
    state.counters["allocs/search"] =
        benchmark::Counter(static_cast<double>(qd::bench::allocations() - before) /
                           static_cast<double>(state.iterations()));
  });
}
BENCHMARK(BM_TargetSearch)->Arg(0)->Arg(1);

}  // namespace
