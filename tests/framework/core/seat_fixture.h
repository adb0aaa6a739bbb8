// Test seats and rooms: a player with the game-state properties that the
// default mode rules read, and a room that seats such players.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/room_base.h"

namespace qd::testing {

// Adds six plain fields to PlayerBase and opens them to the snapshot code by name. A new property
// needs an entry in all three places, kKeys, property() and writeProperty(), while "seat" and
// "role" are listed here but handled by the base class.
class TestPlayer : public PlayerBase {
 public:
  bool dead = false;
  int rest = 0;
  bool surrendered = false;
  bool role_shown = false;
  int hp = 4;
  int maxHp = 4;

  std::span<const std::string_view> property_keys() const override { return kKeys; }

  Value property(std::string_view key) const override {
    if (key == "dead") return Value(dead);
    if (key == "rest") return Value(rest);
    if (key == "surrendered") return Value(surrendered);
    if (key == "role_shown") return Value(role_shown);
    if (key == "hp") return Value(hp);
    if (key == "maxHp") return Value(maxHp);
    return PlayerBase::property(key);
  }

  bool writeProperty(std::string_view key, const Value& v, PropertyWrite write) override {
    // The value is decoded before put is called, so a text given for "hp" raises in any write
    // mode, while the field changes only with Store. Other modes thus work as a trial run.
    auto put = [write](auto& field, auto decoded) {
      if (write == PropertyWrite::Store) field = decoded;
    };
    if (key == "dead")
      put(dead, v.asBool());
    else if (key == "rest")
      put(rest, static_cast<int>(v.asInt()));
    else if (key == "surrendered")
      put(surrendered, v.asBool());
    else if (key == "role_shown")
      put(role_shown, v.asBool());
    else if (key == "hp")
      put(hp, static_cast<int>(v.asInt()));
    else if (key == "maxHp")
      put(maxHp, static_cast<int>(v.asInt()));
    else
      return PlayerBase::writeProperty(key, v, write);
    return true;
  }

 private:
  // The size is written out and must grow with the list: too many entries do not compile, too few
  // leave empty keys at the end.
  static constexpr std::array<std::string_view, 8> kKeys = {
      "seat", "role", "dead", "rest", "surrendered", "role_shown", "hp", "maxHp"};
};

class TestRoom : public RoomBase {
 public:
  // Seats players with ids 1, 2, … in seat order, linked in a ring.
  explicit TestRoom(const std::vector<std::string>& roles) {
    for (size_t i = 0; i < roles.size(); ++i) {
      auto p = std::make_unique<TestPlayer>();
      p->setId(static_cast<int64_t>(i + 1));
      p->setSeat(static_cast<int>(i + 1));
      p->setRole(roles[i]);
      addPlayer(std::move(p));
    }
    auto ps = players();
    // Links are made once all players are seated, since the last one points back to the first:
    // with three seats, (2 + 1) % 3 is 0. A single seat follows itself.
    for (size_t i = 0; i < ps.size(); ++i) ps[i]->setNext(ps[(i + 1) % ps.size()]);
    capacity = static_cast<int>(roles.size());
  }

  // The cast holds because the constructor seats only TestPlayers; a test that adds another kind
  // must not reach it through here. The index counts in the current order, is not checked and must
  // be below players().size().
  TestPlayer& at(size_t i) const { return static_cast<TestPlayer&>(*players()[i]); }
};

}  // namespace qd::testing
