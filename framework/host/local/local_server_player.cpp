// The local host's connections: scripted replies and their fallback.
#include "framework/host/local/local_server_player.h"

#include <fmt/format.h>

#include "framework/core/reply_text.h"
#include "framework/host/host_services.h"

namespace qd {

namespace {
PlayerState initialState(LocalServerPlayer::Kind kind) {
  return kind == LocalServerPlayer::Kind::Robot ? Player_Trust : Player_Online;
}
}  // namespace

LocalServerPlayer::LocalServerPlayer(int id, std::string screenName, Kind kind,
                                     LocalStore& saveStore, LocalStore& globalStore,
                                     std::function<void()> wake)
    : id_(id),
      screenName_(std::move(screenName)),
      kind_(kind),
      state_(initialState(kind)),
      saveStore_(saveStore),
      globalStore_(globalStore),
      wake_(std::move(wake)) {}

void LocalServerPlayer::doRequest(std::string_view command, std::string_view data,
                                  int /*timeout*/, int64_t /*timestamp*/) {
  command_ = command;
  // A scripted seat handed to its computer player gets back its own seat.
  if (kind_ == Kind::Scripted) state_ = Player_Online;
  if (tap_) tap_(*this, true, command, data);
  if (router_) router_->onRequest(*this, command, data);
}

std::string LocalServerPlayer::waitForReply(int /*timeout*/) {
  if (kind_ != Kind::Scripted) return std::string(kCancelReply);
  if (!script_.empty() && script_.front().command == command_) {
    std::string reply = std::move(script_.front().reply);
    script_.pop_front();
    warnedHead_ = false;
    return reply;
  }
  if (script_.empty()) {
    if (!warnedEnd_) {
      hostServices().qWarning(fmt::format(
          "Seat {}: the script is used up at {}; its computer player answers from now on", id_,
          command_));
    }
    warnedEnd_ = true;
  } else if (!warnedHead_) {
    hostServices().qWarning(
        fmt::format("Seat {}: the script's next entry is {}, not {}; its computer player answers",
                    id_, script_.front().command, command_));
    warnedHead_ = true;
  }
  // As a trustee the request's next poll takes the computer player's reply.
  state_ = Player_Trust;
  if (wake_) wake_();
  return std::string(kNotReadyReply);
}

void LocalServerPlayer::doNotify(std::string_view command, std::string_view data) {
  if (audit_) audit_->notify(*this, command, data);
  if (tap_) tap_(*this, false, command, data);
  // A router here is this connection's own: the client's own player may
  // differ from the connection (an observer watches a seat).
  if (router_) router_->onNotify(*this, command, data);
}

}  // namespace qd
