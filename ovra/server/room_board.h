// RoomBoard: the server room's board state of the seats: card, player and
// table marks, properties, banners and tags, skill gain and loss and the
// skills' invalidation.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ovra/core/actions/board.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerRoomBase;
struct NotifyView;

// Owned by a room. It changes the board through the room's record, which
// tells the clients, reads cards and seats from the card layer and reaches
// the room's other actions through the room's handle; what a view may see
// the room judges.
class RoomBoard : public BoardActions {
 public:
  struct Refs {
    ServerRoomBase& record;
    AbstractRoom& zones;
    RoomActions& actions;
    // Whether a connection of the view may see the real card.
    std::function<bool(const NotifyView& view, int cardId)> sees;
    // The command to the connections that see what the owner alone may know.
    std::function<void(const Player& owner, std::string_view command, const Value& data)> toOwner;
  };
  explicit RoomBoard(Refs refs) : refs_(std::move(refs)) {}
  RoomBoard(const RoomBoard&) = delete;
  RoomBoard& operator=(const RoomBoard&) = delete;

  // ---- card marks ----
  // Sets the mark (0 removes it); a real card's mark is announced with
  // "SetCardMark" [id, mark, value] to the views that see the card (all of
  // them when it lies in a public place); a virtual card's stays here.
  void setCardMark(Card& card, std::string_view mark, const Value& value) override;
  // Number marks: set to max(0, current ± count).
  void addCardMark(Card& card, std::string_view mark, int64_t count = 1) override;
  void removeCardMark(Card& card, std::string_view mark, int64_t count = 1) override;
  // Sets to 0 every positive number mark of that name on the player's hand.
  void clearHandMark(Player& player, std::string_view name);

  // ---- table marks: list marks of a player or a card ----
  void addTableMark(PlayerBase& player, std::string_view mark, const Value& value) override;
  void addTableMark(Card& card, std::string_view mark, const Value& value);
  // False, and nothing sent, when the value is there already.
  bool addTableMarkIfNeed(PlayerBase& player, std::string_view mark, const Value& value) override;
  bool addTableMarkIfNeed(Card& card, std::string_view mark, const Value& value);
  // Removes the first occurrence; the last one removes the mark (0 is sent).
  // False, and nothing sent, when the value is absent.
  bool removeTableMark(PlayerBase& player, std::string_view mark, const Value& value) override;
  bool removeTableMark(Card& card, std::string_view mark, const Value& value);

  // ---- player marks, properties, banners and tags ----
  // Sets the mark and tells it to the owner's views alone; the snapshots
  // of other views leave it out.
  void setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) override;
  // The record's own marks, banners, properties and tags, told to every
  // client as the record tells them.
  void setPlayerMark(Player& player, std::string_view mark, const Value& value) override;
  void addPlayerMark(Player& player, std::string_view mark, int64_t count = 1) override;
  void removePlayerMark(Player& player, std::string_view mark, int64_t count = 1) override;
  void setBanner(std::string_view name, Value value) override;
  void setPlayerProperty(Player& player, std::string_view property, const Value& value) override;
  void broadcastProperty(const PlayerBase& player, std::string_view property) override;
  void setTag(std::string_view name, Value value) override;
  // The seat's turnOver; qd::Error for a player that is no seat of a
  // server room.
  void turnOver(Player& player) override;
  // Marks "__questPre_" + name "failed" or "succeed" and sends
  // "UpdateQuestSkillUI" [id, name] to every seat; a skill without the
  // quest tag raises qd::Error.
  void updateQuestSkillState(Player& player, std::string_view skillName,
                             bool failed = false) override;
  // "UpdateQuestSkillUI" once for each of the player's own skills, in order:
  // after a death or a revival every seat redraws the player's skill states.
  void updateAllLimitSkillUI(const Player& player);
  // Property changes (room_property.cpp).
  void changeGender(Player& player, Gender gender, bool sendLog = false) override;
  void changeKingdom(Player& player, std::string_view kingdom, bool sendLog = false) override;
  void changeRole(Player& player, std::string_view role, bool sendLog = false) override;

  // ---- skill gain and loss (room_skills.cpp) ----
  // Names in order: "-" + name loses a skill the player holds, any other
  // name gains a skill it lacks; unknown names are skipped. "AddSkill" and
  // "LoseSkill" [id, name] for every skill gained or no longer held, logs
  // of the visible ones with sendlog; then every living hand refiltered
  // once, then per change in order its timing point (unless no_trigger)
  // and the skeleton's hook. A loss of a held skill is a change, and clears
  // the skill's own invalidations, even when another source still gives it.
  void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) override;
  using BoardActions::handleAddLoseSkills;
  // Skill invalidation (room_upkeep.cpp).
  void invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                       std::string_view suffix) override;
  void validateSkill(Player& player, std::string_view skillName, std::string_view source,
                     std::string_view suffix) override;
  // The room's own skills (ServerRoomBase::addSkill).
  void addRoomSkill(std::string_view skillName) override;

 private:
  // "SetCardMark" to the views that see the card.
  void notifyCardMark(int cardId, std::string_view mark, const Value& value);

  Refs refs_;
};

}  // namespace qd
