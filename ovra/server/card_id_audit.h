// CardIdAudit: proves that no in-process connection of a room is sent
// a card id that its view may not see. It decodes every packet to every
// connection, collects the real card ids in it (the cards written with their
// tags, the sub-cards of virtual cards, and the id lists of the commands
// that carry bare ids) and checks each against the connection's view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/value.h"
#include "framework/host/packet_router.h"
#include "framework/server/server_player_base.h"

namespace qd {

class Room;

class CardIdAudit final : public PacketAudit {
 public:
  // Picks the bare card ids out of one command's payload.
  using IdFields = std::function<void(const Value& payload, std::vector<int>& ids)>;

  // Audits every notification to an in-process connection of the room's
  // host room while it lives; the room must outlive it. Raises qd::Error
  // when the room's host cannot audit its connections (it is neither the
  // self-test host nor the local host).
  explicit CardIdAudit(Room& room);
  ~CardIdAudit() override;

  // Lets the connection of that player id see the card from now on: it was
  // shown to it outside the view rules.
  void disclose(int64_t connectionId, int cardId);
  // Where a command carries bare card ids; the commands of the room's core
  // are known from the start.
  static void addIdFields(std::string_view command, IdFields fields);

  // One line per id that reached a connection whose view may not see it:
  // "<command> to <connection id>: card <id>".
  const std::vector<std::string>& failures() const { return failures_; }
  // How many packets were checked.
  int packets() const { return packets_; }

  void onNotify(const NativeServerPlayer& to, std::string_view command,
                std::string_view data) override;

 private:
  // A "MoveCards" payload: every id of an entry judged with its move.
  void checkMoveCards(const NativeServerPlayer& to, const NotifyView& view, std::string_view data);

  Room& room_;
  std::set<std::pair<int64_t, int>> disclosed_;
  std::vector<std::string> failures_;
  int packets_ = 0;
  ScopedPacketAudit scope_;
};

}  // namespace qd
