// The records of the room's requests that ask a player to use a named skill,
// to discard, to pick own cards, players, or both, and to pick cards with a
// choice button; and what they answer. A request writes its defaults into
// the caller's record, so the caller sees them afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Player;

// The use of one named active or view-as skill.
struct AskToUseActiveSkillParams {
  std::string skill_name{};
  // A prompt key joined with its arguments by ":".
  std::string prompt{};
  bool cancelable = true;
  // False: the indicator line goes from the player to the chosen targets.
  bool no_indicate = true;
  // The skill's extra data on the answering side; its skillName is the
  // reason of the request. Nil stands for an empty record.
  Value extra_data{};
  // The choice is only returned; the skill's onUse does not run.
  bool skip = false;
};
// What an answered use chose, after the cost hook had its say.
struct ActiveSkillAnswer {
  std::vector<int> cards{};
  std::vector<Player*> targets{};
  Value interaction{};
};

struct AskToDiscardParams {
  std::string skill_name{};
  // Empty: "#AskForDiscard:::" max_num ":" min_num.
  std::string prompt{};
  int min_num = 0;
  int max_num = 0;
  bool include_equip = false;
  std::string pattern = ".";
  bool cancelable = true;
  bool no_indicate = false;
  // The cards are chosen but not thrown.
  bool skip = false;
  std::string card_tip_name{};
};

struct AskToCardsParams {
  std::string skill_name{};
  // Empty: "#AskForCard:::" max_num ":" min_num.
  std::string prompt{};
  int min_num = 0;
  int max_num = 0;
  bool include_equip = false;
  // None: "." with equipment, ".|.|.|hand" without.
  std::optional<std::string> pattern{};
  // One of the player's own piles by name, or a list of ids, whose cards
  // may be chosen too; the visible pile is only shown.
  Value expand_pile{};
  Value visible_pile{};
  bool cancelable = true;
  bool no_indicate = false;
  std::string card_tip_name{};
};

struct AskToChoosePlayersParams {
  std::string skill_name{};
  std::string prompt{};
  std::vector<Player*> targets{};
  int min_num = 0;
  int max_num = 0;
  bool cancelable = true;
  bool no_indicate = false;
  std::string target_tip_name{};
  Value extra_data{};
};

struct AskToChooseCardsAndPlayersParams {
  std::string skill_name{};
  std::string prompt{};
  std::vector<Player*> targets{};
  // Players.
  int min_num = 0;
  int max_num = 0;
  int min_card_num = 0;
  int max_card_num = 0;
  // As many cards as players.
  bool equal = false;
  std::string pattern = ".";
  // None: the same key of extra_data.
  Value expand_pile{};
  Value visible_pile{};
  // Every chosen card must be one the player may discard.
  bool will_throw = false;
  bool cancelable = true;
  bool no_indicate = false;
  std::string card_tip_name{};
  std::string target_tip_name{};
  Value extra_data{};
};
struct CardsAndPlayersAnswer {
  std::vector<Player*> players{};
  std::vector<int> cards{};
  // Whether the player answered.
  bool answered = false;
};

// What a skill skeleton keeps under "choiceFilter" in its extra record (as a
// handle): whether a choice button is enabled for the chosen cards. The
// server asks it of every reply; the dialog may ask it while choosing.
class ChoiceFilter : public Object {
 public:
  virtual bool enabled(std::span<const int> cards, std::string_view choice,
                       const Value& extra_data) const = 0;
};

struct AskToChooseCardsAndChoiceParams {
  std::string skill_name{};
  std::string prompt{};
  // The cards that may be chosen.
  std::vector<int> cards{};
  // Empty: ["OK"].
  std::vector<std::string> choices{};
  // Always enabled, put first when missing from choices; the answer when
  // nobody answers. Empty: the first choice.
  std::string default_choice{};
  // The skill skeleton whose choiceFilter tells which choices are enabled.
  std::string filter_skel_name{};
  // Offered when no card is chosen.
  std::vector<std::string> cancel_choices{};
  // Every card shown; those not in cards are shown disabled.
  std::optional<std::vector<int>> all_cards{};
  int min_num = 1;
  int max_num = 1;
  Value extra_data{};
};
struct CardsAndChoiceAnswer {
  std::vector<int> cards{};
  std::string choice{};
};

struct ViewCardsParams {
  std::string skill_name{};
  // Empty: "$ViewCards".
  std::string prompt{};
  std::vector<int> cards{};
  // Empty: only "OK".
  std::vector<std::string> choices{};
};

}  // namespace qd
