// Whole robot games of the role mode on the local host, with the card-id
// audit over every packet to every connection: the views the log is
// printed from, the full view, and a client that fails on a packet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/host/local/client_recorder.h"
#include "framework/host/local/local_game_host.h"
#include "framework/host/memory_host_services.h"
#include "framework/startup.h"
#include "ovra/init.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"

namespace qd::testing {
namespace {

class LocalRoleGames : public ::testing::Test {
 protected:
  struct Audited {
    bool finished = false;
    std::string error;
    std::string winners;
    std::vector<std::string> lines;
    std::vector<std::string> failures;
    int packets = 0;
  };

  // Plays the game with the audit on from the room's first resume.
  Audited play(LocalGameOptions options) {
    Audited out;
    struct Holder {
      std::unique_ptr<CardIdAudit> audit;
      Audited* out = nullptr;
      ~Holder() {
        out->failures = audit->failures();
        out->packets = audit->packets();
      }
    };
    options.onRoomMade = [&out](ServerRoomBase& room) {
      auto holder = std::make_shared<Holder>();
      holder->audit = std::make_unique<CardIdAudit>(dynamic_cast<Room&>(room));
      holder->out = &out;
      return std::shared_ptr<void>(holder);
    };
    LocalGameHost local(host_);
    const LocalGameResult r =
        local.play(options, [&out](const std::string& line) { out.lines.push_back(line); });
    out.finished = r.finished;
    out.error = r.error;
    out.winners = r.winners;
    return out;
  }

  VirtualClock clock_;
  MemoryHostServices memory_{"/game"};
  ClockedHostServices host_{memory_, clock_};
  std::unique_ptr<Instance> instance_ =
      startup(withRuleset({.host = &host_, .packages = &builtinPackageRegistry()}));
};

TEST_F(LocalRoleGames, EveryViewGetsOnlyTheCardsItMaySee) {
  struct Case {
    const char* name;
    std::optional<int> view;
  };
  const Case kCases[] = {{"an outside observer", std::nullopt}, {"seat 2", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Audited game = play({.seats = 4, .seed = 11, .view = c.view});
    ASSERT_TRUE(game.finished) << game.error;
    EXPECT_GT(game.packets, 100);
    EXPECT_EQ(game.failures, std::vector<std::string>{});
    EXPECT_FALSE(game.lines.empty());
  }
}

TEST_F(LocalRoleGames, AClientErrorIsAWarningAndTheNextPacketGoesOn) {
  std::vector<std::string> lines;
  ClientRecorder recorder(1, "seat 1", [&](const std::string& l) { lines.push_back(l); });
  FakeServerPlayer connection(1);
  memory_.clearCaptured();
  recorder.onNotify(connection, "MoveCards", "\xff\xff not cbor");
  EXPECT_EQ(recorder.failures(), 1);
  const std::vector<std::string> warnings = memory_.logsAt(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("MoveCards"), std::string::npos) << warnings[0];
  recorder.feed("EnterRoom", Value::list({2, 15, Value::map({{"gameMode", "aaa_role_mode"}})}));
  EXPECT_EQ(recorder.failures(), 1);
}

}  // namespace
}  // namespace qd::testing
