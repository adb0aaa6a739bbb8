// The connections of the local host: robot seats, which the seats' computer
// players answer; scripted seats, which answer from a list of prepared
// replies; and outside observers. Any of them can carry an in-process client.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/host/local/local_store.h"
#include "framework/host/packet_router.h"
#include "framework/host/server_host.h"

namespace qd {

// One prepared reply of a scripted seat: the request command it answers and
// the reply, CBOR-encoded.
struct ScriptEntry {
  std::string command;
  std::string reply;
};

class LocalServerPlayer final : public NativeServerPlayer {
 public:
  enum class Kind {
    // A trustee (state Trust): the room's computer player answers for it,
    // and the seat check counts it, so a room of robots plays on.
    Robot,
    // Online: answers from its script. A request that the next entry does
    // not name, or that comes after the script is used up, is left to the
    // seat's computer player for that request (the seat turns trustee until
    // its next request), with one warning per entry and one when the
    // script runs out.
    Scripted,
    Observer,
  };

  // `wake` asks the host to resume the room at once with no reason, so that
  // a waiting request polls again.
  LocalServerPlayer(int id, std::string screenName, Kind kind, LocalStore& saveStore,
                    LocalStore& globalStore, std::function<void()> wake = {});
  LocalServerPlayer(const LocalServerPlayer&) = delete;
  LocalServerPlayer& operator=(const LocalServerPlayer&) = delete;

  int getId() const override { return id_; }
  std::string getScreenName() const override { return screenName_; }
  std::string getAvatar() const override { return {}; }
  int64_t getTotalGameTime() const override { return 0; }
  PlayerState getState() const override { return state_; }
  GameData getGameData() const override { return {}; }

  void doRequest(std::string_view command, std::string_view data, int timeout,
                 int64_t timestamp) override;
  std::string waitForReply(int timeout) override;
  bool thinking() const override { return thinking_; }
  void setThinking(bool flag) override { thinking_ = flag; }

  void doNotify(std::string_view command, std::string_view data) override;
  void emitKick() override {}
  void setDied(bool flag) override { died_ = flag; }

  bool saveState(std::string_view json) override { return saveStore_.save("", json); }
  StoredJson getSaveState() override { return saveStore_.load(""); }
  bool saveGlobalState(std::string_view key, std::string_view json) override {
    return globalStore_.save(key, json);
  }
  StoredJson getGlobalSaveState(std::string_view key) override { return globalStore_.load(key); }

  Kind kind() const { return kind_; }
  bool died() const { return died_; }
  void setScript(std::deque<ScriptEntry> script) { script_ = std::move(script); }
  size_t scriptLeft() const { return script_.size(); }
  // Non-owning; null for none. Every packet of this connection reaches it.
  void setRouter(PacketRouter* router) { router_ = router; }
  // Sees every packet sent to this connection, before its router: requests
  // with `request` true, notifications with false.
  using PacketTap = std::function<void(const LocalServerPlayer& to, bool request,
                                       std::string_view command, std::string_view data)>;
  void setTap(PacketTap tap) { tap_ = std::move(tap); }
  // The audit point of the room that took the connection in; shared, so
  // that a connection that outlives its room still has it.
  void setPacketAudit(std::shared_ptr<const PacketAuditPoint> point) { audit_ = std::move(point); }

 private:
  int id_;
  std::string screenName_;
  Kind kind_;
  PlayerState state_;
  bool thinking_ = false;
  bool died_ = false;
  LocalStore& saveStore_;
  LocalStore& globalStore_;
  std::function<void()> wake_;
  PacketRouter* router_ = nullptr;
  std::shared_ptr<const PacketAuditPoint> audit_;
  PacketTap tap_;
  std::deque<ScriptEntry> script_;
  std::string command_;
  // Whether the head entry has been warned about, and the used-up script.
  bool warnedHead_ = false;
  bool warnedEnd_ = false;
};

}  // namespace qd
