// The records the room actions take: the options of moves, hero changes and
// the requests of ovra/core/actions/, and the player list they give.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/seat_array.h"
#include "framework/core/value.h"
#include "framework/server/game_logic.h"
#include "ovra/core/ask_arrange_params.h"
#include "ovra/core/ask_box_params.h"
#include "ovra/core/ask_general_params.h"
#include "ovra/core/ask_params.h"
#include "ovra/core/ask_use_params.h"
#include "ovra/core/board_upkeep_params.h"
#include "ovra/core/card.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/card_types.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/skill_use_data.h"

namespace qd {

class AbstractRoom;
class Card;
class Player;
class Request;
class Skill;
class TriggerEventClass;
enum class Gender : int;
enum class Phase : int;
struct LogMessage;

// What a virtual card's use carries besides its name, user and targets.
struct UseVirtualCardParams {
  std::vector<int> subcards{};
  std::string skillName{};
  bool extraUse = false;
  Value extraData{};
};

// The question whether a player uses a skill.
struct AskToSkillInvokeParams {
  // The reason, shown as the focus text.
  std::string skill_name{};
  // A prompt key joined with its arguments by ":"; empty for none.
  std::string prompt{};
};
// How changeHero changes a slot.
struct ChangeHeroOptions {
  // Fill hp to the new maximum.
  bool full = false;
  bool isDeputy = false;
  bool sendLog = false;
  // Recompute the maximum hp from the generals.
  bool maxHpChange = true;
  // The kingdom follows a new main general.
  bool kingdomChange = true;
};
// How removeDeputy resets hp afterwards.
struct RemoveDeputyParams {
  // Recompute the maximum hp from the generals.
  bool change_max_hp = true;
  // Fill hp to the new maximum.
  bool recover = false;
  bool send_log = true;
};
// The question which of the texts a player picks.
struct AskToChoiceParams {
  std::vector<std::string> choices{};
  // The reason, shown as the focus text.
  std::string skill_name{};
  std::string prompt{};
  // Every choice shown; those not in choices are disabled. None: choices.
  std::optional<std::vector<std::string>> all_choices{};
  // Unset: declinable, yet the answer without a reply is the first choice.
  std::optional<bool> cancelable{};
  // Each choice is shown with its description.
  bool detailed = false;
};
// The question which one or more of the texts a player picks.
struct AskToChoicesParams : AskToChoiceParams {
  int min_num = 1;
  int max_num = 1;
  // A one-click box without OK and Cancel.
  bool single = false;
};

// The question which texts of an option box a player picks.
struct AskToOptionParams {
  std::vector<std::string> options{};
  std::string skill_name{};
  std::string prompt{};
  // Every option shown; those not in options are disabled. None: options.
  std::optional<std::vector<std::string>> all_options{};
  // Unset: declinable, yet never asked when the options are forced.
  std::optional<bool> cancelable{};
};
struct AskToOptionsParams : AskToOptionParams {
  int min_num = 1;
  int max_num = 1;
  // A one-click box; unset: left out of the request.
  std::optional<bool> single{};
};
// Texts of a joint request: one list for every player, or one list per
// player in the order of the players.
using JointTexts = std::variant<std::vector<std::string>, std::vector<std::vector<std::string>>>;
// The players of a joint request and what it shows them.
struct AskToJointTextsBase {
  std::vector<Player*> players{};
  std::string skill_name = "AskForChoice";
  std::string prompt = "AskForChoice";
  // A "#Choice" log of each player's answer.
  bool send_log = false;
};
// One text of a choice box asked of several players at once.
struct AskToJointChoiceParams : AskToJointTextsBase {
  JointTexts choices{};
  // None: the choices, in the same form.
  std::optional<JointTexts> all_choices{};
};
// One text of an option box asked of several players at once.
struct AskToJointOptionParams : AskToJointTextsBase {
  JointTexts options{};
  std::optional<JointTexts> all_options{};
};
// Own cards asked of several players at once.
struct AskToJointCardsParams {
  std::vector<Player*> players{};
  int min_num = 0;
  int max_num = 0;
  bool include_equip = false;
  std::string skill_name = "AskForCardChosen";
  bool cancelable = true;
  std::string pattern = ".";
  // Empty: "#AskForCard:::" max_num ":" min_num.
  std::string prompt{};
  // A pile of each player's by name, or a list of ids, whose cards may be
  // chosen too; the visible pile is only shown.
  Value expand_pile{};
  Value visible_pile{};
  // Only cards the player may discard (they are not discarded here).
  bool will_throw = false;
};

// The players of a room as a list that needs no allocation (at most ten).
using PlayerList = SeatArray<Player*>;

// ---- card-move operations ----

struct MoveCardToOptions {
  MoveReason reason = ReasonJustMove;
  std::string skillName{};
  // The private pile, for the special area.
  std::string specialName{};
  std::optional<bool> visible{};
  Player* proposer = nullptr;
  Value moveMark{};
  std::vector<int64_t> visiblePlayers{};
};
struct ObtainCardOptions {
  std::optional<bool> visible{};
  MoveReason reason = ReasonJustMove;
  // The obtaining player when null.
  Player* proposer = nullptr;
  std::string skillName{};
  Value moveMark{};
  std::vector<int64_t> visiblePlayers{};
};
struct DrawCardsOptions {
  std::optional<std::string> skillName{};
  // "top" or "bottom".
  std::string fromPlace = "top";
  Value moveMark{};
};
struct ThrowCardOptions {
  std::string skillName{};
  // The owner when null.
  Player* thrower = nullptr;
};
// Decides, for a move and one of its cards, whether cancelMove takes it.
using CancelMoveTest = std::function<bool(const MoveCardsData& move, const MoveInfo& info)>;

// The question which card of a player's to take.
struct AskToChooseCardParams {
  Player* target = nullptr;
  // {card_data = [[area name, ids], …]}.
  Value flag{};
  std::string skill_name{};
  std::string prompt{};
};
// Several cards of a player's areas (or of the record's piles).
struct AskToChooseCardsParams : AskToChooseCardParams {
  int min = 1;
  int max = 1;
  bool cancelable = false;
  // Visible cards must match it to be chosen; empty: any card.
  std::string pattern{};
};
// Cards of titled piles picked under a registered card-picking method.
struct AskToPoxiParams {
  std::string poxi_type{};
  // [[pile title, ids], …]; face-down positions are reshuffled in place.
  Value data{};
  // Passed to the method; its visible_data marks face-down ids (as text)
  // false.
  Value extra_data{};
  bool cancelable = true;
};
struct AddToPileOptions {
  // Absent: the move's own visibility rule.
  std::optional<bool> visible{};
  std::string skillName{};
  // The pile's owner when null.
  Player* proposer = nullptr;
  std::vector<int64_t> visiblePlayers{};
};

}  // namespace qd
