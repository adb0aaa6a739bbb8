// The ready-made card hooks most cards share: the standard target filter,
// the usability tests of cards aimed at everybody or at fixed targets, the
// targets of a use that affects everybody, and the slash and trick offsets
// asked through the room's card requests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/card_use_records.h"

namespace qd {

class Card;
class CardSkill;
class Player;
class RoomActions;
class Skill;

struct AskToUseCardParams {
  std::string skill_name{};
  std::string pattern{};
  std::string prompt{};
  bool cancelable = true;
  Value extra_data{};
  CardEffectData* event_data = nullptr;
};

namespace util {

// Whether to_select may be added to the selected targets: the card skill's
// modTargetFilter, then its maximum (above 0) not yet reached, then the
// user not prohibited, then must_targets, include_targets and
// exclusive_targets of the extra data. selected_cards is not read.
bool CardTargetFilter(const CardSkill& skill, const Player& player, const Player& to_select,
                      std::span<const int64_t> selected, std::span<const int> selected_cards,
                      const Card& card, const Value& extra_data = {});
// Some living player, the user included, is not prohibited for the user as
// a target of the card; without a card, a living player exists.
bool GlobalCanUse(const Skill& skill, const Player& player, const Card* card);
// The same over the living players other than the user.
bool AoeCanUse(const Skill& skill, const Player& player, const Card* card);
// One of the card's fixed targets is not prohibited and passes the target
// filter with nothing selected; no fixed targets: false.
bool CanUseToSelf(const Skill& skill, const Player& player, const Card& card,
                  const Value& extra_data = {});
bool CanUseFixedTarget(const Skill& skill, const Player& player, const Card& card,
                       const Value& extra_data = {});
// A use without targets gets every living player (the user only with
// include_self) that the user is not prohibited from targeting.
void AoeCardOnUse(const Skill& skill, const Player& player, CardUseData& use,
                  bool include_self = false);
// Asks the effect's target for a jink; whether the effect ended cancelled.
bool SlashOffsetFunc(RoomActions& room, CardEffectData& effect);
// Asks the players of the extra data's players for a nullification;
// whether the effect ended cancelled.
bool TrickOffsetFunc(RoomActions& room, CardEffectData& effect);

}  // namespace util
}  // namespace qd
