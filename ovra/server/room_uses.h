// RoomUses: the server room's card-use, card-effect and skill-effect
// actions, each run as its executor in the room's game logic.
#pragma once

#include <functional>

#include "ovra/core/actions/uses.h"

namespace qd {

class RoomActions;
class ServerRoomBase;
struct UseReply;

// Owned by a room. It reads the room's logic at each call, since a room
// makes its logic only when the game starts, and reaches the room's other
// actions through the room's handle.
class RoomUses : public UseActions {
 public:
  // Turns a "PlayCard" reply into a use: the room's reply reading, which
  // belongs to its requests.
  using PlayReplyHandler =
      std::function<std::optional<CardUseData>(Player& player, const Value& reply)>;
  // The same for a reply the play phase's check has already decoded.
  using DecodedReplyHandler =
      std::function<std::optional<CardUseData>(Player& player, const UseReply& reply)>;

  // Without a decoded-reply handler, a decoded reply makes no use.
  RoomUses(ServerRoomBase& record, RoomActions& actions, PlayReplyHandler playReply,
           DecodedReplyHandler decodedReply = nullptr)
      : record_(record),
        actions_(actions),
        playReply_(std::move(playReply)),
        decodedReply_(std::move(decodedReply)) {}
  RoomUses(const RoomUses&) = delete;
  RoomUses& operator=(const RoomUses&) = delete;

  const Skill* currentCostSkill() const override { return currentCostSkill_; }
  void setCurrentCostSkill(const Skill* skill) override { currentCostSkill_ = skill; }
  // Runs the skill-effect executor on {player, skill, effect, data}.
  RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                      const std::function<bool()>& effect,
                                      SkillUseData& data) override;
  using UseActions::useSkill;
  // The target's seat keeps the tag; a target without a server seat raises.
  void addQinggangTag(Player& target, AimRecord& aim) override;
  void lowerArmorNullified(Player& player, int count) override;
  // The use and the response run on a record of their own; the caller's
  // data is given the outcome afterwards.
  void useCard(CardUseData& use) override;
  void responseCard(RespondCardData& response) override;
  std::optional<CardUseData> useVirtualCard(std::string_view name, Player& from,
                                            std::span<Player* const> tos,
                                            const UseVirtualCardParams& params = {}) override;
  void doCardEffect(const RecordRef<CardEffectRecord>& effect) override;
  std::optional<CardUseData> handleUseCardReply(Player& player, const Value& reply) override {
    return playReply_(player, reply);
  }
  std::optional<CardUseData> handleUseCardReply(Player& player, const UseReply& reply) {
    return decodedReply_ ? decodedReply_(player, reply) : std::nullopt;
  }

 private:
  ServerRoomBase& record_;
  RoomActions& actions_;
  PlayReplyHandler playReply_;
  DecodedReplyHandler decodedReply_;
  const Skill* currentCostSkill_ = nullptr;
};

}  // namespace qd
