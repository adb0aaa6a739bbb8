// Player: the card game's record of one seat (generals, hit points, kingdom,
// gender, phase, flags, skins), its synced property keys, the plain state
// queries, its card areas, equipment slots and private piles, its use
// histories and skills, the seat walks, distance, attack range and hand
// limit, and its snapshot and text forms.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/history_scope.h"
#include "framework/core/player_base.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"
#include "ovra/core/general.h"

namespace qd {

class AbstractRoom;
class CardViewer;
class KnownCardTracker;
struct MoveCardsData;

// The phases of a turn. RoundStart is reserved and never a phase of its own.
enum class Phase : int {
  RoundStart = 1,
  Start = 2,
  Judge = 3,
  Draw = 4,
  Play = 5,
  Discard = 6,
  Finish = 7,
  NotActive = 8,
  PhaseNone = 9,
};

// A player's card areas; the numbers equal CardArea::PlayerHand … PlayerSpecial.
enum class PlayerCardArea : int { Hand = 1, Equip = 2, Judge = 3, Special = 4 };

// The history scopes in order.
inline constexpr std::array<HistoryScope, 4> HistoryTable = {
    HistoryScope::Phase, HistoryScope::Turn, HistoryScope::Round, HistoryScope::Game};

// The four counts of one history record, one per scope, at the scope's
// number - 1. An addition raises all four; the end of a phase, turn or
// round sets that one to 0.
using HistoryRecord = std::array<int, 4>;
// Card or skill name -> its record.
using HistoryMap = std::map<std::string, HistoryRecord, std::less<>>;
// Skill name -> branch name -> its record.
using BranchHistoryMap = std::map<std::string, HistoryMap, std::less<>>;

// How hasSkill asks.
struct SkillQuery {
  // Invalidity skills and marks do not count.
  bool ignoreNullified = false;
  // A dead player holds its skills too.
  bool ignoreAlive = false;
};

// Who a player mark went to: every client, or the seat's own connections
// alone (what the seat may know and others not).
enum class MarkAudience { Everyone, Owner };

// Which seats a seat walk counts as present; by default the living seats
// that are not removed.
struct SeatWalk {
  // Removed seats count like the others.
  bool ignoreRemoved = false;
  // The walk goes this many present seats; 0 or less gives the start.
  int num = 1;
  // A dead player who rests counts as present.
  bool ignoreRest = false;
};

enum class DistanceMode { Left, Right, Both };

// What the distance and attack-range queries leave out and pass on.
struct RangeQuery {
  // Equipment ids of this player to disregard (an equipped card used as,
  // or as part of, the card being played).
  std::span<const int> excludeIds = {};
  // Names of status skills to pass over. The query adds the equipment
  // skills of excludeIds to it, each once, so a caller's list is extended
  // in place; null: a list of the query's own.
  std::vector<std::string>* excludeSkills = nullptr;
  // The card about to be used, passed to the distance skills; may be null.
  const Card* cardForUsing = nullptr;
};

struct DistanceQuery {
  DistanceMode mode = DistanceMode::Both;
  // Dead seats count as if they were alive.
  bool ignore_dead = false;
  RangeQuery range = {};
};

// The states of a switch skill.
inline constexpr int SwitchYang = 0;
inline constexpr int SwitchYin = 1;

// The player area a card area names, or nullopt for a common pile.
std::optional<PlayerCardArea> toPlayerArea(CardArea area);
inline CardArea toCardArea(PlayerCardArea area) { return static_cast<CardArea>(area); }

class Player : public virtual PlayerBase {
 public:
  static constexpr HistoryScope HistoryPhase = HistoryScope::Phase;
  static constexpr HistoryScope HistoryTurn = HistoryScope::Turn;
  static constexpr HistoryScope HistoryRound = HistoryScope::Round;
  static constexpr HistoryScope HistoryGame = HistoryScope::Game;

  // Slot names. The five equipment slots match the equipment sub-types one
  // to one; "HandSlot" and "JudgeSlot" are only ever sealed.
  static constexpr std::string_view WeaponSlot = "WeaponSlot";
  static constexpr std::string_view ArmorSlot = "ArmorSlot";
  static constexpr std::string_view OffensiveRideSlot = "OffensiveRideSlot";
  static constexpr std::string_view DefensiveRideSlot = "DefensiveRideSlot";
  static constexpr std::string_view TreasureSlot = "TreasureSlot";
  static constexpr std::string_view HandSlot = "HandSlot";
  static constexpr std::string_view JudgeSlot = "JudgeSlot";

  // Every field at its initial value (the constructor is the initialisation).
  Player();
  ~Player() override;

  // ---- state ----
  // Read by name; written by the room, the client's mirror and the snapshot
  // reader through the setters (a write tells nobody: the room's property
  // actions do that).

  // May fall below 0.
  int hp() const { return hp_; }
  void setHp(int value) { hp_ = value; }
  int maxHp() const { return maxHp_; }
  void setMaxHp(int value) { maxHp_ = value; }
  int shield() const { return shield_; }
  void setShield(int value) { shield_ = value; }
  const std::string& kingdom() const { return kingdom_; }
  void setKingdom(std::string value) { kingdom_ = std::move(value); }
  // The main general's name; while a general is hidden, the placeholder
  // (the marks "__heg_general" and "__heg_deputy" hold the real names).
  const std::string& general() const { return general_; }
  void setGeneral(std::string value) { general_ = std::move(value); }
  // Empty when there is none.
  const std::string& deputyGeneral() const { return deputyGeneral_; }
  void setDeputyGeneral(std::string value) { deputyGeneral_ = std::move(value); }
  Gender gender() const { return gender_; }
  void setGender(Gender value) { gender_ = value; }
  Phase phase() const { return phase_; }
  void setPhase(Phase value) { phase_ = value; }
  bool faceup() const { return faceup_; }
  void setFaceup(bool value) { faceup_ = value; }
  bool chained() const { return chained_; }
  void setChained(bool value) { chained_ = value; }
  // Kept on the server alone; a client's copy stays false.
  bool dying() const { return dying_; }
  void setDying(bool value) { dying_ = value; }
  bool dead() const { return dead_; }
  void setDead(bool value) { dead_ = value; }
  // Unset reads as false and leaves the property out of snapshots.
  std::optional<bool> role_shown() const { return role_shown_; }
  void setRoleShown(std::optional<bool> value) { role_shown_ = value; }
  std::optional<bool> surrendered() const { return surrendered_; }
  void setSurrendered(std::optional<bool> value) { surrendered_ = value; }
  // Drinks that strengthen the next slash.
  int drank() const { return drank_; }
  void setDrank(int value) { drank_ = value; }
  // Rounds a dead player still rests before coming back; 0 = not resting.
  int rest() const { return rest_; }
  void setRest(int value) { rest_ = value; }
  // The equipment slots; a name may appear more than once (an extra slot).
  const std::vector<std::string>& equipSlots() const { return equipSlots_; }
  void setEquipSlots(std::vector<std::string> value) { equipSlots_ = std::move(value); }
  // One entry per sealed slot; "HandSlot" and "JudgeSlot" seal those areas.
  const std::vector<std::string>& sealedSlots() const { return sealedSlots_; }
  void setSealedSlots(std::vector<std::string> value) { sealedSlots_ = std::move(value); }
  // Ids of the players whose hand this player may see (addBuddy and
  // removeBuddy on the server; the client's mirror sets the list it is told).
  const std::vector<int64_t>& buddy_list() const { return buddy_list_; }
  void setBuddyList(std::vector<int64_t> value) { buddy_list_ = std::move(value); }
  // "main" and "deputy" to the skin in use (a map: name, is_skel, path,
  // files …); a missing key means the default picture. Changed by setSkin.
  const Value& skins() const { return skins_; }

  // ---- synced properties ----

  // "seat", "role", then "general", "deputyGeneral", "maxHp", "hp",
  // "shield", "gender", "kingdom", "dead", "role_shown", "rest", "phase",
  // "faceup", "chained", "equipSlots", "sealedSlots", "skins", "surrendered".
  std::span<const std::string_view> property_keys() const override;
  Value property(std::string_view key) const override;

  // ---- hit points, shield, gender ----

  bool isAlive() const { return !dead_; }
  bool isWounded() const { return hp_ < maxHp_; }
  // maxHp - hp, but never more than maxHp.
  int getLostHp() const;
  // 5 plus the mark "__max_shield_changed" (which may be negative), never
  // below 0.
  int getMaxShield() const;
  // What the generals give: the main general's maxHp and main adjustment;
  // with a registered deputy, half (rounded down) of that plus the deputy's
  // maxHp and deputy adjustment. A hidden general counts by its real name.
  // An unregistered main general raises qd::Error.
  int getGeneralMaxHp() const;
  // Whether the two are of the same gender (with diff: of different ones).
  // A player compared with itself is the same; an Agender player is
  // neither, a Bigender one both.
  bool compareGenderWith(const Player& other, bool diff = false) const;
  bool isMale() const { return gender_ == Gender::Male || gender_ == Gender::Bigender; }
  bool isFemale() const { return gender_ == Gender::Female || gender_ == Gender::Bigender; }

  // ---- friends and enemies ----
  // The rule of the game mode of the current room's "gameMode" setting
  // decides (the default rule when no mode of that name is registered).

  virtual bool isFriend(const Player& to) const;
  virtual bool isEnemy(const Player& to) const;
  // The friends among the current room's living players (all players with
  // include_dead), in the room's order. Without a current card-game room
  // raises qd::Error.
  virtual std::vector<Player*> getFriends(bool include_self = true,
                                          bool include_dead = false) const;
  virtual std::vector<Player*> getEnemies(bool include_dead = false) const;

  // ---- states kept in marks ----

  // From the mark "__switcher_" + name: below 1 (absent) yang, else yin;
  // with afterUse the other state. SwitchYang or SwitchYin.
  int getSwitchSkillState(std::string_view skillName, bool afterUse = false) const;
  // The same as "yang" or "yin".
  std::string_view getSwitchSkillStateText(std::string_view skillName, bool afterUse = false) const;
  // The text of the mark "__questPre_" + name ("failed", "succeed"), or
  // none.
  std::optional<std::string> getQuestSkillState(std::string_view skillName) const;
  // The last reason of the list mark "_extra_turn_count", or "game_rule".
  virtual std::string getCurrentExtraTurnReason() const;
  virtual bool insideExtraTurn() const;

  // Replaces the skins with the map, or with an empty map for nil.
  void setSkin(const Value& newSkins);

  // ---- card areas ----
  // The lists of the hand, the equip area, the judge area and the private
  // piles are the live lists the room's card manager edits when cards move;
  // the operations here change them directly only for the initial deal.

  // The live list of a fixed area (hand, equip, judge); the special area
  // raises qd::Error.
  std::vector<int>& areaCards(PlayerCardArea area);
  const std::vector<int>& areaCards(PlayerCardArea area) const;
  // The live list of a private pile, or null when the player has none of
  // that name.
  std::vector<int>* findPile(std::string_view name);
  const std::vector<int>* findPile(std::string_view name) const;
  // The live list of a private pile, created empty when missing. A pile
  // stays, possibly empty, once it exists.
  std::vector<int>& pileFor(std::string_view name);
  // Every private pile, by name.
  const std::map<std::string, std::vector<int>, std::less<>>& special_cards() const {
    return specialCards_;
  }

  // Appends the ids in order to the area (the named pile for the special
  // area, created when needed). The special area without a name raises.
  void addCards(PlayerCardArea area, std::span<const int> cardIds,
                std::optional<std::string_view> specialName = std::nullopt);
  // Removes the first occurrence of each id, in order. An id this side
  // cannot identify stands as -1: an id that is not in the list takes one
  // -1 instead. An id that is neither there nor replaceable by a -1 raises
  // qd::Error and nothing is removed. A missing pile holds nothing.
  void removeCards(PlayerCardArea area, std::span<const int> cardIds,
                   std::optional<std::string_view> specialName = std::nullopt);

  // Hand, equip and judge ids, in that order.
  std::vector<int> getCardIds() const;
  // The ids of the areas, area by area in the order given. The special area
  // contributes the named pile (nothing for a missing pile, and nothing
  // without a name).
  std::vector<int> getCardIds(std::span<const PlayerCardArea> areas,
                              std::optional<std::string_view> specialName = std::nullopt) const;
  std::vector<int> getCardIds(std::initializer_list<PlayerCardArea> areas,
                              std::optional<std::string_view> specialName = std::nullopt) const {
    return getCardIds(std::span<const PlayerCardArea>(areas.begin(), areas.size()), specialName);
  }
  std::vector<int> getCardIds(PlayerCardArea area,
                              std::optional<std::string_view> specialName = std::nullopt) const;
  // By the letters "h", "e", "j" in the text, always in the order hand,
  // equip, judge; other characters are ignored.
  std::vector<int> getCardIds(std::string_view letters) const;

  int getHandcardNum() const { return static_cast<int>(hand().size()); }
  bool isKongcheng() const { return hand().empty(); }
  bool isNude() const { return hand().empty() && equips().empty(); }
  bool isAllNude() const { return isNude() && judges().empty(); }
  // A copy of the pile; empty for a missing one, which stays missing.
  std::vector<int> getPile(std::string_view name) const;
  // The name of the private pile holding the id, or none. The view stays
  // valid while the pile exists.
  std::optional<std::string_view> getPileNameOfId(int cardId) const;
  // The hand (unless include_hand is false), then the ids each filter skill
  // of the current room lets the player use as hand cards, each id once.
  std::vector<int> getHandlyIds(bool include_hand = true) const;
  // Has the engine filter every hand card anew for this player.
  void filterHandcards();

  // ---- virtual cards in the equip and judge areas ----

  // Records a virtual card standing for its sub-cards; one already recorded
  // is not added twice; a card that is not virtual raises qd::Error.
  virtual void addVirtualEquip(std::shared_ptr<Card> card);
  // Removes and returns the first virtual card whose sub-cards hold the id.
  virtual std::shared_ptr<Card> removeVirtualEquip(int cid);
  const Card* getVirtualEquip(int cid) const;
  std::span<const std::shared_ptr<Card>> virtual_equips() const { return virtualEquips_; }
  // The card an id of the equip or judge area counts as: its virtual card,
  // else the engine's card with filters applied; null when unknown.
  const Card* areaCardOf(int cid) const;

  // ---- equipment and delayed tricks ----

  // The first equip id whose card has the sub-type, or none.
  std::optional<int> getEquipment(CardSubtype subtype) const;
  // The equip ids of the sub-type (all without one), in area order.
  std::vector<int> getEquipments(std::optional<CardSubtype> subtype = std::nullopt) const;
  std::vector<const Card*> getEquipCards(std::optional<CardSubtype> subtype = std::nullopt) const;
  // The judge-area cards of that true name, all without one.
  std::vector<const Card*> getDelayedTrickCards(
      std::optional<std::string_view> name = std::nullopt) const;
  // Some judge-area card has exactly this (full) name.
  bool hasDelayedTrick(std::string_view card_name) const;

  // ---- slots ----

  // The equipment slots (of the sub-type's slot only, none for a sub-type
  // that is no equipment) less one per matching sealed entry, in slot order.
  std::vector<std::string> getAvailableEquipSlots(
      std::optional<CardSubtype> subtype = std::nullopt) const;
  // More available slots of the sub-type (all without one) than equipped
  // ids of it.
  bool hasEmptyEquipSlot(std::optional<CardSubtype> subtype = std::nullopt) const;
  bool isHandAreaSealed() const;
  bool isJudgeAreaSealed() const;

  // ---- use histories ----
  // The server's player replaces the six operations that change counts and
  // tells every client; the operations here call each other through them,
  // so nested changes are told too, inner ones first.

  // Adds num (not 0; negative lowers) to all four counts of the card's
  // record, creating it.
  virtual void addCardUseHistory(std::string_view cardName, int num = 1);
  // With the empty name and neither num nor scope the card history becomes
  // empty; otherwise a scope is required (qd::Error) and count `scope` of
  // the name's record, or of every record for the empty name, becomes num
  // (0 by default). A name without a record stays without one.
  virtual void setCardUseHistory(std::string_view cardName = {},
                                 std::optional<int> num = std::nullopt,
                                 std::optional<HistoryScope> scope = std::nullopt);
  // 0 when the card has no record.
  int usedCardTimes(std::string_view cardName, HistoryScope scope = HistoryScope::Turn) const;

  // As addCardUseHistory, on the skill history.
  virtual void addSkillUseHistory(std::string_view skill_name, int num = 1);
  // Adds num to all four counts of the branch of the skill, creating both.
  virtual void addSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                        int num = 1);
  // Without num and scope, a reset: a name's record becomes zeros (created
  // when absent) and its branches are cleared; the empty name empties the
  // skill history and every branch. Otherwise a scope is required and
  // count `scope` becomes num (0 by default): of every record for the empty
  // name; else of the name's record (created when absent) and, for the name
  // of a skill skeleton, also of the record under its main-effect name.
  virtual void setSkillUseHistory(std::string_view skill_name = {},
                                  std::optional<int> num = std::nullopt,
                                  std::optional<HistoryScope> scope = std::nullopt);
  // Without num and scope, a reset: the empty skill name clears every
  // branch of every skill; a skill and a branch make that branch zeros
  // (created); a skill and the empty branch empty that skill's branch map
  // (which stays). Otherwise a scope is required and count `scope` becomes
  // num (0 by default) in the skill's branch map (created) or, for the
  // empty skill name, in every existing one: of the branch (created) or,
  // for the empty branch name, of every branch.
  virtual void setSkillBranchUseHistory(std::string_view skill_name = {},
                                        std::string_view branch = {},
                                        std::optional<int> num = std::nullopt,
                                        std::optional<HistoryScope> scope = std::nullopt);
  // For the main skill of a skeleton, each of the skeleton's effect names
  // first, in order; then the name itself. With a scope that count becomes
  // 0, without one the full reset of setSkillUseHistory.
  void clearSkillHistory(std::string_view skill_name,
                         std::optional<HistoryScope> scope = std::nullopt);
  // The skill's count (every effect's uses), or the branch's; 0 when the
  // skill has no record, also for a branch.
  int usedSkillTimes(std::string_view skill_name, HistoryScope scope = HistoryScope::Turn,
                     std::optional<std::string_view> branch = std::nullopt) const;
  // The uses of one effect: for the main skill of a skeleton those of its
  // main effect, else the name's own count; 0 when the name has no record.
  int usedEffectTimes(std::string_view skill_name, HistoryScope scope = HistoryScope::Turn) const;

  const HistoryMap& cardUsedHistory() const { return cardUsedHistory_; }
  const HistoryMap& skillUsedHistory() const { return skillUsedHistory_; }
  const BranchHistoryMap& skillBranchUsedHistory() const { return skillBranchUsedHistory_; }
  // Whether any count of the scope, in the card, skill or branch history,
  // is not 0. Most scope ends find nothing counted: that answer is kept
  // until a count of the scope changes, so asking again walks nothing.
  bool hasUseCounts(HistoryScope scope) const;

  // ---- skills ----
  // A name is looked up among the engine's skills. Gaining and losing
  // ordinary skills is told to clients by the room's skill actions.

  // Gains the skill, as a derivative of source_skill when one is given, and
  // its related skills as its own derivatives; returns the skills the
  // player did not hold before, related ones first, the skill last. Each
  // of those that is a trigger skill goes to the room's game logic, each
  // status skill into the room's list of its kind (on a client too). An
  // unregistered name raises qd::Error.
  std::vector<Skill*> addSkill(Skill& skill, Skill* source_skill = nullptr);
  // The empty source name is none.
  std::vector<Skill*> addSkill(std::string_view skill, std::string_view source_skill = {});
  // Loses the skill (only its holding under source_skill when one is given)
  // and its derivatives; returns those the player no longer holds at all,
  // derivatives first. The room's lists and tables keep every skill.
  std::vector<Skill*> loseSkill(Skill& skill, Skill* source_skill = nullptr);
  std::vector<Skill*> loseSkill(std::string_view skill, std::string_view source_skill = {});
  // Whether the player holds the skill now: ownership of its main skill, a
  // filter skill's grant, or (on the server) a pre-shown hidden skill. The
  // status effects of a hidden skill count only once it is no longer
  // hidden. False for an unregistered name.
  bool hasSkill(const Skill& skill, SkillQuery query = {}) const;
  bool hasSkill(std::string_view skill, SkillQuery query = {}) const;
  // hasSkill, and the skill exactly as passed is not hidden (server) or is
  // owned or a derivative (client).
  bool hasShownSkill(const Skill& skill, SkillQuery query = {}) const;
  bool hasShownSkill(std::string_view skill, SkillQuery query = {}) const;
  bool holdsSkill(const Skill& skill) const override { return hasSkill(skill); }

  // Appends a hidden skill and then each of its related skills; returns the
  // skill, or null when it is hidden already. The server's player replaces
  // it to tell the owner (a derived class that overrides it brings the
  // name overload back with a using-declaration).
  virtual Skill* addFakeSkill(Skill& skill);
  // An unregistered name raises "Skill not found".
  Skill* addFakeSkill(std::string_view skill);
  // Removes the hidden skill and one entry of each related skill; returns
  // the skill, or null when it was not hidden.
  virtual Skill* loseFakeSkill(Skill& skill);
  Skill* loseFakeSkill(std::string_view skill);
  bool isFakeSkill(const Skill& skill) const;
  // An unregistered name raises qd::Error.
  bool isFakeSkill(std::string_view skill) const;
  // Whether the skill is a hidden skill this player has pre-shown. The
  // server's player keeps that list; here (and on a client) false.
  virtual bool isPrelighted(const Skill& skill) const;

  // player_skills in order, then the skills of the derivative lists not
  // yet listed.
  std::vector<Skill*> getAllSkills() const;
  // The skeleton names of the owned skills that are general skills: no "#"
  // effects, "&" attached skills or equipment skills; each once.
  std::vector<std::string> getSkillNameList() const;
  // Whether the player may receive the skill when generals are set: lord
  // skills need a shown lord in a role mode, kingdom-bound skills the
  // kingdom, place-bound skills their place ("m" main, "d" deputy) when a
  // place is given. False for an unregistered name.
  bool canAttachSkill(std::string_view skill,
                      std::optional<std::string_view> relate_to_place = std::nullopt) const;

  // Owned in their own right, in the order gained, each once.
  std::span<Skill* const> player_skills() const { return playerSkills_; }
  // Source skill -> the skills held because of it, in the order sources
  // were first given.
  const std::vector<std::pair<Skill*, std::vector<Skill*>>>& derivative_skills() const {
    return derivativeSkills_;
  }
  std::span<Skill* const> fake_skills() const { return fakeSkills_; }

  // ---- seat order, distance, attack range, hand limit ----
  // Every status skill of the room's list of the kind is asked, in list
  // order; each decides whom it affects.

  // A mark "PlayerRemoved" (or a temporary variant of it) or a target-mod
  // skill takes the player out of the seating.
  bool isRemoved() const;
  // 0 to itself, -1 when there is none (a dead `other` unless dead seats
  // count, a removed end), else at least 1.
  int distanceTo(const Player& other, const DistanceQuery& query = {}) const;
  // distanceTo(other) against num by ">", "<", "==", ">=", "<=" or "~="
  // (not equal); false when either is negative or for another operator.
  bool compareDistance(const Player& other, int num, std::string_view op) const;
  // At least 0.
  int getAttackRange(const RangeQuery& query = {}) const;
  // fixLimit widens the range for this question only.
  bool inMyAttackRange(const Player& other, int fixLimit = 0, const RangeQuery& query = {}) const;
  // The hand limit, at least 0.
  int getMaxCards() const;
  // Whether a hand-limit skill leaves the card out of the count against the
  // limit: the discard for the limit neither needs nor may choose it.
  bool isExcludedFromMaxCards(const Card& card) const;
  // The hand cards that count against the hand limit (hidden ones count);
  // the discard for the limit takes the excess over getMaxCards().
  int getMaxCardsCountedNum() const;
  // The walk.num-th following (preceding) seat that counts as present.
  Player* getNextAlive(const SeatWalk& walk = {}) const;
  Player* getLastAlive(const SeatWalk& walk = {}) const;

  // ---- marks that went to the owner alone ----

  // Marks set to go to the owner alone are left out of the snapshot written
  // for any other view. Everyone by default; the setting stays with the
  // name until changed.
  void setMarkAudience(std::string_view name, MarkAudience audience);
  MarkAudience markAudience(std::string_view name) const;
  // Properties likewise: a general dealt in private, until announced to all.
  void setPropertyAudience(std::string_view name, MarkAudience audience);

  // ---- use, prohibition and visibility checks ----
  // Prohibit and visibility skills are asked in the order of the room's
  // lists; the first that forbids (or, for visibility, answers) decides.
  // Extra data is a map or nil (counted as an empty map).

  // Not prohibited from using the card, and its effect skill for this
  // player allows it.
  bool canUse(const Card& card, const Value& extra_data = {}) const;
  // Not prohibited from using the card, nor from using it on `to`; then
  // canUse with the targets fixed to `to` and the card-target filter for
  // `to` with nothing selected yet.
  bool canUseTo(const Card& card, const Player& to, const Value& extra_data = {}) const;
  // Usable in the request being answered: without a response pattern, as
  // canUse; a card that does not match it, never; one that matches, while a
  // request is being answered here, when it is not prohibited from being
  // played (a response) or used (with the card skill's own answer unless the
  // card is passive and the extra data does not say not_passive); with no
  // request answered here, always.
  bool canUseOrResponseInCurrent(const Card& card, const Value& extra_data = {}) const;
  // Of card_names, in order, those a virtual card of that name could be now
  // (canUseOrResponseInCurrent): with subcards, made of them under the skill
  // name; without, with the view-as pattern of skill_name. Names whose card
  // has its name or true name in ban_cards are left out.
  std::vector<std::string> getViewAsCardNames(
      std::string_view skill_name, std::span<const std::string> card_names,
      std::optional<std::span<const int>> subcards = std::nullopt,
      std::span<const std::string> ban_cards = {}, const Value& extra_data = {},
      std::optional<std::string_view> vs_pattern = std::nullopt) const;

  // This player may not use the card on `to`: no available slot of an
  // equipment's sub-type, a sealed judge area or a delayed trick of that
  // name already there, or a prohibit skill forbids.
  bool isProhibited(const Player& to, const Card& card) const;
  // This player may not receive the card without a user: the same tests,
  // except that a stackable delayed trick may join one of its name.
  bool isProhibitedTarget(const Card& card) const;
  bool prohibitUse(const Card& card) const;
  bool prohibitResponse(const Card& card) const;
  bool prohibitDiscard(const Card& card) const;
  // The engine's card of the id (filters applied); an unknown id is not
  // prohibited.
  bool prohibitDiscard(int cardId) const;
  bool canPindian(const Player& to, bool ignoreFromKong = false, bool ignoreToKong = false) const;
  // Whether a mark "RevealProhibited" (or one suffixed with a scope:
  // "-phase", "-turn", "-round", "-noclear") lists the place, "d" for the
  // deputy and "m" for the main general.
  bool prohibitReveal(bool isDeputy = false) const;
  // False with a mark "SortProhibited" or "SortProhibited-" anything.
  bool canSortHandcards() const;

  // ---- moving cards on the board ----

  // Whether the card can go into this player's equip area; convert: an
  // equipped card of the same sub-type may be replaced.
  bool canMoveCardIntoEquip(int cardId, bool convert = true) const;
  bool canMoveCardIntoEquip(const Card& card, bool convert = true) const;
  // Whether this player's equip or judge card of the id may move to `to`. A
  // card that is neither equipment nor a delayed trick raises qd::Error.
  bool canMoveCardInBoardTo(const Player& to, int id) const;
  // flag: none, "e", "j", "ej" or "je" (else qd::Error); true when some id
  // of those areas, not excluded, may move to `to`.
  bool canMoveCardsInBoardTo(const Player& to, std::optional<std::string_view> flag = std::nullopt,
                             std::span<const int> excludeIds = {}) const;

  // ---- buddies and visibility ----

  virtual void addBuddy(const Player& other);
  // Removes one occurrence.
  virtual void removeBuddy(const Player& other);
  // Whether this player may see the hand of `other` (null: a player who
  // left): itself or a buddy, except for an observer's client that may not
  // see the watched seat's cards.
  bool isBuddy(const Player* other) const;
  bool isBuddy(int64_t otherId) const;
  // Whether this player may see the card, optionally while it takes part in
  // the move. -1 is never visible.
  bool cardVisible(int cardId, const MoveCardsData* move = nullptr, bool toChoose = false) const;
  bool roleVisible(const Player& target) const;

  // What this player knows of every card.
  KnownCardTracker& knownCards() const { return *tracker_; }

  // ---- snapshot and text forms ----
  // Beside the base layer: "card_history", "skill_history", "skills" (the
  // owned skills' names), "player_cards" ({1: hand, 2: equip, 3: judge}),
  // "special_cards" (pile name to ids, empty piles included),
  // "buddy_list", "virtual_equips" (virtual cards) and
  // "skill_branch_history", written for the viewer: ids it may not see
  // are -1; marks and properties that went to the owner alone are written
  // only for the owner's view. Derived seats add their keys here.
  virtual Value serializeFor(const CardViewer& viewer) const;
  // The snapshot as everybody sees it.
  Value serialize() const;

  // The player's snapshot read and checked: the base layer, the histories,
  // the owned skills, the card lists, buddies and virtual cards.
  struct Layer : SnapshotLayer {
    HistoryMap cardHistory, skillHistory;
    BranchHistoryMap branchHistory;
    std::vector<Skill*> skills;
    std::array<std::vector<int>, 3> areas;  // hand, equipment, judgement area
    std::map<std::string, std::vector<int>, std::less<>> specialCards;
    std::vector<int64_t> buddies;
    std::vector<std::shared_ptr<Card>> virtualEquips;
  };
  // Reads a snapshot into a Layer; a malformed record raises qd::Error and
  // changes nothing.
  std::unique_ptr<SnapshotLayer> readSnapshot(const Value& snapshot, const RoomBase& room) override;
  // Applies the base layer and the histories, gains each owned skill again
  // (rebuilding derivatives and the room's status skills), then takes the
  // card lists, buddies and virtual cards; the room then records where each
  // card lies.
  void applySnapshot(SnapshotLayer& layer) override;

  // The translated general, with "/" and the translated deputy; when
  // another player of the room gives the same text, the translation of
  // "seat#" and the seat number instead.
  std::string toLogString() const;
  std::string toUIString() const { return toLogString(); }
  // The description of the UI component that shows the player, with the
  // avatar and screen name of the client's native player.
  Value toQml(std::string_view avatar, std::string_view screenName) const;
  // "<Player 5>", "<Bot 2>".
  std::string toString() const override;

 public:
  // The room the player sits in, set when it takes the seat; null for a
  // player no card-game room has seated. Rule queries ask this room, never
  // the current one, so a query on one room's player answers that room's
  // state whichever room is running.
  AbstractRoom* room() const { return room_; }

 protected:
  AbstractRoom* ownRoom() const { return room_; }
  bool writeProperty(std::string_view key, const Value& value, PropertyWrite write) override;

 private:
  const std::vector<int>& hand() const { return playerCards_[0]; }
  const std::vector<int>& equips() const { return playerCards_[1]; }
  const std::vector<int>& judges() const { return playerCards_[2]; }

  std::vector<Skill*>* derivativesOf(const Skill& source);
  const std::vector<Skill*>* derivativesOf(const Skill& source) const;
  // The names to pass over: the caller's list or `own`, extended with the
  // equipment skills of the excluded ids.
  std::vector<std::string>& exclusions(const RangeQuery& query,
                                       std::vector<std::string>& own) const;
  void addEquipSkillExclusions(std::span<const int> excludeIds,
                               std::vector<std::string>& names) const;
  bool countsAsPresent(const SeatWalk& walk) const;

  int hp_ = 0;
  int maxHp_ = 0;
  int shield_ = 0;
  std::string kingdom_ = "qun";
  std::string general_;
  std::string deputyGeneral_;
  Gender gender_ = Gender::Male;
  Phase phase_ = Phase::NotActive;
  bool faceup_ = true;
  bool chained_ = false;
  bool dying_ = false;
  bool dead_ = false;
  std::optional<bool> role_shown_;
  std::optional<bool> surrendered_;
  int drank_ = 0;
  int rest_ = 0;
  std::vector<std::string> equipSlots_;
  std::vector<std::string> sealedSlots_;
  std::vector<int64_t> buddy_list_;
  Value skins_ = Value::map();

  std::array<std::vector<int>, 3> playerCards_;
  // A map: its lists stay where they are when other piles are added.
  std::map<std::string, std::vector<int>, std::less<>> specialCards_;
  std::vector<std::shared_ptr<Card>> virtualEquips_;

  HistoryMap cardUsedHistory_;
  HistoryMap skillUsedHistory_;
  BranchHistoryMap skillBranchUsedHistory_;
  // One bit a scope (Phase first): clear only while every count of the
  // scope is known to be 0. Set by each change that may make one non-zero;
  // cleared by hasUseCounts when it finds none.
  mutable uint8_t useCountsMaybe_ = 0;

  std::vector<Skill*> playerSkills_;
  std::vector<std::pair<Skill*, std::vector<Skill*>>> derivativeSkills_;
  std::vector<Skill*> fakeSkills_;

  std::vector<std::string> ownerOnlyMarks_;
  std::vector<std::string> ownerOnlyProperties_;
  std::unique_ptr<KnownCardTracker> tracker_;
  AbstractRoom* room_ = nullptr;

  friend class AbstractRoom;
};

// The card-game player a seat record is, found among the current room's
// seats without a cast; a record of no room being run is asked its type.
// Null for null and for a record that is no card-game player.
const Player* asCardGamePlayer(const PlayerBase* player);

// Whether the viewer may see the card, optionally while it takes part in
// the move, judged in `room`: the rule the server uses for what each
// recipient may be sent. A null viewer is the view of an outside observer
// who sees no seat's cards: no buddies, no card-visibility skills (the
// move-visibility skills are still asked). -1 is never visible.
bool cardVisibleFor(const AbstractRoom& room, const Player* viewer, int cardId,
                    const MoveCardsData* move = nullptr, bool toChoose = false);

}  // namespace qd
