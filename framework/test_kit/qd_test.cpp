// The self-test harness: its room on the in-process host, the driver that
// resumes the room's waits, breakpoints, prepared replies and the helpers.
#include "framework/test_kit/qd_test.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/string_helpers.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"

namespace qd {

namespace {
// Far more than any scene needs; a room still waiting after this many
// resumes waits for something the fake host never answers.
constexpr int kMaxResumes = 100000;
// The tag holds a list of [seat id, command, breakpoint] entries, which setRoomBreakpoint extends.
constexpr std::string_view kBreakpointsTag = "__test_breakpoints";

// No ids give an empty list, not nil, so a reply record still carries its key.
Value idList(const std::vector<int64_t>& ids) {
  ValueList out;
  out.reserve(ids.size());
  for (int64_t id : ids) out.emplace_back(id);
  return Value(std::move(out));
}
}  // namespace

// The game flow of the test room: the scene. A failure of the scene is kept
// for runInRoom and ends the flow, so the room's play ends with it.
class QdTest::SceneLogic final : public GameLogic {
 public:
  SceneLogic(ServerRoomBase& room, QdTest& harness) : GameLogic(room), harness_(harness) {}

  void run() override {
    // Without a scene the flow ends at once and the room counts as played.
    if (!harness_.scene_) return;
    std::optional<std::string> failure;
    try {
      harness_.scene_(static_cast<ServerRoomBase&>(room()));
    } catch (const std::exception& e) {
      // Only the message is kept, since drive raises a new Error from it. Something thrown that is
      // no std::exception is not caught here and passes on to the room.
      failure = e.what();
    }
    if (failure) harness_.sceneError_ = std::move(failure);
  }

 private:
  QdTest& harness_;
};

QdTest::QdTest() : QdTest(Options{}) {}

// With the default options this makes seats p1 and p2 and a client that is player 1, named p1 like
// its seat. A watched id outside 1 … seats matches no seat, so no connection is routed to the
// client.
QdTest::QdTest(Options options)
    : options_(std::move(options)),
      native_(1),
      client_(options_.watched, fmt::format("p{}", options_.watched)) {
  QD_CHECK(options_.seats >= 1);
  for (int i = 1; i <= options_.seats; ++i) {
    FakeServerPlayer& player = native_.createPlayer(i, fmt::format("p{}", i));
    if (i == options_.watched) player.setRouter(&client_);
  }
  room_ =
      options_.makeRoom ? options_.makeRoom(native_) : std::make_unique<ServerRoomBase>(native_);
  QD_CHECK(room_ != nullptr);
  // The factory runs later than this constructor and keeps a pointer to the harness, so the
  // harness must stay at its address; it can be neither copied nor moved.
  room_->logic_klass = [this](ServerRoomBase& r) { return std::make_unique<SceneLogic>(r, *this); };
  room_->logic_klass_first = true;
}

// The room goes first, while everything its game refers to is alive; its
// owner pointer closes the game before it.
QdTest::~QdTest() { room_.reset(); }

FakeServerPlayer& QdTest::connection(int seatId) {
  FakeServerPlayer* player = native_.findPlayer(seatId);
  if (!player) throw Error(fmt::format("the test room has no seat {}", seatId));
  return *player;
}

QdTest::RunState QdTest::runInRoom(Flow scene) {
  if (started_) throw Error("the test room has played already");
  // Set before the room runs, so a scene that fails still uses up the harness's one play.
  started_ = true;
  scene_ = std::move(scene);
  // The first resume carries no answer, as the room has not waited for anything yet.
  return drive(std::nullopt);
}

QdTest::RunState QdTest::resumeRoom() {
  if (!started_) throw Error("the test room has not begun to play");
  // A scene's failure is raised only by the drive call that ended the play; resuming after that
  // just reports Finished.
  if (finished_) return RunState::Finished;
  // drive returned at the breakpoint without looking for an answer, so it is fetched here.
  return drive(pendingAnswer());
}

QdTest::RunState QdTest::drive(std::optional<std::string> reason) {
  for (int i = 0; i < kMaxResumes; ++i) {
    bool over = false;
    {
      // The inner block ends both guards before the outcome is handled, so the caller never gets
      // control back with this room still current.
      RoomInstanceGuard current(room_.get());
      SelfGuard self(nullptr);
      over = room_->resume(reason);
    }
    if (over) {
      // Set before the throw, so the room is not resumed again after a failed scene.
      finished_ = true;
      if (sceneError_) throw Error(*sceneError_);
      return RunState::Finished;
    }
    // Tested after the end of play, so a finished room is never reported as stopped. The flag is
    // cleared so that the next run stops only at a new hit.
    if (stopped_) {
      stopped_ = false;
      return RunState::Stopped;
    }
    reason = pendingAnswer();
  }
  throw Error(fmt::format("the test room still waits after {} resumes", kMaxResumes));
}

// Takes at most one answer per call, in a fixed order: the room's global store, then seat by seat
// its save store and its global store, and delays last. Further answers wait for the next resumes.
std::optional<std::string> QdTest::pendingAnswer() {
  if (std::optional<std::string> answer = native_.globalStore().takeAnswer()) return answer;
  for (FakeServerPlayer* p : native_.players()) {
    if (std::optional<std::string> answer = p->saveStore().takeAnswer()) return answer;
    if (std::optional<std::string> answer = p->globalStore().takeAnswer()) return answer;
  }
  // Delays are only counted, not timed. If 2 were seen and the host now lists 3, the count becomes
  // 3 and the room gets "delay_done"; with no new delay the next call falls through to a plain
  // wake-up.
  if (native_.delays().size() > delaysSeen_) {
    delaysSeen_ = native_.delays().size();
    return "delay_done";
  }
  // A plain wake-up: a waiting request polls again.
  return std::nullopt;
}

void QdTest::setRoomBreakpoint(int64_t seatId, std::string_view command, Condition condition) {
  // A refused payload leaves stopped_ alone, so the room plays on. An accepted one sets it, which
  // makes drive return Stopped instead of resuming. The breakpoint refers to the harness, which
  // outlives the room.
  auto breakpoint = std::make_shared<RequestBreakpoint>(
      [this, condition = std::move(condition)](const Value& payload) {
        if (condition && !condition(payload)) return false;
        stopped_ = true;
        return true;
      });
  Value entries = room_->getTag(kBreakpointsTag);
  if (!entries.isList()) {
    entries = Value::list();
    room_->setTag(kBreakpointsTag, entries);
  }
  // Copies of a list value share one list, so this push also reaches the list already stored under
  // the tag.
  entries.asList().push_back(Value::list({seatId, std::string(command), Value(breakpoint)}));
}

void QdTest::setNextReplies(NativeServerPlayer& connection, std::vector<Value> replies) {
  auto* fake = dynamic_cast<FakeServerPlayer*>(&connection);
  if (!fake) throw Error("prepared replies need a seat of the in-process host");
  if (auto* client = dynamic_cast<FakeClient*>(fake->router())) {
    // Replaces the replies still queued instead of adding to them. They stay plain values here, as
    // takeReply encodes them when the seat is polled.
    client->_reply_list.assign(std::make_move_iterator(replies.begin()),
                               std::make_move_iterator(replies.end()));
    return;
  }
  std::vector<std::string> encoded;
  encoded.reserve(replies.size());
  // An unwatched seat has no client to encode its replies later, so they are encoded now.
  for (const Value& reply : replies) encoded.push_back(encodeCbor(reply));
  fake->setNextReplies(std::move(encoded));
}

void QdTest::setNextReplies(ServerPlayerBase& seat, std::vector<Value> replies) {
  QD_CHECK(seat.serverplayer != nullptr);
  setNextReplies(*seat.serverplayer, std::move(replies));
}

std::unique_ptr<FakePlayer> QdTest::createFakePlayer(int id, std::string name, std::string avatar) {
  return std::make_unique<FakePlayer>(id, std::move(name), std::move(avatar));
}

QdTest::Condition QdTest::CreateClosure(int n) {
  // The count is held by pointer because a std::function may be copied, and a count per copy would
  // restart. With n = 2 the calls give false, true, false; with n = 0 the first call already
  // passes it.
  auto calls = std::make_shared<int>(0);
  return [calls, n](const Value&) { return ++*calls == n; };
}

Value QdTest::ReplyCard(int64_t card, const std::vector<int64_t>& targets) {
  return Value::map({{"card", card}, {"targets", idList(targets)}});
}

// For example, skill "s", targets {2} and cards {5, 6} give {card: {skill: "s", subcards: [5, 6]},
// targets: [2]}. The reply helpers below differ only in the skill name and in which list they
// leave empty.
Value QdTest::ReplyUseSkill(std::string_view skill_name, const std::vector<int64_t>& targets,
                            const std::vector<int64_t>& cards) {
  return Value::map({{"card", Value::map({{"skill", skill_name}, {"subcards", idList(cards)}})},
                     {"targets", idList(targets)}});
}

Value QdTest::ReplyChoosePlayer(const std::vector<int64_t>& targets) {
  return ReplyUseSkill("choose_players_skill", targets, {});
}

Value QdTest::ReplyChooseCards(const std::vector<int64_t>& cards) {
  return ReplyUseSkill("choose_cards_skill", {}, cards);
}

Value QdTest::ReplyDiscard(const std::vector<int64_t>& cards) {
  return ReplyUseSkill("discard_skill", {}, cards);
}

Value QdTest::ReplyChooseCardAndPlayers(const std::vector<int64_t>& players,
                                        const std::vector<int64_t>& cards) {
  return ReplyUseSkill("ex__choose_skill", players, cards);
}

std::vector<std::string> QdTest::skillNames(std::string_view joined) {
  std::vector<std::string> names;
  for (std::string_view part : str::split(joined, "|")) {
    // So "a||b" gives a and b, and an empty text gives no names. The parts are copied, so the
    // result does not depend on the joined text.
    if (!part.empty()) names.emplace_back(part);
  }
  return names;
}

}  // namespace qd
