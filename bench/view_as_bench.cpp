// The view-as card filter over 8 hand cards with none chosen: (a) an effect
// whose chosen cards view as a card, against (b) the estimate by the names
// of the pattern "slash,jink", which a robot runs for every card at every
// click.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "framework/core/current_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Card;
using qd::Player;
using qd::ViewAsPattern;

class AnyTwo : public qd::ViewAsSkill {
 public:
  using ViewAsSkill::ViewAsSkill;
  std::optional<ViewAsPattern> filterPattern(const Player&, std::string_view,
                                             std::span<const int>) const override {
    return ViewAsPattern{.min_num = 1, .max_num = 2, .pattern = "."};
  }
};

// Views any chosen cards as a slash.
class ViewsSlash : public AnyTwo {
 public:
  using AnyTwo::AnyTwo;
  std::shared_ptr<Card> viewAs(const Player&, std::span<const int> cards,
                               std::span<const Card* const>) const override {
    std::shared_ptr<Card> c = qd::rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    c->setSkillName(name);
    c->addSubcards(cards);
    return c;
  }
};

struct Scene {
  Scene() {
    for (Card* c : world.engine.cards) c->skill = &cardSkill;
    for (auto& [name, kind] : world.engine.all_card_types) kind->skill = &cardSkill;
    viewed.pattern = "slash";
    named.pattern = "slash,jink";
    world.engine.addSkill(&viewed);
    world.engine.addSkill(&named);
  }
  void run(benchmark::State& state, const qd::ViewAsSkill& skill) {
    qd::RoomInstanceGuard guard(room.get());
    const Player& p = *room->playerById(1);
    for (auto _ : state)
      for (int id = 1; id <= 8; ++id) benchmark::DoNotOptimize(skill.cardFilter(p, id, {}, {}));
  }

  qd::testing::CardWorld world;
  std::unique_ptr<qd::testing::CardGameRoom> room = qd::testing::makeRoom(2);
  qd::CardSkill cardSkill{"bench_card_skill"};
  ViewsSlash viewed{"bench_viewed"};
  AnyTwo named{"bench_named"};
};

void BM_ViewAsFilterViewedCard(benchmark::State& state) {
  Scene scene;
  scene.run(state, scene.viewed);
}
BENCHMARK(BM_ViewAsFilterViewedCard);

void BM_ViewAsFilterByNames(benchmark::State& state) {
  Scene scene;
  scene.run(state, scene.named);
}
BENCHMARK(BM_ViewAsFilterByNames);

}  // namespace
