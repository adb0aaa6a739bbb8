// The records of the card-use and card-response requests: the typed extra
// data of a card-use request, the hooks a card's effect adds beside it, and
// the data of the timing points fired before asking.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/card_presets.h"

namespace qd {

class Card;
class Player;
class RoomActions;

// The extra data of a card-use request. It travels as the map that the use
// checks read (toValue); targets are player ids. A field left out is absent
// from the map.
struct UseExtraData {
  // Every listed player must be a target; at least one listed player must
  // be; only listed players may be.
  std::optional<std::vector<int64_t>> must_targets;
  std::optional<std::vector<int64_t>> include_targets;
  std::optional<std::vector<int64_t>> exclusive_targets;
  // These replace the card's fixed targets.
  std::optional<std::vector<int64_t>> fix_targets;
  // The card is used as if this player used it.
  std::optional<int64_t> fix_user;
  std::optional<bool> bypass_distances;
  std::optional<bool> bypass_times;
  // The use does not count toward the times limit.
  std::optional<bool> extraUse;
  // Cards usable only in response may not be chosen.
  std::optional<bool> not_passive;
  // For the computer players: the use happens in the play phase.
  std::optional<bool> playing;

  Value toValue() const;
  // Reads the map as it arrives from outside: a field of the wrong type is
  // left out, a non-map gives an empty record.
  static UseExtraData fromValue(const Value& map);
};

// A hook a card's effect applies to change its own request: given the room,
// the effect data, the shown card and the request, it gives the request.
using UseExtraEffect =
    std::function<Value(RoomActions& room, const Value& effect, const Card& shown, Value request)>;

// The extra data with the hooks kept beside it, never in its map.
struct CardUseExtras {
  UseExtraData data;
  std::vector<UseExtraEffect> extra_effect;
};

// The data of qd.AskForCardUse: a hook that fills `result` supplies the use,
// and the player is not asked.
struct AskForCardUse {
  Player* user = nullptr;
  // The reason shown on the focus bar.
  std::string skillName;
  std::string pattern;
  // The card effect being answered.
  Value eventData;
  // A UseExtraData map or other data.
  Value extraData;
  std::optional<CardUseData> result;
};

// The data of qd.AskForCardResponse: the same without an effect; `result` is
// the response.
struct AskForCardResponse {
  Player* user = nullptr;
  std::string skillName;
  std::string pattern;
  Value extraData;
  const Card* result = nullptr;
};

}  // namespace qd
