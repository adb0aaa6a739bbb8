// What the clients are shown that changes no state: logs, virtual names,
// animations, emotions, sounds, indicators and shown cards.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class MediaActions {
 public:
  virtual ~MediaActions() = default;

  // Everybody waits this many seconds (an animation plays).
  virtual void animDelay(int seconds) = 0;
  // Announces the player's use of the skill: the log and its animation.
  virtual void notifySkillInvoked(const Player& player, std::string_view skillName,
                                  std::optional<std::string> skillType = std::nullopt,
                                  std::span<const int64_t> tos = {}) = 0;
  // The indicator line from one player to the targets.
  virtual void doIndicate(int64_t from, std::span<const int64_t> targets) = 0;
  // An emotion picture on the player's photo.
  virtual void setEmotion(const Player& player, std::string_view name,
                          std::optional<bool> permanent = std::nullopt) = 0;
  virtual void broadcastPlaySound(std::string_view path) = 0;
  // Shows the cards to everybody, as the shower's (when given) hand cards.
  virtual void showCards(const std::vector<int>& ids, Player* from = nullptr,
                         Player* proposer = nullptr) = 0;
  // The card's animation on the player (none for equipment) and its sound
  // to everybody; the paths are found once per card name and gender.
  virtual void playCardEmotionAndSound(const Player& player, const Card& card) = 0;
  // "GameLog" with the record to every seat.
  virtual void sendLog(const LogMessage& log) = 0;
  // "SetCardVirtName": the cards of these ids (virtual-card ids with
  // isVirtual) now show this name.
  virtual void sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                                bool isVirtual = false) = 0;
  // "Animate" of the type with the data, to every seat.
  virtual void doAnimate(std::string_view type, const Value& data) = 0;
  // Everybody waits this many milliseconds (an animation plays).
  virtual void delay(double ms) = 0;
  // Plays the skill's voice line for the player ("PlaySkillSound"; -1 a
  // random line) without announcing or recording a use.
  virtual void broadcastSkillInvoke(const Player& player, std::string_view skillName,
                                    int index = -1) = 0;
};

}  // namespace qd
