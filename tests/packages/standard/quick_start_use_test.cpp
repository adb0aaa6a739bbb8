// The quick-start preset's card uses, played with the standard deck: the
// seat uses the named cards at once, on the seats the indexes name or on
// itself.
#include <gtest/gtest.h>

#include "framework/core/codec.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using QuickStartPresetsWithDeck = CardScene;

TEST_F(QuickStartPresetsWithDeck, PresetUsesHitTheIndexedSeatOrTheSeatItself) {
  instance_->engine().quickStartConfig = parseJson(
      R"({"players": {"1": {"useCard": [{"card": "slash", "targets": ["2"]}, {"card": "peach"}]}}})");
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& user = seat(room, 1);
    user.setHp(3);
    room.seats().handleQuickStart();
    // Nobody answers the slash: the seat after the human takes its damage,
    // and the peach heals the user.
    EXPECT_EQ(seat(room, 2).hp(), 3);
    EXPECT_EQ(seat(room, 3).hp(), 4);
    EXPECT_EQ(user.hp(), 4);
    ASSERT_EQ(room.cards().discard_pile().size(), 2U);
    EXPECT_EQ(rulesetEngine().getCardById(room.cards().discard_pile()[0])->trueName, "slash");
    EXPECT_EQ(rulesetEngine().getCardById(room.cards().discard_pile()[1])->name, "peach");
  });
  instance_->engine().quickStartConfig.reset();
}

}  // namespace
}  // namespace qd::testing
