// ServerPlayer: the joined seat's snapshot and pre-lit skills.
#include "ovra/server/server_player.h"

#include "ovra/core/card.h"
#include "ovra/server/ai/seat_ai.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {

// A seat's state changes here are paired with a broadcast: the Player part is changed first, then
// the command goes to the room's seats. Before a room is set the state still changes but nothing
// is sent. Adding a buddy goes one step further and sends this seat's own views the other player's
// hidden areas. A new seat starts with its own connection as the sole controller and with a
// computer player attached.
ServerPlayer::ServerPlayer(NativeServerPlayer& player)
    : ServerPlayerBase(player), _controller_stack{&player} {
  ai = std::make_unique<SmartSeatAI>(*this);
}

ServerPlayer::~ServerPlayer() = default;

Value ServerPlayer::serializeFor(const CardViewer& viewer) const {
  Value out = Player::serializeFor(viewer);
  // The setup data is added on top of the viewer's snapshot, so a plain Player snapshot lacks it.
  addSetupData(out);
  return out;
}

namespace {

// An absent number travels as an empty value, which keeps "not given" apart from 0.
Value opt(std::optional<int> v) { return v ? Value(*v) : Value(); }
// The scope travels as its enum number, so renumbering HistoryScope changes what clients receive.
Value opt(std::optional<HistoryScope> v) { return v ? Value(static_cast<int>(*v)) : Value(); }

Value idList(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(id));
  return out;
}

}  // namespace

void ServerPlayer::broadcast(std::string_view command, const Value& data) {
  if (ServerPlayerBase::room) ServerPlayerBase::room->doBroadcastNotify(command, data, {});
}

void ServerPlayer::addVirtualEquip(std::shared_ptr<Card> card) {
  if (card) {
    // This is the seat's own override, so the removal of the old card is announced before the new
    // one. A card without an effective id replaces nothing.
    if (std::optional<int> eid = card->getEffectiveId()) removeVirtualEquip(*eid);
  }
  // The pointer is copied, not moved, because the broadcast below still reads the card.
  Player::addVirtualEquip(card);
  broadcast(
      "AddVirtualEquip",
      Value::map({{"player", id()}, {"name", card->name}, {"subcards", idList(card->subcards)}}));
}

std::shared_ptr<Card> ServerPlayer::removeVirtualEquip(int cid) {
  std::shared_ptr<Card> removed = Player::removeVirtualEquip(cid);
  if (removed) broadcast("RemoveVirtualEquip", Value::map({{"player", id()}, {"id", cid}}));
  return removed;
}

void ServerPlayer::addCardUseHistory(std::string_view cardName, int num) {
  Player::addCardUseHistory(cardName, num);
  // The amount added is sent, not the new total, so a client has to apply each of these commands
  // once and in order.
  broadcast("AddCardUseHistory", Value::list({id(), cardName, num}));
}

void ServerPlayer::setCardUseHistory(std::string_view cardName, std::optional<int> num,
                                     std::optional<HistoryScope> scope) {
  Player::setCardUseHistory(cardName, num, scope);
  broadcast("SetCardUseHistory", Value::list({id(), cardName, opt(num), opt(scope)}));
}

void ServerPlayer::addSkillUseHistory(std::string_view skill_name, int num) {
  Player::addSkillUseHistory(skill_name, num);
  broadcast("AddSkillUseHistory", Value::list({id(), skill_name, num}));
}

void ServerPlayer::addSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                            int num) {
  Player::addSkillBranchUseHistory(skill_name, branch, num);
  broadcast("AddSkillBranchUseHistory", Value::list({id(), skill_name, branch, num}));
}

void ServerPlayer::setSkillUseHistory(std::string_view skill_name, std::optional<int> num,
                                      std::optional<HistoryScope> scope) {
  Player::setSkillUseHistory(skill_name, num, scope);
  // Count and scope are sent as the caller gave them, absent ones included, rather than as the
  // values that result.
  broadcast("SetSkillUseHistory", Value::list({id(), skill_name, opt(num), opt(scope)}));
}

void ServerPlayer::setSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                            std::optional<int> num,
                                            std::optional<HistoryScope> scope) {
  Player::setSkillBranchUseHistory(skill_name, branch, num, scope);
  broadcast("SetSkillBranchUseHistory",
            Value::list({id(), skill_name, branch, opt(num), opt(scope)}));
}

void ServerPlayer::addBuddy(const Player& other) {
  Player::addBuddy(other);
  // The new relation is announced to the whole room; the cards it uncovers are sent separately
  // below.
  broadcast("AddBuddy", Value::list({id(), other.id()}));
  RulesetParts* parts = ServerPlayerBase::room ? ServerPlayerBase::room->rulesetParts() : nullptr;
  // Without a room, or in one that has no card-game parts, the relation is still recorded but no
  // areas are sent.
  if (!parts) return;
  // What this seat may see of the other only now.
  Room& room = parts->room;
  // The callback routes each command to this seat's own views, so the other seats do not receive
  // the contents through it.
  room.sendHiddenAreas(other, [&](std::string_view command, const Value& data) {
    room.notifyOwnerViews(*this, command, data);
  });
}

void ServerPlayer::removeBuddy(const Player& other) {
  Player::removeBuddy(other);
  // Only the end of the relation is announced; no area data follows, unlike in addBuddy.
  broadcast("RmBuddy", Value::list({id(), other.id()}));
}

}  // namespace qd
