// The in-process client's native players and its own player.
#include "framework/host/local/local_client.h"

#include <utility>

namespace qd {

LocalClient::LocalClient(int selfId, std::string screenName, std::string avatar,
                         PlayerFactory makePlayer)
    : makePlayer_(std::move(makePlayer)) {
  self_ = &addPlayer(selfId, std::move(screenName), std::move(avatar));
}

LocalClient::~LocalClient() {
  // The client objects point at the players: they go first.
  clientHolder().replaced.clear();
  clientHolder().current.reset();
}

void LocalClient::rekeyPlayers() {
  std::vector<std::unique_ptr<LocalClientPlayer>> moved;
  for (auto it = players_.begin(); it != players_.end();) {
    if (it->first == it->second->getId()) {
      ++it;
      continue;
    }
    moved.push_back(std::move(it->second));
    it = players_.erase(it);
  }
  for (auto& p : moved) {
    auto& slot = players_[p->getId()];
    // A player that took a taken id (the own player at "Setup") replaces
    // the one there, which stays alive for what still points at it.
    if (slot) displaced_.push_back(std::move(slot));
    slot = std::move(p);
  }
}

LocalClientPlayer& LocalClient::addPlayer(int id, std::string name, std::string avatar) {
  rekeyPlayers();
  auto it = players_.find(id);
  if (it == players_.end()) {
    auto player = makePlayer_
                      ? makePlayer_(id, std::move(name), std::move(avatar))
                      : std::make_unique<LocalClientPlayer>(id, std::move(name), std::move(avatar));
    return *players_.emplace(id, std::move(player)).first->second;
  }
  LocalClientPlayer& player = *it->second;
  player.setScreenName(std::move(name));
  player.setAvatar(std::move(avatar));
  player.addTotalGameTime(-player.getTotalGameTime());
  player.setState(Player_Online);
  return player;
}

void LocalClient::removePlayer(int id) {
  rekeyPlayers();
  auto it = players_.find(id);
  if (it == players_.end()) return;
  // No dangling own player: the client then has none.
  if (self_ == it->second.get()) self_ = nullptr;
  players_.erase(it);
}

void LocalClient::changeSelf(int id) {
  rekeyPlayers();
  auto it = players_.find(id);
  if (it != players_.end()) self_ = it->second.get();
  if (ui_.onChangeSelf) ui_.onChangeSelf(id);
}

void LocalClient::notifyUI(std::string_view command, const Value& data) {
  if (ui_.cb) ui_.cb(command, data);
}

std::optional<int> LocalClient::selfId() const {
  if (!self_) return std::nullopt;
  return self_->getId();
}

}  // namespace qd
