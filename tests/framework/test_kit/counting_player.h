// A fake client player that adds up its total game time, as a real host's
// does, for the client tests that follow the time the server sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/test_kit/fake_client.h"

namespace qd::testing {

class CountingPlayer final : public FakePlayer {
 public:
  using FakePlayer::FakePlayer;

  int64_t getTotalGameTime() const override { return seconds_; }
  void addTotalGameTime(int64_t seconds) override { seconds_ += seconds; }

 private:
  int64_t seconds_ = 0;
};

// FakeClient's player factory for CountingPlayers.
inline FakeClient::PlayerFactory countingPlayers() {
  return [](int id, std::string name, std::string avatar) -> std::unique_ptr<FakePlayer> {
    return std::make_unique<CountingPlayer>(id, std::move(name), std::move(avatar));
  };
}

}  // namespace qd::testing
