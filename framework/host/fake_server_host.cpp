// The in-process server host: recording players, rooms, lobby tasks and
// their stores and lookups.
#include "framework/host/fake_server_host.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/reply_text.h"

namespace qd {

namespace {
constexpr std::string_view kEmptyCborMap = "\xa0";
constexpr std::string_view kQueryDone = "query_done";
constexpr std::string_view kNotReady = kNotReadyReply;
constexpr std::string_view kCancel = kCancelReply;
}  // namespace

// ---- FakeStore ----

bool FakeStore::save(std::string_view key, std::string_view json) {
  put(key, json);
  if (!later_) return false;
  answers_.emplace_back(kQueryDone);
  return true;
}

StoredJson FakeStore::load(std::string_view key) {
  // The text is copied when load is called, so a queued answer keeps the value of that moment:
  // load with "1" stored, put "2", and takeAnswer still gives "1". A missing key queues "{}".
  std::string text = value(key).value_or("{}");
  if (!later_) return text;
  answers_.push_back(std::move(text));
  return std::nullopt;
}

std::optional<std::string> FakeStore::value(std::string_view key) const {
  // The map's transparent comparator lets find take the view directly, without building a
  // temporary string.
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void FakeStore::put(std::string_view key, std::string_view json) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(json));
  } else {
    it->second = json;
  }
}

std::optional<std::string> FakeStore::takeAnswer() {
  if (answers_.empty()) return std::nullopt;
  // The text is moved out before pop_front, which destroys the element that front refers to.
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// ---- RecordingRouter ----

void RecordingRouter::onRequest(NativeServerPlayer& player, std::string_view command,
                                std::string_view data) {
  packets_.push_back({player.getId(), std::string(command), std::string(data), true});
}

void RecordingRouter::onNotify(NativeServerPlayer& player, std::string_view command,
                               std::string_view data) {
  packets_.push_back({player.getId(), std::string(command), std::string(data), false});
}

std::optional<std::string> RecordingRouter::takeReply() {
  if (replies_.empty()) return std::nullopt;
  std::string reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

// ---- FakeServerPlayer ----

FakeServerPlayer::FakeServerPlayer(int id, std::string screenName, std::string avatar,
                                   PlayerState state)
    : id_(id), screenName_(std::move(screenName)), avatar_(std::move(avatar)), state_(state) {}

void FakeServerPlayer::doRequest(std::string_view command, std::string_view data, int timeout,
                                 int64_t timestamp) {
  // Recorded before the router runs, so a router that looks at requests() from onRequest already
  // finds this one. The views are copied because they may not outlive the call.
  requests_.push_back({std::string(command), std::string(data), timeout, timestamp});
  // Refilled, not added to: refusals left from an earlier request are dropped. A change through
  // setNotReadyPolls therefore counts only from the next request on.
  notReadyLeft_ = notReadyPolls_;
  if (router_) router_->onRequest(*this, command, data);
}

std::string FakeServerPlayer::waitForReply(int /*timeout*/) {
  ++polls_;
  // A refused poll consumes no reply. With setNotReadyPolls(2) and one prepared reply, the first
  // two polls after a request give "__notready", the third gives the reply.
  if (notReadyLeft_ > 0) {
    --notReadyLeft_;
    return std::string(kNotReady);
  }
  if (!replies_.empty()) {
    std::string reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
  }
  if (router_) {
    // takeReply is not told who asks, so players that share a router draw from it in the order
    // they poll. Unlike doNotify, this does not compare the router's own id.
    if (std::optional<std::string> reply = router_->takeReply()) return std::move(*reply);
  }
  // With nothing prepared the poll answers at once instead of waiting, which is why the timeout is
  // ignored.
  return std::string(kCancel);
}

void FakeServerPlayer::doNotify(std::string_view command, std::string_view data) {
  // The audit sees the packet first; if it throws, the notification is neither recorded nor
  // routed.
  if (audit_) audit_->notify(*this, command, data);
  notifications_.push_back({std::string(command), std::string(data)});
  // selfId is optional, and an empty one never equals an id, so a router without a player of its
  // own receives no notifications.
  if (router_ && router_->selfId() == id_) router_->onNotify(*this, command, data);
}

void FakeServerPlayer::setNextReplies(std::vector<std::string> replies) {
  replies_.assign(std::make_move_iterator(replies.begin()), std::make_move_iterator(replies.end()));
}

std::vector<std::string> FakeServerPlayer::notifiedCommands() const {
  std::vector<std::string> out;
  out.reserve(notifications_.size());
  for (const Packet& p : notifications_) out.push_back(p.command);
  return out;
}

// Only what was recorded is reset. Prepared replies, refusals still due, the died and thinking
// flags and both stores stay as they are.
void FakeServerPlayer::clearRecords() {
  requests_.clear();
  notifications_.clear();
  polls_ = 0;
  kicks_ = 0;
}

// ---- FakeRoom ----

FakeRoom::FakeRoom(int id) : id_(id), settings_(kEmptyCborMap) {}

NativeServerPlayer* FakeRoom::getOwner() const {
  if (owner_) return owner_;
  return players_.items().empty() ? nullptr : players_.items().front();
}

bool FakeRoom::hasObserver(const NativeServerPlayer& player) const {
  // Compared by id, not by address, so another player object with the same id also counts as an
  // observer.
  for (const FakeServerPlayer* p : observers_.items()) {
    if (p->getId() == player.getId()) return true;
  }
  return false;
}

void FakeRoom::setRequestTimer(int ms) {
  requestTimers_.push_back(ms);
  // No clock ends the timer; the flag stays true until destroyRequestTimer, whatever ms was.
  requestTimerRunning_ = true;
}

void FakeRoom::gameOver() {
  ++gameOverCount_;
  for (FakeServerPlayer* p : players_.items()) {
    p->setDied(false);
    p->setThinking(false);
  }
}

void FakeRoom::updatePlayerWinRate(int id, std::string_view mode, std::string_view role,
                                   GameResult result) {
  playerWinRates_.push_back({id, std::string(mode), std::string(role), result});
}

void FakeRoom::updateGeneralWinRate(std::string_view general, std::string_view mode,
                                    std::string_view role, GameResult result) {
  generalWinRates_.push_back({std::string(general), std::string(mode), std::string(role), result});
}

void FakeRoom::decreaseRefCount() {
  // The count of a room starts at 0, so each release needs an earlier increaseRefCount. The throw
  // comes before the change and leaves the count as it was.
  if (refCount_ <= 0) {
    throw Error(fmt::format("reference count of room {} lowered below zero", id_));
  }
  --refCount_;
}

bool FakeRoom::idInUse(int id) const { return findPlayer(id) != nullptr; }

NativeServerPlayer* FakeRoom::addNpc() {
  // Takes the counter's value and leaves the next lower one behind. With the counter at -1 and the
  // ids -1 and -2 in use here, the loop ends at id -3, named "Robot 3", and the counter stands at
  // -4.
  int id = (*nextNpcId_)--;
  while (idInUse(id)) id = (*nextNpcId_)--;
  auto npc = std::make_unique<FakeServerPlayer>(id, fmt::format("Robot {}", -id), std::string(),
                                                Player_Robot);
  FakeServerPlayer* raw = npc.get();
  raw->setPacketAudit(audit_);
  owned_.push_back(std::move(npc));
  npcs_.push_back(raw);
  return raw;
}

void FakeRoom::removeNpc(NativeServerPlayer& player) {
  // Matched by address, so a different player that carries a robot's id is refused.
  auto it = std::find(npcs_.begin(), npcs_.end(), &player);
  if (it == npcs_.end()) {
    throw Error(fmt::format("player {} is not a robot of room {}", player.getId(), id_));
  }
  removedNpcs_.push_back(player.getId());
  // Only the robot list changes: owned_ still holds the object, so pointers to it stay valid, and
  // a robot also put among the players remains there.
  npcs_.erase(it);
}

FakeServerPlayer& FakeRoom::createPlayer(int id, std::string screenName, std::string avatar) {
  // The object lives on the heap, so the returned reference survives later growth of owned_.
  owned_.push_back(
      std::make_unique<FakeServerPlayer>(id, std::move(screenName), std::move(avatar)));
  addPlayer(*owned_.back());
  return *owned_.back();
}

void FakeRoom::addPlayer(FakeServerPlayer& player) {
  player.setPacketAudit(audit_);
  players_.push(&player);
}

FakeServerPlayer& FakeRoom::createObserver(int id, std::string screenName, std::string avatar) {
  owned_.push_back(
      std::make_unique<FakeServerPlayer>(id, std::move(screenName), std::move(avatar)));
  addObserver(*owned_.back());
  return *owned_.back();
}

void FakeRoom::addObserver(FakeServerPlayer& player) {
  player.setPacketAudit(audit_);
  observers_.push(&player);
}

bool FakeRoom::removeObserver(int id) {
  for (FakeServerPlayer* p : observers_.items()) {
    // Returning right after the removal matters, since the loop must not go on over a list that
    // has just changed.
    if (p->getId() == id) return observers_.remove(p);
  }
  return false;
}

FakeServerPlayer* FakeRoom::findPlayer(int id) const {
  // Players come before observers and robots, so the first list wins if an id occurs in two of
  // them.
  for (const auto* list : {&players_.items(), &observers_.items(), &npcs_}) {
    for (FakeServerPlayer* p : *list) {
      if (p->getId() == id) return p;
    }
  }
  return nullptr;
}

std::optional<int> FakeRoom::lastDelay() const {
  // nullopt keeps "no delay asked" apart from a delay of 0 ms.
  if (delays_.empty()) return std::nullopt;
  return delays_.back();
}

std::optional<int> FakeRoom::lastRequestTimer() const {
  if (requestTimers_.empty()) return std::nullopt;
  return requestTimers_.back();
}

// ---- FakeLobbyTask ----

FakeLobbyTask::FakeLobbyTask(int id, std::string taskType, std::string data,
                             FakeServerPlayer* player)
    : id_(id), taskType_(std::move(taskType)), data_(std::move(data)), player_(player) {
  QD_CHECK_LT(id, 0);
}

void FakeLobbyTask::decreaseRefCount() {
  // A task starts at 1, so one release without a prior hold passes and the second throws. Reaching
  // zero does not destroy the task; removeTask does.
  if (refCount_ <= 0) {
    throw Error(fmt::format("reference count of task {} lowered below zero", id_));
  }
  --refCount_;
}

// ---- FakeRoomThread ----

FakeRoom& FakeRoomThread::createRoom(int id) {
  if (rooms_.contains(id)) throw Error(fmt::format("room {} already exists", id));
  auto room = std::make_unique<FakeRoom>(id);
  // The room keeps pointers to the store and the counter of this thread object, so it must not
  // outlive it. What one room saves, the others can load.
  room->setGlobalStore(globalStore_);
  room->shareNpcIds(nextNpcId_);
  return *rooms_.emplace(id, std::move(room)).first->second;
}

FakeRoom* FakeRoomThread::findRoom(int id) const {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second.get();
}

// Destroys the room with the players and robots it owns, whatever its reference count; pointers to
// them become invalid.
bool FakeRoomThread::removeRoom(int id) { return rooms_.erase(id) > 0; }

// ---- FakeServer ----

FakeLobbyTask& FakeServer::createTask(int id, std::string taskType, std::string data,
                                      FakeServerPlayer* player) {
  // Checked first because emplace would keep the old entry and silently drop the new task.
  if (tasks_.contains(id)) throw Error(fmt::format("task {} already exists", id));
  auto task = std::make_unique<FakeLobbyTask>(id, std::move(taskType), std::move(data), player);
  task->setGlobalStore(globalStore_);
  return *tasks_.emplace(id, std::move(task)).first->second;
}

FakeLobbyTask* FakeServer::findTask(int id) const {
  auto it = tasks_.find(id);
  return it == tasks_.end() ? nullptr : it->second.get();
}

bool FakeServer::removeTask(int id) { return tasks_.erase(id) > 0; }

}  // namespace qd
