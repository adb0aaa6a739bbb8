// PlayerBase: the record of one seat that every board game shares (id, role,
// seat number, the ring through next, marks) and the base layer of its snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class CborObjectWriter;

class RoomBase;
class Skill;

// Suffixes of the temporary variants of a player mark ("name-x-turn" …) that
// hasMark counts as the mark itself.
inline constexpr std::array<std::string_view, 4> kPlayerMarkSuffixes = {"-phase", "-turn", "-round",
                                                                        "-noclear"};

// A seat. Marks are named values: numbers, texts, lists, maps or live
// objects; setting 0 removes a mark and an absent mark reads 0. Mark names
// carry their display and clearing rules ("@" shown with its value, "@@"
// without, "@$" cards, "@&" generals, "@[type]" a registered display rule;
// "-phase", "-turn", "-round" cleared when that scope ends, "-noclear" kept
// when a dead player's marks are thrown away); the record stores any name.
class PlayerBase : public Object {
 public:
  // Players travel in CBOR as this tag with their id.
  static constexpr uint64_t kCborTag = 33001;

  PlayerBase() = default;
  PlayerBase(const PlayerBase&) = delete;
  PlayerBase& operator=(const PlayerBase&) = delete;
  ~PlayerBase() override = default;

  // Read by name, written through the setters by the room that seats the
  // player, the client's mirror and the snapshot reader.

  // Positive for humans, negative for robots, unique in the room.
  int64_t id() const { return id_; }
  void setId(int64_t value) { id_ = value; }
  // The hidden role ("lord", "loyalist" …); empty before roles are dealt.
  const std::string& role() const { return role_; }
  void setRole(std::string value) { role_ = std::move(value); }
  // Seat number from 1 in table order once seats are arranged; 0 before.
  int seat() const { return seat_; }
  void setSeat(int value) { seat_ = value; }
  // The player of the next seat; the seats form a ring, dead ones included.
  PlayerBase* next() const { return next_; }
  void setNext(PlayerBase* value) { next_ = value; }

  // Names of the fields that are synced to clients and written into the
  // snapshot: "seat" and "role", then those of the derived class, which
  // returns the whole list.
  virtual std::span<const std::string_view> property_keys() const;
  // The synced field of that name; nil for a name this class does not know.
  // Derived classes answer their own keys and pass the rest to their base.
  virtual Value property(std::string_view key) const;
  // The name the player's connection shows; empty where this side knows no
  // connection.
  virtual std::string screenName() const { return {}; }
  // Sets the synced field of that name; false for a name this class does not
  // know. A value of the wrong kind raises qd::Error.
  bool setProperty(std::string_view key, const Value& value) {
    return writeProperty(key, value, PropertyWrite::Store);
  }

  // Raise or lower a number mark by count (0 when absent), never below 0;
  // reaching 0 removes it. A mark holding anything but a number raises.
  void addMark(std::string_view name, int64_t count = 1);
  void removeMark(std::string_view name, int64_t count = 1);
  // Stores the value as it is (lists and maps by reference); 0 and nil remove
  // the mark. A new mark goes after the existing ones.
  void setMark(std::string_view name, Value value);
  // 0 when absent or false; a list or map comes back as a one-level copy
  // (inner lists shared); a live object or a plain value as it is.
  Value getMark(std::string_view name) const;
  // A one-level copy of a list or map mark; an empty list for anything else.
  Value getTableMark(std::string_view name) const;
  // The mark names in the order the marks were first set.
  std::vector<std::string> getMarkNames() const;

  struct FoundMark {
    Value value;  // read as getMark reads it
    std::string name;
  };
  // The first mark, in insertion order, named `name`, or named `name` + "-"
  // … with one of the suffixes anywhere in its name; nullopt when none.
  std::optional<FoundMark> hasMark(
      std::string_view name,
      std::span<const std::string_view> suffixes = kPlayerMarkSuffixes) const;
  // Whether a mark named `markName` is the mark `name` itself or one of its
  // temporary variants, as hasMark matches them.
  static bool isMarkOrVariant(std::string_view markName, std::string_view name,
                              std::span<const std::string_view> suffixes = kPlayerMarkSuffixes);
  // False when no stored mark can be a temporary variant of `name`, so a
  // caller may look the mark up by its name alone. Kept as a 64-bit summary of
  // the heads (the text before the first "-") of the names holding a "-";
  // a removed mark may leave its bit set, which costs a walk, never a miss.
  bool mayHoldVariantOf(std::string_view name) const;

  // The stored marks, for code that walks them (clearing, display).
  const ValueMap& mark() const { return mark_; }

  // Whether the seat holds the skill, as trigger skills ask by default; the
  // ruleset's player answers from its skills. False in the base record.
  virtual bool holdsSkill(const Skill& skill) const;

  // The base layer of the snapshot: {properties: {key: value …}, mark: CBOR
  // bytes of the mark map, its objects written by `writer`, the recipient's
  // writer}. Derived classes add their keys to the same map.
  virtual Value serialize(const CborObjectWriter& writer) const;

  // A snapshot of this player read and checked, not yet applied. Derived
  // classes derive their own layer from it.
  struct SnapshotLayer {
    virtual ~SnapshotLayer() = default;
    std::vector<std::pair<std::string, Value>> properties;
    ValueMap marks;
  };
  // Reads and checks a snapshot, resolving live objects against the room,
  // without changing the player. Raises qd::Error on a malformed layer (a
  // missing or ill-typed key, bytes that do not decode, an unknown property,
  // an object the room lacks).
  virtual std::unique_ptr<SnapshotLayer> readSnapshot(const Value& snapshot, const RoomBase& room);
  // Applies what readSnapshot of this player gave; never raises.
  virtual void applySnapshot(SnapshotLayer& layer);
  // Both: a malformed snapshot leaves the player as it was.
  void deserialize(const Value& snapshot, const RoomBase& room);

  uint64_t cborTag() const override { return kCborTag; }
  Value cborContent() const override { return Value(id_); }
  std::string toString() const override;

 protected:
  enum class PropertyWrite : uint8_t { Check, Store };
  // Decodes a value for the synced field of that name and, with Store, sets
  // the field; false for a name this class does not know. A value of the
  // wrong kind raises qd::Error in both modes, so that Check tells whether a
  // Store would take it. Derived classes answer their own keys and pass the
  // rest to their base.
  virtual bool writeProperty(std::string_view key, const Value& value, PropertyWrite write);
  // Reads the base layer of a snapshot into a layer of the derived class.
  void readBaseLayer(const Value& snapshot, const RoomBase& room, SnapshotLayer& into);

  // Whether serialize writes the mark of that name into the snapshot being
  // written: every mark in the base record; a derived record leaves out
  // marks the view it is written for may not know.
  virtual bool markInSnapshot(std::string_view name) const;
  // The same for a property.
  virtual bool propertyInSnapshot(std::string_view name) const;

 private:
  static uint64_t variantHeadBit(std::string_view head);
  void noteVariantHead(std::string_view markName);

  int64_t id_ = 0;
  std::string role_;
  int seat_ = 0;
  PlayerBase* next_ = nullptr;
  ValueMap mark_;
  uint64_t variantHeads_ = 0;
};

}  // namespace qd
