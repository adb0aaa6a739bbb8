// ReqActiveSkill: the handler of "AskForUseActiveSkill". It lights the cards
// (hand, equipment and piles shown beside the hand) and seats the asked
// skill accepts, keeps the selection consistent after every click, runs the
// skill's widget, offers a second choice of cards for view-as skills that
// have one, and builds the reply. The card request handlers derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/request_type/room_request_handler.h"
#include "ovra/core/skill_type/active_skill.h"

namespace qd {

class ActiveSkill;
class ButtonSkill;
class Card;
class Engine;
class ViewAsSkill;

class ReqActiveSkill : public RoomRequestHandler, public SkillRequestUI, public CardRequestView {
 public:
  static constexpr std::string_view kClassName = "ReqActiveSkill";

  // `data` is the request's list [skill name, prompt, cancelable, extra
  // data]; entries of the wrong kind count as absent.
  ReqActiveSkill(AbstractRoom& room, Player& player, const Value& data);
  ~ReqActiveSkill() override;

  // ---- what a driver reads ----

  const std::string& skillName() const { return skillName_; }
  // The registered skill of skillName(), null without one.
  const Skill* currentSkill() const;
  const std::vector<int>& pendings() const { return pendings_; }
  const std::vector<int64_t>& selectedTargets() const { return selectedTargets_; }
  // A real card chosen for a special use; set by derived handlers.
  std::optional<int> selectedCard() const { return selectedCard_; }
  const Value& extraData() const { return extraData_; }
  bool inSubSelection() const { return subSelection_; }
  // The pile keys shown beside the hand, in the order of showing, with
  // their ids.
  const std::vector<std::pair<std::string, std::vector<int>>>& expandedPiles() const {
    return expandedPiles_;
  }
  const std::vector<int>& visiblePile() const { return visiblePile_; }
  // The second choice's offered cards (none outside it).
  const std::vector<std::shared_ptr<Card>>& subCards() const { return subCards_; }

  // ---- the request's life ----

  void setup() override { setup(false, Value()); }
  virtual void setup(bool ignoreInteraction, const Value& data);
  // Retracts every pile shown beside the hand.
  void finish() override;
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;

  // ---- prompts ----

  // The second choice's prompt, the skill's prompt, the request's prompt
  // (with extra data), else "#UseSkill:::" and the name.
  void setSkillPrompt(const ButtonSkill& skill, std::optional<std::span<const int>> selectedCards);
  virtual void updatePrompt();

  // ---- the widget ----

  void setupInteraction();
  // Stores the widget's new value; unless ignoreSetup, sets the request up
  // again keeping the still valid cards.
  void updateInteraction(const Value& value, bool ignoreSetup);
  void refreshInteraction();

  // ---- piles beside the hand ----

  // Shows the ids (for "_equip" the equipment, for a private pile's name
  // without ids that pile) under the key; a key other than "_extra" shown
  // already shows nothing. Returns the ids shown.
  std::vector<int> expandPile(const std::string& key,
                              std::optional<std::vector<int>> ids = std::nullopt,
                              std::optional<std::string> footnote = std::nullopt);
  void retractPile(const std::string& key);
  void retractAllPiles();
  virtual void expandPiles();
  // Sets "visible_cards" of the change set (making one when missing).
  void visualizePile();

  // ---- validity ----

  virtual bool feasible();
  virtual bool isCancelable();
  // The card a view-as skill makes of the chosen cards now, or null.
  virtual std::shared_ptr<const Card> getUsingCard();
  virtual bool cardValidity(int id);
  virtual bool targetValidity(int64_t id);
  // Whether the items' enabled flags (card items, photos, skill buttons and
  // the OK and Cancel buttons) are left as they are when the selection
  // changes: a check of a reply asks cardValidity or targetValidity for the
  // one element it clicks, which is what the skipped update would have
  // shown, and feasible() before it presses OK; it reads no flag.
  virtual bool itemsDeferred() const { return deferItems_; }
  // Called before set-up by a check of a reply: from then on no item's
  // enabled flag is brought up to date (the check asks for the one element
  // it clicks). A driver that reads the items must not call it.
  void deferItems() { deferItems_ = true; }

  // ---- selection and buttons ----

  // The second choice's offer, or none when the skill has no second choice.
  std::optional<std::vector<std::shared_ptr<Card>>> makeSubCards();
  void updateButtons();
  void updateUnselectedCards();
  void updateUnselectedTargets();
  virtual void initiateTargets();
  // The reply on a server handler (nil when no reply was made); a client
  // handler sends it as "ReplyToServer" and returns nil.
  virtual Value doOKButton();
  // "__cancel" (server), or nil when the second choice was left.
  virtual Value doCancelButton();
  virtual void selectCard(int id, const Value& data);
  virtual void selectTarget(int64_t id, const Value& data);
  // With `autoTarget` in the event data and the request not feasible, the
  // only valid target, when exactly one is, becomes the selected target.
  void autoTarget(const Value& data);

  // ---- SkillRequestUI ----

  std::string_view handlerClassName() const override { return kClassName; }
  void clearSelectedCards() override;
  void selectTarget(int64_t playerId) override { selectTarget(playerId, selectedData(true)); }
  void pressOkAndFinish() override;

  // ---- CardRequestView ----

  bool isResponseRequest() const override { return false; }
  Value requestExtraData() const override { return extraData_; }

  static Value selectedData(bool selected) { return Value::map({{"selected", selected}}); }

 protected:
  // The skill of the name as a button skill, a view-as skill or another
  // active skill (a card's skill among them), or null; the typed pointers
  // are taken once, when the name is set.
  const ButtonSkill* buttonSkill() const { return button_; }
  const ViewAsSkill* viewAsSkill() const { return viewAs_; }
  const ActiveSkill* activeSkill() const { return active_; }
  void setSkillName(std::string name);
  void setSelectedCard(std::optional<int> id) { selectedCard_ = id; }
  // The reply map of the current selection: {card {skill, subcards},
  // targets, interaction_data?, special_skill?}.
  Value buildSkillReply(const std::vector<int>& cards) const;
  // Sends the reply to the front-end (client) or returns it (server).
  Value deliver(Value reply) const;
  // The extra data, or a new empty map when there is none.
  Value extraOrEmpty() const;
  std::vector<int64_t>& targetsRef() { return selectedTargets_; }
  std::vector<int>& pendingsRef() { return pendings_; }
  // The request fields a derived handler reads from its own data.
  void setCancelable(bool cancelable) { cancelable_ = cancelable; }
  bool cancelable() const { return cancelable_; }
  void setExtraData(Value extra) { extraData_ = std::move(extra); }
  const std::string& originalPrompt() const { return originalPrompt_; }
  void setOriginalPrompt(std::string text) { originalPrompt_ = std::move(text); }
  // Leaves the second choice without setting the request up again.
  void leaveSubSelection() { subSelection_ = false; }

 private:
  struct Buffer {
    std::vector<int> cards;
    std::vector<int64_t> targets;
    Value interaction;
  };

  const Card* offeredCard(int id);
  // Keeps, in selection order, each chosen card but `dropped` that is still
  // valid beside those kept before it (its offered card too in the second
  // choice), and marks each card item accordingly.
  void recheckCards(std::optional<int> dropped);
  void expandIds(const std::string& key, const std::vector<int>& ids, const std::string& footnote);
  std::vector<int>* keptPile(const std::string& key);
  std::optional<std::vector<int64_t>> skillFixTargets() const;
  std::vector<const Card*> subPendingPtrs() const;
  void ensureChange();

  std::string skillName_;
  const Skill* skill_ = nullptr;
  const ButtonSkill* button_ = nullptr;
  const ViewAsSkill* viewAs_ = nullptr;
  const ActiveSkill* active_ = nullptr;
  bool cancelable_ = false;
  Value extraData_;
  std::string originalPrompt_;
  std::vector<int> pendings_;
  std::vector<int64_t> selectedTargets_;
  std::vector<std::pair<std::string, std::vector<int>>> expandedPiles_;
  std::vector<int> visiblePile_;
  bool subSelection_ = false;
  Buffer selectedBuffer_;
  std::vector<std::shared_ptr<Card>> subCards_;
  std::vector<std::shared_ptr<Card>> subPendings_;
  std::optional<int> selectedCard_;
  bool deferItems_ = false;
};

}  // namespace qd
