// ServerPlayer: the card game's seat on the server, one record that is both
// the card-game player (generals, hp, areas, skills) and the server seat
// (connections, notifications, computer player).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "framework/server/server_player_base.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"

namespace qd {

class Room;
struct RulesetParts;

class ServerPlayer : public Player, public ServerPlayerBase {
 public:
  // Binds the seat to its own native player, which must outlive it; that
  // player alone is on the controller stack, no skill is faked or pre-lit.
  explicit ServerPlayer(NativeServerPlayer& player);
  ~ServerPlayer() override;

  // The parts of the card-game room the seat sits in; raises without one.
  RulesetParts& roomParts() const;

  // The connections that control the seat: the bottom is the seat's initial
  // controller, the top the current one (`serverplayer`); never empty.
  std::vector<NativeServerPlayer*> _controller_stack;
  // Fake skills given by addFakeSkill, sent again on reconnect.
  std::vector<Skill*> _manually_fake_skills;
  // The skills the seat has pre-lit, each followed by its related skills,
  // and those whose effects pre-lighting has attached to the room already.
  std::vector<Skill*> prelighted_skills;
  std::vector<const Skill*> _prelighted_skills;
  // The mini game the seat plays now: {type, data}.
  std::optional<Value> mini_game_data;

  NativeServerPlayer* initialController() const override { return _controller_stack.front(); }

  // The player snapshot of the card game with the seat's `setup_data`.
  using Player::serialize;
  Value serializeFor(const CardViewer& viewer) const override;
  // ---- fake skills and hidden generals ----
  // Player's change, then "AddSkill" / "LoseSkill" [id, name, true] to the
  // seat's own views; nothing when the skill was fake already (not fake).
  Skill* addFakeSkill(Skill& skill) override;
  Skill* loseFakeSkill(Skill& skill) override;
  using Player::addFakeSkill;
  using Player::loseFakeSkill;
  // Pre-lights (or takes back) the skill: attached to the room on first
  // use unless the seat holds it; the skill and its related skills listed
  // (or one entry of each removed); "PrelightSkill" [name, on] to the own
  // views.
  void prelightSkill(Skill& skill, bool isPrelight);
  bool isPrelighted(const Skill& skill) const override;
  // Shows "anjiang" in the slot; the real name waits in the owner-only mark
  // "__heg_general" / "__heg_deputy"; the general's skills become fake
  // skills (a compulsory one brings "reveal_skill&"); qd.GeneralHidden.
  void hideGeneral(bool isDeputy = false);
  // Shows the hidden general of the slot again (nothing when the slot is not
  // hidden): fake skills become real, the kingdom follows the marks with the
  // wild rule, "#RevealGeneral", qd.GeneralShown and, unless no_trigger,
  // qd.GeneralRevealed when the enclosing action is over. A mark naming no
  // general reveals "blank_shibing".
  void revealGeneral(bool isDeputy = false, bool no_trigger = false);
  // Both slots, then one qd.GeneralRevealed {m, d}.
  void revealGenerals();
  // Reveals the hidden main general whose skills hold the name, else the
  // hidden deputy's.
  void revealBySkillName(std::string_view skill_name);
  // The base's reconnect, then each manual fake skill ("AddSkill", and
  // "PrelightSkill" when pre-lit) and every status skill of the room
  // ("AddStatusSkill" [name]) to the own views.
  void reconnect() override;

  // ---- notified state: Player's change, then its command to every seat;
  // the arguments travel as given, an omitted count or scope as absent ----
  // A virtual card over the same id is removed first, with its own
  // notification.
  void addVirtualEquip(std::shared_ptr<Card> card) override;
  // Notified only when a virtual card was removed.
  std::shared_ptr<Card> removeVirtualEquip(int cid) override;
  void addCardUseHistory(std::string_view cardName, int num = 1) override;
  void setCardUseHistory(std::string_view cardName = {}, std::optional<int> num = std::nullopt,
                         std::optional<HistoryScope> scope = std::nullopt) override;
  void addSkillUseHistory(std::string_view skill_name, int num = 1) override;
  void addSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                int num = 1) override;
  void setSkillUseHistory(std::string_view skill_name = {}, std::optional<int> num = std::nullopt,
                          std::optional<HistoryScope> scope = std::nullopt) override;
  void setSkillBranchUseHistory(std::string_view skill_name = {}, std::string_view branch = {},
                                std::optional<int> num = std::nullopt,
                                std::optional<HistoryScope> scope = std::nullopt) override;
  // "AddBuddy"; then this seat's views get the other's hand and "$" piles,
  // which they may now see.
  void addBuddy(const Player& other) override;
  void removeBuddy(const Player& other) override;

  // ---- face and chain ----
  // The change record a flip or a chain change gets when none is given:
  // {who = this seat, reason = the main skill of the skill effect being run,
  // else "game_rule"}.
  RecordRef<SimpleChangeData> defaultChangeRecord();
  // Flips the general card: qd.BeforeTurnOver (a hook may set `prevented`:
  // false, nothing sent), "faceup", "#TurnOver" with the side now shown,
  // qd.TurnedOver.
  bool turnOver(RecordRef<SimpleChangeData> data = nullptr);
  // Chains or unchains, also to the state held: qd.BeforeChainStateChange,
  // "chained", "#ChainStateChange", 150 ms, the chain sound,
  // qd.ChainStateChanged; false when prevented.
  bool setChainState(bool isChained, RecordRef<SimpleChangeData> data = nullptr);
  // Face up and unchained: after a "reset-general" log, a dead seat just has
  // both properties set; a living one unchains and turns over with their
  // timing points.
  void reset();

  // ---- controllers ----
  // This seat's initial controller takes p over (pushed even when there
  // already): "#ChangeController", p's "@ControledBy".
  void control(ServerPlayer& p);
  // Takes the topmost entry of this seat's initial controller above p's
  // bottom off p's stack ("#QuitControl" when one was), then refreshes p's
  // mark; nothing when p controls itself alone.
  void uncontrol(ServerPlayer& p);
  bool isControlling(const ServerPlayer& p) const;
  // Replaces the bottom of the stack.
  void setInitController(NativeServerPlayer& controller);

  // ---- cards ----
  // The room's draw for this seat, from "top" or "bottom", the drawn cards
  // marked with moveMark: the ids taken from the draw pile, none when num is
  // below 1 or a skill cut the draw to nothing.
  std::vector<int> drawCards(int num, std::optional<std::string> skillName = std::nullopt,
                             std::string fromPlace = "top", Value moveMark = {});
  // The room's addToPile into this seat's pile (a virtual card by its
  // sub-cards); the proposer defaults to this seat.
  void addToPile(std::string_view pile_name, std::span<const int> ids,
                 const AddToPileOptions& options = {});
  void addToPile(std::string_view pile_name, const Card& card,
                 const AddToPileOptions& options = {});
  // The cards of the areas in flag ("h" hand, then "e" equipment, then "j"
  // judgement), less those a living seat may not discard, in one discard;
  // no move when none is left.
  void throwAllCards(std::string_view flag = "hej", std::string_view skillName = "game_rule");
  // Every private pile, pile by pile, to the discard pile in one visible
  // move; no move when they are empty.
  void clearPiles();
  // The lose hook of each held skill's skeleton (own and derived), once per
  // skeleton in the order first held, with the death flag; the skills stay.
  void onAllSkillLose();
  // A dead seat laid to rest: its skills' lose hooks, its card and skill
  // histories cleared, its cards thrown, marks cleared (all but
  // "-noclear"), piles cleared, then face up and unchained.
  void bury();

  // Shows the cards (a virtual card by its sub-cards) as this seat's filters
  // make them look, then the room's showing with this seat as the shower;
  // the proposer defaults to it.
  void showCards(const std::vector<int>& ids, Player* proposer = nullptr);
  void showCards(const Card& card, Player* proposer = nullptr);
  // A pindian of this seat against the targets for the reason, with its
  // own card given in advance when there is one; the record after the
  // event, with the outcome.
  RecordRef<PindianData> pindian(std::vector<Player*> tos, std::string_view reason,
                                 const Card* fromCard = nullptr);

  // ---- card-use aims and switch skills ----
  // The armour-ignoring effect of one aim at this seat (its target): the
  // room gains "#qinggang_sword_skill" (once); the aim's first call sets its
  // "qinggang_used" field, adds 1 to this seat's "mark__armor_nullified" and
  // appends this seat's id to "qinggang_tag" of the aim's extra data (made
  // when absent), which every record of the use shares.
  void addQinggangTag(AimRecord& data);
  // The switch state that the running skill effect recorded before its
  // effect; none when the current event is no skill effect or its skill is
  // neither a switch nor a rhyme skill.
  std::optional<int> currentSwitchState() const;

  // ---- phases ----
  // Delayed (the default): a phase record right after the running entry of
  // the turn enclosing the current event, whoever's turn it is. Without
  // delay, or outside a turn: a Phase event at once, the seat's `phase`
  // PhaseNone around it. The reason defaults to "game_rule".
  void gainAnExtraPhase(Phase phase, std::optional<std::string> skillName = std::nullopt,
                        bool delay = true, Value extra_data = {});
  // Marks every later entry of the phase in the enclosing turn skipped;
  // nothing outside a turn.
  void skip(Phase phase);
  // Whether a later entry of the phase in the enclosing turn is not yet
  // skipped.
  bool canSkip(Phase phase) const;
  // Ends the enclosing phase, whoever's; the play phase only while this
  // seat plays it.
  void endCurrentPhase();
  void endPlayPhase();

  // ---- extra turns, voices, marks ----
  // Delayed (the default): queued at the front of the room's extra turns.
  // The turn itself is run by the turn executor.
  void gainAnExtraTurn(bool delay = true, std::optional<std::string> skillName = std::nullopt,
                       std::vector<Phase> phases = {}, Value extra_data = {});
  // "LogEvent" "PlaySkillSound" {name, i, general, deputy}; -1 a random line.
  void broadcastSkillInvoke(std::string_view skill_name, int index = -1);
  // "Animate" "HideEmotion" {player}.
  void hideEmotion();
  // Every mark without "-noclear" in its name set to 0, in insertion order.
  void throwAllMarks();

 private:
  // The card-game room the seat sits in; raises without one.
  Room& serverRoom() const;
  // serverplayer = the top of the stack; "@ControledBy" follows it.
  void controllerChanged();
  // The command to every seat of the room; nothing before the room is set.
  void broadcast(std::string_view command, const Value& data);
};

}  // namespace qd
