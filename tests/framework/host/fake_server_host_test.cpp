// The in-process server host: reply order, packet routing, deferred stores,
// reference counts, robot ids and game over.
#include "framework/host/fake_server_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "framework/core/error.h"

namespace qd {
namespace {

using Texts = std::vector<std::string>;

// Polls n times and keeps the raw answers in order. Each call can use up a not-ready answer or a
// queued reply, so n decides what is left for the next poll.
Texts poll(FakeServerPlayer& p, int n) {
  Texts out;
  for (int i = 0; i < n; ++i) out.push_back(p.waitForReply(0));
  return out;
}

TEST(FakeHost, RepliesComeOldestFirstThenFromTheRouterThenCancel) {
  FakeServerPlayer p(1);
  EXPECT_EQ(p.waitForReply(0), "__cancel");  // neither queue nor router

  RecordingRouter client(1);
  client.addReply("r1");
  p.setRouter(&client);
  p.setNextReplies({"a", "b"});
  // The count is armed again by each doRequest, so the first two polls after every request below
  // answer "__notready".
  p.setNotReadyPolls(2);

  p.doRequest("PlayCard", "x", 15, 1000);
  EXPECT_EQ(poll(p, 3), (Texts{"__notready", "__notready", "a"}));
  // Each request is refused anew; the player's queue goes before the router's.
  p.doRequest("PlayCard", "y", 15, 2000);
  EXPECT_EQ(poll(p, 3), (Texts{"__notready", "__notready", "b"}));
  p.doRequest("PlayCard", "z", 15, 3000);
  // The player's own "a" and "b" are spent by now, so the router's "r1" is served next, and with
  // both sources empty the last poll cancels.
  EXPECT_EQ(poll(p, 4), (Texts{"__notready", "__notready", "r1", "__cancel"}));
  // Every poll counts, whatever it returned: 1 before the router was set, then 3, 3 and 4.
  EXPECT_EQ(p.polls(), 11);

  ASSERT_EQ(p.requests().size(), 3u);
  EXPECT_EQ(p.requests()[1].data, "y");
  EXPECT_EQ(p.requests()[2].timestamp, 3000);

  // Replacing the queue drops what was left.
  p.setNotReadyPolls(0);
  p.setNextReplies({"old"});
  p.setNextReplies({"new"});
  EXPECT_EQ(poll(p, 2), (Texts{"new", "__cancel"}));
}

TEST(FakeHost, NotificationsReachOnlyTheRouterOfItsOwnPlayer) {
  FakeServerPlayer a(1), b(2);
  // Both players share this router, whose self id starts at 1, so the id decides whose
  // notifications get through.
  RecordingRouter client(1);
  a.setRouter(&client);
  b.setRouter(&client);

  a.doNotify("Log", "1");
  b.doNotify("Log", "2");
  b.doRequest("AskForSkillInvoke", "3", 10, 0);  // requests always reach the router
  a.doNotify("Chat", "4");
  // Changing the self id takes effect for the next packet: from here a's notification "5" is held
  // back and b's "6" passes.
  client.setSelfId(2);
  a.doNotify("Log", "5");
  b.doNotify("Log", "6");

  // Each player records all its packets, in order, routed or not.
  EXPECT_EQ(a.notifiedCommands(), (Texts{"Log", "Chat", "Log"}));
  // Requests are recorded apart from notifications, so b's skill request is not counted here.
  EXPECT_EQ(b.notifications().size(), 2u);
  EXPECT_EQ(b.notifications()[1].data, "6");

  Texts routed;
  for (const RecordingRouter::Packet& p : client.packets()) {
    routed.push_back(
        fmt::format("{}:{}:{}:{}", p.playerId, p.isRequest ? "req" : "ntf", p.command, p.data));
  }
  // Six packets were sent and four arrive. Notification "2" came from player 2 while the router
  // stood for player 1, and "5" the other way round.
  EXPECT_EQ(routed,
            (Texts{"1:ntf:Log:1", "2:req:AskForSkillInvoke:3", "1:ntf:Chat:4", "2:ntf:Log:6"}));
}

// Writes down "<room>:<connection id>:<command>" for every packet it sees.
class RecordingAudit final : public PacketAudit {
 public:
  // The name marks each line with the audit that wrote it, which tells the outer one from the
  // nested one.
  explicit RecordingAudit(std::string name) : name_(std::move(name)) {}
  void onNotify(const NativeServerPlayer& to, std::string_view command, std::string_view) override {
    seen.push_back(fmt::format("{}:{}:{}", name_, to.getId(), command));
  }
  Texts seen;

 private:
  std::string name_;
};

TEST(FakeHost, ARoomsPacketAuditSeesOnlyTheConnectionsItTookIn) {
  FakeRoom one(1), two(2);
  FakeServerPlayer& seat = one.createPlayer(1);
  FakeServerPlayer& watcher = one.createObserver(2);
  auto* robot = static_cast<FakeServerPlayer*>(one.addNpc());
  FakeServerPlayer kept(3);
  // This connection is made outside the room and joins through addPlayer, so the audit has to
  // cover more than the connections the room creates itself.
  one.addPlayer(kept);
  FakeServerPlayer& elsewhere = two.createPlayer(4);
  FakeServerPlayer stranger(5);
  auto sendAll = [&](std::string_view command) {
    for (FakeServerPlayer* p : {&seat, &watcher, robot, &kept, &elsewhere, &stranger})
      p->doNotify(command, "");
  };

  sendAll("None");  // no audit installed: nothing is asked
  RecordingAudit outer("a"), inner("b");
  {
    // The guard puts the audit into the room's slot and restores the previous content when its
    // scope ends. That is why "Log" and "Sync" reach the outer audit, "Chat" only the inner one,
    // and "After" neither.
    ScopedPacketAudit audit(one.packetAudit(), outer);
    sendAll("Log");
    {
      // Guards nest: the inner audit takes over, then the outer comes back.
      ScopedPacketAudit again(one.packetAudit(), inner);
      sendAll("Chat");
    }
    sendAll("Sync");
  }
  sendAll("After");
  // The host picks the robot's id, so the expected lines are built from the id it really gave.
  const int r = robot->getId();
  // Four connections belong to the room, so two commands make eight lines, in sending order. The
  // player of the other room and the one without a room leave no trace.
  EXPECT_EQ(outer.seen, (Texts{"a:1:Log", "a:2:Log", fmt::format("a:{}:Log", r), "a:3:Log",
                               "a:1:Sync", "a:2:Sync", fmt::format("a:{}:Sync", r), "a:3:Sync"}));
  EXPECT_EQ(inner.seen, (Texts{"b:1:Chat", "b:2:Chat", fmt::format("b:{}:Chat", r), "b:3:Chat"}));
}

TEST(FakeHost, StoresAnswerAtOnceOrLaterThroughEveryObject) {
  FakeRoomThread thread;
  FakeServer server;
  FakeRoom& room = thread.createRoom(5);
  FakeServerPlayer& p = room.createPlayer(1);
  // One task has a player and the other has none. Player data saved through the first must land in
  // that player's global store, and through the second in the task's own player store.
  FakeLobbyTask& task = server.createTask(-3, "t", {}, &p);
  FakeLobbyTask& lone = server.createTask(-4, "t");

  using Save = std::function<bool(std::string_view, std::string_view)>;
  using Load = std::function<StoredJson(std::string_view)>;
  // Each case ties a way to save and load to the store it must reach. A save returns true when its
  // answer comes later, and a load then returns nullopt in place of the text.
  struct Case {
    std::string_view name;
    Save save;
    Load load;
    // Held by reference because the test switches this very store between modes and takes the late
    // answers from it. A call that went to another store would leave this queue empty.
    FakeStore& store;  // where the value must land
  };
  const Case kCases[] = {
      {"room", [&](auto k, auto j) { return room.saveGlobalState(k, j); },
       [&](auto k) { return room.getGlobalSaveState(k); }, thread.globalStore()},
      {"player save", [&](auto, auto j) { return p.saveState(j); },
       [&](auto) { return p.getSaveState(); }, p.saveStore()},
      {"player global", [&](auto k, auto j) { return p.saveGlobalState(k, j); },
       [&](auto k) { return p.getGlobalSaveState(k); }, p.globalStore()},
      {"task", [&](auto k, auto j) { return task.saveGlobalState(k, j); },
       [&](auto k) { return task.getGlobalSaveState(k); }, server.globalStore()},
      {"task player", [&](auto k, auto j) { return task.savePlayerGlobalState(k, j); },
       [&](auto k) { return task.getPlayerGlobalSaveState(k); }, p.globalStore()},
      {"task without player", [&](auto k, auto j) { return lone.savePlayerGlobalState(k, j); },
       [&](auto k) { return lone.getPlayerGlobalSaveState(k); }, lone.playerStore()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Stores are shared between cases: a key per case. The save state ignores it.
    const std::string key(c.name);
    c.store.setAnswerLater(false);
    EXPECT_EQ(c.load(key), "{}");  // missing key
    EXPECT_FALSE(c.save(key, R"({"n":1})"));
    EXPECT_EQ(c.load(key), R"({"n":1})");
    // Answers given at once must leave nothing queued, or the takeAnswer calls below would start
    // with a stale one.
    EXPECT_EQ(c.store.pendingAnswers(), 0);

    c.store.setAnswerLater(true);
    EXPECT_TRUE(c.save(key, R"({"n":2})"));
    EXPECT_EQ(c.load(key), std::nullopt);
    EXPECT_EQ(c.load("missing"), std::nullopt);
    // Late answers come out in the order of the calls: "query_done" for the save, the new text for
    // the first load, then the result for "missing".
    EXPECT_EQ(c.store.takeAnswer(), "query_done");
    EXPECT_EQ(c.store.takeAnswer(), R"({"n":2})");
    // The player's save state has no key, so asking for "missing" still returns the saved text,
    // while the keyed stores answer "{}".
    EXPECT_EQ(c.store.takeAnswer(), c.name == "player save" ? R"({"n":2})" : "{}");
    EXPECT_EQ(c.store.takeAnswer(), std::nullopt);
    c.store.setAnswerLater(false);
  }
}

TEST(FakeHost, ReferenceCountsRefuseAReleaseWithoutHold) {
  FakeRoomThread thread;
  FakeRoom& room = thread.createRoom(5);
  EXPECT_EQ(room.refCount(), 0);
  EXPECT_THROW(room.decreaseRefCount(), Error);
  // A refused release must leave the count at 0. If it fell to -1, the next hold would only bring
  // it back to 0.
  EXPECT_EQ(room.refCount(), 0);
  room.increaseRefCount();
  room.decreaseRefCount();
  EXPECT_THROW(room.decreaseRefCount(), Error);
  EXPECT_EQ(room.refCount(), 0);

  // The host holds a task until the scheduler releases it once.
  FakeServer server;
  FakeLobbyTask& task = server.createTask(-2, "t");
  // A task starts with one hold, unlike a room, which starts at 0, so one release is valid without
  // a matching increase.
  EXPECT_EQ(task.refCount(), 1);
  task.decreaseRefCount();
  EXPECT_THROW(task.decreaseRefCount(), Error);
  EXPECT_EQ(task.refCount(), 0);
}

TEST(FakeHost, RobotIdsAreNegativeAndUniqueAcrossTheThread) {
  FakeRoomThread thread;
  FakeRoom& a = thread.createRoom(1);
  FakeRoom& b = thread.createRoom(2);
  a.createPlayer(7);
  FakeServerPlayer& seat = a.createPlayer(-2);  // a robot seat the test set up
  seat.setState(Player_Robot);
  a.createObserver(-3);

  std::set<int> ids{7, -2, -3};
  std::vector<int> got;
  // The rooms take turns to show that they draw from one sequence. The first robot gets -1, then
  // -2 and -3 are skipped as taken, and room b's -5 falls between a's -4 and -6.
  for (FakeRoom* room : {&a, &a, &b, &a}) {
    NativeServerPlayer* npc = room->addNpc();
    EXPECT_LT(npc->getId(), 0);
    EXPECT_EQ(npc->getState(), Player_Robot);
    // The robot can be found by id although it is missing from the player list checked below.
    EXPECT_EQ(room->findPlayer(npc->getId()), npc);
    EXPECT_TRUE(ids.insert(npc->getId()).second) << npc->getId();
    got.push_back(npc->getId());
  }
  EXPECT_EQ(got, (std::vector<int>{-1, -4, -5, -6}));
  // The two are player 7 and the seat with id -2. That seat counts even in robot state, because it
  // was made as a player.
  EXPECT_EQ(a.getPlayers().length(), 2);  // robots join no list
  // Three of the four robots were added to this room, and the other one belongs to b.
  EXPECT_EQ(a.npcs().size(), 3u);

  // A room on its own counts by itself.
  FakeRoom lone(9);
  EXPECT_EQ(lone.addNpc()->getId(), -1);
}

TEST(FakeHost, ARemovedRobotLeavesTheRoomAndItsIdIsNotGivenAgain) {
  FakeRoom room(1);
  NativeServerPlayer* first = room.addNpc();
  NativeServerPlayer* second = room.addNpc();
  room.removeNpc(*first);
  // addNpc returns the native type and npcs lists the fake one, so findPlayer supplies the pointer
  // to compare with.
  EXPECT_EQ(room.npcs(), std::vector<FakeServerPlayer*>{room.findPlayer(second->getId())});
  EXPECT_EQ(room.removedNpcs(), std::vector<int>{-1});
  EXPECT_EQ(first->getId(), -1);  // still alive for whoever points at it
  // The ids handed out so far are -1 and -2. The next is -3 although -1 has left the room, so an
  // old id cannot come to mean a new robot.
  EXPECT_EQ(room.addNpc()->getId(), -3);
  // Not a robot of the room, or one removed already.
  FakeServerPlayer& seat = room.createPlayer(5);
  EXPECT_THROW(room.removeNpc(seat), Error);
  EXPECT_THROW(room.removeNpc(*first), Error);
  // The two refused removals must add nothing to the record.
  EXPECT_EQ(room.removedNpcs(), std::vector<int>{-1});
}

TEST(FakeHost, GameOverClearsThePlayersFlags) {
  FakeRoom room(5);
  FakeServerPlayer& a = room.createPlayer(1);
  FakeServerPlayer& b = room.createPlayer(2);
  FakeServerPlayer& watcher = room.createObserver(3);
  // Both flags are raised on everyone first, so a flag found lowered afterwards was lowered by
  // gameOver.
  for (FakeServerPlayer* p : {&a, &b, &watcher}) {
    p->setDied(true);
    p->setThinking(true);
  }
  room.gameOver();
  EXPECT_EQ(room.gameOverCount(), 1);
  for (FakeServerPlayer* p : {&a, &b}) {
    EXPECT_FALSE(p->died());
    EXPECT_FALSE(p->thinking());
  }
  EXPECT_TRUE(watcher.thinking());  // observers hold no seat
}

TEST(FakeHost, LookUpsByIdRefuseDuplicates) {
  FakeRoomThread thread;
  FakeServer server;
  FakeRoom& room = thread.createRoom(5);
  EXPECT_EQ(thread.getRoom(5), &room);
  // An unknown id gives a null pointer, whereas creating a second room or task under a used id
  // raises.
  EXPECT_EQ(thread.getRoom(6), nullptr);
  EXPECT_THROW(thread.createRoom(5), Error);
  FakeLobbyTask& task = server.createTask(-1, "t");
  EXPECT_EQ(server.getTask(-1), &task);
  EXPECT_EQ(server.getTask(-2), nullptr);
  EXPECT_THROW(server.createTask(-1, "t"), Error);
  // A positive id is refused for a task even though it is not in use.
  EXPECT_THROW(server.createTask(3, "t"), Error);
  EXPECT_TRUE(thread.removeRoom(5));
  EXPECT_EQ(thread.getRoom(5), nullptr);
}

}  // namespace
}  // namespace qd
