// Client and ClientPlayer: the card game's client object, one room record
// that is both the shared card-game room and the client base, and its
// players, each one seat record that is both the card-game player and the
// client player; the client's copy of the game is this record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/host/client_host.h"
#include "framework/ui_emu/request_handler.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"

namespace qd {

class ClientPlayer final : public Player, public ClientPlayerBase {
 public:
  explicit ClientPlayer(NativeClientPlayer& native);

  // The card-game player's snapshot with the client's keys.
  Value serialize() const override;
};

class Client : public AbstractRoom, public ClientBase {
 public:
  // Needs the ruleset engine.
  explicit Client(NativeClient& native);
  ~Client() override;

  bool isObserving() const override { return observing; }
  void setObserving(bool flag) override { observing = flag; }
  bool isReplaying() const override { return replaying; }
  void setReplaying(bool flag) override { replaying = flag; }
  bool isReplayingShow() const override { return replaying_show; }
  void setReplayingShow(bool flag) override { replaying_show = flag; }
  void clearResponsePattern() override;
  std::vector<std::string>& disabledPacks() override { return disabled_packs; }
  void resetAlivePlayers() override { setAlivePlayers(players()); }

  std::unique_ptr<PlayerBase> createPlayer(NativeClientPlayer& native) override;
  // A "@[type]…" mark whose registered display answers "#hidden".
  bool markHiddenInUI(std::string_view name, const Value& value,
                      const PlayerBase& player) const override;

  // The card-game player of an id, or null.
  ClientPlayer* clientPlayerOf(int64_t id) const;

 protected:
  void seatsChanged() override;

 private:
  // The request handlers' front-end: the native client's UI.
  class Sink final : public UiSink {
   public:
    explicit Sink(NativeClient& native) : native_(native) {}
    void notifyUI(std::string_view command, const Value& data) override {
      native_.notifyUI(command, data);
    }

   private:
    NativeClient& native_;
  };
  Sink sink_;
};

// The card game's client class, which "sennovra" names.
const ClientClass& clientClass();

}  // namespace qd
