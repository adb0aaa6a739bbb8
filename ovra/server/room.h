// Room: the server's room of the card game, one record that is both the
// card-game room (cards, players, status skills, snapshot) and the server
// room (resume protocol, broadcasts, requests, game over), and the room
// that carries out the game's actions for content.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/room_actions.h"

namespace qd {

class Room : public AbstractRoom, public ServerRoomBase, public RoomActions {
 public:
  // Keeps the native room, which must outlive this room; its seats are
  // ServerPlayers.
  explicit Room(NativeRoom& room);
  ~Room() override;

  bool isServerRoom() const override { return true; }
  RoomActions* actions() override { return this; }

  // ---- RoomActions ----
  const AbstractRoom& state() const override { return *this; }
  using AbstractRoom::getCardOwner;
  Player* getCardOwner(int cardId) const override;
  Player* getPlayerById(int64_t id) const override;
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const override;
  // Fires through the room's logic.
  TriggerResult trigger(const TriggerEventClass& event, Player* target, Value data = {},
                        TriggerOptions options = {}) override;
  std::vector<const Card*> getEquipCards(const Player& player) const override;
  // The actions below are carried out by the game events of the room; until
  // they exist each raises qd::Error naming itself.
  void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) override;
  std::optional<CardUseData> askToUseCard(Player& player,
                                          const AskToUseCardParams& params) override;
  std::optional<CardUseData> askToNullification(std::span<Player* const> players,
                                                const AskToUseCardParams& params) override;
  void useCard(CardUseData& use) override;
  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) override;
  void animDelay(int seconds) override;
  bool useSkill(Player& player, const Skill& skill, const std::function<bool()>& effect,
                SkillUseData& data) override;
  // Raised by each request the room sends; none is sent yet.
  uint64_t requestsSent() const override { return requestsSent_; }
  const Skill* currentCostSkill() const override { return current_cost_skill_; }
  void setCurrentCostSkill(const Skill* skill) override { current_cost_skill_ = skill; }
  std::vector<int> getNCards(int num, std::string_view from = "top") override;
  void sortByAction(std::vector<Player*>& players, const Player* player = nullptr) const override;
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override;
  void throwAllCards(PlayerBase& player, std::string_view flag) override;

 protected:
  // Both bases keep a typed view of the one seat list.
  void seatsChanged() override;

 private:
  uint64_t requestsSent_ = 0;
  const Skill* current_cost_skill_ = nullptr;
};

}  // namespace qd
