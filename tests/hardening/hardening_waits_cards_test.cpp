// Card records across waits: a client's reshuffle keeps the card places
// consistent, and a use that outlives the effect it answers does not point
// into it.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "ovra/core/card_manager.h"
#include "ovra/core/card_presets.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_actions_double.h"

namespace qd::testing {
namespace {

using HardeningWaitsCards = ChecksTest;

// Draw pile 3 4 and discard pile 1 2, reshuffled into a pile that names
// what this side sees of it.
TEST_F(HardeningWaitsCards, ReshuffleKeepsCardPlacesConsistent) {
  struct Case {
    const char* what;
    Ids newPile;
    Ids inDrawPile;
    Ids unplaced;
  };
  const Case kCases[] = {
      {"server: every card", {4, 2, 3, 1}, {1, 2, 3, 4}, {}},
      {"client: nothing seen", {-1, -1, -1, -1}, {}, {1, 2, 3, 4}},
      {"client: one card seen", {-1, 3, -1, -1}, {3}, {1, 2, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto r = makeRoom(2);
    RoomInstanceGuard guard(r.get());
    place(*r, CardArea::DrawPile, {3, 4});
    place(*r, CardArea::DiscardPile, {1, 2});
    r->cards().shuffleDrawPile(c.newPile);
    EXPECT_NO_THROW(r->cards().checkCardPlaces());
    EXPECT_EQ(r->cards().draw_pile(), c.newPile);
    EXPECT_TRUE(r->cards().discard_pile().empty());
    for (int id : c.inDrawPile) EXPECT_EQ(r->cards().getCardArea(id), CardArea::DrawPile) << id;
    for (int id : c.unplaced) EXPECT_EQ(r->cards().getCardArea(id), CardArea::Unknown) << id;
  }
}

// Answers every nullification request with a use and keeps each use it is
// asked to play, as a history does.
class KeepingActions final : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  RecordRef<CardUseRecord> askToUseCard(Player&, const AskToUseCardParams&) override {
    return nullptr;
  }
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const>,
                                                const AskToUseCardParams&) override {
    return makeRecord<CardUseRecord>(CardUseData{});
  }
  void useCard(CardUseData& use) override {
    if (use.responseToEvent) use.responseToEvent->isCancellOut = true;
    kept.push_back(use);
  }
  std::vector<CardUseData> kept;
};

TEST_F(HardeningWaitsCards, AKeptNullificationNoLongerNamesAnEffectThatIsGone) {
  KeepingActions actions(room.get());
  {
    CardEffectData trick{.from = &player(1),
                         .card = engine.cloneCard("snatch", std::nullopt, std::nullopt),
                         .to = &player(2),
                         .extra_data = Value::map({{"players", idList({2})}})};
    EXPECT_TRUE(util::TrickOffsetFunc(actions, trick));
    ASSERT_EQ(actions.kept.size(), 1u);
    EXPECT_EQ(actions.kept[0].responseToEvent.get(), &trick);
    // A copy of the effect is another effect.
    const CardEffectData copy = trick;
    EXPECT_NE(actions.kept[0].responseToEvent.get(), &copy);
  }
  EXPECT_FALSE(actions.kept[0].responseToEvent);
  EXPECT_EQ(actions.kept[0].responseToEvent.get(), nullptr);
}

}  // namespace
}  // namespace qd::testing
