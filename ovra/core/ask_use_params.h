// The records of the room's requests to play out a card, to use one real
// card of a set, a virtual card of given names, any card as in the play
// phase, and to pick a number. A request writes its defaults into the
// caller's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/card_presets.h"

namespace qd {

// What the reply of a card request is handled with: the request's own
// record, and whether the card is played out rather than used.
struct HandleUseCardParams : AskToUseCardParams {
  bool is_response = false;
};

struct AskToUseRealCardParams {
  // A pattern text, or a list of card ids (the seventh field of a pattern
  // that leaves every other field open).
  Value pattern{};
  std::string skill_name{};
  // Empty: "#AskForUseOneCard:::" + skill_name.
  std::string prompt{};
  // Copied; bypass_times, extraUse and not_passive default to true there.
  Value extra_data{};
  bool cancelable = true;
  // The card is chosen, not used.
  bool skip = false;
  // A pile of the player by name, or card ids, offered beside the hand;
  // nil: the extra data's expand_pile.
  Value expand_pile{};
};

// How the player picks the sub-cards of a virtual card: between min_num and
// max_num of `cards` matching `pattern`.
struct VirtualCardFilter {
  int min_num = 0;
  int max_num = 0;
  std::string pattern = ".";
  // None: the hand and equipment, then the cards usable as hand cards.
  std::optional<std::vector<int>> cards{};
  // The picked cards become fake sub-cards instead of sub-cards.
  bool fake_subcards = false;
};

struct AskToUseVirtualCardParams {
  // The card names on offer; several show a name box.
  std::vector<std::string> names{};
  std::vector<int> subcards{};
  VirtualCardFilter card_filter{};
  // Empty: "#AskForUseVirtualCard:::" skill ":" name for one name,
  // "#AskForUseVirtualCards:::" skill for several.
  std::string prompt{};
  Value extra_data{};
  bool cancelable = true;
  bool skip = false;
  // The reason, and the virtual card's skill name.
  std::string skill_name{};
};

struct AskToPlayCardParams {
  // None: the hand, then the cards usable as hand cards.
  std::optional<std::vector<int>> cards{};
  std::string pattern = ".";
  std::string skill_name = "#AskForPlayCard";
  // Empty: "#AskForPlayCard:::" + skill_name.
  std::string prompt{};
  Value extra_data{};
  bool skip = false;
};

struct AskToNumberParams {
  int64_t min = 0;
  int64_t max = 0;
  std::string skill_name{};
  // Empty: "#AskForNumber:::" + skill_name.
  std::string prompt{};
  bool cancelable = false;
};

}  // namespace qd
