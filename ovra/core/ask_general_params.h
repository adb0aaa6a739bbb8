// The records of the room's requests that hand out cards to several players
// step by step, choose generals under a registered rule, deal generals to
// many players at once with their kingdoms, and choose a kingdom; and what
// they answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/card_use_records.h"

namespace qd {

class Player;

// Handing out cards: one receiver per step, then one move of all of them.
// The request writes skill_name, max_num and, after every step,
// cancelable into the caller's record.
struct AskToYijiParams {
  // Who may receive; empty: every alive player, the giver included. Sorted
  // in place into action order.
  std::vector<Player*> targets{};
  // None: the giver's hand cards and equipment.
  std::optional<std::vector<int>> cards{};
  // The reason of the move; empty: "distribution_select_skill".
  std::string skill_name{};
  // How many cards must (may) be given in all; no max_num: every card.
  int min_num = 0;
  std::optional<int> max_num{};
  // The most cards a receiver may get: a number for everybody, a map from
  // player id to number, or nil for 9999 each.
  Value single_max{};
  // A pile name or a list of ids, passed to every step.
  Value expand_pile{};
  Value visible_pile{};
  // Whether the first step may be declined (only the first may).
  bool cancelable = false;
  // Nothing is moved; the plan is only returned.
  bool skip = false;
  // The mark the move puts on the given cards: a name or [name, value].
  Value moveMark{};
  // Empty: "#AskForDistribution:::" + the current minimum + ":" + the
  // current maximum, made again for every step.
  std::string prompt{};
};
// Each receiver's id with the ids he gets, in action order; an entry, maybe
// empty, for every receiver.
using YijiPlan = std::vector<std::pair<int64_t, std::vector<int>>>;

// Generals of an offer chosen under a choose-general rule.
struct AskToChooseGeneralParams {
  std::vector<std::string> generals{};
  int n = 1;
  // Forbids replacing an offered general by one of the same true name.
  bool no_convert = false;
  std::string rule = "askForGeneralsChosen";
  // Passed to the rule and the dialog; its n is set when absent. Nil stands
  // for a new empty record.
  Value extra_data{};
  // The dialog shows pairing hints; the rule stays the one named.
  bool heg = false;
  // The dialog's title; empty lets the rule make it.
  std::string prompt{};
};

// The dealing dialog at the game's start, for one or many players at once.
struct AskToChooseIniticalGeneralParams {
  std::vector<Player*> targets{};
  // Generals to share out; none: drawn from the general pile.
  std::optional<std::vector<std::string>> generals{};
  std::string lordRole{};
  // Each target draws lordNum more generals (only with drawn generals).
  bool isLord = false;
  std::string lordGeneral{};
  std::string lordDeputy{};
  // Each chooses a general and a deputy.
  bool needDeputy = false;
  int num = 5;
  int lordNum = 3;
  // Offers sorted by kingdom, pairs required.
  bool isHeg = false;
  std::vector<std::string> enabledKingdoms{};
  bool hideRole = false;
  // The choices are returned but not set on the players.
  bool skipSetup = false;
  // The generals nobody chose go back into the general pile at random.
  bool returnPile = true;
};
// Each target's chosen names, and his extra choice as (key, value), such as
// ("kingdom", "wei").
struct InitialGeneralChoice {
  PlayerMap<std::vector<std::string>> generals{};
  PlayerMap<std::pair<std::string, std::string>> extra{};
};

}  // namespace qd
