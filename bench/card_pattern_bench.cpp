// Card patterns: parsing typical texts, and matching a card against a parsed
// pattern of three alternatives, with the heap allocations per iteration
// counted (bench/alloc_counter.cpp counts them).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"
#include "ovra/core/card.h"
#include "ovra/core/card_room.h"
#include "ovra/core/card_types.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/ruleset_registry.h"

namespace {
uint64_t allocationCount() { return qd::bench::allocations(); }
}  // namespace

namespace {

// A standard-sized deck: twenty kinds, 160 real cards.
class BenchRegistry : public qd::RulesetRegistry {
 public:
  BenchRegistry() {
    const std::vector<std::shared_ptr<qd::Card>> kinds = {
        std::make_shared<qd::BasicCard>("slash"),
        std::make_shared<qd::BasicCard>("thunder__slash"),
        std::make_shared<qd::BasicCard>("fire__slash"),
        std::make_shared<qd::BasicCard>("jink"),
        std::make_shared<qd::BasicCard>("peach"),
        std::make_shared<qd::BasicCard>("analeptic"),
        std::make_shared<qd::TrickCard>("nullification"),
        std::make_shared<qd::TrickCard>("dismantlement"),
        std::make_shared<qd::TrickCard>("snatch"),
        std::make_shared<qd::TrickCard>("duel"),
        std::make_shared<qd::TrickCard>("savage_assault"),
        std::make_shared<qd::TrickCard>("archery_attack"),
        std::make_shared<qd::DelayedTrickCard>("indulgence"),
        std::make_shared<qd::DelayedTrickCard>("lightning"),
        std::make_shared<qd::Weapon>("crossbow"),
        std::make_shared<qd::Weapon>("qinggang_sword"),
        std::make_shared<qd::Armor>("eight_diagram"),
        std::make_shared<qd::DefensiveRide>("dilu"),
        std::make_shared<qd::OffensiveRide>("chitu"),
        std::make_shared<qd::Treasure>("wooden_ox"),
    };
    for (int i = 0; i < 160; ++i) {
      const auto& kind = kinds[static_cast<size_t>(i) % kinds.size()];
      auto card = kind->clone(static_cast<qd::Suit>(1 + i % 4), 1 + i % 13);
      card->id = i + 1;
      list_.push_back(card.get());
      cards_.push_back(std::move(card));
    }
  }
  qd::Card* getCardById(int id, bool) const override {
    return id >= 1 && static_cast<size_t>(id) <= list_.size() ? list_[id - 1] : nullptr;
  }
  std::shared_ptr<qd::Card> cloneCard(std::string_view, std::optional<qd::Suit>,
                                      std::optional<int>) const override {
    return nullptr;
  }
  bool hasCardKind(std::string_view) const override { return false; }
  qd::Object* findGeneral(std::string_view) const override { return nullptr; }
  std::span<qd::Card* const> allCards() const override { return list_; }

 private:
  std::vector<std::shared_ptr<qd::Card>> cards_;
  std::vector<qd::Card*> list_;
};

// Five living players, every card in the draw pile.
class BenchRoom : public qd::RoomBase, public qd::CardRoom {
 public:
  BenchRoom() {
    for (int i = 1; i <= 5; ++i) {
      auto p = std::make_unique<qd::PlayerBase>();
      p->setId(i);
      alive_.push_back(p.get());
      addPlayer(std::move(p));
    }
  }
  qd::ValueMap& cardMarks(int id) override { return marks_[id]; }
  std::span<qd::StatusSkill* const> statusSkills(qd::StatusSkillKind) const override { return {}; }
  qd::CardArea getCardArea(int) const override { return qd::CardArea::DrawPile; }
  std::span<qd::PlayerBase* const> alive_players() const override { return alive_; }
  std::optional<std::string_view> getPileNameOfId(const qd::PlayerBase&, int) const override {
    return std::nullopt;
  }

 private:
  std::map<int, qd::ValueMap> marks_;
  std::vector<qd::PlayerBase*> alive_;
};

struct Setup {
  BenchRegistry registry;
  BenchRoom room;
  qd::RoomInstanceGuard guard{&room};
};

Setup& setup() {
  static Setup s;
  return s;
}

void countAllocations(benchmark::State& state, size_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocationCount() - before) /
                                                     static_cast<double>(state.iterations()));
}

void BM_CardPatternParse(benchmark::State& state, const char* text) {
  setup();
  const size_t before = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(qd::Exppattern::Parse(text));
  countAllocations(state, before);
}
BENCHMARK_CAPTURE(BM_CardPatternParse, base_names, "slash,jink");
BENCHMARK_CAPTURE(BM_CardPatternParse, four_fields, "slash,jink|2~9|^club|hand,equip");

// The alternatives: a base name, a number range with a colour and a place,
// and base names with a negated suit. Card 2 (thunder__slash, club 2, in the
// draw pile) fails the first two and passes the third; card 5 (peach) passes
// the first.
constexpr const char* kThreeAlternatives = "peach;.|A~K|red|hand;slash,jink|.|^heart";

void BM_CardPatternMatch(benchmark::State& state, int cardId) {
  Setup& s = setup();
  const qd::Exppattern pattern = qd::Exppattern::Parse(kThreeAlternatives);
  const qd::Card& card = *s.registry.getCardById(cardId, false);
  if (!pattern.match(card)) state.SkipWithError("the card should match");
  const size_t before = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(pattern.match(card));
  countAllocations(state, before);
}
BENCHMARK_CAPTURE(BM_CardPatternMatch, third_alternative, 2);
BENCHMARK_CAPTURE(BM_CardPatternMatch, first_alternative, 5);

void BM_CardPatternMatchExp(benchmark::State& state) {
  setup();
  const qd::Exppattern a = qd::Exppattern::Parse(kThreeAlternatives);
  const qd::Exppattern b = qd::Exppattern::Parse(".|.|.|.|.|equip;jink|.|black");
  const size_t before = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(a.matchExp(b));
  countAllocations(state, before);
}
BENCHMARK(BM_CardPatternMatchExp);

// A card against a pattern given as text, as rules and skills ask.
void BM_CardMatchPatternText(benchmark::State& state) {
  Setup& s = setup();
  const qd::Card& card = *s.registry.getCardById(2, false);
  const size_t before = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(card.matchPattern(kThreeAlternatives));
  countAllocations(state, before);
}
BENCHMARK(BM_CardMatchPatternText);

// A card given a view-as pattern text, as the nullification and peach asks
// do for every card they offer: the pattern with the card's base name pinned
// is written to the card's mark.
void BM_CardSetGivenVSPattern(benchmark::State& state) {
  Setup& s = setup();
  qd::Card& card = *s.registry.getCardById(2, false);
  const size_t before = allocationCount();
  for (auto _ : state) card.setVSPattern(std::nullopt, nullptr, ".");
  countAllocations(state, before);
}
BENCHMARK(BM_CardSetGivenVSPattern);

}  // namespace
