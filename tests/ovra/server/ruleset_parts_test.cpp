// Tests of the way the card game's executors find their room's parts: an
// executor made in a room of another game is refused with an error.
#include "ovra/server/ruleset_parts.h"

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "ovra/core/event_kinds.h"
#include "tests/framework/server/event_fixture.h"

namespace qd::testing {
namespace {

TEST(RulesetParts, CardExecutorsAreRefusedInARoomOfAnotherGame) {
  EventTestRoom room;
  TestLogic logic(room);
  EXPECT_EQ(room.record.rulesetParts(), nullptr);
  EXPECT_THROW(rulesetPartsOf(logic), Error);
  // The executors that take their parts when they are made.
  const EventClass* const kinds[] = {
      &executor::MoveCards(),   &executor::SkillEffect(), &executor::Judge(), &executor::Pindian(),
      &executor::DrawInitial(), &executor::Round(),       &executor::Turn(),  &executor::Phase()};
  for (const EventClass* kind : kinds) {
    SCOPED_TRACE(kind->name());
    EXPECT_THROW(kind->create(logic), Error);
  }
}

}  // namespace
}  // namespace qd::testing
