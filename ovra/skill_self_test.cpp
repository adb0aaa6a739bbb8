// The skills' self-tests on the self-test host.
#include "ovra/skill_self_test.h"

#include <memory>
#include <utility>

#include "framework/test_kit/qd_test.h"
#include "ovra/server/room.h"

namespace qd {

// Builds a two-seat harness whose rooms are Room objects, seats the players in a ring inside the
// room, makes the first one current and only then hands room and player to the test.
void runSkillSelfTest(const EffectSkeleton&, const SkillSelfTest& test) {
  QdTest harness(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  harness.runInRoom([&](ServerRoomBase& server) {
    Room& room = rulesetPartsOf(server).room;
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      // Seats count from 1, the index from 0; the modulo links the last player back to the first.
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    test(room, *players[0]);
  });
}

// The cast is to a reference, so a seat that is no server player throws std::bad_cast.
void setSelfTestReplies(Player& seat, std::vector<Value> replies) {
  QdTest::setNextReplies(dynamic_cast<ServerPlayerBase&>(seat), std::move(replies));
}

}  // namespace qd
