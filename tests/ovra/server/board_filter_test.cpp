// Tests of the server room's card filter: the voice line and animation of a
// filter that turns a card, and who is told of the filtering.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using BoardUpkeep = RoomSceneTest;

// Turns every card of one name into a card of another.
class RenameFilter : public FilterSkill {
 public:
  RenameFilter(std::string name, std::string from, std::string to)
      : FilterSkill(std::move(name)), from_(std::move(from)), to_(std::move(to)) {}
  bool cardFilter(const Card& card, const Player*, bool) const override {
    return card.trueName == from_;
  }
  std::shared_ptr<Card> viewAs(const Player*, const Card& card) const override {
    return rulesetEngine().cloneCard(to_, card.suit, card.number);
  }

 private:
  std::string from_, to_;
};

std::vector<Value> eventsOf(const FakeServerPlayer& c, std::string_view command,
                            std::string_view type) {
  std::vector<Value> out;
  for (const Value& v : received(c, command))
    if (v.get("type") == Value(std::string(type))) out.push_back(v);
  return out;
}

TEST_F(BoardUpkeep, AFilterThatTurnsACardSpeaksUnlessMute) {
  SkillSkeleton skeleton("wusheng");
  RenameFilter loud("#wusheng_filter", "slash", "jink");
  loud.skeleton = &skeleton;
  loud.anim_type = "offensive";
  loud.audio_index = Value(2);
  RenameFilter quiet("quiet", "peach", "nullification");
  quiet.mute = true;
  QdTest t(options(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[0];
    room.addStatusSkill(&loud);
    room.addStatusSkill(&quiet);
    place(room, CardArea::PlayerHand, {1}, &p);
    place(room, CardArea::DiscardPile, {2, 3});

    EXPECT_EQ(room.queries().filterCard(1, &p)->name, "jink");
    // Nothing applies to a jink; the mute filter turns the peach silently.
    EXPECT_EQ(room.queries().filterCard(2, &p)->name, "jink");
    EXPECT_EQ(room.queries().filterCard(3, &p)->name, "nullification");
  });
  for (int id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    const FakeServerPlayer& c = t.connection(id);
    // Once, for the one card the loud filter turned.
    const std::vector<Value> sounds = eventsOf(c, "LogEvent", "PlaySkillSound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].get("name"), Value("wusheng"));
    EXPECT_EQ(sounds[0].get("i"), Value(2));
    const std::vector<Value> anims = eventsOf(c, "Animate", "InvokeSkill");
    ASSERT_EQ(anims.size(), 1u);
    EXPECT_EQ(anims[0].get("name"), Value("wusheng"));
    EXPECT_EQ(anims[0].get("player"), Value(1));
    EXPECT_EQ(anims[0].get("skill_type"), Value("offensive"));
    // The hand card's filtering goes to its owner alone; the discard
    // pile's to everybody.
    std::vector<Value> filtered;
    for (const Value& v : received(c, "FilterCard")) {
      filtered.push_back(v.at(0));
      EXPECT_EQ(v.at(2), Value(false));
    }
    EXPECT_EQ(filtered, id == 1 ? (std::vector<Value>{Value(1), Value(2), Value(3)})
                                : (std::vector<Value>{Value(2), Value(3)}));
  }
}

}  // namespace
}  // namespace qd::testing
