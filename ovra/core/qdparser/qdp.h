// qdp: the small library that code made by the skill generator is written
// against. Its helpers take short argument lists (players and cards as
// objects) and run the room's actions of the player's own room; its
// prototypes turn the generator's skill descriptions, written for older
// single-effect creators, into skill skeletons with one effect each (a
// trigger description gets one effect per timing point), adapting the
// arguments the generated functions expect. Nothing in the system loads
// it: generated extensions include it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/extension.h"
#include "ovra/core/player.h"

namespace qd::qdp {

// ---- helpers ----

template <typename T>
void prepend(std::vector<T>& list, T element) {
  list.insert(list.begin(), std::move(element));
}
template <typename T>
void append(std::vector<T>& list, T element) {
  list.push_back(std::move(element));
}

// The actions of the player's room; a room that does not act (a client's
// copy) raises qd::Error.
RoomActions& actionsOf(const Player& player);

void drawCards(Player& player, int n);
void loseHp(Player& player, int n);
void loseMaxHp(Player& player, int n);
void recoverMaxHp(Player& player, int n);
// nature is a damage nature number (1 normal).
void damage(Player* source, Player& target, int n, int nature = 1,
            std::shared_ptr<Card> card = nullptr, std::string_view reason = {});
void recover(Player& player, int n, Player* healer = nullptr, std::shared_ptr<Card> card = nullptr);
// The skill gained or lost with its log and timing points.
void acquireSkill(Player& player, std::string_view skill);
void loseSkill(Player& player, std::string_view skill);
// With hidden set every "@" of the name becomes "_", so the mark is not
// shown.
void addMark(Player& player, std::string_view mark, int count, bool hidden = false);
void loseMark(Player& player, std::string_view mark, int count, bool hidden = false);
Value getMark(const Player& player, std::string_view mark, bool hidden = false);
// Runs a judgement and gives the card it ended with; good and animation
// are taken for the older signature and not used.
const Card* judge(Player& player, std::string_view reason, std::string_view pattern,
                  bool good = true, bool animation = true);
// The new card replaces the judge card of the judgement.
void retrial(const Card* card, Player& player, JudgeData& judge, std::string_view skill,
             bool exchange = false);
bool hasSkill(const Player& player, std::string_view skill);
void turnOver(Player& player);
int distanceTo(const Player& from, const Player& to);
std::vector<const Card*> getCards(const Player& player, PlayerCardArea area);

// base, then ":" and each of the source id, target id, arg and arg2, empty
// parts dropped from the end only ("base:3", "base::5", "base:::arg").
std::string buildPrompt(std::string_view base, const Player* source = nullptr,
                        const Player* target = nullptr, std::string_view arg = {},
                        std::string_view arg2 = {});
// The first three fields of a card pattern, names|numbers|suits, each list
// joined by ","; a missing list reads ".".
std::string buildPattern(const std::optional<std::vector<std::string>>& names,
                         const std::optional<std::vector<std::string>>& suits = std::nullopt,
                         const std::optional<std::vector<std::string>>& numbers = std::nullopt);
// A virtual card of the name ("slash" when no card kind has that name), the
// suit of the word ("spade" … "no_suit"; any other word gives none) and the
// number; sub-cards then set suit, number and colour as for every virtual
// card.
std::shared_ptr<Card> newVirtualCard(int number, std::string_view suit, std::string_view name,
                                     std::span<const int> subcards = {},
                                     std::string_view skill = {});

// The requests the older helpers named, each answering as the room's
// request does.
std::string askForChoice(Player& player, std::vector<std::string> choices, std::string_view reason);
// One player of the targets; optional and notify are not passed on.
std::vector<Player*> askForPlayerChosen(Player& player, std::vector<Player*> targets,
                                        std::string_view reason, std::string_view prompt = {},
                                        bool optional = true, bool notify = true);
bool askForSkillInvoke(Player& player, std::string_view skill);
// A cancelable response; the retrial flag is not passed on.
std::optional<RespondCardData> askRespondForCard(Player& player, std::string_view pattern,
                                                 std::string_view prompt = {},
                                                 bool isRetrial = false,
                                                 std::string_view skill = {});

// ---- prototypes ----

using CardList = std::vector<const Card*>;
using PlayerList = std::vector<Player*>;

// A generated trigger function: (skill, target, player, data).
using TriggerFunction = std::function<bool(const Skill&, Player*, Player&, Value&)>;
using RefreshFunction = std::function<void(const Skill&, Player*, Player&, Value&)>;

// The functions of one timing point by their positions: can-trigger, use,
// cost, trigger. An absent one leaves the trigger effect's own method.
struct TriggerFunctions {
  TriggerFunction can_trigger{};
  TriggerFunction on_use{};
  TriggerFunction on_cost{};
  TriggerFunction on_trigger{};
};
struct RefreshFunctions {
  TriggerFunction can_refresh{};
  RefreshFunction on_refresh{};
};

struct TriggerDescription {
  std::string name{};
  // "NotFrequent", "Frequent", "Compulsory", "Limited" or "Wake".
  std::string frequency = "NotFrequent";
  std::vector<std::pair<const TriggerEventClass*, TriggerFunctions>> specs{};
  std::vector<std::pair<const TriggerEventClass*, RefreshFunctions>> refresh_specs{};
};

struct ActiveDescription {
  std::string name{};
  std::function<bool(const Skill&, const Player&)> can_use{};
  // (skill, selected cards, the card)
  std::function<bool(const Skill&, const CardList&, const Card&)> card_filter{};
  // (skill, selected players, the player, selected cards)
  std::function<bool(const Skill&, const PlayerList&, const Player&, const CardList&)>
      target_filter{};
  // (skill, players, cards)
  std::function<bool(const Skill&, const PlayerList&, const CardList&)> feasible{};
  // (skill, user, targets, cards)
  std::function<void(const Skill&, Player&, const PlayerList&, const CardList&)> on_use{};
};

struct ViewAsDescription {
  std::string name{};
  std::function<bool(const Skill&, const CardList&, const Card&)> card_filter{};
  std::function<bool(const Skill&, const CardList&)> feasible{};
  std::function<std::shared_ptr<Card>(const Skill&, const CardList&)> view_as{};
  std::function<bool(const Skill&, const Player&)> can_use{};
  std::function<bool(const Skill&, const Player&, std::optional<bool>)> can_response{};
  // Alternatives of the card-pattern language, joined by ";".
  std::vector<std::string> response_patterns{};
};

// (skill, player, card): the card asked about, or one derived from the
// card skill's name ("slash_skill" gives a new "slash"), or null.
using TargetModFunction = std::function<int(const Skill&, const Player&, const Card*)>;
struct TargetModDescription {
  std::string name{};
  TargetModFunction residue_func{};
  TargetModFunction distance_limit_func{};
  TargetModFunction extra_target_func{};
};

std::unique_ptr<EffectSkeleton> CreateTriggerSkill(TriggerDescription description);
std::unique_ptr<EffectSkeleton> CreateActiveSkill(ActiveDescription description);
std::unique_ptr<EffectSkeleton> CreateViewAsSkill(ViewAsDescription description);
std::unique_ptr<EffectSkeleton> CreateTargetModSkill(TargetModDescription description);
// The status kinds as skeletons of one effect, named after the record's `name`.
std::unique_ptr<EffectSkeleton> CreateFilterSkill(FilterSpec spec);
std::unique_ptr<EffectSkeleton> CreateProhibitSkill(ProhibitSpec spec);
std::unique_ptr<EffectSkeleton> CreateDistanceSkill(DistanceSpec spec);
std::unique_ptr<EffectSkeleton> CreateMaxCardsSkill(MaxCardsSpec spec);
std::unique_ptr<EffectSkeleton> CreateAttackRangeSkill(AttackRangeSpec spec);

// The card a target-mod function is handed for a card skill when no card
// is given: a new card named after the skill with every "_skill" removed,
// or null when the name holds no "_skill" or names no card kind.
std::shared_ptr<Card> cardOfCardSkill(std::string_view cardSkill);

}  // namespace qd::qdp
