// The computer players of the server seats. Each answers a request by
// building the request handler a human's client builds and clicking through
// its emulated items, so that its reply meets the same validator.
//   RequestAI ("AI")    the dashboard operations over the current handler
//   TrustAI             dodges, cancels tricks aimed at itself, saves itself,
//                       and answers every response with its first card
//   SmartSeatAI ("SmartAI")  answers by strategy; what every seat carries
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/server/ai_base.h"
#include "ovra/server/ai/dashboard_ai.h"

namespace qd {

class ReqActiveSkill;
class ReqUseCard;
class RequestHandler;
struct RulesetParts;
class ServerPlayer;
class Skill;
class StrategyBook;

// The texts between the ":" separators of a prompt, counted from 1; empty
// fields are kept, and a field past the end is empty.
std::string promptField(std::string_view prompt, size_t n);
size_t promptFieldCount(std::string_view prompt);
// Item i of a request payload (from 0), nil past the end or in a non-list;
// as a text, empty when it is not one.
const Value& payloadItem(const Value& payload, size_t i);
std::string payloadText(const Value& payload, size_t i);

class RequestAI : public AI, public AiDashboard {
 public:
  explicit RequestAI(ServerPlayer& seat);
  std::string_view className() const override { return "AI"; }

  // Sets Self and, for "AskForUseActiveSkill", the asked skill's extra data,
  // builds the command's handler, answers, and drops the handler; what it
  // set is restored on every way out, an error included.
  Value makeReply() override;

  // The handler being answered (null outside an answer, or for a command
  // without one), its UI up to date.
  RequestHandler* handler() const;
  // The skill whose cost is being paid in the room, else the skill whose
  // effect runs as the current event, else none.
  const Skill* currentSkill() const;
  // The handler's prompt; empty without a handler.
  std::string getPrompt() const;

  // ---- AiDashboard ----
  Player& player() const override;
  const Value& data() const override { return AI::data; }
  RoomActions& room() const override;
  const GameLogic* logic() const override;

  // The dashboard operations act on a handler of the active-skill family;
  // on anything else they warn (with a trace) and give a neutral result.
  std::vector<int> getEnabledCards() const override;
  std::vector<int> getEnabledCards(std::string_view pattern) const;
  std::vector<Player*> getEnabledTargets() const override;
  bool hasEnabledTarget() const;
  std::vector<std::string> getEnabledSkills() const;
  std::vector<int> getSelectedCards() const override;
  std::shared_ptr<Card> getSelectedCard() const override;
  std::vector<Player*> getSelectedTargets() const override;
  std::optional<std::string> getSelectedSkill() const;
  void selectCard(int id, bool selected) override;
  void selectTarget(Player& target, bool selected) override;
  void selectSkill(std::string_view name, bool selected);
  bool okButtonEnabled() const override;
  // No OK and nothing left to select.
  bool isDeadend() const;
  // The handler's reply; the empty text while OK is disabled.
  Value doOKButton();
  void unSelectAllCards();
  void unSelectAllTargets();
  void unSelectSkill();
  // Skill, then cards, then targets; a picked real card stays selected.
  void unSelectAll() override;

  // ---- the target search on the chosen players alone ----
  // The handler when a card is chosen directly on it (a target click then
  // changes its chosen players and what its photos, buttons and prompt
  // show, nothing else), else null.
  ReqUseCard* directUse() const;
  // Notes clicks made on the handler's chosen players alone: its photos,
  // buttons and prompt are brought up to date before the next dashboard
  // operation that reads or clicks them.
  void hideTargets(ReqUseCard& handler) { targetsHidden_ = &handler; }
  bool targetsHidden() const { return targetsHidden_ != nullptr; }
  Player* playerById(int64_t id) const;

 protected:
  // Runs first in every answer.
  virtual void beginAnswer() {}
  // Selects the first enabled card and presses OK; the empty text when no
  // card is enabled.
  Value useFirstCard();
  ServerPlayer& seat() const { return *seat_; }
  // The parts of the seat's room; null outside a card-game room.
  RulesetParts* roomParts() const { return parts_; }
  // The card as the player's filters make it (none: the printed card),
  // worked out quietly: a computer player looking at a card tells the table
  // nothing, where the room's filter broadcasts the result.
  Card* lookAtCard(int id, const Player* player) const;

 private:
  // The handler when it is of the active-skill family; else warns.
  // shownFamily() first brings its UI up to date, for the operations that
  // read or click its items.
  ReqActiveSkill* family() const;
  ReqActiveSkill* shownFamily() const;
  void showHiddenTargets() const;

  ServerPlayer* seat_;
  RulesetParts* parts_;
  RequestHandler* handler_ = nullptr;
  // The handler as its family and as a use-card handler (null when it is
  // not one), each cast at its first question in an answer: the dashboard
  // asks for its family at every operation, the search for the use-card
  // handler at every step.
  template <class T>
  struct Cast {
    bool done = false;
    T* typed = nullptr;
  };
  mutable Cast<ReqActiveSkill> family_;
  mutable Cast<ReqUseCard> use_;
  template <class T>
  T* castOnce(Cast<T>& cast) const;
  // The handler whose chosen players were clicked alone since its UI last
  // showed them; family() brings it up to date.
  mutable ReqUseCard* targetsHidden_ = nullptr;
};

class TrustAI : public RequestAI {
 public:
  explicit TrustAI(ServerPlayer& seat);
  std::string_view className() const override { return "TrustAI"; }

 protected:
  // Uses a card for a jink, for a nullification of a trick aimed at itself
  // other than ex_nihilo, amazing_grace and god_salvation, and for a peach
  // to save itself; refuses everything else.
  Value trustUseCard(const Value& data);
};

class SmartSeatAI : public TrustAI {
 public:
  // The strategies come from `book`, the process-wide one by default.
  explicit SmartSeatAI(ServerPlayer& seat);
  std::string_view className() const override { return "SmartAI"; }

  // Reads strategies from another book (tests, benchmarks).
  void useBook(StrategyBook& book);
  DashboardAI& smart() { return *smart_; }

 protected:
  void beginAnswer() override;

 private:
  Value answerActiveSkill();
  Value answerPlayCard();
  Value answerUseCard(const Value& data);
  Value answerSkillInvoke(const Value& data);
  Value answerCardChosen(const Value& data);
  Value answerChoice(const Value& data);
  // Uses a card when the player is known and a friend.
  Value useForFriend(Player* target);

  std::unique_ptr<DashboardAI> smart_;
};

}  // namespace qd
