// The soak's card-rules check: each card use, at the moment it is
// announced, against the target rule of its card, judged on the room's
// state by code of its own rather than by the cards' target filters.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qd {
class Card;
class Room;
struct CardUseData;
}  // namespace qd

namespace qd::soak {

// The kinds of target rule; every card name the check knows maps onto one.
enum class TargetRule {
  UserOnly,        // the user alone, or the players a fixing rule names
  Equipment,       // likewise, with a free slot of the card's kind
  Answer,          // aimed at a card, at no player
  AreaOthers,      // every living player but the user whom he may target
  AreaAll,         // every living player, the user included, he may target
  Slash,           // other players within the user's attack range
  OtherHolding,    // another player with a card in hand, equipment or judge area
  Snatch,          // the same, at distance 1
  Collateral,      // a wielder of a weapon, with a victim in his attack range
  FireAttack,      // a player with a hand card, the user included
  Other,           // another player
  SupplyShortage,  // another player at distance 1
  IronChain,       // one or two players, the user included
};

// The row's short name, as failures print it.
std::string_view ruleName(TargetRule rule);

// The rule of the card: by its true name for slashes, by its type for
// equipment, else by its name; none for a card the check does not know.
std::optional<TargetRule> targetRuleOf(const Card& card);

// Empty when the use's targets obey its card's rule on the room's state
// now; else the card, the user, the targets and the rule they break. A card
// without a rule passes.
std::string targetRuleFault(Room& room, const CardUseData& use);

// Follows a game's packets and judges each card use once, when its
// announcement log goes out: the card skill's use hook and "qd.PreCardUse"
// have run, the use-card event is on top of the stack, and skills that
// change targets later (at aiming, at confirmation) have not acted yet.
class CardRulesCheck {
 public:
  // The fault of the use this packet announces; empty for any other packet
  // and for a use already judged (its log goes to every connection).
  std::string afterPacket(Room& room, bool request, std::string_view command,
                          std::string_view data);
  // The uses judged so far.
  int64_t judged() const { return judged_; }
  // The uses judged under each rule, by the rule's name.
  const std::map<std::string, int64_t>& byRule() const { return byRule_; }

 private:
  std::set<int64_t> judgedEvents_;
  int64_t judged_ = 0;
  std::map<std::string, int64_t> byRule_;
};

}  // namespace qd::soak
