// The local host's room and room thread.
#include "framework/host/local/local_room.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"

namespace qd {

// Turns delays and request timers into entries on the virtual clock, tagged with the room's id so
// that a fired timer can be matched to its room. Players and observers are held by pointer and
// must outlive their use here, while robots are created and owned by the room. At game over the
// room is marked, the players' flags are cleared and the host's hook is called.
LocalRoom::LocalRoom(int id, VirtualClock& clock, LocalStore& globalStore, std::string settings,
                     int timeout)
    : id_(id),
      clock_(clock),
      globalStore_(globalStore),
      settings_(std::move(settings)),
      timeout_(timeout) {}

NativeServerPlayer* LocalRoom::getOwner() const {
  // The first player added counts as the owner; a room without players has none.
  return players_.items().empty() ? nullptr : players_.items().front();
}

bool LocalRoom::hasObserver(const NativeServerPlayer& player) const {
  for (const LocalServerPlayer* p : observers_.items()) {
    if (p->getId() == player.getId()) return true;
  }
  return false;
}

void LocalRoom::delay(int ms) { clock_.start(ms, id_, "delay_done"); }

void LocalRoom::setRequestTimer(int ms) {
  // Only one timer id is stored, so the old timer is cancelled before the id is overwritten;
  // otherwise it would still fire during the next request.
  destroyRequestTimer();
  requestTimer_ = clock_.start(ms, id_, "request_timer");
}

void LocalRoom::destroyRequestTimer() {
  if (requestTimer_) clock_.cancel(*requestTimer_);
  // The id may belong to a timer that has already fired; cancelling it does nothing, as the clock
  // gives no id twice.
  requestTimer_.reset();
}

void LocalRoom::gameOver() {
  over_ = true;
  for (LocalServerPlayer* p : players_.items()) {
    p->setDied(false);
    p->setThinking(false);
  }
  // Called last, so that the hook finds over() true.
  if (onGameOver_) onGameOver_();
}

NativeServerPlayer* LocalRoom::addNpc() {
  // The first robot gets id -1 and the name "Robot 1", the next -2 and "Robot 2".
  const int id = nextNpcId_--;
  npcs_.push_back(std::make_unique<LocalServerPlayer>(id, fmt::format("Robot {}", -id),
                                                      LocalServerPlayer::Kind::Robot, npcStore_,
                                                      npcStore_));
  npcs_.back()->setPacketAudit(audit_);
  return npcs_.back().get();
}

void LocalRoom::addPlayer(LocalServerPlayer& player) {
  player.setPacketAudit(audit_);
  players_.push(&player);
}

void LocalRoom::addObserver(LocalServerPlayer& player) {
  player.setPacketAudit(audit_);
  observers_.push(&player);
}

void LocalRoom::removeNpc(NativeServerPlayer& player) {
  auto it = std::find_if(npcs_.begin(), npcs_.end(),
                         [&](const auto& npc) { return npc.get() == &player; });
  if (it == npcs_.end()) {
    throw Error(fmt::format("player {} is not a robot of room {}", player.getId(), id_));
  }
  // Ownership moves before the erase, which then drops an empty pointer; the robot keeps its
  // address, so references to it stay valid.
  removedNpcs_.push_back(std::move(*it));
  npcs_.erase(it);
}

NativeRoom* LocalRoomThread::getRoom(int id) const {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second;
}

}  // namespace qd
