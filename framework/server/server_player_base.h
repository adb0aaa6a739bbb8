// ServerPlayerBase: a seat of a server room bound to its native player, to
// the connection that controls it and to the connections that view the game
// from it; it sends every notification addressed to the seat (with the
// copies for outside observers), rebuilds a reconnecting client, adds the
// server layer to the player snapshot and keeps the player's stored states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/server/ai_base.h"

namespace qd {

class ServerRoomBase;
class ServerPlayerBase;
class Skill;

// The view one packet is built for: the seat whose notify sends it, and
// whether the recipient is an outside observer bound to that seat rather
// than a seated connection viewing it.
struct NotifyView {
  const ServerPlayerBase* seat = nullptr;
  bool observer = false;
};

// Options of the host process, never room settings.
struct HostOptions {
  // Whether each view gets only the card ids it may see (the default). Off
  // gives every connection the exact wire form: for wire-exact tests and a
  // full-view recorder.
  bool mask_hidden_cards = true;
};
HostOptions& hostOptions();

// The payloads of one notification when views may differ in what they get.
// Each view has a key; views with equal keys get the same bytes, encoded
// once per distinct key, when first needed. A view whose bytes are empty
// gets no packet. One object serves a whole broadcast, so seats share the
// encodings. Made as NotifyPayloads from a key function and an encoder.
class ViewPayloads {
 public:
  ViewPayloads(const ViewPayloads&) = delete;
  ViewPayloads& operator=(const ViewPayloads&) = delete;

  // The bytes for the view; stay valid as long as this object.
  std::string_view bytesFor(const NotifyView& view);
  // How many payloads have been encoded.
  int encodings() const { return count_; }

 protected:
  ViewPayloads() = default;
  ~ViewPayloads() = default;

  struct Entry {
    int64_t key = 0;
    std::string_view bytes;
    // The bytes, when the encoder gave them as a string of their own.
    std::string own;
  };

 private:
  // Most notifications have at most a few distinct payloads.
  static constexpr int kInline = 4;

  virtual int64_t keyOf(const NotifyView& view) = 0;
  // Sets the entry's bytes for its key.
  virtual void encode(Entry& entry) = 0;

  Entry& add(int64_t key);

  int count_ = 0;
  Entry inline_[kInline];
  // Past the inline ones; boxed, so that no entry moves once made.
  std::vector<std::unique_ptr<Entry>> more_;
};

// `keyOf(view)` names the payload a view gets; `encode(key)` returns its
// bytes, either as a string, kept here, or as a view of bytes the caller
// keeps alive as long as this object.
template <typename KeyFn, typename EncodeFn>
class NotifyPayloads final : public ViewPayloads {
 public:
  NotifyPayloads(KeyFn keyOf, EncodeFn encode)
      : keyOf_(std::move(keyOf)), encode_(std::move(encode)) {}

 private:
  int64_t keyOf(const NotifyView& view) override { return keyOf_(view); }
  void encode(Entry& entry) override {
    if constexpr (std::is_same_v<std::invoke_result_t<EncodeFn&, int64_t>, std::string_view>) {
      entry.bytes = encode_(entry.key);
    } else {
      entry.own = encode_(entry.key);
      entry.bytes = entry.own;
    }
  }

  KeyFn keyOf_;
  EncodeFn encode_;
};

class ServerPlayerBase : public virtual PlayerBase {
 public:
  // Binds the seat to its own native player, which must outlive the seat;
  // it controls the seat and views the game from it at first.
  explicit ServerPlayerBase(NativeServerPlayer& player);

  // The controlling connection: the native player whose answers count.
  NativeServerPlayer* serverplayer;
  // The seat's own native player; never changes.
  NativeServerPlayer* _splayer;
  // The connections that see the game from this seat, in the order added.
  // Every seat's own connection is in exactly one seat's list: the seat it
  // views now.
  std::vector<NativeServerPlayer*> _observers;
  // Seconds that time-outs have cost since the seat's last positive answer.
  int64_t _timewaste_count = 0;
  // Set by the room that made the seat.
  ServerRoomBase* room = nullptr;
  // The seat's computer player; answers once no online human is left to
  // wait for. Null: the seat takes its default replies.
  std::unique_ptr<AI> ai;

  // The connection that controlled the seat when it was made: the own native
  // player here; the ruleset's seat answers the first of its controllers.
  virtual NativeServerPlayer* initialController() const { return _splayer; }

  // ---- notifications ----
  // Encodes the payload as CBOR once and sends it to the seat's viewers and
  // to the outside observers bound to the seat.
  virtual void doNotify(std::string_view command, const Value& data);
  // The same with the payload's live objects written by `writer`.
  void doNotify(std::string_view command, const Value& data, const CborObjectWriter& writer);
  // Sends encoded bytes: to every viewer not in the robot state, each packet
  // counted by the room; then, uncounted, to every outside observer bound
  // to this seat that the native room still lists and that is not a robot
  // ("Reconnect" excepted: observers follow the incremental notifications);
  // then lets the room's flood guard act.
  virtual void notifyEncoded(std::string_view command, std::string_view data);
  // The same with a payload per view: the viewers get the bytes of
  // {this, false}, the observers those of {this, true}.
  void notifyViews(std::string_view command, ViewPayloads& payloads);
  // Broadcasts "Chat" {type = 2, sender = id, msg}.
  void chat(std::string_view msg);

  // Rebuilds the client of the seat's own player after a reconnect: the
  // room snapshot for this seat, the own connection moved back here from
  // whichever seat it viewed, "Reconnect" and "RoomOwner" to this seat, a
  // "PropertyUpdate" of "state" to everybody, then the room's chance to send
  // again the packet of a request that still waits for the seat it viewed.
  virtual void reconnect();

  // Gives the seat a pre-lit skill; the ruleset's seat records it and tells
  // its owner, giving the skill recorded. Nothing here: null.
  virtual Skill* addFakeSkill(Skill& skill);

  // The player snapshot with `setup_data` = [id, screen name, avatar,
  // false, total game time] of the own native player.
  Value serialize(const CborObjectWriter& writer) const override;

  // ---- stored states ----
  // The player's save for the current game mode and the global saves by
  // key, as JSON through the host. An older host without the operation and
  // data that does not encode or decode give warnings: saves store nothing,
  // loads give an empty record. A host that answers later suspends the room
  // (a save until "query_done", a load until a reason that parses as JSON),
  // so these run only where the room may wait.
  void saveState(const Value& data);
  Value getSaveState();
  void saveGlobalState(std::string_view key, const Value& data);
  Value getGlobalSaveState(std::string_view key);

 protected:
  // Adds `setup_data` to a snapshot written by this seat's record; a
  // joined seat calls it on the snapshot of its other base.
  void addSetupData(Value& snapshot) const;

 private:
  // Sends to the viewers and the observers; the bytes come from the
  // functions, each asked only when a packet needs them.
  template <typename ViewerBytes, typename ObserverBytes>
  void fanOut(std::string_view command, ViewerBytes viewerBytes, ObserverBytes observerBytes);
};

}  // namespace qd
