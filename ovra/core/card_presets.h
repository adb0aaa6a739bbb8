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

namespace qd {

class Card;
class CardSkill;
class Player;
class RoomActions;
class Skill;

// The identity of an effect for EffectRef, made on the first reference. A
// copy of an effect is another effect: the identity is neither copied nor
// moved with it.
class EffectIdentity {
 public:
  EffectIdentity() = default;
  EffectIdentity(const EffectIdentity&) noexcept {}
  EffectIdentity& operator=(const EffectIdentity&) noexcept { return *this; }

 private:
  friend class EffectRef;
  std::shared_ptr<const void> token_;
};

// One effect of a card on one player; the jink's and nullification's
// effects set isCancellOut on the effect they answer.
struct CardEffectData {
  Player* from = nullptr;
  Player* to = nullptr;
  // Every target of the use the effect belongs to.
  std::vector<Player*> tos{};
  std::shared_ptr<Card> card{};
  // The effect's own card skill, used in place of the card's for the offset
  // step and the effect; null for the card's.
  const CardSkill* skill = nullptr;
  // The id of the card-use event the effect belongs to, once it runs in one.
  std::optional<int64_t> useEventId{};
  // A map: effectCardId, prompt (the text of the offset request), players
  // (ids of the players who may answer), effectFrom, useEventId and
  // effectTo (with several targets), and what the card adds.
  Value extra_data = Value::map();
  // The pattern the offset asks for in place of "jink" or "nullification".
  std::optional<std::string> currentResponsePattern{};
  // Asks for the offset in place of the standard one; gives whether the
  // effect ended cancelled out.
  std::function<bool(RoomActions&, CardEffectData&)> offsetFunc{};
  bool isCancellOut = false;
  // Nobody may answer the effect, or nobody may offset it; the lists name
  // single players for whom that holds.
  bool disresponsive = false;
  bool unoffsetable = false;
  std::vector<Player*> disresponsiveList{};
  std::vector<Player*> unoffsetableList{};
  // Card names that may not be used in answer to the effect.
  std::vector<std::string> prohibitedCardNames{};
  // The answers the target must give to offset the effect, when fixed.
  std::optional<int> fixedResponseTimes{};
  EffectIdentity identity{};

  bool isDisresponsive(const Player* player) const {
    return disresponsive || std::find(disresponsiveList.begin(), disresponsiveList.end(), player) !=
                                disresponsiveList.end();
  }
  bool isUnoffsetable(const Player* player) const {
    return unoffsetable || std::find(unoffsetableList.begin(), unoffsetableList.end(), player) !=
                               unoffsetableList.end();
  }
  // 1 unless fixed.
  int getResponseTimes() const { return fixedResponseTimes.value_or(1); }
  bool isProhibitedCardName(std::string_view name) const {
    return std::find(prohibitedCardNames.begin(), prohibitedCardNames.end(), name) !=
           prohibitedCardNames.end();
  }
};

// A reference to an effect that reads as null once the effect is gone, so a
// use kept in the history never points into a freed record.
class EffectRef {
 public:
  EffectRef() = default;
  explicit EffectRef(CardEffectData& effect) {
    if (!effect.identity.token_) effect.identity.token_ = std::make_shared<char>();
    target_ = std::shared_ptr<CardEffectData>(effect.identity.token_,
                                              &effect);  // shares the token's life
  }
  // The effect, or null once it is gone (or for no effect).
  CardEffectData* get() const { return target_.lock().get(); }
  CardEffectData* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::weak_ptr<CardEffectData> target_;
};

// One use of a card, as far as the presets read and fill it.
struct CardUseData {
  Player* from = nullptr;
  std::shared_ptr<Card> card{};
  std::vector<Player*> tos{};
  // The card a nullification answers, and the effect it answers.
  std::shared_ptr<Card> toCard{};
  EffectRef responseToEvent{};

  void addTarget(Player& target) { tos.push_back(&target); }
};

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
