// The helpers of generated code: each runs one action of the player's room
// with the short argument list the generator writes.
#include <algorithm>
#include <string>

#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/qdparser/qdp.h"
#include "ovra/core/room_actions.h"

namespace qd::qdp {

namespace {

// addMark, loseMark and getMark all spell the name through here, so a mark added with hidden set
// has to be read and removed with hidden set too: "@rage" hidden is stored as "_rage", which is
// another mark than "@rage".
std::string markName(std::string_view mark, bool hidden) {
  std::string name(mark);
  if (hidden) std::replace(name.begin(), name.end(), '@', '_');
  return name;
}

// An absent list and an empty one both read ".", so a field of the pattern is never left blank by
// a missing list. Items go in as they are: one that holds "," or "|" would shift the pattern's
// structure.
std::string joined(const std::optional<std::vector<std::string>>& list) {
  if (!list || list->empty()) return ".";
  std::string out;
  for (const std::string& item : *list) {
    if (!out.empty()) out += ',';
    out += item;
  }
  return out;
}

// The match is exact and in lower case. "no_suit" yields a real suit value, while an unknown word
// yields an empty optional; newVirtualCard hands that difference on to the clone.
std::optional<Suit> suitOfWord(std::string_view word) {
  if (word == "spade") return Suit::Spade;
  if (word == "club") return Suit::Club;
  if (word == "heart") return Suit::Heart;
  if (word == "diamond") return Suit::Diamond;
  if (word == "no_suit") return Suit::NoSuit;
  return std::nullopt;
}

}  // namespace

// A player outside any room and a player whose room has no actions end in the same error. The
// helpers that act go through here first, so on such a player they throw before anything has
// changed.
RoomActions& actionsOf(const Player& player) {
  RoomActions* actions = player.room() ? player.room()->actions() : nullptr;
  if (!actions) throw Error(fmt::format("{} is not in a room that acts", player.toString()));
  return *actions;
}

void drawCards(Player& player, int n) { actionsOf(player).drawCards(player, n); }

void loseHp(Player& player, int n) { actionsOf(player).hp().loseHp(player, n); }

// The loss is given as a positive number and negated here, as changeMaxHp takes a signed change:
// loseMaxHp(p, 1) asks for -1, recoverMaxHp(p, 1) for +1. A negative n would therefore raise the
// maximum.
void loseMaxHp(Player& player, int n) { actionsOf(player).hp().changeMaxHp(player, -n); }

void recoverMaxHp(Player& player, int n) { actionsOf(player).hp().changeMaxHp(player, n); }

// The room is taken from the target, since source may be null for damage that nobody deals.
void damage(Player* source, Player& target, int n, int nature, std::shared_ptr<Card> card,
            std::string_view reason) {
  actionsOf(target).hp().damage(
      makeRecord<DamageData>(DamageDataSpec{.from = source,
                                            .to = &target,
                                            .damage = n,
                                            .card = std::move(card),
                                            .damageType = nature,
                                            .skillName = std::string(reason)}));
}

void recover(Player& player, int n, Player* healer, std::shared_ptr<Card> card) {
  actionsOf(player).hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = &player, .num = n, .recoverBy = healer, .card = std::move(card)}));
}

void acquireSkill(Player& player, std::string_view skill) {
  actionsOf(player).board().handleAddLoseSkills(player, skill);
}

void loseSkill(Player& player, std::string_view skill) {
  // handleAddLoseSkills reads one text for both directions, and a leading "-" turns a gain into a
  // loss: "foo" is gained, "-foo" is lost. acquireSkill passes its name unchanged, so a name that
  // starts with "-" would be lost there.
  actionsOf(player).board().handleAddLoseSkills(player, "-" + std::string(skill));
}

void addMark(Player& player, std::string_view mark, int count, bool hidden) {
  actionsOf(player).board().addPlayerMark(player, markName(mark, hidden), count);
}

void loseMark(Player& player, std::string_view mark, int count, bool hidden) {
  actionsOf(player).board().removePlayerMark(player, markName(mark, hidden), count);
}

// This reads the player directly and not through actionsOf, so it also answers for a player whose
// room does not act. The same holds for hasSkill, distanceTo and getCards.
Value getMark(const Player& player, std::string_view mark, bool hidden) {
  return player.getMark(markName(mark, hidden));
}

const Card* judge(Player& player, std::string_view reason, std::string_view pattern, bool, bool) {
  auto data = makeRecord<JudgeData>(
      JudgeDataSpec{.who = &player, .pattern = Value(pattern), .reason = std::string(reason)});
  // The record is filled while the judgement runs, and retrial may put another card into it on the
  // way. Its card must be read after this call, not before.
  actionsOf(player).moves().judge(data);
  return data->card();
}

void retrial(const Card* card, Player& player, JudgeData& judge, std::string_view skill,
             bool exchange) {
  // The room comes from the player passed in, not from the one being judged. The record is handed
  // on by address, so judge has to be the record of the judgement being changed, not a copy of it.
  actionsOf(player).moves().changeJudge({.card = card,
                                         .player = &player,
                                         .data = &judge,
                                         .skillName = std::string(skill),
                                         .exchange = exchange});
}

bool hasSkill(const Player& player, std::string_view skill) { return player.hasSkill(skill); }

void turnOver(Player& player) { actionsOf(player).board().turnOver(player); }

int distanceTo(const Player& from, const Player& to) { return from.distanceTo(to); }

std::vector<const Card*> getCards(const Player& player, PlayerCardArea area) {
  std::vector<const Card*> cards;
  const Engine& engine = rulesetEngine();
  // Ids for which the engine has no card are skipped, so the result can be shorter than the area
  // and its positions need not match those of the ids. The pointers do not own the cards.
  for (int id : player.getCardIds(area))
    if (const Card* card = engine.getCardById(id)) cards.push_back(card);
  return cards;
}

std::string buildPrompt(std::string_view base, const Player* source, const Player* target,
                        std::string_view arg, std::string_view arg2) {
  // A missing player becomes an empty text instead of being left out, which keeps the later parts
  // in their fixed positions.
  const std::string parts[] = {source ? std::to_string(source->id()) : std::string(),
                               target ? std::to_string(target->id()) : std::string(),
                               std::string(arg), std::string(arg2)};
  // Counts the parts up to the last one that is not empty. With only a target of id 5 the parts
  // are "", "5", "", "", so kept falls from 4 to 2 and the result is "base::5"; with no parts at
  // all it falls to 0 and base stands alone.
  size_t kept = 4;
  while (kept > 0 && parts[kept - 1].empty()) --kept;
  std::string prompt(base);
  for (size_t i = 0; i < kept; ++i) prompt += ":" + parts[i];
  return prompt;
}

std::string buildPattern(const std::optional<std::vector<std::string>>& names,
                         const std::optional<std::vector<std::string>>& suits,
                         const std::optional<std::vector<std::string>>& numbers) {
  // The parameters come as names, suits, numbers, but the text puts numbers before suits. Names
  // {slash} with suits {heart, diamond} give "slash|.|heart,diamond".
  return joined(names) + "|" + joined(numbers) + "|" + joined(suits);
}

std::shared_ptr<Card> newVirtualCard(int number, std::string_view suit, std::string_view name,
                                     std::span<const int> subcards, std::string_view skill) {
  const Engine& engine = rulesetEngine();
  // The check comes before the clone because a name without a card kind would fail there. The card
  // then really is a "slash", so a misspelt name shows up as a wrong card and not as an error.
  const std::string_view kind = engine.hasCardKind(name) ? name : std::string_view("slash");
  // Sub-cards are added afterwards: given to the clone they would let the
  // given suit and number win over theirs.
  std::shared_ptr<Card> card = engine.cloneCard(kind, suitOfWord(suit), number);
  if (!skill.empty()) card->setSkillName(std::string(skill));
  if (!subcards.empty()) card->addSubcards(subcards);
  return card;
}

std::string askForChoice(Player& player, std::vector<std::string> choices,
                         std::string_view reason) {
  return actionsOf(player).asks().askToChoice(
      player, {.choices = std::move(choices), .skill_name = std::string(reason)});
}

std::vector<Player*> askForPlayerChosen(Player& player, std::vector<Player*> targets,
                                        std::string_view reason, std::string_view prompt, bool,
                                        bool) {
  // Both bounds are 1, yet the answer stays a list, so a caller should test that it is not empty
  // before taking the first entry.
  AskToChoosePlayersParams params{.skill_name = std::string(reason),
                                  .prompt = std::string(prompt),
                                  .targets = std::move(targets),
                                  .min_num = 1,
                                  .max_num = 1};
  return actionsOf(player).asks().askToChoosePlayers(player, params);
}

bool askForSkillInvoke(Player& player, std::string_view skill) {
  return actionsOf(player).asks().askToSkillInvoke(player, {.skill_name = std::string(skill)});
}

std::optional<RespondCardData> askRespondForCard(Player& player, std::string_view pattern,
                                                 std::string_view prompt, bool,
                                                 std::string_view skill) {
  return actionsOf(player).asks().askToResponse(player, {.skill_name = std::string(skill),
                                                         .pattern = std::string(pattern),
                                                         .prompt = std::string(prompt),
                                                         .cancelable = true});
}

std::shared_ptr<Card> cardOfCardSkill(std::string_view cardSkill) {
  constexpr std::string_view kSuffix = "_skill";
  if (cardSkill.find(kSuffix) == std::string_view::npos) return nullptr;
  std::string name(cardSkill);
  // The search goes on from the place of the erasure, so suffixes in a row all go: "a_skill_skill"
  // becomes "a_skill", then "a". Moving past that place would miss the second one.
  for (size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix, at))
    name.erase(at, kSuffix.size());
  const Engine& engine = rulesetEngine();
  // A name that names no card kind is handed on as no card, as for a name
  // without the suffix, rather than failing in the clone.
  if (!engine.hasCardKind(name)) return nullptr;
  // The clone gets neither suit nor number, as only the name is known here. The caller holds the
  // card and must keep it for as long as a raw pointer to it is in use.
  return engine.cloneCard(name, std::nullopt, std::nullopt);
}

}  // namespace qd::qdp
