// The records that carry a card through the game: its use, a card played in
// answer, the aiming at one target and one card effect, with the target,
// flag and card operations that hooks, requests and card skills apply.
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/seat_array.h"
#include "framework/core/trigger_data.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"

namespace qd {

class CardSkill;
class Player;
class RoomActions;
struct CardEffectData;

// Targets of a use: at most one slot per seat, a few more when a player is
// targeted twice. Order and duplicates are kept.
using TargetList = boost::container::small_vector<Player*, kMaxSeats>;
// The sub-targets of one target slot (the player a target is to attack).
using SubTargetList = boost::container::small_vector<Player*, 2>;
// Slot i belongs to target slot i; the list may be shorter than the
// targets, a missing slot reading as empty, so uses without sub-targets
// keep it empty.
using SubTargetSlots = boost::container::small_vector<SubTargetList, 2>;

// A list of players seen as a span (the inline vectors do not convert).
template <typename List>
std::span<Player* const> playerSpan(const List& list) {
  return {list.data(), list.size()};
}

// A player or a list of players given to an operation; nothing given is
// told apart from an empty list (which makes the operation do nothing).
class PlayerArg {
 public:
  PlayerArg() = default;
  PlayerArg(Player& player) : one_(&player), given_(true), single_(true) {}  // NOLINT
  PlayerArg(std::span<Player* const> list) : list_(list), given_(true) {}    // NOLINT
  template <typename List>
  requires requires(const List& l) {
    { l.data() } -> std::convertible_to<Player* const*>;
    l.size();
  }
  PlayerArg(const List& list) : list_(list.data(), list.size()), given_(true) {}  // NOLINT

  bool given() const { return given_; }
  std::span<Player* const> span() const { return single_ ? std::span(&one_, 1) : list_; }

 private:
  Player* one_ = nullptr;
  std::span<Player* const> list_{};
  bool given_ = false;
  bool single_ = false;
};

// A small map keyed by player that keeps its insertion order (at most a few
// entries; a linear scan).
template <typename V>
class PlayerMap {
 public:
  using Entry = std::pair<Player*, V>;

  const V* find(const Player* player) const {
    for (const Entry& e : entries_)
      if (e.first == player) return &e.second;
    return nullptr;
  }
  V* find(const Player* player) {
    for (Entry& e : entries_)
      if (e.first == player) return &e.second;
    return nullptr;
  }
  // The player's entry, created with V{} at the end when absent.
  V& operator[](Player* player) {
    if (V* v = find(player)) return *v;
    return entries_.emplace_back(player, V{}).second;
  }
  // Whether there was an entry to remove.
  bool erase(const Player* player) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == player) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  boost::container::small_vector<Entry, 2> entries_;
};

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

// A reference to an effect that reads as null once the effect is gone, so a
// use kept in the history never points into a freed record.
class EffectRef {
 public:
  EffectRef() = default;
  explicit EffectRef(CardEffectData& effect);
  // The effect, or null once it is gone (or for no effect).
  CardEffectData* get() const { return target_.lock().get(); }
  CardEffectData* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::weak_ptr<CardEffectData> target_;
};

// Where one real card of a used or played card came from.
struct CardOriginEntry {
  int cardId = 0;
  // A virtual copy of the card as it counted in its area (after filters, or
  // as the virtual equipment or delayed trick standing on it), with its
  // skill names and a copy of its marks;
  // read only: copies of a plain face are shared.
  std::shared_ptr<const Card> beforeCard{};
  // The owner, or null for a card without one.
  Player* from = nullptr;
  CardArea fromArea = CardArea::Unknown;
  // The owner's private pile that held it.
  std::optional<std::string> fromSpecialName{};
};

// Set when a view-as skill made the card.
struct AttachedSkillAndUser {
  int64_t user = 0;
  std::string skillName{};
  // No card animation and no card sound.
  bool muteCard = false;
};

// How hasMark reads the cards' marks.
enum class MarkMatch { Every, Any };

// The face changeCard gives the card; an absent part keeps the current one.
struct CardChange {
  std::optional<std::string> name{};
  std::optional<Suit> suit{};
  std::optional<int> number{};
  // Added to the new card's skill names when not among them.
  std::optional<std::string> skill_name{};
};

template <typename Fields>
class CardRecord;
struct CardUseData;
struct AimData;
// The shared records a timing point carries; a hook reads one with
// t.data<CardUseRecord>() and so on.
using CardUseRecord = CardRecord<CardUseData>;
using CardEffectRecord = CardRecord<CardEffectData>;
using AimRecord = CardRecord<AimData>;

// One use of a card, from its announcement to its clean-up.
struct CardUseData {
  static constexpr std::string_view kRecordName = "UseCardData";

  Player* from = nullptr;
  // A real card, a virtual card with sub-cards, or one without any.
  std::shared_ptr<Card> card{};
  // Filled when the use is announced.
  std::vector<CardOriginEntry> subcardsFromInfo{};
  TargetList tos{};
  SubTargetSlots subTos{};
  // The card this use answers (answering cards have no player targets).
  std::shared_ptr<Card> toCard{};
  // For equipment: "#EquipmentChoice:" index "::" name of the replaced one.
  std::optional<std::string> toPutSlot{};
  EffectRef responseToEvent{};
  // The card takes no effect on these players.
  std::vector<Player*> nullifiedTargets{};
  // Not counted in the user's card-use history.
  bool extraUse = false;
  std::vector<Player*> disresponsiveList{};
  std::vector<Player*> unoffsetableList{};
  int additionalDamage = 0;
  int additionalRecover = 0;
  // Handed to every aim record and effect of the use.
  Value extra_data{};
  // The cards used in answer to this card's effects, each once.
  std::vector<std::shared_ptr<Card>> cardsResponded{};
  // "nullification" among them: nobody is asked to nullify.
  std::vector<std::string> prohibitedCardNames{};
  // Damage dealt by this card to each player.
  PlayerMap<int> damageDealt{};
  // Extra effect passes over all targets, and on single players; counted
  // down by the effect loop.
  int additionalEffect = 0;
  PlayerMap<int> additionalEffectToPlayer{};
  // No pointing line, no target announcement, a footnote without targets.
  bool noIndicate = false;
  std::optional<AttachedSkillAndUser> attachedSkillAndUser{};

  bool hasTarget(const Player& player) const;
  TargetList getAllTargets() const { return tos; }
  // The sub-targets of slot i; empty for a slot without any.
  const SubTargetList& subTosAt(size_t slot) const;
  // Of the player's first slot; empty when it is no target.
  SubTargetList getSubTos(const Player& player) const;
  // Appends each player with a slot of `sub` (the same for every player),
  // or without `sub` a copy of the first slot's sub-targets.
  void addTarget(PlayerArg players, PlayerArg sub = {});
  // Removes each player's first slot; whether one was removed.
  bool removeTarget(PlayerArg players);
  void removeAllTargets();
  // Removes target slot i with its sub-targets.
  void removeSlot(size_t slot);
  // Appends a target with its sub-target slot, keeping the pairing.
  void appendSlot(Player* player, std::span<Player* const> sub);
  // Living players, in the room's order, who could join as targets: not
  // yet targets, not prohibited, accepted by the card skill's
  // modTargetFilter, and able to take the first target's sub-targets.
  // Empty for equipment and delayed tricks.
  TargetList getExtraTargets(const Value& extra_data = {}) const;
  // Replaces the card by a virtual card of the new face, unless the face
  // is unchanged; the clients learn the new name.
  void changeCard(RoomActions& room, const CardChange& change);
  // Every real card came from the player's hand (the user by default).
  bool isUsingHandcard(const Player* player = nullptr) const;
  std::vector<Value> getMark(std::string_view name) const;
  bool hasMark(std::string_view name, MarkMatch match = MarkMatch::Every) const;
  // The target is the only living one.
  bool isOnlyTarget(const Player& target) const;
  void changeEffectTimes(Player& player, int n);
};

// A card played in answer to a request.
struct RespondCardData {
  static constexpr std::string_view kRecordName = "RespondCardData";

  Player* from = nullptr;
  std::shared_ptr<Card> card{};
  std::vector<CardOriginEntry> subcardsFromInfo{};
  EffectRef responseToEvent{};
  // The played cards left in the processing area are not discarded.
  bool skipDrop = false;
  // Another player in whose name the card is shown.
  Player* customFrom = nullptr;
  std::optional<AttachedSkillAndUser> attachedSkillAndUser{};

  bool isUsingHandcard(const Player* player = nullptr) const;
  std::vector<Value> getMark(std::string_view name) const;
  bool hasMark(std::string_view name, MarkMatch match = MarkMatch::Every) const;
};
using RespondCardRecord = PlainRecord<RespondCardData>;

// One effect of a card on one player, or on another card.
struct CardEffectData {
  static constexpr std::string_view kRecordName = "CardEffectData";

  // Null for a delayed trick taking effect in the judge phase.
  Player* from = nullptr;
  std::shared_ptr<Card> card{};
  // Runs the offset step and the effect in place of the card's own skill.
  const CardSkill* skill = nullptr;
  // Null for an effect aimed at a card.
  Player* to = nullptr;
  SubTargetList subTargets{};
  // The targets of an effect without a use (a delayed trick: its owner);
  // an effect of a use reads its use's targets and sub-targets instead.
  TargetList tos{};
  SubTargetSlots subTos{};
  std::shared_ptr<Card> toCard{};
  RecordRef<CardUseRecord> use{};
  EffectRef responseToEvent{};
  int additionalDamage = 0;
  int additionalRecover = 0;
  // A map: effectCardId, prompt (the text of the offset request), players
  // (ids of the players who may answer), effectFrom, useEventId and
  // effectTo (with several targets), and what the card adds.
  Value extra_data = Value::map();
  std::vector<std::shared_ptr<Card>> cardsResponded{};
  bool disresponsive = false;
  bool unoffsetable = false;
  bool nullified = false;
  bool isCancellOut = false;
  // How many cards a player must give to offset it; 1 when absent.
  PlayerMap<int> fixedResponseTimesList{};
  // Who an extra response count applies to; empty: everybody.
  std::vector<Player*> fixedAddTimesResponsors{};
  // Card names that may not be used in answer to the effect.
  std::vector<std::string> prohibitedCardNames{};
  // Read only when the effect has no use.
  std::vector<Player*> disresponsiveList{};
  std::vector<Player*> unoffsetableList{};
  Value currentExtraData{};
  // The pattern the offset asks for in place of "jink" or "nullification".
  std::optional<std::string> currentResponsePattern{};
  // Asks for the offset in place of the standard one; gives whether the
  // effect ended cancelled out.
  std::function<bool(RoomActions&, CardEffectData&)> offsetFunc{};
  // The id of the card-use event the effect belongs to, once it runs in one.
  std::optional<int64_t> useEventId{};
  EffectIdentity identity{};

  // The use's targets, or the effect's own without a use.
  std::span<Player* const> targets() const;
  TargetList getAllTargets() const;
  SubTargetList getSubTos(const Player& player) const;
  bool isOnlyTarget(const Player& target) const;
  // The target defaults to `to`; none at all: false.
  bool isDisresponsive(const Player* target = nullptr) const;
  bool isUnoffsetable(const Player* target = nullptr) const;
  bool isNullified() const;
  // The players (default `to`) join the use's list, or the effect's own
  // list without a use.
  void setDisresponsive(PlayerArg targets = {});
  void setUnoffsetable(PlayerArg targets = {});
  // Sets the effect's own flag when the first player is `to`, and adds the
  // players to the use's nullified targets when there is a use.
  void setNullified(PlayerArg targets = {});
  int getResponseTimes(const Player* target = nullptr) const;
  // Without a number the entry goes, reading 1 again.
  void setResponseTimes(std::optional<int> num = std::nullopt, Player* target = nullptr);
  // The card becomes a copy of itself whose card skill is the named one;
  // a name that is no card skill raises qd::Error.
  void changeCardSkill(std::string_view skillName);
  bool isProhibitedCardName(std::string_view name) const;
};

// The slots of an aim group.
enum class AimSlot : int { Undone = 1, Done = 2, Cancelled = 3 };

// The targets of one aim stage, shared by every aim record of the stage:
// those not yet handled, those handled, those cancelled during the running
// timing point (emptied by the aiming after each point).
struct AimGroup {
  TargetList& operator[](AimSlot slot) { return slots[static_cast<size_t>(slot) - 1]; }
  const TargetList& operator[](AimSlot slot) const { return slots[static_cast<size_t>(slot) - 1]; }
  TargetList slots[3]{};
};

// A flag hooks read and only the cancel operations of AimData set.
class AimCancelled {
 public:
  explicit operator bool() const { return on_; }

 private:
  friend struct AimData;
  bool on_ = false;
};

// The processing of one target of a use during the four aim stages.
struct AimData {
  static constexpr std::string_view kRecordName = "AimData";
  static constexpr AimSlot Undone = AimSlot::Undone;
  static constexpr AimSlot Done = AimSlot::Done;
  static constexpr AimSlot Cancelled = AimSlot::Cancelled;

  // The user and the card; the aiming copies both back into the use.
  Player* from = nullptr;
  std::shared_ptr<Card> card{};
  std::shared_ptr<AimGroup> tos{};
  // The target this record stands for.
  Player* to = nullptr;
  RecordRef<CardUseRecord> use{};
  // A copy of the target's sub-targets taken when the record was made.
  SubTargetList subTargets{};
  // The first record handled in the current stage.
  bool firstTarget = false;
  // Added to the use's extras for this target's effects.
  int additionalDamage = 0;
  int additionalRecover = 0;
  bool disresponsive = false;
  bool unoffsetable = false;
  bool nullified = false;
  AimCancelled cancelled{};
  PlayerMap<int> fixedResponseTimesList{};
  // The use's extra data, copied back into the use after each point.
  Value extra_data{};
  // Extra data for this target alone, handed on to its effects.
  Value currentExtraData{};

  // Slot 1 a copy of the players, slots 2 and 3 empty.
  static AimGroup initAimGroup(std::span<Player* const> players);
  // Slot 1 followed by slot 2.
  TargetList getAllTargets() const;
  TargetList& getUndoneTargets() { return (*tos)[Undone]; }
  TargetList& getDoneTargets() { return (*tos)[Done]; }
  TargetList& getCancelledTargets() { return (*tos)[Cancelled]; }
  // Moves the player's first occurrence from slot 1 to the end of slot 2.
  void setTargetDone(const Player& player);
  // As for the use, the record's own sub-targets tested.
  TargetList getExtraTargets(const Value& extra_data = {}) const;
  void changeCard(RoomActions& room, const CardChange& change);
  // Appends the players to slot 1 (then sorted into action order) or to
  // slot 2, and to the use's targets with `sub` or this record's
  // sub-targets; logs "#TargetAdded".
  void addTarget(RoomActions& room, PlayerArg players, PlayerArg sub = {},
                 AimSlot into = AimSlot::Undone);
  // Removes every occurrence of each player from slots 1 and 2 and its
  // every slot from the use; logs "#TargetCancelled" in any case.
  void cancelTarget(RoomActions& room, PlayerArg targets);
  // Cancels this record's own target once; false when already cancelled
  // or the target is not in slot 1.
  bool cancelCurrentTarget(RoomActions& room);
  // Every target into slot 3, none left in the use; no log.
  void cancelAllTarget();
  // Drops dead players from slots 1 and 2 and their slots from the use.
  void removeDeadTargets();
  bool isOnlyTarget(const Player& target) const;
  bool isDisresponsive(const Player* target = nullptr) const;
  bool isUnoffsetable(const Player* target = nullptr) const;
  bool isNullified() const;
  void setDisresponsive(PlayerArg targets = {});
  void setUnoffsetable(PlayerArg targets = {});
  // Adds the players (default the record's target) to the use's nullified
  // targets and logs "#TargetNullified"; the record's flag stays.
  void setNullified(RoomActions& room, PlayerArg targets = {});
  int getResponseTimes(const Player* target = nullptr) const;
  void setResponseTimes(std::optional<int> num = std::nullopt, Player* target = nullptr);
};

// A record of these fields as a timing point carries it. The fields' own
// extra data is the one the records speak of, in place of the record base's
// free slot.
template <typename Fields>
class CardRecord final : public TriggerRecord<CardRecord<Fields>>, public Fields {
 public:
  static constexpr std::string_view kRecordName = Fields::kRecordName;
  using Fields::extra_data;
  // A record made from kept fields copies them once, straight into place.
  explicit CardRecord(const Fields& fields) : Fields(fields) {}
  explicit CardRecord(Fields&& fields) : Fields(std::move(fields)) {}
};

inline EffectRef::EffectRef(CardEffectData& effect) {
  if (!effect.identity.token_) effect.identity.token_ = std::make_shared<char>();
  target_ = std::shared_ptr<CardEffectData>(effect.identity.token_, &effect);
}

}  // namespace qd
