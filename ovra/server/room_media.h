// RoomMedia: what the server room shows its clients that changes no state:
// logs, animations, emotions, sounds, indicators, shown cards and the
// media of a used card.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ovra/core/actions/media.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerPlayerBase;
class ServerRoomBase;

// Owned by a room: it sends through the room's broadcasts, marks shown
// cards in the card zones' trackers and reaches the room's other actions
// through the room's handle.
class RoomMedia final : public MediaActions {
 public:
  RoomMedia(ServerRoomBase& sender, AbstractRoom& zones, RoomActions& actions)
      : sender_(sender), zones_(zones), actions_(actions) {}
  RoomMedia(const RoomMedia&) = delete;
  RoomMedia& operator=(const RoomMedia&) = delete;

  // An "EmptyRequest" to every living seat, which waits the seconds out.
  void animDelay(int seconds) override;
  // Logs the use ("#InvokeSkillTo" with the targets, else "#InvokeSkill")
  // and plays its animation: a limited skill that is neither muted nor a
  // delayed effect, or the type "big", gets "InvokeUltSkill" under its
  // skeleton's name and a 2 s pause; anything else "InvokeSkill". An
  // unknown skill plays "InvokeSkill" with an empty type.
  void notifySkillInvoked(const Player& player, std::string_view skillName,
                          std::optional<std::string> skillType = std::nullopt,
                          std::span<const int64_t> tos = {}) override;
  // "Animate" "Indicate" {from, to = [[id], …]}.
  void doIndicate(int64_t from, std::span<const int64_t> targets) override;
  // "Animate" "Emotion" on a player (optionally permanent) or on a card.
  void setEmotion(const Player& player, std::string_view name,
                  std::optional<bool> permanent = std::nullopt) override;
  void setCardEmotion(int cardId, std::string_view name);
  // "LogEvent" "PlaySound" {name = path} to every seat.
  void broadcastPlaySound(std::string_view path) override;
  // Shows the cards to everybody: logged, recorded as known in the shower's
  // hand (with a shower), "ShowCard" [ids, shower, skill event id or 0],
  // then qd.CardShown for the proposer (the shower by default).
  void showCards(const std::vector<int>& ids, Player* from = nullptr,
                 Player* proposer = nullptr) override;
  // "ShowVirtualCard" [card, shower, footnote, event id or 0].
  void showVirtualCard(const Value& card, const Player* player = nullptr, Value footnote = {},
                       int64_t eventId = 0);
  void playCardEmotionAndSound(const Player& player, const Card& card) override;
  void sendLog(const LogMessage& log) override;
  // "SetCardFootnote" / "SetCardVirtName" [ids, text, virtual].
  void sendFootnote(const std::vector<int>& ids, const Value& log, bool isVirtual = false);
  void sendCardVirtName(const std::vector<int>& ids, std::string_view name,
                        bool isVirtual = false) override;
  // The room's "Animate" to every seat; a list of seats reaches it through
  // ServerRoomBase.
  void doAnimate(std::string_view type, const Value& data) override;
  void delay(double ms) override;
  // "Animate" "SuperLightBox" {path, data}; pause 2000 and fade 500 ms by
  // default; without a path the data defaults to {pause, fade} and the room
  // waits pause + 2 × fade, as it does when `wait` is true.
  void doSuperLightBox(std::optional<std::string> path = std::nullopt, Value extraData = {},
                       std::optional<int> pauseMs = std::nullopt,
                       std::optional<int> fadeMs = std::nullopt, bool wait = false);
  // "LogEvent" with the data (a map, given `type`) to the players, or to
  // every seat when empty.
  void sendLogEvent(std::string_view type, Value data,
                    std::span<ServerPlayerBase* const> players = {});
  // The seat's "PlaySkillSound"; nothing for a player without a server seat.
  void broadcastSkillInvoke(const Player& player, std::string_view skillName,
                            int index = -1) override;

 private:
  ServerRoomBase& sender_;
  AbstractRoom& zones_;
  RoomActions& actions_;
  // The media paths of each card name, found on first use per gender: slot
  // 0 for male players, 1 for the others. The package folders do not change
  // during a game, so no use after the first tests a file.
  struct CardMediaPaths {
    bool found = false;
    std::optional<std::string> animation;
    std::string sound;
  };
  std::map<std::string, std::array<CardMediaPaths, 2>, std::less<>> cardMedia_;
};

}  // namespace qd
