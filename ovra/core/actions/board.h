// The board state of the seats: marks, properties, banners and tags,
// and the skills of the seats and of the room.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class BoardActions {
 public:
  virtual ~BoardActions() = default;

  // Card marks, announced to the views that see the card; number marks
  // never fall below 0.
  virtual void setCardMark(Card& card, std::string_view mark, const Value& value) = 0;
  virtual void addCardMark(Card& card, std::string_view mark, int64_t count = 1) = 0;
  virtual void removeCardMark(Card& card, std::string_view mark, int64_t count = 1) = 0;
  // List marks of a player: append; append unless present (false then);
  // remove the first occurrence (false when absent).
  virtual void addTableMark(PlayerBase& player, std::string_view mark, const Value& value) = 0;
  virtual bool addTableMarkIfNeed(PlayerBase& player, std::string_view mark,
                                  const Value& value) = 0;
  virtual bool removeTableMark(PlayerBase& player, std::string_view mark, const Value& value) = 0;
  // A player mark that only the player's own views learn.
  virtual void setPlayerMarkForOwner(Player& player, std::string_view mark, const Value& value) = 0;
  // Number marks of a player, announced to every view; they never fall
  // below 0.
  virtual void addPlayerMark(Player& player, std::string_view mark, int64_t count = 1) = 0;
  virtual void removePlayerMark(Player& player, std::string_view mark, int64_t count = 1) = 0;
  // Turns the player's general over (face down or up again), through its
  // timing points.
  virtual void turnOver(Player& player) = 0;
  // The quest skill succeeded or failed.
  virtual void updateQuestSkillState(Player& player, std::string_view skillName,
                                     bool failed = false) = 0;
  // Each runs the property-change executor with that value alone and does
  // nothing when it is the player's present one.
  virtual void changeGender(Player& player, Gender gender, bool sendLog = false) = 0;
  virtual void changeKingdom(Player& player, std::string_view kingdom, bool sendLog = false) = 0;
  // Logged when sendLog is set or the player's role is shown.
  virtual void changeRole(Player& player, std::string_view role, bool sendLog = false) = 0;
  // Gives the player each named skill that it lacks and takes each name
  // with a leading "-" that it has.
  virtual void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                                   const AddLoseSkillsOptions& options) = 0;
  // The same with the names joined by "|" in one text (empty parts dropped).
  void handleAddLoseSkills(Player& player, std::string_view skill_names,
                           const AddLoseSkillsOptions& options = {});
  // Adds `source` to the skill's invalidations in the player's mark
  // "InvalidSkills" + suffix (suffix empty for the plain mark); one source
  // may invalidate a skill several times.
  virtual void invalidateSkill(Player& player, std::string_view skillName, std::string_view source,
                               std::string_view suffix) = 0;
  // Takes one `source` out of the skill's invalidations in the player's mark
  // "InvalidSkills" + suffix (suffix empty for the plain mark).
  virtual void validateSkill(Player& player, std::string_view skillName, std::string_view source,
                             std::string_view suffix) = 0;
  virtual void addRoomSkill(std::string_view skillName) = 0;
  virtual void setTag(std::string_view name, Value value) = 0;
  // Sets the seat's property and tells every client.
  virtual void setPlayerProperty(Player& player, std::string_view property, const Value& value) = 0;
  virtual void broadcastProperty(const PlayerBase& player, std::string_view property) = 0;
  // Each change is told to every client. A mark or banner set to 0 is
  // removed (number marks: addPlayerMark).
  virtual void setPlayerMark(Player& player, std::string_view mark, const Value& value) = 0;
  virtual void setBanner(std::string_view name, Value value) = 0;
};

}  // namespace qd
