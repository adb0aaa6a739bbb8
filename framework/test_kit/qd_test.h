// QdTest: the harness in which skill self-tests play short scenes in a real
// server room on the in-process host, with a client watching one seat and
// prepared replies; and its stateless helpers: fake players and host lists,
// the n-th-call condition, reply records and the skill gain through a room.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/value.h"
#include "framework/host/fake_server_host.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/server_room_base.h"
#include "framework/test_kit/fake_client.h"

namespace qd {

class PlayerBase;
class ServerPlayerBase;
class ServerRoomBase;

class QdTest {
 public:
  // A request breakpoint's test of the seat's payload.
  using Condition = std::function<bool(const Value& payload)>;
  using Flow = std::function<void(ServerRoomBase& room)>;
  using RoomFactory = std::function<std::unique_ptr<ServerRoomBase>(NativeRoom& native)>;

  struct Options {
    // Seats with ids 1 … seats, screen names "p1" …, all online.
    int seats = 2;
    // The seat id whose connection the client watches, as its own player.
    int watched = 1;
    // The room class; a plain server room when empty. The harness replaces
    // its game flow by the scene.
    RoomFactory makeRoom{};
  };

  // How a run of the room stopped.
  enum class RunState {
    // The room's play is over: the scene returned or ended the game.
    Finished,
    // A request breakpoint was hit; resumeRoom() goes on.
    Stopped,
  };

  QdTest();
  explicit QdTest(Options options);
  ~QdTest();
  QdTest(const QdTest&) = delete;
  QdTest& operator=(const QdTest&) = delete;

  // Plays the scene as the room's game flow. Waits of the room (delays,
  // requests, stored values) are resumed at once, with the answer the fake
  // host has for them. Returns when the play is over or a breakpoint was
  // hit. A std::exception raised by the scene ends the play and is raised
  // again here as qd::Error with its message. Once per harness.
  RunState runInRoom(Flow scene);
  // Goes on after a breakpoint.
  RunState resumeRoom();
  bool finished() const { return finished_; }

  // Adds a request breakpoint (room tag "__test_breakpoints"): the room
  // stops before it polls the seat for the command, when the condition
  // accepts the seat's payload (always without one). Each stops once.
  void setRoomBreakpoint(int64_t seatId, std::string_view command, Condition condition = {});

  MemoryHostServices& host() { return host_; }
  FakeRoom& nativeRoom() { return native_; }
  FakeClient& client() { return client_; }
  // The connection of a seat id; raises qd::Error for an unknown id.
  FakeServerPlayer& connection(int seatId);
  // The server room; it seats its players once its play has begun.
  ServerRoomBase& room() { return *room_; }

  // ---- stateless operations ----

  // The seat's prepared replies, oldest first, in its watching client's
  // list; a seat that no client watches keeps them itself.
  static void setNextReplies(NativeServerPlayer& connection, std::vector<Value> replies);
  static void setNextReplies(ServerPlayerBase& seat, std::vector<Value> replies);

  static std::unique_ptr<FakePlayer> createFakePlayer(int id, std::string name, std::string avatar);
  template <typename T>
  static FakeQList<T> createFakeQList(std::vector<T> list) {
    return FakeQList<T>(std::move(list));
  }

  // Counts its calls and is true on the n-th only; copies share the count.
  static Condition CreateClosure(int n);

  // {card: id, targets: ids}.
  static Value ReplyCard(int64_t card, const std::vector<int64_t>& targets = {});
  // {card: {skill: name, subcards: ids}, targets: ids}.
  static Value ReplyUseSkill(std::string_view skill_name, const std::vector<int64_t>& targets = {},
                             const std::vector<int64_t>& cards = {});
  static Value ReplyChoosePlayer(const std::vector<int64_t>& targets = {});
  static Value ReplyChooseCards(const std::vector<int64_t>& cards = {});
  static Value ReplyDiscard(const std::vector<int64_t>& cards = {});
  static Value ReplyChooseCardAndPlayers(const std::vector<int64_t>& players = {},
                                         const std::vector<int64_t>& cards = {});

  // The names of a "|"-joined list, empty parts dropped.
  static std::vector<std::string> skillNames(std::string_view joined);

  // Gives the player the named skills ("a|b") through the room's skill gain
  // and loss operation with its defaults (log lines and timing points).
  // Only inside a room's play.
  template <typename Room, typename Player>
  static void RunAddSkills(Room& room, Player& player, std::string_view skill_names) {
    if (!RoomInstance()) throw Error("RunAddSkills runs only inside a test room's play");
    const std::vector<std::string> names = skillNames(skill_names);
    room.handleAddLoseSkills(player, std::span<const std::string>(names), {});
  }

 private:
  class SceneLogic;

  RunState drive(std::optional<std::string> reason);
  // The answer the fake host would resume the room with now, if any.
  std::optional<std::string> pendingAnswer();

  Options options_;
  MemoryHostServices host_;
  ScopedHostServices scopedHost_{host_};
  FakeRoom native_;
  FakeClient client_;
  Flow scene_;
  bool started_ = false;
  bool finished_ = false;
  bool stopped_ = false;
  size_t delaysSeen_ = 0;
  std::optional<std::string> sceneError_;
  // Last: it refers to everything above.
  OwnedRoom<> room_;
};

}  // namespace qd
